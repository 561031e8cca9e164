#include "line_rules.h"

#include "codec.h"
#include "hex.h"
#include "messages.h"

#include <langinfo.h>

#include <cstdlib>
#include <stdexcept>

namespace kivrande::tool {

const std::wstring_view builtin_no_start =
    L"、。．々』」！？）］｝，：；〕〉》】’”ぁぃぅぇぉゃゅょっァィゥェォャュョッー";
const std::wstring_view builtin_no_end = L"『「（［｛【・“〔〈《￥＄£§＠‘";
// The same without ・, which may end a line (JLREQ cl-05): only its start is
// kept from it.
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

namespace {

// The module holds at most this many characters in a line list.
constexpr std::size_t list_capacity = 127;

// What is said of a list that the module cannot take, untranslated.
struct ListMessages {
    const char* no_form;   // the character, the locale's encoding
    const char* too_many;  // the count, the module's capacity
};

const ListMessages no_start_messages = {
    N_("%s cannot be one of the characters that may not begin a line: it has no %s form"),
    N_("%s characters that may not begin a line are more than the module holds (%s)")};
const ListMessages no_end_messages = {
    N_("%s cannot be one of the characters that may not end a line: it has no %s form"),
    N_("%s characters that may not end a line are more than the module holds (%s)")};

// `preset` stands for the module's list where the user has not set the
// variable; `added` goes after either.
void set_list(const std::string& variable, std::wstring_view preset, const std::wstring& added,
              const ListMessages& messages)
{
    const char* user = std::getenv(variable.c_str());
    if (user != nullptr ? added.empty() : preset.empty() && added.empty())
        return;
    Codec locale_codec(nl_langinfo(CODESET));
    std::string value = user != nullptr ? user : "";
    std::wstring characters = user != nullptr ? std::wstring() : std::wstring(preset);
    characters += added;
    for (wchar_t wc : characters)
        if (!locale_codec.encode(std::wstring_view(&wc, 1), value))
            throw std::runtime_error(
                fill_in(_(messages.no_form), {code_point(wc), locale_codec.name()}));
    Text decoded;
    locale_codec.decode(value, false, decoded);
    if (decoded.size() > list_capacity)
        throw std::runtime_error(fill_in(
            _(messages.too_many), {std::to_string(decoded.size()), std::to_string(list_capacity)}));
    setenv(variable.c_str(), value.c_str(), 1);
}

std::wstring preset_list(LinePreset preset, std::wstring_view builtin, std::wstring_view strict,
                         const std::wstring& added)
{
    if (preset == LinePreset::strict)
        return std::wstring(builtin).append(strict);
    // The variable replaces the built-in list, so additions carry it along.
    return added.empty() ? std::wstring() : std::wstring(builtin);
}

}  // namespace

void set_line_rules(const LineRules& rules, const std::string& locale_name)
{
    set_list("CTYPE_ITOL." + locale_name,
             preset_list(rules.preset, builtin_no_start, strict_no_start, rules.no_start),
             rules.no_start, no_start_messages);
    set_list("CTYPE_IEOL." + locale_name,
             preset_list(rules.preset, rules.preset == LinePreset::strict ? builtin_no_end_but_middle_dot
                                                                    : builtin_no_end,
                    strict_no_end, rules.no_end),
             rules.no_end, no_end_messages);
}

}  // namespace kivrande::tool
