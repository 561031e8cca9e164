/*
 * Gathers the names first and unsets them in a second pass over the copies.
 */
#include "module_environment.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace kivrande::test {

void clear_module_environment()
{
    std::vector<std::string> names = {"MB_CONSERVATIVE_EDIT", "MC_FILLER"};
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view variable = *entry;
        // The names are copied because unsetenv may shift environ, and removing an entry during
        // this walk could skip the next one.
        if (variable.starts_with("CTYPE_ITOL.") || variable.starts_with("CTYPE_IEOL."))
            names.emplace_back(variable.substr(0, variable.find('=')));
    }
    for (const std::string& name : names)
        unsetenv(name.c_str());
}

}  // namespace kivrande::test
