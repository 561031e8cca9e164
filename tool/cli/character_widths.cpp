/*
 * Builds the table of character widths from what the codec writes in one byte, then gives the
 * codec the table's widths for the BMP, one entry for each code from 0 to 0xFFFF.
 */
#include "character_widths.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kivrande::tool {

std::unique_ptr<const Characters> widths_for(Codec& codec, bool ambiguous_wide)
{
    // Left empty when ambiguous characters are narrow, without asking the codec.
    const std::vector<wchar_t> one_column =
        ambiguous_wide ? codec.written_in_one_byte(Characters::ambiguous_characters())
                       : std::vector<wchar_t>();
    auto characters = std::make_unique<const Characters>(ambiguous_wide, one_column);
    // Not cleared first: every entry is written.
    constexpr std::size_t bmp_size = 0x10000;
    const auto widths = std::make_unique_for_overwrite<std::uint8_t[]>(bmp_size);
    const std::span<std::uint8_t> bmp_widths(widths.get(), bmp_size);
    characters->bmp_widths(bmp_widths);
    codec.take_widths(bmp_widths);
    return characters;
}

}  // namespace kivrande::tool
