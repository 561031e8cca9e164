#include "seam.h"

#include "ascii.h"
#include "japanese.h"
#include "line_rules.h"

#include <cstdint>
#include <string_view>

namespace kivrande::tool {

namespace {

// Japanese punctuation that carries its own space in the glyph (JLREQ
// cl-01, cl-02, cl-06, cl-07, as Japanese text sets them): nothing is
// written after a full stop, a comma or a closing bracket, nor before an
// opening bracket. The quotation marks ‘’“” and «» are left out: they are
// European text's as much, where a space goes beside them.
constexpr std::wstring_view spaced_after = L"、。，．､｡）〕］｝〉》」』】⦆〙〗〟｣";
constexpr std::wstring_view spaced_before = L"（〔［｛〈《「『【⦅〘〖〝｢";

// A list of characters of U+2980 to U+30FF and U+FF00 to U+FF7F as bits:
// looked in for every seam beyond ASCII.
class PunctuationSet {
public:
    constexpr explicit PunctuationSet(std::wstring_view list)
    {
        for (const wchar_t wc : list) {
            const std::size_t at = index(wc);
            bits_[at >> 6] |= std::uint64_t{1} << (at & 63);
        }
    }
    constexpr bool has(wchar_t wc) const
    {
        const std::size_t at = index(wc);
        return at < size && (bits_[at >> 6] >> (at & 63) & 1) != 0;
    }

private:
    static constexpr std::size_t block = 0x80, size = 3 * block;
    // U+2980 to U+29FF, U+3000 to U+307F, U+FF00 to U+FF7F in turn.
    static constexpr std::size_t index(wchar_t wc)
    {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c >= 0xFF00)
            return c - 0xFF00 < block ? 2 * block + (c - 0xFF00) : size;
        if (c >= 0x3000)
            return c - 0x3000 < block ? block + (c - 0x3000) : size;
        return c >= 0x2980 && c - 0x2980 < block ? c - 0x2980 : size;
    }
    std::uint64_t bits_[size / 64] = {};
};

constexpr PunctuationSet spaced_after_set(spaced_after), spaced_before_set(spaced_before);

}  // namespace

const wchar_t* seam(const Rules& rules, const Characters& characters, wchar_t c1, wchar_t c2)
{
    // Between two ASCII characters, the module's lists alone decide.
    if (!is_ascii(c1) || !is_ascii(c2)) {
        // Nor inside —— or ……, one mark of two characters.
        if (spaced_after_set.has(c1) || spaced_before_set.has(c2) || inseparable(c1, c2))  // JOIN3
            return L"";
        const auto is_letter = [&](wchar_t wc) {
            return characters.is_word(wc) || is_kana(wc) || is_kanji(wc);
        };
        if ((characters.is_word(c1) && is_letter(c2)) || (characters.is_word(c2) && is_letter(c1)))  // JOIN4
            return L" ";
        // The module reads every character beyond ASCII as Japanese; those
        // of other scripts and their punctuation keep their spaces.
        if (!is_japanese(c1) && !is_japanese(c2))  // JOIN5
            return L" ";
    }
    return rules.delimiter(c1, c2);  // JOIN2
}

wchar_t shown_at(std::wstring_view chars, std::size_t at)
{
    while (at + 2 < chars.size() && chars[at + 1] == L'\b')
        at += 2;
    return chars[at];
}

}  // namespace kivrande::tool
