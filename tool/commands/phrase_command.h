// `kivrande phrases`: each line's phrases, one per row.
#pragma once

#include "commands.h"

#include <memory>

namespace kivrande::tool {

std::unique_ptr<Command> make_phrases(const Settings& settings, const Context& context);

}  // namespace kivrande::tool
