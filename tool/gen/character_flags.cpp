#include "character_flags.h"

#include <unicode/uchar.h>
#include <utf8proc.h>

namespace kivrande::tool::character_flags {

namespace {

bool is_letter_digit_or_mark(utf8proc_category_t category)
{
    switch (category) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_NL:
    case UTF8PROC_CATEGORY_NO:
        return true;
    default:
        return false;
    }
}

bool is_breaking_space(std::int32_t c, utf8proc_category_t category)
{
    // A form feed or a vertical tab is text, kept where it is.
    if (c == '\t' || c == '\n' || c == '\r')
        return true;
    // U+00A0, U+2007 and U+202F are spaces that hold their neighbours together.
    return category == UTF8PROC_CATEGORY_ZS && c != 0xA0 && c != 0x2007 && c != 0x202F;
}

bool shows_as_itself(utf8proc_category_t category)
{
    switch (category) {
    case UTF8PROC_CATEGORY_CN:
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
    case UTF8PROC_CATEGORY_ZL:
    case UTF8PROC_CATEGORY_ZP:
        return false;
    default:
        return true;
    }
}

}  // namespace

std::uint8_t look_up(std::int32_t c, bool ambiguous_wide)
{
    if (c < 0 || c > 0x10FFFF)
        return 0;
    const utf8proc_category_t category = utf8proc_category(c);
    const int unicode_cells = utf8proc_charwidth(c);  // Wide and Fullwidth take 2
    const bool ambiguous_as_wide = unicode_cells == 1 && ambiguous_wide &&
                                   u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH) == U_EA_AMBIGUOUS;
    auto found = static_cast<std::uint8_t>((ambiguous_as_wide ? 2 : unicode_cells) & width_mask);
    if (is_breaking_space(c, category))
        found |= space_bit;
    // Half-width katakana is kana, broken as kana are, not a word of an
    // alphabetic script.
    const bool half_width_kana = c >= 0xFF61 && c <= 0xFF9F;
    if (unicode_cells < 2 && is_letter_digit_or_mark(category) && !half_width_kana)
        found |= word_bit;
    const unsigned boundclass = utf8proc_get_property(c)->boundclass;
    if (boundclass != UTF8PROC_BOUNDCLASS_OTHER + 0u && boundclass != UTF8PROC_BOUNDCLASS_CONTROL + 0u)
        found |= cluster_bit;
    if (shows_as_itself(category))
        found |= visible_bit;
    return found;
}

}  // namespace kivrande::tool::character_flags
