// Eight characters at a time, in two vectors of four lanes: the tests the
// scanners of Characters make of a block of text at once.
#pragma once

#include "character_flags.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kivrande::tool::lanes {

// Eight characters in two vectors of four lanes, which the compiler
// lowers to plain integers where there are none.
using Lanes = std::int32_t __attribute__((vector_size(16)));
using Unsigned = std::uint32_t __attribute__((vector_size(16)));

struct Block {
    Lanes low, high;  // text[0, 4) and text[4, 8)
};

inline Block load(const wchar_t* text)
{
    static_assert(sizeof(wchar_t) == sizeof(std::int32_t));
    Block block;
    std::memcpy(&block.low, text, sizeof block.low);
    std::memcpy(&block.high, text + 4, sizeof block.high);
    return block;
}

// Whether no lane is negative.
inline bool none_negative(Lanes lanes)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &lanes, sizeof halves);
    return ((halves[0] | halves[1]) & 0x8000000080000000u) == 0;
}

inline unsigned or_lanes(Lanes bits)
{
    std::uint64_t halves[2];
    std::memcpy(halves, &bits, sizeof halves);
    const std::uint64_t pairs = halves[0] | halves[1];
    return static_cast<unsigned>(pairs | (pairs >> 32));
}

// Bit k set where lane k of the eight is not 0.
inline unsigned lane_bits(Lanes low, Lanes high)
{
    return or_lanes((low & Lanes{1, 2, 4, 8}) | (high & Lanes{16, 32, 64, 128}));
}

// Bit k set where lane k of the first eight is not 0, bit 8 + k where
// lane k of the second is not: both in one gathering.
inline unsigned lane_bits(Lanes first_low, Lanes first_high, Lanes second_low,
                          Lanes second_high)
{
    return or_lanes((first_low & Lanes{1, 2, 4, 8}) | (first_high & Lanes{16, 32, 64, 128}) |
                    (second_low & Lanes{0x100, 0x200, 0x400, 0x800}) |
                    (second_high & Lanes{0x1000, 0x2000, 0x4000, 0x8000}));
}

// Whether text[0, 8) are all printable ASCII: a lane is negative where
// its character is outside U+0020 to U+007E.
inline bool printable_ascii(const wchar_t* text)
{
    const Block block = load(text);
    return none_negative((block.low - 0x20) | (0x7E - block.low) | (block.high - 0x20) |
                         (0x7E - block.high));
}

inline constexpr std::uint64_t each_byte = 0x0101010101010101u;

// Byte k: the columns of lanes 0 to k of a block's flags, at most 24.
inline std::uint64_t columns_through(std::uint64_t flags)
{
    return (flags & (character_flags::width_mask * each_byte)) * each_byte;
}

// The first lane of a block, by its flags, that is not white space and
// does not fit in the `room` columns left with the lanes before it; 8
// where none. Bit 7 of byte k stands for lane k: each byte's sum stays
// below 0x100, so nothing carries into the next.
inline std::size_t lane_past(std::uint64_t flags, long long room)
{
    const auto bias = static_cast<std::uint64_t>(0x7F - std::clamp(room, -1LL, 24LL));
    const std::uint64_t past = (columns_through(flags) + bias * each_byte) & (0x80 * each_byte);
    constexpr std::uint8_t space_bit = character_flags::space_bit;
    const std::uint64_t spaces = (flags & (space_bit * each_byte)) << (7 - std::countr_zero(space_bit));
    return static_cast<std::size_t>(std::countr_zero(past & ~spaces)) / 8;
}

// Bit k set where text[k] of text[0, 8) is U+0020.
inline unsigned space_lanes(const wchar_t* text)
{
    const Block block = load(text);
    return lane_bits(block.low == 0x20, block.high == 0x20);
}

// As lane_past, for eight characters of printable ASCII, a column each.
inline std::size_t ascii_lane_past(const wchar_t* text, long long room)
{
    const unsigned past = ~space_lanes(text) & (0xFFu << std::max(room, 0LL)) & 0xFFu;
    return static_cast<std::size_t>(std::countr_zero(past | 0x100u));
}

// Lanes not 0 but where the character is one of the first `ascii_words`
// characters after the space or comes after the last white space
// character: where it may be white space.
inline Lanes may_space(Lanes lanes, std::int32_t ascii_words)
{
    // U+0021 moved to the smallest value, so that one signed comparison
    // finds the run after it.
    const Lanes biased =
        std::bit_cast<Lanes>(std::bit_cast<Unsigned>(lanes) + (0x80000000u - 0x21));
    const std::int32_t ascii_end = std::numeric_limits<std::int32_t>::min() + ascii_words;
    const auto last_space = static_cast<std::int32_t>(character_flags::last_space);
    return ~((biased < ascii_end) | (lanes > last_space));
}

// Of text[0, 8), bit k set where text[k] may be white space, as
// may_space has it, and where it is U+0020.
struct WhiteLanes {
    unsigned may, spaces;
};

    static WhiteLanes white_lanes(const wchar_t* text, std::int32_t ascii_words)
    {
#if defined(__SSE2__)
        // In halves of lanes, by the processor's own narrowing and
        // gathering of sign bits, which vector extensions do not reach:
        // what narrows with saturation keeps its answer, since no value
        // past 0x7FFF may be white space and any below 0 may.
        static_assert(character_flags::last_space <= 0x7FFF);
        __m128i low, high;
        std::memcpy(&low, text, sizeof low);
        std::memcpy(&high, text + 4, sizeof high);
        const __m128i narrow = _mm_packs_epi32(low, high);
        using Halves = std::uint16_t __attribute__((vector_size(16)));
        const auto biased =
            std::bit_cast<__m128i>(std::bit_cast<Halves>(narrow) + std::uint16_t{0x8000 - 0x21});
        const __m128i ascii_word = _mm_cmplt_epi16(
            biased, _mm_set1_epi16(static_cast<std::int16_t>(-0x8000 + ascii_words)));
        const __m128i past = _mm_cmpgt_epi16(
            narrow, _mm_set1_epi16(static_cast<std::int16_t>(character_flags::last_space)));
        const __m128i spaces = _mm_cmpeq_epi16(narrow, _mm_set1_epi16(0x20));
        const auto lanes = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_or_si128(ascii_word, past), spaces)));
        return {~lanes & 0xFFu, lanes >> 8};
#else
        const Block block = load(text);
        const unsigned lanes = lane_bits(may_space(block.low, ascii_words),
                                         may_space(block.high, ascii_words), block.low == 0x20,
                                         block.high == 0x20);
        return {lanes & 0xFFu, lanes >> 8};
#endif
    }
}  // namespace kivrande::tool::lanes
