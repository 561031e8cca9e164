// Text as the tool reads and writes it: lines of bytes in the input
// encoding on one side, lines of wide characters of the LC_CTYPE locale on
// the other. UTF-8 goes through iconv to the locale's own codeset and back.
#pragma once

#include <iconv.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande::tool {

enum class Encoding { locale, utf8 };

// Bad input at a place in a file; what() is "FILE:LINE:COLUMN: ...", the
// column counted in characters from 1.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that could not be read to its end; what() names it.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The place of a line in its input, for messages.
struct Place {
    std::string file;
    long line = 0;
};

// A line in the locale's codeset and as wide characters: text[i] was read
// from bytes[offsets[i], offsets[i + 1]), so that what is written of the
// line can be its own bytes rather than its characters converted back.
struct Line {
    std::string bytes;
    std::wstring text;
    std::vector<std::size_t> offsets;  // text.size() + 1 of them

    // The bytes of text[begin, end).
    std::string_view slice(std::size_t begin, std::size_t end) const
    {
        return std::string_view(bytes).substr(offsets[begin], offsets[end] - offsets[begin]);
    }
};

// How many bytes the EUC-JP character that begins with `lead` takes, as
// glibc's converter reads it. Inline: it is asked once per character.
inline std::size_t euc_jp_length(unsigned char lead)
{
    if (lead == 0x8E)
        return 2;  // half-width katakana
    if (lead == 0x8F)
        return 3;  // JIS X 0212
    return lead < 0xA0 ? 1 : 2;
}

class Codec {
public:
    // Call after setlocale: the codeset is the LC_CTYPE locale's.
    explicit Codec(Encoding encoding);
    ~Codec();
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // Every character of the input line into `line`, or an InputError:
    // nothing is dropped, replaced or reordered.
    void decode(std::string_view input, const Place& place, Line& line);
    // Bytes in the locale's codeset in the output encoding; the view holds
    // until the next call. Throws std::runtime_error where they cannot be.
    std::string_view output(std::string_view bytes);
    // Throws std::runtime_error for a character the output encoding lacks.
    std::string encode(std::wstring_view text);

private:
    std::string to_locale(std::string_view utf8, const Place& place);
    void decode_locale(const Place& place, Line& line) const;

    Encoding encoding_;
    bool euc_jp_;  // whether the locale's codeset is EUC-JP, whose lines are decoded in bulk
    std::string converted_;  // what output() returned last
    iconv_t to_locale_ = reinterpret_cast<iconv_t>(-1);
    iconv_t from_locale_ = reinterpret_cast<iconv_t>(-1);
};

// Reads lines with getline(3): bounded by the longest line, NUL bytes kept.
class LineReader {
public:
    LineReader(std::FILE* stream, std::string name);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line without its newline; false at the end of the input.
    // Throws ReadError.
    bool next(std::string& line);
    // Whether the line last read ended in a newline.
    bool had_newline() const { return had_newline_; }
    const Place& place() const { return place_; }

private:
    std::FILE* stream_;
    Place place_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;
    bool had_newline_ = false;
};

// Writes to standard output; throws std::runtime_error when a write fails,
// or, for flush_out, when any write has failed so far.
void write_out(std::string_view bytes);
void flush_out();
// For messages on standard error: what went before them goes out first, and
// a failure is kept for the next flush_out.
void flush_out_quietly();

// "U+3042".
std::string code_point(wchar_t wc);

}  // namespace kivrande::tool
