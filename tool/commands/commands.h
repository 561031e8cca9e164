// The subcommands, in one table that option parsing, --help and the fuzz
// target all read.
#pragma once

#include "command.h"

#include <memory>
#include <span>
#include <string_view>

namespace kivrande::tool {

struct CommandInfo {
    enum class Width { none, optional };
    // What --format names for the command: how its rows are written
    // (text|json), or how its files are read (srt|vtt).
    enum class Formats { none, output, subtitles };

    std::string_view name;
    const char* summary;  // a line of the tool's --help, untranslated
    const char* help;     // the command's --help, untranslated
    Width width = Width::none;
    int default_width = 0;
    Formats formats = Formats::none;
    bool takes_hang = false;
    bool takes_phrases = false;
    bool takes_rules = false;        // --select and --column-unit
    bool takes_cue_options = false;  // --max-lines, --shape, --max-cps
    std::unique_ptr<Command> (*make)(const Settings&, const Context&);
};

std::span<const CommandInfo> command_table();
// nullptr for a name that is no command.
const CommandInfo* find_command(std::string_view name);

}  // namespace kivrande::tool
