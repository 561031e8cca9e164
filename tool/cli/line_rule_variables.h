// The line-start and line-end lists the module works with, set through its
// own variables (CTYPE_ITOL.<locale>, CTYPE_IEOL.<locale>) before its first
// call, since it reads them once.
#pragma once

#include "line_rules.h"

#include <string>

namespace kivrande::tool {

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
