// UTF-8, read and written by the tool itself, as Unicode defines it.
#pragma once

#include "decoded.h"
#include "text.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace kivrande::tool {

// Three bytes of UTF-8 whose lead puts no bound on the second byte beyond
// that of any continuation byte (kana, kanji and most of the BMP): the
// character they stand for, or -1. The form is 1110xxxx 10xxxxxx 10xxxxxx
// with xxxx neither 0 (whose second byte must be A0 or more) nor D (whose
// must be 9F or less); tested with one branch, since most of Japanese text
// passes through here.
inline std::int32_t common_three_bytes(const unsigned char* bytes)
{
    const std::uint32_t form = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    const std::uint32_t lead_bits = form >> 16 & 0x0Fu;
    if (((form & 0xF0C0C0u) ^ 0xE08080u) != 0 || ((0xDFFEu >> lead_bits) & 1u) == 0)
        return -1;
    return static_cast<std::int32_t>(lead_bits << 12 | (form >> 2 & 0x0FC0u) | (form & 0x3Fu));
}

// Two such forms in bytes[0, 6), where eight bytes can be read: their
// characters, tested at once where the processor stores the low byte first;
// false where they are not both such forms, or the processor does not.
inline bool two_common_three_bytes(const unsigned char* bytes, wchar_t& first, wchar_t& second)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    // The leads' low four bits, at bits 0 and 24, neither 0 nor D: 15
    // added to each carries into bit 4 or 28 where it is not 0, and so it
    // does once D is taken out by exclusive or.
    const std::uint64_t leads = word & 0x0F00000Fu;
    const std::uint64_t carries = (leads + 0x0F00000Fu) & ((leads ^ 0x0D00000Du) + 0x0F00000Fu);
    if ((word & 0xC0C0F0C0C0F0u) != 0x8080E08080E0u || (carries & 0x10000010u) != 0x10000010u)
        return false;
    first = static_cast<wchar_t>((word & 0x0Fu) << 12 | (word >> 2 & 0x0FC0u) | (word >> 16 & 0x3Fu));
    second = static_cast<wchar_t>((word >> 12 & 0xF000u) | (word >> 26 & 0x0FC0u) | (word >> 40 & 0x3Fu));
    return true;
}

// Appends the characters of `input` to `text`, with the offsets of their
// bytes, as Codec::decode does; `known_widths`: printable ASCII takes a
// column each where the text is laid out (Text::columns_are_bytes).
Decoded decode_utf8(std::string_view input, bool more, Text& text, bool known_widths);

// Appends `chars` in UTF-8 to `out`; false, with nothing appended, where
// one of them is no Unicode scalar value (a surrogate, or past U+10FFFF).
bool encode_utf8(std::wstring_view chars, std::string& out);

}  // namespace kivrande::tool
