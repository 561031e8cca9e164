#include "line_rule_variables.h"

#include "codec.h"
#include "hex.h"
#include "messages.h"

#include <kivrande/kivrande.h>

#include <langinfo.h>

#include <cstdlib>
#include <memory>
#include <stdexcept>

namespace kivrande::tool {

namespace {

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
// variable; `added` goes after either. `codec`: the locale's, opened by the
// first list that needs it, for both.
void set_list(const std::string& variable, std::wstring_view preset, const std::wstring& added,
              const ListMessages& messages, std::unique_ptr<Codec>& codec)
{
    const char* user = std::getenv(variable.c_str());
    if (user != nullptr ? added.empty() : preset.empty() && added.empty())
        return;
    if (!codec)
        codec = std::make_unique<Codec>(nl_langinfo(CODESET));
    Codec& locale_codec = *codec;
    std::string value = user != nullptr ? user : "";
    std::wstring characters = user != nullptr ? std::wstring() : std::wstring(preset);
    characters += added;
    for (wchar_t wc : characters)
        if (!locale_codec.encode(std::wstring_view(&wc, 1), value))
            throw std::runtime_error(
                fill_in(_(messages.no_form), {code_point(wc), locale_codec.name()}));
    Text decoded;
    locale_codec.decode(value, false, decoded);
    if (decoded.size() > KIVRANDE_LIST_MAX)
        throw std::runtime_error(fill_in(
            _(messages.too_many), {std::to_string(decoded.size()), std::to_string(KIVRANDE_LIST_MAX)}));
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
    std::unique_ptr<Codec> locale_codec;
    set_list("CTYPE_ITOL." + locale_name,
             preset_list(rules.preset, builtin_no_start, strict_no_start, rules.no_start),
             rules.no_start, no_start_messages, locale_codec);
    set_list("CTYPE_IEOL." + locale_name,
             preset_list(rules.preset, rules.preset == LinePreset::strict ? builtin_no_end_but_middle_dot
                                                                    : builtin_no_end,
                    strict_no_end, rules.no_end),
             rules.no_end, no_end_messages, locale_codec);
}

}  // namespace kivrande::tool
