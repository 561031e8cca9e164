#include "shift_state.h"

namespace kivrande::tool {

void ShiftState::follow(std::string_view bytes)
{
    for (const char c : bytes) {
        if (!escape_.empty()) {
            escape_ += c;
            if (c >= 0x30 && c <= 0x7E)
                take_escape();
            else if (c < 0x20 || c > 0x2F || escape_.size() > 4)
                escape_.clear();  // not an escape sequence
        } else if (c == '\x1B') {
            escape_ = c;
        } else if (c == '\x0E') {
            shifted_out_ = true;
        } else if (c == '\x0F') {
            shifted_out_ = false;
        }
    }
}

// ESC, intermediate bytes, a final byte. The intermediates say which of G0
// to G3 is designated: ( ) * + for sets of 94 characters, , - . / for sets
// of 96, after a $ for sets of two bytes, where a $ alone designates G0.
void ShiftState::take_escape()
{
    std::string_view intermediates = std::string_view(escape_).substr(1, escape_.size() - 2);
    const bool multibyte = intermediates.starts_with('$');
    if (multibyte)
        intermediates.remove_prefix(1);
    int slot = -1;
    if (intermediates.empty()) {
        if (multibyte)
            slot = 0;
    } else {
        const std::string_view slots = "()*+,-./";
        const std::size_t found = slots.find(intermediates[0]);
        if (found != slots.npos && intermediates.size() == 1)
            slot = static_cast<int>(found % 4);
    }
    if (slot >= 0)
        designations_[static_cast<std::size_t>(slot)] = escape_;
    escape_.clear();
}

std::string ShiftState::escapes() const
{
    std::string text;
    for (std::size_t slot = 0; slot < designations_.size(); ++slot)
        if (slot > 0 || designations_[slot] != ascii)
            text += designations_[slot];
    if (shifted_out_)
        text += '\x0E';
    return text;
}

std::string ShiftState::to_initial() const
{
    std::string text;
    if (shifted_out_)
        text += '\x0F';
    if (!designations_[0].empty() && designations_[0] != ascii)
        text += ascii;
    return text;
}

}  // namespace kivrande::tool
