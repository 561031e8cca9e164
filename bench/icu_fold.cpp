// icu_fold -w COLUMNS [FILE...]: folds EUC-JP text as `kivrande fold` does,
// with ICU's strict Japanese line breaking in place of the word rules.
//
// Each input line is broken into lines of at most COLUMNS display columns,
// a character of East Asian width Wide, Fullwidth or Ambiguous counting 2
// (Ambiguous is wide in a Japanese context) and every other character 1. Of
// the breaks ICU allows within the width the last is taken; white space at a
// break is dropped, indentation is kept; a stretch with no allowed break
// within the width breaks at the width. Reads the files, or standard input,
// and writes standard output, both EUC-JP.

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utf16.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "icu_fold: %s\n", message.c_str());
    std::exit(1);
}

void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status))
        fail(std::string(what) + ": " + u_errorName(status));
}

int columns_of(UChar32 c)
{
    switch (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
    case U_EA_AMBIGUOUS:
        return 2;
    default:
        return 1;
    }
}

class Folder {
public:
    explicit Folder(int width) : width_(width)
    {
        UErrorCode status = U_ZERO_ERROR;
        breaks_.reset(icu::BreakIterator::createLineInstance(icu::Locale("ja@lb=strict"), status));
        check(status, "line break iterator for ja@lb=strict");
        converter_ = ucnv_open("EUC-JP", &status);
        check(status, "EUC-JP converter");
        // Stop at the first unconvertible byte rather than substitute.
        ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
        ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &status);
        check(status, "EUC-JP converter callbacks");
    }
    ~Folder() { ucnv_close(converter_); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // One input line, without its newline.
    void fold(std::string_view bytes, const std::string& name, long line_number)
    {
        UErrorCode status = U_ZERO_ERROR;
        line_ = icu::UnicodeString(bytes.data(), static_cast<int32_t>(bytes.size()), converter_,
                                   status);
        if (U_FAILURE(status))
            fail(name + ":" + std::to_string(line_number) + ": not EUC-JP: " + u_errorName(status));
        breaks_->setText(line_);

        const int32_t length = line_.length();
        int32_t start = 0;
        for (;;) {
            int32_t fit = start;  // the end of the longest piece within the width
            int used = 0;
            while (fit < length) {
                const UChar32 c = line_.char32At(fit);
                used += columns_of(c);
                if (used > width_)
                    break;
                fit += U16_LENGTH(c);
            }
            if (fit == length) {
                emit(start, length, false);
                return;
            }
            // White space after the piece is dropped at a break, so a break
            // behind it still fits.
            int32_t candidate = fit;
            while (candidate < length && u_isWhitespace(line_.char32At(candidate)))
                candidate += U16_LENGTH(line_.char32At(candidate));
            if (candidate == length) {
                emit(start, fit, true);
                return;
            }
            int32_t end =
                breaks_->isBoundary(candidate) ? candidate : breaks_->preceding(candidate);
            // A break after indentation alone would leave an empty row.
            if (end == icu::BreakIterator::DONE || end <= start || trimmed(start, end) == start)
                end = fit > start ? fit : start + U16_LENGTH(line_.char32At(start));
            emit(start, end, true);
            start = end;
            while (start < length && u_isWhitespace(line_.char32At(start)))
                start += U16_LENGTH(line_.char32At(start));
            if (start == length)
                return;
        }
    }

    void flush()
    {
        if (std::fflush(stdout) != 0)
            fail(std::string("write error: ") + std::strerror(errno));
    }

private:
    // The end of [start, end) without the white space at its end.
    int32_t trimmed(int32_t start, int32_t end) const
    {
        while (end > start) {
            const UChar32 c = line_.char32At(end - 1);
            if (!u_isWhitespace(c))
                break;
            end -= U16_LENGTH(c);
        }
        return end;
    }

    // Writes [start, end) and a newline; at a break, without the white space
    // at its end.
    void emit(int32_t start, int32_t end, bool at_break)
    {
        if (at_break)
            end = trimmed(start, end);
        UErrorCode status = U_ZERO_ERROR;
        const icu::UnicodeString piece(line_, start, end - start);
        const int32_t needed = piece.extract(nullptr, 0, converter_, status);
        if (status != U_BUFFER_OVERFLOW_ERROR)
            check(status, "converting to EUC-JP");
        status = U_ZERO_ERROR;
        out_.resize(static_cast<size_t>(needed) + 1);
        piece.extract(out_.data(), needed + 1, converter_, status);
        check(status, "converting to EUC-JP");
        out_[static_cast<size_t>(needed)] = '\n';
        if (std::fwrite(out_.data(), 1, out_.size(), stdout) != out_.size())
            fail(std::string("write error: ") + std::strerror(errno));
    }

    int width_;
    std::unique_ptr<icu::BreakIterator> breaks_;
    UConverter* converter_ = nullptr;
    icu::UnicodeString line_;
    std::vector<char> out_;
};

void fold_stream(Folder& folder, std::FILE* in, const std::string& name)
{
    char* line = nullptr;
    size_t capacity = 0;
    long number = 0;
    for (ssize_t got; (got = getline(&line, &capacity, in)) >= 0;) {
        size_t length = static_cast<size_t>(got);
        if (length > 0 && line[length - 1] == '\n')
            --length;
        folder.fold({line, length}, name, ++number);
    }
    const bool failed = std::ferror(in) != 0;
    std::free(line);
    if (failed)
        fail(name + ": read error");
}

[[noreturn]] void usage()
{
    std::fputs("usage: icu_fold -w COLUMNS [FILE...]\n", stderr);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> files;
    int width = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-w" && i + 1 < argc)
            width = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (arg.rfind("-w", 0) == 0 && arg.size() > 2)
            width = static_cast<int>(std::strtol(arg.c_str() + 2, nullptr, 10));
        else if (arg.rfind('-', 0) == 0 && arg != "-")
            usage();
        else
            files.push_back(arg);
    }
    if (width <= 0)
        usage();

    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    Folder folder(width);
    if (files.empty())
        files.push_back("-");
    for (const std::string& file : files) {
        if (file == "-") {
            fold_stream(folder, stdin, "-");
            continue;
        }
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (in == nullptr)
            fail(file + ": " + std::strerror(errno));
        fold_stream(folder, in, file);
        std::fclose(in);
    }
    folder.flush();
    return 0;
}
