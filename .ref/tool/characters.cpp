/*
 * Looks up character flags above bmp_size through a two-stage table, and leaves cluster breaks to
 * utf8proc. Values that are no code point get no flags and break from any neighbour.
 */
#include "characters.h"

#include <utf8proc.h>

namespace kivrande::tool {

namespace {

bool is_code_point(wchar_t wc)
{
    // As an unsigned value a negative wchar_t becomes very large, so one comparison rejects both
    // ends.
    const auto c = static_cast<std::uint32_t>(wc);
    return c <= 0x10FFFF;
}

}  // namespace

Characters::Characters(bool ambiguous_wide)
    : ambiguous_wide_(ambiguous_wide), bmp_(character_flags::bmp[ambiguous_wide ? 1 : 0])
{
}

std::uint8_t Characters::look_up(wchar_t wc) const
{
    if (!is_code_point(wc))
        return 0;
    // wc must not be below bmp_size, or the subtraction wraps round and indexes outside the table.
    const auto c = static_cast<std::uint32_t>(wc) - character_flags::bmp_size;
    const std::uint16_t block =
        character_flags::supplementary[ambiguous_wide_ ? 1 : 0][c / character_flags::block_size];
    return character_flags::block[block][c % character_flags::block_size];
}

bool Characters::cluster_break_slow(wchar_t c1, wchar_t c2)
{
    if (!is_code_point(c1) || !is_code_point(c2))
        return true;
    // The state starts afresh on each call, so only this pair decides, not the characters before
    // it.
    utf8proc_int32_t state = 0;
    return utf8proc_grapheme_break_stateful(static_cast<std::int32_t>(c1),
                                            static_cast<std::int32_t>(c2), &state);
}

}  // namespace kivrande::tool
