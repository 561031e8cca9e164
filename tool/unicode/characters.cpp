/*
 * Answers per-character questions by table: a character of the Basic Multilingual Plane is one
 * index into the table `bmp_` points at, and the rest go through look_up's two-stage table. The
 * constructor picks the narrow or wide table, and swaps in a private copy only when some
 * characters must differ from it. Grapheme breaks that the flags can't settle go to utf8proc, with
 * the state handed from pair to pair by the caller.
 */
#include "characters.h"

#include <utf8proc.h>

#include <algorithm>
#include <cstring>

namespace kivrande::tool {

namespace {

bool is_code_point(wchar_t wc)
{
    // Unsigned, so that a negative wchar_t becomes a huge value and fails the same single
    // comparison.
    const auto c = static_cast<std::uint32_t>(wc);
    return c <= 0x10FFFF;
}

// Two columns in the table of the ambiguous wide, one in the other.
bool is_ambiguous(std::uint32_t c)
{
    // Indexes without a check: c must be below bmp_size, as both callers ensure.
    const std::uint8_t* wide = character_flags::bmp[1];
    const std::uint8_t* narrow = character_flags::bmp[0];
    return (wide[c] & character_flags::width_mask) == 2 &&
           (narrow[c] & character_flags::width_mask) == 1 && !(c >= 0xE000 && c <= 0xF8FF);
}

}  // namespace

Characters::Characters(bool ambiguous_wide, std::span<const wchar_t> one_column)
    : ambiguous_wide_(ambiguous_wide), bmp_(character_flags::bmp[ambiguous_wide ? 1 : 0])
{
    for (std::uint32_t c = 0x20; c < 0x7F; ++c)
        plain_printable_ascii_ = plain_printable_ascii_ && (bmp_[c] & width_mask) == 1 &&
                                 ((bmp_[c] & space_bit) != 0) == (c == 0x20);
    if (!ambiguous_wide)
        return;
    for (const wchar_t wc : one_column) {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c >= character_flags::bmp_size || !is_ambiguous(c))
            continue;
        // Copied once, at the first character that counts; the vector is never resized after, so
        // `bmp_` stays valid.
        if (own_bmp_.empty()) {
            own_bmp_.assign(bmp_, bmp_ + character_flags::bmp_size);
            bmp_ = own_bmp_.data();
        }
        own_bmp_[c] = character_flags::bmp[0][c];
    }
}

std::vector<wchar_t> Characters::ambiguous_characters()
{
    const std::uint8_t* wide = character_flags::bmp[1];
    const std::uint8_t* narrow = character_flags::bmp[0];
    std::vector<wchar_t> found;
    for (std::uint32_t c = 0; c < character_flags::bmp_size; ++c) {
        // Most characters are the same in both tables: eight at a time
        // where all are.
        if (c % 8 == 0 && c + 8 <= character_flags::bmp_size &&
            std::memcmp(wide + c, narrow + c, 8) == 0) {
            // With the loop's own increment this makes eight: from 0x20 to 0x27, then 0x28.
            c += 7;
            continue;
        }
        if (is_ambiguous(c))
            found.push_back(static_cast<wchar_t>(c));
    }
    return found;
}

void Characters::bmp_widths(std::span<std::uint8_t> widths) const
{
    const std::size_t size = std::min<std::size_t>(widths.size(), character_flags::bmp_size);
    std::transform(bmp_, bmp_ + size, widths.begin(),
                   [](std::uint8_t flags) { return static_cast<std::uint8_t>(flags & width_mask); });
}

std::uint8_t Characters::look_up(wchar_t wc) const
{
    // Must come before the indexing, which a larger value would take past the table. Flags of 0
    // mean no columns, and neither space, word nor visible.
    if (!is_code_point(wc))
        return 0;
    const auto c = static_cast<std::uint32_t>(wc) - character_flags::bmp_size;
    const std::uint16_t block =
        character_flags::supplementary[ambiguous_wide_ ? 1 : 0][c / character_flags::block_size];
    return character_flags::block[block][c % character_flags::block_size];
}

bool Characters::cluster_break_slow(wchar_t c1, wchar_t c2, std::int32_t& state)
{
    if (!is_code_point(c1) || !is_code_point(c2)) {
        // The next pair starts as a new run would.
        state = 0;
        return true;
    }
    return utf8proc_grapheme_break_stateful(static_cast<std::int32_t>(c1),
                                            static_cast<std::int32_t>(c2), &state);
}

}  // namespace kivrande::tool
