#include "phrase_breaks.h"

namespace kivrande::tool {

namespace {

// Which text is Japanese, and which of it kana, katakana or kanji, as the
// phrase layout reads it. These are not Unicode's scripts: ー, the voiced
// sound marks and ゠ count as kana and ・ does not, the circled and
// squared katakana and the kana beyond the Basic Multilingual Plane are
// none, and the kanji run over whole blocks. Neither the Script nor the
// Script_Extensions property gives these sets (they part on hundreds of
// assigned characters), so the table of character properties has no flag
// for them.
bool is_kana(wchar_t wc)
{
    return (wc >= L'\u3041' && wc <= L'\u30FF' && wc != L'・') ||
           (wc >= L'\u31F0' && wc <= L'\u31FF') || (wc >= L'\uFF66' && wc <= L'\uFF9F');
}

bool is_katakana(wchar_t wc)
{
    return (wc >= L'\u30A1' && wc <= L'\u30FA') || wc == L'ー' ||
           (wc >= L'\uFF66' && wc <= L'\uFF9D');
}

bool is_kanji(wchar_t wc)
{
    const auto c = static_cast<std::uint32_t>(wc);
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0xF900 && c <= 0xFAFF) || wc == L'々' || (c >= 0x20000 && c <= 0x3FFFF);
}

// Kana, kanji, and the punctuation and full-width forms Japanese text sets.
bool is_japanese(wchar_t wc)
{
    const auto c = static_cast<std::uint32_t>(wc);
    return is_kana(wc) || is_kanji(wc) || (c >= 0x3000 && c <= 0x303F) ||
           (c >= 0xFF01 && c <= 0xFF65) || (c >= 0xFFE0 && c <= 0xFFEF);
}

}  // namespace

void PhraseBreaks::read(std::wstring_view chars, bool every_gap)
{
    japanese_ = false;
    for (wchar_t wc : chars) {
        if (is_kana(wc)) {
            japanese_ = true;
            break;
        }
    }
    starts_.clear();
    if (!japanese_)
        return;
    if (!model_)
        model_ = std::make_shared<const PhraseModel>();
    if (every_gap)
        model_->boundaries(chars, starts_);
}

// Whether a break before chars[at] cuts a phrase of Japanese text.
bool PhraseBreaks::cuts_phrase(std::wstring_view chars, std::size_t at) const
{
    return japanese_ && !characters_.is_space(chars[at - 1]) &&
           (is_japanese(chars[at - 1]) || is_japanese(chars[at])) &&
           (starts_.empty() ? !model_->starts_phrase(chars, at) : starts_[at] == 0);
}

int PhraseBreaks::harm(std::wstring_view chars, std::size_t at) const
{
    if (!japanese_ || characters_.is_space(chars[at - 1]))
        return between_phrases;
    if (splits(chars, at))
        return splits_word;
    return cuts_phrase(chars, at) ? cuts_a_phrase : between_phrases;
}

bool PhraseBreaks::splits(std::wstring_view chars, std::size_t at) const
{
    const wchar_t before = chars[at - 1], after = chars[at];
    return japanese_ && ((is_katakana(before) && is_katakana(after)) ||
                         (is_kanji(before) && is_kanji(after)));
}

}  // namespace kivrande::tool
