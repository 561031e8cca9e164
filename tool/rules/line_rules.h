// The line-start and line-end lists: the module's own, what the strict rules
// add to them, and what the tool keeps from a row's start or end itself.
#pragma once

#include <string_view>

namespace kivrande::tool {

enum class LinePreset {
    strict,   // the module's lists and what Japanese typesetting adds to them
    builtin,  // the module's own lists alone
};

// The module's built-in lists, which a variable of its replaces.
extern const std::wstring_view builtin_no_start;
extern const std::wstring_view builtin_no_end;
// The same without ・, which may end a line (JLREQ cl-05): only its start is
// kept from it.
extern const std::wstring_view builtin_no_end_but_middle_dot;
// What the strict preset adds to them.
extern const std::wstring_view strict_no_start;
extern const std::wstring_view strict_no_end;

// ASCII characters that strict rules keep from a row's start or end, even
// after white space, as Unicode's line breaking does. The tool applies them
// itself: in the module's lists they would also take the
// space out of "a, b" and "see (x)" when lines are joined.
extern const std::wstring_view ascii_no_start;
extern const std::wstring_view ascii_no_end;
// What else the strict rules keep from a row's start, even after white
// space, that the module's lists cannot hold: ゠ has no EUC-JP form, and
// ～ (what CP932 gives for the wave dash) only a JIS X 0212 one.
extern const std::wstring_view tool_no_start;

// Two of —― or of …‥ in a row are one mark (JLREQ cl-08; ― is what EUC-JP
// gives for the JIS dash): no row ends inside it. Asked at every place a
// row may end, so inline.
inline bool inseparable(wchar_t c1, wchar_t c2)
{
    const auto is_dash = [](wchar_t wc) { return wc == L'—' || wc == L'―'; };
    return (is_dash(c1) && is_dash(c2)) || (c1 == c2 && (c1 == L'…' || c1 == L'‥'));
}
// Whether the strict lists keep c2 from a row's start or c1 from its end,
// or the two are inseparable: what a cut that no rule allows still avoids
// where it can.
bool kept_together(wchar_t c1, wchar_t c2);

}  // namespace kivrande::tool
