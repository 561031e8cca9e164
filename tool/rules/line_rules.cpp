#include "line_rules.h"

namespace kivrande::tool {

const std::wstring_view builtin_no_start =
    L"、。．々』」！？）］｝，：；〕〉》】’”ぁぃぅぇぉゃゅょっァィゥェォャュョッー";
const std::wstring_view builtin_no_end = L"『「（［｛【・“〔〈《￥＄£§＠‘";
const std::wstring_view builtin_no_end_but_middle_dot = L"『「（［｛【“〔〈《￥＄£§＠‘";

// Japanese line-breaking rules (JIS X 4051; the W3C's Requirements for
// Japanese Text Layout, appendix A) by class, as far as EUC-JP has them.
const std::wstring_view strict_no_start =
    L"｣"                   // cl-02 closing brackets, half-width
    L"‐〜"                 // cl-03 hyphens
    L"・･"                 // cl-05 middle dots
    L"｡"                   // cl-06 full stops
    L"､"                   // cl-07 commas
    L"…‥"                  // cl-08 inseparable
    L"ヽヾゝゞ〃"          // cl-09 iteration marks
    L"ｰ"                   // cl-10 prolonged sound mark
    L"ゎヮヵヶｧｨｩｪｫｬｭｮｯ"  // cl-11 small kana
    L"°′″℃¢％‰"            // cl-13 postfixed abbreviations
    L"ﾞﾟ゛゜";             // voiced sound marks
const std::wstring_view strict_no_end =
    L"｢"                   // cl-01 opening brackets, half-width
    L"＃№";                // cl-12 prefixed abbreviations
const std::wstring_view ascii_no_start = L")]}?!:;.,%/";  // cl-02, 04, 05, 06, 07, 13, and
                                                          // the slash, as Unicode has it
const std::wstring_view ascii_no_end = L"([{$#";         // cl-01, 12
const std::wstring_view tool_no_start = L"～゠";          // cl-03

bool kept_together(wchar_t c1, wchar_t c2)
{
    const auto in = [](std::wstring_view list, wchar_t wc) { return list.find(wc) != list.npos; };
    return in(builtin_no_start, c2) || in(strict_no_start, c2) || in(tool_no_start, c2) ||
           in(builtin_no_end_but_middle_dot, c1) || in(strict_no_end, c1) || inseparable(c1, c2);
}

}  // namespace kivrande::tool
