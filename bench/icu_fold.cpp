// icu_fold -w COLUMNS [-e utf-8|euc-jp] [-l LOCALE] [FILE...]: folds text as
// `kivrande fold` does, with ICU's strict Japanese line breaking in place of
// the word rules. LOCALE is the line break iterator's (default
// ja@lb=strict; ja@lb=strict;lw=phrase for its phrase mode).
//
// Each input line is broken into lines of at most COLUMNS display columns,
// a character of East Asian width Wide, Fullwidth or Ambiguous counting 2
// (Ambiguous is wide in a Japanese context) and every other character 1. Of
// the breaks ICU allows within the width the last is taken; white space at a
// break is dropped, indentation is kept; a stretch with no allowed break
// within the width breaks at the width. Reads the files, or standard input,
// and writes standard output, both in the encoding given (EUC-JP when none
// is).
//
// UTF-8 is read in place: ICU breaks the bytes through a UTF-8 UText and the
// rows are written as the bytes that were read, so that the peer pays for no
// conversion a UTF-8 reader would not make. EUC-JP goes through ICU's
// converter to UTF-16 and back.

#include "fold_peer.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using fold_peer::fail;
using fold_peer::fold_stream;
using fold_peer::write;
using fold_peer::columns_of;

namespace {

void check(UErrorCode status, const char* what)
{
    if (U_FAILURE(status))
        fail(std::string(what) + ": " + u_errorName(status));
}

// A line as UTF-8 bytes, indexed by byte.
class Utf8Line {
public:
    Utf8Line() = default;
    Utf8Line(const Utf8Line&) = delete;
    Utf8Line& operator=(const Utf8Line&) = delete;
    ~Utf8Line() { utext_close(&text_); }

    // The bytes are checked as the fold reads them, so this never fails.
    bool set(std::string_view bytes)
    {
        units_ = reinterpret_cast<const uint8_t*>(bytes.data());
        length_ = static_cast<int32_t>(bytes.size());
        UErrorCode status = U_ZERO_ERROR;
        utext_openUTF8(&text_, bytes.data(), length_, &status);
        check(status, "UTF-8 text");
        return true;
    }
    int32_t length() const { return length_; }
    UText* text() { return &text_; }
    // The character at `i`, moving `i` past it; negative where the bytes
    // there are not UTF-8.
    UChar32 next(int32_t& i) const
    {
        UChar32 c;
        U8_NEXT(units_, i, length_, c);
        return c;
    }
    UChar32 previous(int32_t& i) const
    {
        UChar32 c;
        U8_PREV(units_, 0, i, c);
        return c;
    }
    void write_row(int32_t start, int32_t end)
    {
        write(units_ + start, static_cast<size_t>(end - start));
        write("\n", 1);
    }

private:
    const uint8_t* units_ = nullptr;
    int32_t length_ = 0;
    UText text_ = UTEXT_INITIALIZER;
};

// A line of EUC-JP, converted to UTF-16 and indexed by UTF-16 unit.
class EucJpLine {
public:
    EucJpLine()
    {
        UErrorCode status = U_ZERO_ERROR;
        converter_ = ucnv_open("EUC-JP", &status);
        check(status, "EUC-JP converter");
        // Stop at the first unconvertible byte rather than substitute.
        ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                            &status);
        ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                              &status);
        check(status, "EUC-JP converter callbacks");
    }
    EucJpLine(const EucJpLine&) = delete;
    EucJpLine& operator=(const EucJpLine&) = delete;
    ~EucJpLine()
    {
        utext_close(&text_);
        ucnv_close(converter_);
    }

    // False where the bytes are not EUC-JP.
    bool set(std::string_view bytes)
    {
        UErrorCode status = U_ZERO_ERROR;
        line_ = icu::UnicodeString(bytes.data(), static_cast<int32_t>(bytes.size()), converter_,
                                   status);
        if (U_FAILURE(status))
            return false;
        utext_openUnicodeString(&text_, &line_, &status);
        check(status, "UTF-16 text");
        return true;
    }
    int32_t length() const { return line_.length(); }
    UText* text() { return &text_; }
    UChar32 next(int32_t& i) const
    {
        const UChar32 c = line_.char32At(i);
        i += U16_LENGTH(c);
        return c;
    }
    UChar32 previous(int32_t& i) const
    {
        const UChar32 c = line_.char32At(i - 1);
        i -= U16_LENGTH(c);
        return c;
    }
    void write_row(int32_t start, int32_t end)
    {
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
        write(out_.data(), out_.size());
    }

