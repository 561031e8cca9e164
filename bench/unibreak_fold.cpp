// unibreak_fold -w COLUMNS [-e utf-8|euc-jp] [FILE...]: folds text as
// icu_fold does, with libunibreak's line breaking for the language "ja" in
// place of ICU's.
//
// Widths and white space are ICU's, as in icu_fold, so that the two peers
// differ only in where they may break. UTF-8 is broken and written in
// place; EUC-JP is converted to UTF-8 by iconv a line at a time, and each
// row back.

#include "fold_peer.h"

#include <linebreak.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <iconv.h>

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

// Converts whole lines between two encodings; false where iconv cannot.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            fail(std::string("iconv from ") + from + " to " + to + ": " + std::strerror(errno));
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    ~Converter() { iconv_close(cd_); }

    bool convert(std::string_view in, std::string& out)
    {
        out.resize(in.size() * 4 + 16);
        char* source = const_cast<char*>(in.data());
        size_t left = in.size();
        char* target = out.data();
        size_t room = out.size();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd_, &source, &left, &target, &room) == static_cast<size_t>(-1) ||
            iconv(cd_, nullptr, nullptr, &target, &room) == static_cast<size_t>(-1))
            return false;
        out.resize(out.size() - room);
        return true;
    }

private:
    iconv_t cd_;
};

class Folder {
public:
    Folder(int width, bool euc_jp) : width_(width), euc_jp_(euc_jp)
    {
        if (euc_jp_) {
            decoder_ = std::make_unique<Converter>("UTF-8", "EUC-JP");
            encoder_ = std::make_unique<Converter>("EUC-JP", "UTF-8");
        }
    }

    // One input line, without its newline.
    void fold(std::string_view bytes, const std::string& name, long line_number)
    {
        if (euc_jp_) {
            if (!decoder_->convert(bytes, utf8_))
                bad_input(name, line_number);
            bytes = utf8_;
        }
        units_ = reinterpret_cast<const uint8_t*>(bytes.data());
        length_ = static_cast<int32_t>(bytes.size());
        breaks_.resize(bytes.size());
        set_linebreaks_utf8(units_, bytes.size(), "ja", breaks_.data());

        int32_t start = 0;
        for (;;) {
            int32_t fit = start;  // the end of the longest piece within the width
            int used = 0;
            while (fit < length_) {
                int32_t after = fit;
                UChar32 c;
                U8_NEXT(units_, after, length_, c);
                if (c < 0)
                    bad_input(name, line_number);
                used += columns_of(c);
                if (used > width_)
                    break;
                fit = after;
            }
            if (fit == length_) {
                write_row(start, length_);
                return;
            }
            // White space after the piece is dropped at a break, so a break
            // behind it still fits.
            const int32_t candidate = skip_space(fit);
            if (candidate == length_) {
                write_row(start, trimmed(start, fit));
                return;
            }
            int32_t end = candidate;
            while (end > start && !may_break_before(end))
                U8_BACK_1(units_, 0, end);
            // A break after indentation alone would leave an empty row.
            if (end <= start || trimmed(start, end) == start) {
                end = fit;
                if (end == start)
                    U8_FWD_1(units_, end, length_);
            }
            write_row(start, trimmed(start, end));
            start = skip_space(end);
            if (start == length_)
                return;
        }
    }

private:
    [[noreturn]] void bad_input(const std::string& name, long line_number) const
    {
        fail(name + ":" + std::to_string(line_number) + ": not " + (euc_jp_ ? "EUC-JP" : "UTF-8"));
    }

    bool may_break_before(int32_t i) const
    {
        const char status = breaks_[static_cast<size_t>(i - 1)];
        return status == LINEBREAK_ALLOWBREAK || status == LINEBREAK_MUSTBREAK;
    }

    int32_t skip_space(int32_t i) const
    {
        while (i < length_) {
            int32_t after = i;
            UChar32 c;
            U8_NEXT(units_, after, length_, c);
            if (!u_isWhitespace(c))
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
            UChar32 c;
            U8_PREV(units_, 0, before, c);
            if (!u_isWhitespace(c))
                break;
            end = before;
        }
        return end;
    }

    void write_row(int32_t start, int32_t end)
    {
        const std::string_view row(reinterpret_cast<const char*>(units_) + start,
                                   static_cast<size_t>(end - start));
        if (euc_jp_) {
            if (!encoder_->convert(row, row_))
                fail("a row cannot be written in EUC-JP");
            write(row_.data(), row_.size());
        } else {
            write(row.data(), row.size());
        }
        write("\n", 1);
    }

    int width_;
    bool euc_jp_;
    std::unique_ptr<Converter> decoder_, encoder_;
    std::string utf8_, row_;
    const uint8_t* units_ = nullptr;
    int32_t length_ = 0;
    std::vector<char> breaks_;
};

}  // namespace

const char* const fold_peer::program = "unibreak_fold";

int main(int argc, char** argv)
{
    const fold_peer::Options options = fold_peer::parse_options(
        argc, argv, "usage: unibreak_fold -w COLUMNS [-e utf-8|euc-jp] [FILE...]\n");
    init_linebreak();
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    Folder folder(options.width, options.encoding == "euc-jp");
    for (const std::string& file : options.files) {
        std::FILE* in = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
        if (in == nullptr)
            fail(file + ": " + std::strerror(errno));
        fold_stream(folder, in, file);
        if (in != stdin)
            std::fclose(in);
    }
    if (std::fflush(stdout) != 0)
        fail(std::string("write error: ") + std::strerror(errno));
    return 0;
}
