// Runs of ASCII, as most text has them between its other characters, taken
// eight bytes at a time by the tool's own decoders.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kivrande::tool {

// Whether a byte of `word` is a control of ASCII, below 20 or 7F: one
// below 20 borrows into its high bit when 20 is taken from each byte, and
// 7F, made 0 by an exclusive or with 7F, when 1 is taken; a borrow between
// bytes comes only from such a byte.
inline std::uint64_t ascii_controls(std::uint64_t word)
{
    constexpr std::uint64_t each_byte = 0x0101010101010101u;
    const std::uint64_t delete_off = word ^ (0x7F * each_byte);
    return (((word - 0x20 * each_byte) & ~word) | ((delete_off - each_byte) & ~delete_off)) &
           (0x80 * each_byte);
}

// The run of ASCII that begins bytes[0, size), where size is at least 8, as
// most text has them between its other characters; says how long it is.
// Eight bytes at a time: all eight are written as characters and offsets,
// and where not all are ASCII, only those before the first that is not are
// taken, so that a short run costs no loop. `chars` and `offsets` have room
// for `size`. Where a byte of the words it reads is a control, `controls`
// has a bit set: the bytes past the run are the input's too.
inline std::size_t ascii_run(const unsigned char* bytes, std::size_t size, std::size_t offset,
                             wchar_t* chars, std::uint32_t* offsets, std::uint64_t& controls)
{
    for (std::size_t at = 0;; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        controls |= ascii_controls(word);
#if defined(__SSE2__)
        // Widened by the processor's own unpacking: the compiler makes
        // byte-by-byte moves of the same written as vector extensions.
        const __m128i zero = _mm_setzero_si128();
        const __m128i halves =
            _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(word)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + at), _mm_unpacklo_epi16(halves, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + at + 4),
                         _mm_unpackhi_epi16(halves, zero));
#else
        for (std::size_t k = 0; k < 8; ++k)
            chars[at + k] = static_cast<wchar_t>(bytes[at + k]);
#endif
        using Lanes = std::uint32_t __attribute__((vector_size(16)));
        const auto first = static_cast<std::uint32_t>(offset + at);
        const Lanes low = Lanes{0, 1, 2, 3} + first, high = Lanes{4, 5, 6, 7} + first;
        std::memcpy(offsets + at, &low, sizeof low);
        std::memcpy(offsets + at + 4, &high, sizeof high);
        const std::uint64_t high_bits = word & 0x8080808080808080u;
        if (high_bits == 0 && size - at >= 16)
            continue;
        // The byte first in memory is the word's lowest where the processor
        // stores the low byte first, and its highest otherwise. The high
        // bits below the first that is set are added up rather than the
        // first one counted to: where the processor has no instruction that
        // counts the zeros of 0, the count needs a test of the word first, a
        // branch, and how long the runs of ASCII in Japanese text are is not
        // to be guessed.
        if constexpr (std::endian::native == std::endian::little) {
            const std::uint64_t before = (high_bits - 1) & ~high_bits & 0x8080808080808080u;
            return at + static_cast<std::size_t>(((before >> 7) * 0x0101010101010101u) >> 56);
        } else {
            return at + static_cast<std::size_t>(std::countl_zero(high_bits)) / 8;
        }
    }
}

// The ASCII at bytes[at], a byte below 80, taken into chars[count] on and
// its offsets, from `offset`, that of bytes[0]: a run of it where eight
// bytes can be read (ascii_run), else the one byte, which clears `plain`
// where it is not printable. `at` and `count` move past what it took.
inline void take_ascii(const unsigned char* bytes, std::size_t size, std::size_t offset,
                       wchar_t* chars, std::uint32_t* offsets, std::size_t& at, std::size_t& count,
                       bool& plain, std::uint64_t& controls)
{
    if (at + 8 <= size) {
        const std::size_t run =
            ascii_run(bytes + at, size - at, offset + at, chars + count, offsets + count, controls);
        at += run;
        count += run;
        return;
    }
    plain &= bytes[at] - 0x20u < 0x5Fu;
    chars[count] = static_cast<wchar_t>(bytes[at]);
    offsets[count++] = static_cast<std::uint32_t>(offset + at);
    ++at;
}

}  // namespace kivrande::tool
