// The module's answers, asked once for each character or pair.
#pragma once

#include <kivrande/host.h>

#include <sys/mman.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

namespace kivrande::tool {

// n values of T, all bits zero at first. The values live in a mapping of
// their own, whose pages the kernel zeroes on first touch, so a large table
// costs a run only the pages it uses (calloc would clear a table below its
// mmap threshold by hand); T must be trivially copyable, zero a valid value
// of it.
template <typename T>
class ZeroedArray {
public:
    explicit ZeroedArray(std::size_t size) : values_(map(size)), size_(size)
    {
        static_assert(std::is_trivially_copyable_v<T>);
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { munmap(values_, size_ * sizeof(T)); }

    T& operator[](std::size_t at) const { return values_[at]; }
    std::size_t size() const { return size_; }

private:
    static T* map(std::size_t size)
    {
        if (size > SIZE_MAX / sizeof(T))
            throw std::bad_alloc();
        void* const values =
            mmap(nullptr, size * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (values == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(values);
    }

    T* values_;
    std::size_t size_;
};

// The module and the `type` it is asked with. The tool sets the locale once
// and the module reads its environment once, so the module's answers are
// fixed for the run: word classes are remembered for every character of the
// Basic Multilingual Plane, and the answers for a pair in a cache of fixed
// size. Both start as zero, "not asked yet", and hold an answer plus one.
class Rules {
public:
    Rules(const kivrande::host::Module& module, int type);

    int binding(wchar_t c1, wchar_t c2) const
    {
        Pair& pair = pair_for(c1, c2);
        if (pair.binding == 0)
            pair.binding = static_cast<std::int8_t>(module_.wdbindf(c1, c2, type_) + 1);
        return pair.binding - 1;
    }
    // " " or "", the module's delimiter, in storage of the tool's own.
    const wchar_t* delimiter(wchar_t c1, wchar_t c2) const
    {
        Pair& pair = pair_for(c1, c2);
        if (pair.delimiter == 0)
            pair.delimiter = static_cast<std::int8_t>(*module_.wddelim(c1, c2, type_) == L' ' ? 2 : 1);
        return pair.delimiter == 2 ? L" " : L"";
    }
    // A byte of the caller's own for the pair, kept with the module's
    // answers and 0 while the pair is new to the cache: for what the caller
    // finds from those answers alone, the same for every caller of a run.
    std::int8_t& memo(wchar_t c1, wchar_t c2) const { return pair_for(c1, c2).memo; }
    int word_class(wchar_t wc) const
    {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c >= classes_.size())
            return module_.wdchkind(wc);
        if (classes_[c] == 0)
            classes_[c] = static_cast<std::int8_t>(module_.wdchkind(wc) + 1);
        return classes_[c] - 1;
    }
    wchar_t filler() const { return module_.mcfiller(); }

private:
    struct Pair {
        wchar_t c1, c2;
        std::int8_t binding;    // 0: not asked yet
        std::int8_t delimiter;  // 0: not asked yet, 1 for "", 2 for " "
        std::int8_t memo;
    };
    static constexpr std::size_t pair_slots = 1 << 16;

    Pair& pair_for(wchar_t c1, wchar_t c2) const
    {
        const auto a = static_cast<std::uint32_t>(c1), b = static_cast<std::uint32_t>(c2);
        Pair& pair = pairs_[(a * 0x9E3779B1u ^ b * 0x85EBCA77u) >> 16];
        if (pair.c1 != c1 || pair.c2 != c2)
            pair = Pair{c1, c2, 0, 0, 0};
        return pair;
    }

    const kivrande::host::Module& module_;
    int type_;
    ZeroedArray<std::int8_t> classes_;
    ZeroedArray<Pair> pairs_;
};

}  // namespace kivrande::tool
