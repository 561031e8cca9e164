#include "text.h"

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <optional>
#include <vector>

namespace kivrande::tool {

namespace {

const iconv_t no_conversion = reinterpret_cast<iconv_t>(-1);

std::string codeset() { return nl_langinfo(CODESET); }

std::string hex_bytes(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

std::string where(const Place& place, std::size_t column)
{
    return place.file + ":" + std::to_string(place.line) + ":" +
           std::to_string(column) + ": ";
}

iconv_t open_iconv(const std::string& to, const std::string& from)
{
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    if (cd == no_conversion)
        throw std::runtime_error("cannot convert from " + from + " to " + to +
                                 ": " + std::strerror(errno));
    return cd;
}

struct Converted {
    std::string text;
    bool complete = true;
    std::size_t stopped_at = 0;  // input offset where conversion failed
};

Converted convert(iconv_t cd, std::string_view in)
{
    Converted result;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* source = const_cast<char*>(in.data());
    std::size_t source_left = in.size();
    char chunk[4096];
    while (source_left > 0) {
        char* target = chunk;
        std::size_t target_left = sizeof chunk;
        std::size_t done = iconv(cd, &source, &source_left, &target, &target_left);
        result.text.append(chunk, sizeof chunk - target_left);
        if (done == static_cast<std::size_t>(-1) && errno != E2BIG) {
            result.complete = false;
            result.stopped_at = static_cast<std::size_t>(source - in.data());
            return result;
        }
    }
    char* target = chunk;
    std::size_t target_left = sizeof chunk;
    iconv(cd, nullptr, nullptr, &target, &target_left);
    result.text.append(chunk, sizeof chunk - target_left);
    return result;
}

// One UTF-8 character at the start of bytes: its value and length, or, for
// an ill-formed sequence, no value and the length of its longest prefix that
// could still begin a character (at least 1).
struct Utf8Char {
    std::optional<char32_t> value;
    std::size_t length = 1;
};

Utf8Char utf8_char(std::string_view bytes)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return {lead, 1};
    std::size_t length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, value = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, value = lead & 0x0Fu;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, value = lead & 0x07u;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {std::nullopt, 1};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= bytes.size() || byte(i) < (i == 1 ? low : 0x80) ||
            byte(i) > (i == 1 ? high : 0xBF))
            return {std::nullopt, i};
        value = value << 6 | (byte(i) & 0x3Fu);
    }
    return {value, length};
}

std::size_t utf8_length(std::string_view valid)
{
    std::size_t characters = 0;
    for (char byte : valid)
        characters += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return characters;
}

std::string no_form(char32_t value)
{
    return code_point(static_cast<wchar_t>(value)) + " has no " + codeset() + " form";
}

// One character at a time, checking that each converts back to its bytes,
// so that an error names the exact place and bytes.
void decode_each(std::string_view bytes, const Place& place, std::wstring& text,
                 std::vector<std::size_t>& offsets)
{
    text.clear();
    offsets.clear();
    std::mbstate_t state{};
    std::size_t offset = 0;
    while (offset < bytes.size()) {
        const std::string_view rest = bytes.substr(offset);
        wchar_t wc;
        std::size_t length = std::mbrtowc(&wc, rest.data(), rest.size(), &state);
        if (length == 0)
            length = 1;  // a NUL byte is a character like any other
        if (length == static_cast<std::size_t>(-2))
            throw InputError(where(place, text.size() + 1) + "incomplete " +
                             codeset() + " character " + hex_bytes(rest) +
                             " at end of line");
        bool valid = length != static_cast<std::size_t>(-1);
        if (valid) {
            char back[MB_LEN_MAX];
            std::mbstate_t back_state{};
            const std::size_t back_length = std::wcrtomb(back, wc, &back_state);
            valid = std::string_view(back, back_length == static_cast<std::size_t>(-1) ? 0 : back_length) ==
                    rest.substr(0, length);
        }
        if (!valid) {
            std::size_t shortest = 1;
            for (; shortest < rest.size(); ++shortest) {
                std::mbstate_t probe{};
                if (std::mbrtowc(nullptr, rest.data(), shortest, &probe) !=
                    static_cast<std::size_t>(-2))
                    break;
            }
            throw InputError(where(place, text.size() + 1) + "invalid " +
                             codeset() + " byte sequence " +
                             hex_bytes(rest.substr(0, shortest)));
        }
        text += wc;
        offsets.push_back(offset);
        offset += length;
    }
    offsets.push_back(offset);
}

// The whole line in one call per stretch between NUL bytes (where
// mbsnrtowcs stops), the offsets from the lead bytes. Every sequence glibc's
// EUC-JP converter accepts is as long as its lead byte says and converts
// back to the same bytes (text_test checks all of them), so no per-character
// check is needed. False for a line that does not convert.
bool decode_in_bulk(Line& line)
{
    const std::string_view bytes = line.bytes;
    std::wstring& text = line.text;
    text.resize(bytes.size());
    std::size_t decoded = 0;
    for (std::size_t at = 0;;) {
        const std::size_t end = std::min(bytes.find('\0', at), bytes.size());
        const char* source = bytes.data() + at;
        std::mbstate_t state{};
        const std::size_t count =
            mbsnrtowcs(&text[decoded], &source, end - at, text.size() - decoded, &state);
        if (count == static_cast<std::size_t>(-1) || source != bytes.data() + end ||
            !std::mbsinit(&state))
            return false;
        decoded += count;
        if (end == bytes.size())
            break;
        text[decoded++] = L'\0';
        at = end + 1;
    }
    text.resize(decoded);
    line.offsets.clear();
    std::size_t at = 0;
    for (; at < bytes.size(); at += euc_jp_length(static_cast<unsigned char>(bytes[at])))
        line.offsets.push_back(at);
    line.offsets.push_back(at);
    return at == bytes.size() && line.offsets.size() == text.size() + 1;
}

}  // namespace

