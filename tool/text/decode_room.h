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
    DecodeRoom(Text& text, std::string_view input)
        : text_(text), input_(input), base_chars_(text.chars.size()), base_bytes_(text.bytes.size())
    {
        text.chars.resize(base_chars_ + input.size());
        text.offsets.resize(base_chars_ + input.size() + 1);
    }

    // What a decoder reads and where it writes.
    struct View {
        const unsigned char* bytes;  // the input's
        std::size_t size;            // of the input
        wchar_t* chars;              // room for a character per byte
        std::uint32_t* offsets;      // and for its offset
        std::size_t base_bytes;      // the offset in the Text of bytes[0]
    };
    View view() const
    {
        return {reinterpret_cast<const unsigned char*>(input_.data()), input_.size(),
                text_.chars.data() + base_chars_, text_.offsets.data() + base_chars_, base_bytes_};
    }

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
    std::string_view input_;
    std::size_t base_chars_;
    std::size_t base_bytes_;
};

}  // namespace kivrande::tool
