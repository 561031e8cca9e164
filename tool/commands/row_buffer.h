// One output row, made in a buffer of fixed size.
#pragma once

#include "hex.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kivrande::tool {

// Writes at `out` what stands for `c` in a JSON string where `c` cannot
// stand as itself: a quotation mark or a backslash after a backslash, a tab
// and a carriage return as \t and \r, any other character as \u and its
// code, in two escapes of UTF-16 beyond U+FFFF. Returns the end of what it
// wrote, at most 12 bytes.
inline char* write_json_escape(char* out, std::uint32_t c)
{
    const auto unit = [](char* at, std::uint32_t value) {
        *at++ = '\\';
        *at++ = 'u';
        return write_hex(at, value, 4);
    };
    *out = '\\';
    if (c == '"' || c == '\\') {
        out[1] = static_cast<char>(c);
        return out + 2;
    }
    if (c == '\t' || c == '\r') {
        out[1] = c == '\t' ? 't' : 'r';
        return out + 2;
    }
    if (c > 0xFFFF) {
        out = unit(out, 0xD800 + ((c - 0x10000) >> 10));
        return unit(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    }
    return unit(out, c);
}

// Appends `text`, bytes of UTF-8, to `out` as the inside of a JSON string:
// the quotation mark, the backslash and control characters escaped, every
// other byte as itself.
inline void append_json_escaped(std::string& out, std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\' || byte < 0x20) {
            char escape[12];
            out.append(escape, write_json_escape(escape, byte));
        } else {
            out += c;
        }
    }
}

// A row of the classes table is built in place: it is written once per
// character, so it takes no allocation and no formatted print.
class RowBuffer {
public:
    void clear() { size_ = 0; }
    void text(std::string_view bytes)
    {
        std::memcpy(data_ + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void byte(char c) { data_[size_++] = c; }
    void number(long long value)
    {
        size_ = static_cast<std::size_t>(
            std::to_chars(data_ + size_, data_ + sizeof data_, value).ptr - data_);
    }
    // "U+3042".
    void code_point(wchar_t wc)
    {
        text("U+");
        hex(static_cast<std::uint32_t>(wc), 4);
    }
    // A character that does not go as its bytes, as an escape: JSON's
    // (write_json_escape), but beyond U+FFFF in the text table, where it is
    // \u and all of its code.
    void escape(wchar_t wc, bool json)
    {
        const auto c = static_cast<std::uint32_t>(wc);
        if (json || c <= 0xFFFF) {
            size_ = static_cast<std::size_t>(write_json_escape(data_ + size_, c) - data_);
        } else {
            text("\\u");
            hex(c, 4);
        }
    }
    // Room for what a row holds but its character, which is at most a
    // character's bytes or its escape.
    bool has_room(std::size_t bytes) const { return size_ + bytes + 160 < sizeof data_; }
    std::string_view view() const { return {data_, size_}; }

private:
    void hex(std::uint32_t value, int digits)
    {
        size_ = static_cast<std::size_t>(write_hex(data_ + size_, value, digits) - data_);
    }

    char data_[512];
    std::size_t size_ = 0;
};

}  // namespace kivrande::tool
