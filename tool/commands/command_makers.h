// How each command of the table is made, each in a file of its own.
#pragma once

#include "command.h"

#include <memory>

namespace kivrande::tool {

// Each maker has the signature that CommandInfo::make points to, so its address can stand in the
// command table.
std::unique_ptr<Command> make_check(const Settings& settings, const Context& context);
// The command keeps references to the context's rules, characters and writer, which must outlive
// it; from the settings it only copies.
std::unique_ptr<Command> make_classes(const Settings& settings, const Context& context);
std::unique_ptr<Command> make_fill(const Settings& settings, const Context& context);
std::unique_ptr<Command> make_fold(const Settings& settings, const Context& context);
std::unique_ptr<Command> make_join(const Settings& settings, const Context& context);
std::unique_ptr<Command> make_phrases(const Settings& settings, const Context& context);
std::unique_ptr<Command> make_show(const Settings& settings, const Context& context);
std::unique_ptr<Command> make_subtitles(const Settings& settings, const Context& context);
std::unique_ptr<Command> make_words(const Settings& settings, const Context& context);

}  // namespace kivrande::tool