std::string code_point(wchar_t wc)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(wc));
    return text;
}

Codec::Codec(Encoding encoding) : encoding_(encoding), euc_jp_(codeset() == "EUC-JP")
{
    if (encoding_ == Encoding::utf8) {
        to_locale_ = open_iconv(codeset(), "UTF-8");
        from_locale_ = open_iconv("UTF-8", codeset());
    }
}

Codec::~Codec()
{
    if (to_locale_ != no_conversion)
        iconv_close(to_locale_);
    if (from_locale_ != no_conversion)
        iconv_close(from_locale_);
}

void Codec::decode(std::string_view input, const Place& place, Line& line)
{
    if (encoding_ == Encoding::locale)
        line.bytes.assign(input);
    else
        line.bytes = to_locale(input, place);
    decode_locale(place, line);
}

// iconv skips some characters and maps others onto ASCII, so a line only
// counts as converted when it converts back to the very same bytes.
std::string Codec::to_locale(std::string_view utf8, const Place& place)
{
    Converted there = convert(to_locale_, utf8);
    if (!there.complete) {
        const std::string_view rest = utf8.substr(there.stopped_at);
        const std::string prefix =
            where(place, utf8_length(utf8.substr(0, there.stopped_at)) + 1);
        Utf8Char bad = utf8_char(rest);
        if (bad.value)
            throw InputError(prefix + no_form(*bad.value));
        if (bad.length == rest.size() && bad.length > 1)
            throw InputError(prefix + "incomplete UTF-8 character " +
                             hex_bytes(rest) + " at end of line");
        throw InputError(prefix + "invalid UTF-8 byte sequence " +
                         hex_bytes(rest.substr(0, bad.length)));
    }
    const Converted back = convert(from_locale_, there.text);
    if (back.complete && back.text == utf8)
        return std::move(there.text);
    std::size_t offset = 0, column = 1;
    while (offset < utf8.size() && offset < back.text.size()) {
        Utf8Char mine = utf8_char(utf8.substr(offset));
        if (utf8.compare(offset, mine.length, back.text, offset, mine.length) != 0)
            break;
        offset += mine.length;
        ++column;
    }
    throw InputError(where(place, column) +
                     no_form(utf8_char(utf8.substr(offset)).value.value_or(0)));
}

void Codec::decode_locale(const Place& place, Line& line) const
{
    if (!euc_jp_ || !decode_in_bulk(line))
        decode_each(line.bytes, place, line.text, line.offsets);
}

std::string Codec::encode(std::wstring_view text)
{
    std::string bytes;
    std::mbstate_t state{};
    char character[MB_LEN_MAX];
    for (wchar_t wc : text) {
        const std::size_t length = std::wcrtomb(character, wc, &state);
        if (length == static_cast<std::size_t>(-1))
            throw std::runtime_error(code_point(wc) + " has no " + codeset() + " form");
        bytes.append(character, length);
    }
    if (encoding_ == Encoding::locale)
        return bytes;
    return std::string(output(bytes));
}

std::string_view Codec::output(std::string_view bytes)
{
    if (encoding_ == Encoding::locale)
        return bytes;
    Converted utf8 = convert(from_locale_, bytes);
    if (!utf8.complete)
        throw std::runtime_error("cannot write " + codeset() + " bytes " +
                                 hex_bytes(bytes.substr(utf8.stopped_at, 3)) + " as UTF-8");
    converted_ = std::move(utf8.text);
    return converted_;
}

LineReader::LineReader(std::FILE* stream, std::string name)
    : stream_(stream), place_{std::move(name), 0}
{
}

LineReader::~LineReader() { std::free(buffer_); }

bool LineReader::next(std::string& line)
{
    errno = 0;
    const ssize_t length = getline(&buffer_, &capacity_, stream_);
    if (length < 0) {
        if (std::ferror(stream_))
            throw ReadError(place_.file + ": " + std::strerror(errno));
        return false;
    }
    ++place_.line;
    auto size = static_cast<std::size_t>(length);
    had_newline_ = size > 0 && buffer_[size - 1] == '\n';
    line.assign(buffer_, had_newline_ ? size - 1 : size);
    return true;
}

namespace {

int write_error = 0;  // errno of the first failed write, 0 while none has failed

[[noreturn]] void throw_write_error()
{
    throw std::runtime_error(std::string("write error: ") + std::strerror(write_error));
}

}  // namespace

void write_out(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) {
        write_error = errno;
        throw_write_error();
    }
}

void flush_out_quietly()
{
    if (std::fflush(stdout) != 0 && write_error == 0)
        write_error = errno;
}

void flush_out()
{
    flush_out_quietly();
    if (write_error != 0)
        throw_write_error();
}

}  // namespace kivrande::tool
