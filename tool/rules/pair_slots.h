// What is known of pairs of characters, in a cache of fixed size.
#pragma once

#include "zeroed_array.h"

#include <cstddef>
#include <cstdint>

namespace kivrande::tool {

// A pair is a word of eight bytes: its two characters, 21 bits each, and
// `value_bits` bits of what its owner knows of it, in fields the owner
// lays out, each 0 while not known. A row's break search mostly waits for
// its pair's slot to come from memory, so the slot holds no more: fewer
// lines of the cache stay taken. A slot all zero holds the pair of two
// NULs, of which nothing is known yet.
class PairSlots {
public:
    static constexpr int value_at = 42;
    static constexpr int value_bits = 64 - value_at;

    // 2^slot_bits slots, in sets of two.
    explicit PairSlots(int slot_bits) : slot_bits_(slot_bits), slots_(std::size_t{1} << slot_bits) {}

    // The pair's slot: the first of the two its hash gives, which holds the
    // pair asked for last there, the second the one before it, which a new
    // pair pushes out. None for a character past 21 bits, beyond Unicode's
    // range, of which nothing is kept.
    std::uint64_t* find(wchar_t c1, wchar_t c2) const
    {
        const auto a = static_cast<std::uint32_t>(c1), b = static_cast<std::uint32_t>(c2);
        if ((a | b) >> character_bits != 0)
            return nullptr;
        const std::uint64_t key = std::uint64_t{a} << character_bits | b;
        const std::size_t set_at = (a * 0x9E3779B1u ^ b * 0x85EBCA77u) >> (33 - slot_bits_);
        std::uint64_t* const set = &slots_[2 * set_at];
        if ((set[0] & key_mask) != key) {
            const std::uint64_t other = (set[1] & key_mask) == key ? set[1] : key;
            set[1] = set[0];
            set[0] = other;
        }
        return set;
    }

    // The field of `bits` bits at bit `at` of the slot's value.
    static unsigned field(std::uint64_t slot, int at, int bits)
    {
        return static_cast<unsigned>(slot >> (value_at + at) & ((std::uint64_t{1} << bits) - 1));
    }
    static void set_field(std::uint64_t& slot, int at, int bits, unsigned value)
    {
        const std::uint64_t mask = ((std::uint64_t{1} << bits) - 1) << (value_at + at);
        slot = (slot & ~mask) | (std::uint64_t{value} << (value_at + at) & mask);
    }

private:
    static constexpr int character_bits = 21;
    static_assert(2 * character_bits == value_at);
    static constexpr std::uint64_t key_mask = (std::uint64_t{1} << value_at) - 1;

    int slot_bits_;
    ZeroedArray<std::uint64_t> slots_;
};

}  // namespace kivrande::tool
