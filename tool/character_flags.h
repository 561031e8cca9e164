// A character's properties as the layout reads them, packed in one byte:
// its columns, whether it is white space where a line may break, whether
// it is part of a word of an alphabetic script, whether it may join a
// grapheme cluster, whether it shows as itself. Asked of utf8proc and ICU;
// make_character_table.cpp writes the answers for the Basic Multilingual
// Plane into a table at build time.
#pragma once

#include <cstdint>

namespace kivrande::tool::character_flags {

constexpr std::uint8_t width_mask = 0x3;
constexpr std::uint8_t space_bit = 0x4;
constexpr std::uint8_t word_bit = 0x8;
constexpr std::uint8_t cluster_bit = 0x10;
constexpr std::uint8_t visible_bit = 0x20;

constexpr std::uint32_t bmp_size = 0x10000;

// `ambiguous_wide`: East Asian Ambiguous characters take two columns.
std::uint8_t look_up(std::int32_t c, bool ambiguous_wide);

// The flags of every character of the Basic Multilingual Plane, made at
// build time; [1] with Ambiguous characters wide.
extern const std::uint8_t bmp[2][bmp_size];

}  // namespace kivrande::tool::character_flags
