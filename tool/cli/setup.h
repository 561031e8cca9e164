// What the tool sets up before it reads a line: its messages, and the module
// under the module's own locale with the tool's settings in its environment.
#pragma once

#include "line_rule_variables.h"

#include <kivrande/host.h>

#include <optional>
#include <string>

namespace kivrande::tool {

// The module the tool loads without --module: kivrande.so beside it (a build
// tree), else under the library directory of its prefix (installed), which
// is also the one named where neither is there.
std::string default_module();

// The encoding of the user's locale, where it has one of its own.
std::string locale_encoding();
void bind_messages(const char* user_codeset);

// The module, loaded only once its locale is LC_CTYPE and the line rules
// are in its environment: it reads both at its first call, and no call can
// come before this object exists. `module_path` is the user's (a path, never
// a name for the dynamic linker to search), or none for the default; the
// locale is named as the user spelt it. Throws std::runtime_error for a
// module or locale that cannot be had, or rules the module cannot take.
class ConfiguredModule {
public:
    ConfiguredModule(const std::optional<std::string>& module_path, const std::string& locale_name,
                     const LineRules& line_rules);

    const kivrande::host::Module& module() const { return module_; }

private:
    // Sets the locale and the variables; returns the module's path.
    static std::string prepare(const std::optional<std::string>& module_path,
                               const std::string& locale_name, const LineRules& line_rules);

    kivrande::host::Module module_;
};

}  // namespace kivrande::tool
