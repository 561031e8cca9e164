// The classes command: a row for each character, with what the module says
// of it and of the character after it.
#pragma once

#include "commands.h"

#include <memory>

namespace kivrande::tool {

std::unique_ptr<Command> make_classes(const Settings& settings, const Context& context);

}  // namespace kivrande::tool
