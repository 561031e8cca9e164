#include "text.h"

namespace kivrande::tool {

void Text::clear()
{
    bytes.clear();
    chars.clear();
    offsets.assign(1, 0);
}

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
    chars.erase(0, count);
    offsets.erase(offsets.begin(), offsets.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::uint32_t& offset : offsets)
        offset -= cut;
}

void Text::append(std::wstring_view characters, std::string_view encoded)
{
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
    const auto base = static_cast<std::uint32_t>(bytes.size());
    const std::uint32_t start = other.offsets[begin];
    bytes.append(other.slice(begin, end));
    chars.append(other.chars, begin, end - begin);
    // Sized once and filled in one loop, not a push_back per character.
    const std::size_t at = offsets.size() - 1;
    offsets.resize(at + end - begin + 1);
    std::uint32_t* out = offsets.data() + at;
    for (std::size_t i = begin; i <= end; ++i)
        *out++ = base + other.offsets[i] - start;
}

void Text::truncate(std::size_t count)
{
    bytes.resize(offsets[count]);
    chars.resize(count);
    offsets.resize(count + 1);
}

}  // namespace kivrande::tool
