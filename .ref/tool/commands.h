// The subcommands, in one table that option parsing, --help and the fuzz
// target all read. Each takes the decoded windows of one line after another
// and writes what it makes of them.
#pragma once

#include "characters.h"
#include "layout.h"
#include "stream.h"

#include <memory>
#include <span>
#include <string_view>

namespace kivrande::tool {

enum class Format { text, json };

struct Settings {
    int width = 0;                 // fold, show, fill
    Format format = Format::text;  // classes
    bool hang = false;             // fold, fill
    bool phrases = false;          // fold, fill
    bool strict = true;            // fold, fill: --lines strict
};

struct Context {
    const Rules& rules;
    const Characters& characters;
    Writer& writer;
};

class Command {
public:
    virtual ~Command() = default;
    // Lays out a prefix of `text`, a window on the line `piece` belongs to,
    // and says how many characters it took; all of them when the line ends
    // with the piece. Rows that end before the line does end in `between`.
    virtual std::size_t feed(const Text& text, const Piece& piece, Ending between) = 0;
    // Whatever is held goes out: at the end of a file, and before a line
    // that did not decode is written as it was read.
    virtual void flush() {}
    // The rest of the current line is written as it was read, so what the
    // command knew of it is forgotten.
    virtual void abandon_line() {}
};

struct CommandInfo {
    enum class Width { none, optional };

    std::string_view name;
    const char* summary;  // a line of the tool's --help, untranslated
    const char* help;     // the command's --help, untranslated
    Width width = Width::none;
    int default_width = 0;
    bool takes_format = false;
    bool takes_hang = false;  // and --phrases
    std::unique_ptr<Command> (*make)(const Settings&, const Context&);
};

std::span<const CommandInfo> command_table();
// nullptr for a name that is no command.
const CommandInfo* find_command(std::string_view name);

}  // namespace kivrande::tool
