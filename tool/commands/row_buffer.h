// One output row, made in a buffer of fixed size.
#pragma once

#include "hex.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace kivrande::tool {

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
    // Characters that would not show, as escapes; JSON's own escapes where
    // the row is JSON.
    void escape(wchar_t wc, bool json)
    {
        if (wc == L'\t') {
            text("\\t");
        } else if (wc == L'\r') {
            text("\\r");
        } else if (json && static_cast<std::uint32_t>(wc) > 0xFFFF) {
            const auto c = static_cast<std::uint32_t>(wc) - 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(static_cast<std::uint32_t>(wc));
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
    void unit(std::uint32_t value)
    {
        text("\\u");
        hex(value, 4);
    }

    char data_[512];
    std::size_t size_ = 0;
};

}  // namespace kivrande::tool
