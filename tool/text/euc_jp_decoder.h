// EUC-JP decoded by the tool itself, through the tables made from glibc's
// charmap (euc_jp.h), as long as the input has only codes it lists.
#pragma once

#include "decoded.h"
#include "text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

namespace kivrande::tool {

// Appends the characters of `input` to `text`, with the offsets of their
// bytes, as Codec::decode does, each character and its length at once from
// the charmap's tables; those of JIS X 0208 from `jis_x0208`, laid out as
// euc_jp::jis_x0208 is. None, with `text` as it was, where a code is one
// the table does not have, or a byte is bad: iconv then decides what the
// input is and where an error is. `known_widths`: what the table has takes
// two columns, and printable ASCII one (Text::columns_are_bytes).
std::optional<Decoded> decode_euc_jp(std::string_view input, bool more, Text& text,
                                     const std::uint16_t* jis_x0208, bool known_widths);

// The table of JIS X 0208 with only the codes whose characters take two
// columns by `bmp_widths` (indexed by a character's value): with it, the
// decoder leaves the others to its slower path and knows the columns of
// what it reads in bulk.
std::unique_ptr<std::uint16_t[]> two_column_jis_x0208(std::span<const std::uint8_t> bmp_widths);

}  // namespace kivrande::tool