private:
    UConverter* converter_ = nullptr;
    icu::UnicodeString line_;
    UText text_ = UTEXT_INITIALIZER;
    std::vector<char> out_;
};

template <class Line>
class Folder {
public:
    Folder(int width, const char* encoding, const std::string& locale)
        : width_(width), encoding_(encoding)
    {
        UErrorCode status = U_ZERO_ERROR;
        breaks_.reset(icu::BreakIterator::createLineInstance(icu::Locale(locale.c_str()), status));
        check(status, ("line break iterator for " + locale).c_str());
    }

    // One input line, without its newline.
    void fold(std::string_view bytes, const std::string& name, long line_number)
    {
        if (!line_.set(bytes))
            bad_input(name, line_number);
        UErrorCode status = U_ZERO_ERROR;
        breaks_->setText(line_.text(), status);
        check(status, "breaking a line");

        const int32_t length = line_.length();
        int32_t start = 0;
        for (;;) {
            int32_t fit = start;  // the end of the longest piece within the width
            int used = 0;
            while (fit < length) {
                int32_t after = fit;
                const UChar32 c = line_.next(after);
                if (c < 0)
                    bad_input(name, line_number);
                used += columns_of(c);
                if (used > width_)
                    break;
                fit = after;
            }
            if (fit == length) {
                line_.write_row(start, length);
                return;
            }
            // White space after the piece is dropped at a break, so a break
            // behind it still fits.
            const int32_t candidate = skip_space(fit);
            if (candidate == length) {
                line_.write_row(start, trimmed(start, fit));
                return;
            }
            int32_t end =
                breaks_->isBoundary(candidate) ? candidate : breaks_->preceding(candidate);
            // A break after indentation alone would leave an empty row.
            if (end == icu::BreakIterator::DONE || end <= start || trimmed(start, end) == start) {
                end = fit;
                if (end == start)
                    line_.next(end);
            }
            line_.write_row(start, trimmed(start, end));
            start = skip_space(end);
            if (start == length)
                return;
        }
    }

private:
    [[noreturn]] void bad_input(const std::string& name, long line_number) const
    {
        fail(name + ":" + std::to_string(line_number) + ": not " + encoding_);
    }

    int32_t skip_space(int32_t i) const
    {
        while (i < line_.length()) {
            int32_t after = i;
            if (!u_isWhitespace(line_.next(after)))
                break;
            i = after;
        }
        return i;
    }

    // The end of [start, end) without the white space at its end.
    int32_t trimmed(int32_t start, int32_t end) const
    {
        while (end > start) {
            int32_t before = end;
            if (!u_isWhitespace(line_.previous(before)))
                break;
            end = before;
        }
        return end;
    }

    int width_;
    const char* encoding_;
    std::unique_ptr<icu::BreakIterator> breaks_;
    Line line_;
};

template <class Line>
void fold_files(int width, const char* encoding, const std::string& locale,
                const std::vector<std::string>& files)
{
    Folder<Line> folder(width, encoding, locale);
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
    if (std::fflush(stdout) != 0)
        fail(std::string("write error: ") + std::strerror(errno));
}

}  // namespace

const char* const fold_peer::program = "icu_fold";

int main(int argc, char** argv)
{
    const fold_peer::Options options = fold_peer::parse_options(
        argc, argv, "usage: icu_fold -w COLUMNS [-e utf-8|euc-jp] [-l LOCALE] [FILE...]\n",
        "ja@lb=strict");
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (options.encoding == "utf-8")
        fold_files<Utf8Line>(options.width, "UTF-8", options.locale, options.files);
    else
        fold_files<EucJpLine>(options.width, "EUC-JP", options.locale, options.files);
    return 0;
}
