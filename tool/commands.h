// The subcommands: each takes the decoded lines of one file after another
// and writes what it makes of them.
#pragma once

#include "layout.h"
#include "text.h"

#include <memory>
#include <string_view>

namespace kivrande::tool {

enum class Format { text, json };

struct Settings {
    int width = 0;  // fold, show
    Format format = Format::text;  // classes
};

class Command {
public:
    virtual ~Command() = default;
    // One line of the current file, without its newline.
    virtual void line(const Line& line, const Place& place, bool newline) = 0;
    // The current file ended, or stopped at bad input.
    virtual void end_of_file() {}
};

// nullptr for a name that is no subcommand.
std::unique_ptr<Command> make_command(std::string_view name, const Settings& settings,
                                      const Rules& rules, Codec& codec);

}  // namespace kivrande::tool
