// Decoded text that remembers the bytes it was read from.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <memory>
#include <utility>
#include <vector>

namespace kivrande::tool {

// Leaves the elements a vector grows by as they are, for the decoders,
// which write every offset they make room for before it is read: zeroing
// them first costs as much as writing them.
template <typename T>
struct UninitializedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitializedAllocator<U>;
    };
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
};

// A line's characters, as a std::wstring would hold them, grown as the
// offsets are: the decoders make room for a character per byte of their
// input and write every one they keep.
class Chars : public std::vector<wchar_t, UninitializedAllocator<wchar_t>> {
public:
    operator std::wstring_view() const { return {data(), size()}; }
    // Grown and copied in one move: an insert would construct each
    // character on its own through the allocator.
    void append(std::wstring_view more)
    {
        const std::size_t at = size();
        resize(at + more.size());
        if (!more.empty())
            std::memcpy(data() + at, more.data(), more.size() * sizeof(wchar_t));
    }
    void erase_front(std::size_t count) { erase(begin(), begin() + static_cast<std::ptrdiff_t>(count)); }
};

// A stretch of a line: its characters and, for a stateless encoding, the
// bytes each was read from, chars[i] from bytes[offsets[i], offsets[i + 1]),
// so that what is written of it can be the bytes as they were read.
struct Text {
    std::string bytes;
    Chars chars;
    using Offsets = std::vector<std::uint32_t, UninitializedAllocator<std::uint32_t>>;
    Offsets offsets{0};  // chars.size() + 1 of them
    // Each character is a byte of printable ASCII, a column, or two bytes
    // with their high bits set, two columns, so that where a row ends
    // follows from the bytes alone. Set only where it is known.
    bool columns_are_bytes = true;

    std::size_t size() const { return chars.size(); }
    std::string_view slice(std::size_t begin, std::size_t end) const
    {
        return std::string_view(bytes).substr(offsets[begin], offsets[end] - offsets[begin]);
    }
    void clear()
    {
        bytes.clear();
        chars.clear();
        offsets.resize(1);
        offsets[0] = 0;
        columns_are_bytes = true;
    }
    void swap(Text& other) noexcept
    {
        bytes.swap(other.bytes);
        chars.swap(other.chars);
        offsets.swap(other.offsets);
        std::swap(columns_are_bytes, other.columns_are_bytes);
    }
    // Drops chars[0, count), keeping the rest and their bytes.
    void erase_front(std::size_t count);
    // Appends characters that were not read, with the bytes that stand for them.
    void append(std::wstring_view characters, std::string_view encoded);
    // Appends other.chars[begin, end) with the bytes they were read from.
    void append(const Text& other, std::size_t begin, std::size_t end);
    // Keeps chars[0, count) and their bytes.
    void truncate(std::size_t count);
};

}  // namespace kivrande::tool
