// Room in a Text for what one of the tool's own decoders reads: a character
// and an offset for each byte of its input, written from the Text's end on,
// then cut to those it found.
#pragma once

#include "text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kivrande::tool {

class DecodeRoom {
public:
    DecodeRoom(Text& text, std::size_t input_size)
        : text_(text), base_chars_(text.chars.size()), base_bytes_(text.bytes.size())
    {
        text.chars.resize(base_chars_ + input_size);
        text.offsets.resize(base_chars_ + input_size + 1);
    }
    // Where the characters and their offsets go.
    wchar_t* chars() const { return text_.chars.data() + base_chars_; }
    std::uint32_t* offsets() const { return text_.offsets.data() + base_chars_; }
    // The offset in the Text of the input's first byte.
    std::size_t base_bytes() const { return base_bytes_; }

    // Keeps the first `count` characters written, read from `taken`, the
    // input's first bytes; `plain`: each takes as many columns as it has
    // bytes (Text::columns_are_bytes).
    void keep(std::string_view taken, std::size_t count, bool plain)
    {
        text_.bytes.append(taken);
        text_.chars.resize(base_chars_ + count);
        text_.offsets.resize(base_chars_ + count + 1);
        text_.offsets.back() = static_cast<std::uint32_t>(text_.bytes.size());
        text_.columns_are_bytes = text_.columns_are_bytes && plain;
    }
    // Keeps none of them: the Text as it was.
    void give_back()
    {
        text_.chars.resize(base_chars_);
        text_.offsets.resize(base_chars_ + 1);
    }

private:
    Text& text_;
    std::size_t base_chars_;
    std::size_t base_bytes_;
};

}  // namespace kivrande::tool
