/*
 * Reduces encoding names to a key that ignores case and separators, then picks a family by
 * comparing whole keys.
 */
#include "encoding_names.h"

#include "ascii_case.h"

namespace kivrande::tool {

std::string encoding_key(std::string_view name)
{
    std::string key;
    for (char c : name) {
        // So Shift_JIS and shift-jis both become SHIFTJIS.
        if (c == '-' || c == '_')
            continue;
        key += ascii_upper(c);
    }
    return key;
}

Family family_of(std::string_view name)
{
    const std::string key = encoding_key(name);
    if (key == "UTF8")
        return Family::utf8;
    if (key == "EUCJP" || key == "UJIS")
        return Family::euc_jp;
    if (key == "EUCJPMS" || key == "EUCJISX0213")
        return Family::euc_jp_related;
    if (key == "SHIFTJIS" || key == "SJIS" || key == "CP932" || key == "WINDOWS31J" ||
        key == "MSKANJI" || key == "IBM943" || key == "SHIFTJISX0213")
        return Family::shift_jis;
    // A suffix also leads here: EUC-JP//TRANSLIT gives EUCJP//TRANSLIT, which equals none of the
    // keys.
    return Family::other;
}

}  // namespace kivrande::tool
