// Which text is Japanese, and which of it kana, katakana or kanji, as the
// layout reads it: the seam, which writes nothing or a space by what meets,
// and the phrase layout, which keeps words whole. These are not Unicode's
// scripts: ー, the voiced sound marks and ゠ count as kana and ・ does not,
// the circled and squared katakana and the kana beyond the Basic
// Multilingual Plane are none, and the kanji run over whole blocks. Neither
// the Script nor the Script_Extensions property gives these sets (they part
// on hundreds of assigned characters), so the table of character
// properties has no flag for them.
#pragma once

#include <cstdint>

namespace kivrande::tool {

inline bool is_kana(wchar_t wc)
{
    return (wc >= L'\u3041' && wc <= L'\u30FF' && wc != L'・') ||
           (wc >= L'\u31F0' && wc <= L'\u31FF') || (wc >= L'\uFF66' && wc <= L'\uFF9F');
}

inline bool is_katakana(wchar_t wc)
{
    return (wc >= L'\u30A1' && wc <= L'\u30FA') || wc == L'ー' ||
           (wc >= L'\uFF66' && wc <= L'\uFF9D');
}

inline bool is_kanji(wchar_t wc)
{
    const auto c = static_cast<std::uint32_t>(wc);
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || wc == L'々' || (c >= 0x20000 && c <= 0x3FFFF);
}

// Kana, kanji, and the punctuation and full-width forms Japanese text sets.
inline bool is_japanese(wchar_t wc)
{
    const auto c = static_cast<std::uint32_t>(wc);
    return is_kana(wc) || is_kanji(wc) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF01 && c <= 0xFF65) || (c >= 0xFFE0 && c <= 0xFFEF);
}

}  // namespace kivrande::tool
