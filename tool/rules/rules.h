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
        std::uint64_t* const pair = pair_for(c1, c2);
        const unsigned known = pair != nullptr ? field(*pair, binding_at, binding_bits) : 0;
        if (known != 0)
            return static_cast<int>(known) - 1;
        const int binding = module_.wdbindf(c1, c2, type_);
        // An answer the field cannot hold is asked for again each time.
        if (pair != nullptr && binding >= 0 && binding + 1 < 1 << binding_bits)
            set_field(*pair, binding_at, binding_bits, static_cast<unsigned>(binding + 1));
        return binding;
    }
    // " " or "", the module's delimiter, in storage of the tool's own.
    const wchar_t* delimiter(wchar_t c1, wchar_t c2) const
    {
        std::uint64_t* const pair = pair_for(c1, c2);
        unsigned delimiter = pair != nullptr ? field(*pair, delimiter_at, delimiter_bits) : 0;
        if (delimiter == 0) {
            delimiter = *module_.wddelim(c1, c2, type_) == L' ' ? 2 : 1;
            if (pair != nullptr)
                set_field(*pair, delimiter_at, delimiter_bits, delimiter);
        }
        return delimiter == 2 ? L" " : L"";
    }
    // Eight bits of the caller's own for the pair, kept with the module's
    // answers and 0 while the pair is new to the cache: for what the caller
    // finds from those answers alone, the same for every caller of a run.
    // They are set again where the pair is asked for once more.
    unsigned memo(wchar_t c1, wchar_t c2) const
    {
        const std::uint64_t* const pair = pair_for(c1, c2);
        return pair != nullptr ? field(*pair, memo_at, memo_bits) : 0;
    }
    void remember(wchar_t c1, wchar_t c2, unsigned memo) const
    {
        if (std::uint64_t* const pair = pair_for(c1, c2))
            set_field(*pair, memo_at, memo_bits, memo);
    }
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
    // A pair is a word of eight bytes, two thirds of two wchar_t and the
    // answers apart: a row's break search mostly waits for its pair's slot
    // to come from memory, and fewer lines of it stay cached. The two
    // characters, then the answers, each 0 while not asked; a slot all zero
    // holds the pair of two NULs, not asked about yet.
    static constexpr int character_bits = 21;
    static constexpr int binding_at = 2 * character_bits, binding_bits = 4;
    static constexpr int delimiter_at = binding_at + binding_bits, delimiter_bits = 2;
    static constexpr int memo_at = delimiter_at + delimiter_bits, memo_bits = 8;
    static_assert(memo_at + memo_bits <= 64);
    static constexpr std::uint64_t key_mask = (std::uint64_t{1} << binding_at) - 1;
    static constexpr int slot_bits = 16;
    static constexpr std::size_t pair_slots = std::size_t{1} << slot_bits;

    static unsigned field(std::uint64_t pair, int at, int bits)
    {
        return static_cast<unsigned>(pair >> at & ((std::uint64_t{1} << bits) - 1));
    }
    static void set_field(std::uint64_t& pair, int at, int bits, unsigned value)
    {
        const std::uint64_t mask = ((std::uint64_t{1} << bits) - 1) << at;
        pair = (pair & ~mask) | (std::uint64_t{value} << at & mask);
    }
    // The pair's slot: the first of the two its hash gives, which holds the
    // pair asked for last there, the second the one before it, which a new
    // pair pushes out. None for a character past 21 bits, beyond Unicode's
    // range, whose answers are asked for each time.
    std::uint64_t* pair_for(wchar_t c1, wchar_t c2) const
    {
        const auto a = static_cast<std::uint32_t>(c1), b = static_cast<std::uint32_t>(c2);
        if ((a | b) >> character_bits != 0)
            return nullptr;
        const std::uint64_t key = std::uint64_t{a} << character_bits | b;
        const std::size_t set_at = (a * 0x9E3779B1u ^ b * 0x85EBCA77u) >> (33 - slot_bits);
        std::uint64_t* const set = &pairs_[2 * set_at];
        if ((set[0] & key_mask) != key) {
            const std::uint64_t other = (set[1] & key_mask) == key ? set[1] : key;
            set[1] = set[0];
            set[0] = other;
        }
        return set;
    }

    const kivrande::host::Module& module_;
    int type_;
    ZeroedArray<std::int8_t> classes_;
    ZeroedArray<std::uint64_t> pairs_;
};

}  // namespace kivrande::tool
