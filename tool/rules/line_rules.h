// The line-start and line-end lists the module works with, set through its
// own variables (CTYPE_ITOL.<locale>, CTYPE_IEOL.<locale>) before its first
// call, since it reads them once.
#pragma once

#include <string>
#include <string_view>

namespace kivrande::tool {

enum class LinePreset {
    strict,   // the module's lists and what Japanese typesetting adds to them
    builtin,  // the module's own lists alone
};

// The module's built-in lists, which a variable of its replaces.
extern const std::wstring_view builtin_no_start;
extern const std::wstring_view builtin_no_end;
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

struct LineRules {
    LinePreset preset = LinePreset::strict;
    std::wstring no_start;  // added by the user
    std::wstring no_end;
};

// Sets the variables for the LC_CTYPE locale `locale_name`, now current,
// in its encoding. A variable the user has set is kept, with the user's own
// additions after it. Throws std::runtime_error for a character the locale's
// encoding lacks, or a list longer than the module holds.
void set_line_rules(const LineRules& rules, const std::string& locale_name);

}  // namespace kivrande::tool
