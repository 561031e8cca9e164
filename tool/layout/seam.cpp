#include "seam.h"

#include "ascii.h"

#include <string_view>

namespace kivrande::tool {

const wchar_t* seam(const Rules& rules, wchar_t c1, wchar_t c2)
{
    if (is_ascii(c1) != is_ascii(c2))  // JOIN1
        return L" ";
    return rules.delimiter(c1, c2);  // JOIN2
}

bool carries_space_after(wchar_t wc)
{
    static constexpr std::wstring_view marks = L"、。，．､｡）〕］｝〉》」』】⦆〙〗〟｣";
    return marks.find(wc) != marks.npos;
}

bool carries_space_before(wchar_t wc)
{
    static constexpr std::wstring_view marks = L"（〔［｛〈《「『【⦅〘〖〝｢";
    return marks.find(wc) != marks.npos;
}

wchar_t shown_at(std::wstring_view chars, std::size_t at)
{
    while (at + 2 < chars.size() && chars[at + 1] == L'\b')
        at += 2;
    return chars[at];
}

}  // namespace kivrande::tool
