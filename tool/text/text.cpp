#include "text.h"

namespace kivrande::tool {

void Text::erase_front(std::size_t count)
{
    if (count == 0)
        return;
    if (count == size()) {
        clear();  // as a line's last piece mostly is: nothing to move
        return;
    }
    const std::uint32_t cut = offsets[count];
    bytes.erase(0, cut);
    chars.erase_front(count);
    // Moved down and made relative to the new start in one pass.
    const std::size_t kept = offsets.size() - count;
    for (std::size_t i = 0; i < kept; ++i)
        offsets[i] = offsets[i + count] - cut;
    offsets.resize(kept);
}

void Text::append(std::wstring_view characters, std::string_view encoded)
{
    // What joins two lines, a space or nothing, keeps what is known of the
    // columns.
    columns_are_bytes = columns_are_bytes && ((characters.empty() && encoded.empty()) ||
                                              (characters == L" " && encoded == " "));
    bytes.append(encoded);
    chars.append(characters);
    // The bytes stand for the characters together: the first carries them.
    const auto end = static_cast<std::uint32_t>(bytes.size());
    if (!characters.empty())
        offsets.back() = end - static_cast<std::uint32_t>(encoded.size());
    for (std::size_t i = 0; i < characters.size(); ++i)
        offsets.push_back(end);
}

void Text::append(const Text& other, std::size_t begin, std::size_t end)
{
    columns_are_bytes = columns_are_bytes && other.columns_are_bytes;
    const std::uint32_t start = other.offsets[begin];
    // From `start` in other.bytes to the end of this one's.
    const std::uint32_t shift = static_cast<std::uint32_t>(bytes.size()) - start;
    bytes.append(other.bytes.data() + start, other.offsets[end] - start);
    chars.append(std::wstring_view(other.chars).substr(begin, end - begin));
    // Sized once and filled in one loop, not a push_back per character.
    const std::size_t at = offsets.size() - 1;
    const std::size_t count = end - begin;
    offsets.resize(at + count + 1);
    std::uint32_t* out = offsets.data() + at;
    const std::uint32_t* in = other.offsets.data() + begin;
    for (std::size_t i = 0; i <= count; ++i)
        out[i] = in[i] + shift;
}

void Text::truncate(std::size_t count)
{
    bytes.resize(offsets[count]);
    chars.resize(count);
    offsets.resize(count + 1);
}

}  // namespace kivrande::tool
