// A character's properties as the layout reads them, packed in one byte:
// its columns, whether it is white space where a line may break, whether
// it is part of a word of an alphabetic script, whether it may join a
// grapheme cluster, whether it shows as itself. Asked of utf8proc and ICU
// by make_character_table.cpp at build time, which writes the answers for
// every code point into tables, so that the tool neither asks nor loads ICU.
#pragma once

#include <cstdint>

namespace kivrande::tool::character_flags {

constexpr std::uint8_t width_mask = 0x3;
constexpr std::uint8_t space_bit = 0x4;
constexpr std::uint8_t word_bit = 0x8;
constexpr std::uint8_t cluster_bit = 0x10;
constexpr std::uint8_t visible_bit = 0x20;

// No code point above it is white space (U+3000, the ideographic space, is
// the last): the table's maker checks it.
constexpr std::uint32_t last_space = 0x3000;

constexpr std::uint32_t bmp_size = 0x10000;
constexpr std::uint32_t block_size = 0x100;
constexpr std::uint32_t supplementary_blocks = (0x110000 - bmp_size) / block_size;

// Asks utf8proc and ICU; `ambiguous_wide`: East Asian Ambiguous characters
// take two columns. Only the table's maker calls it.
std::uint8_t look_up(std::int32_t c, bool ambiguous_wide);

// Written at build time; [1] with Ambiguous characters wide. The Basic
// Multilingual Plane flat, as the text is nearly all in it; beyond it in
// blocks of 256 code points, which repeat, so each is kept once:
// block[supplementary[mode][(c - 0x10000) / 256]][c % 256].
extern const std::uint8_t bmp[2][bmp_size];
extern const std::uint16_t supplementary[2][supplementary_blocks];
extern const std::uint8_t block[][block_size];

}  // namespace kivrande::tool::character_flags
