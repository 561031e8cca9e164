// The subcommands, in one table that option parsing, --help and the fuzz
// target all read. Each takes the decoded windows of one line after another
// and writes what it makes of them.
#pragma once

#include "characters.h"
#include "layout.h"
#include "line_reader.h"
#include "writer.h"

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

// A line, or the rest of one, that goes out as it was read, since it did
// not decode or holds a character the output cannot write; it comes in
// pieces, the first with `first`, the last with `ends`.
struct AsRead {
    long line = 0;
    std::size_t column = 0;  // of the character at fault, counted from 1
    std::string_view error;  // in English, without the place
    std::string_view bytes;
    bool first = true;
    bool ends = false;
    Ending ending = Ending::none;  // when ends
};

class Command {
public:
    virtual ~Command() = default;
    // Lays out a prefix of `text`, a window on the line `piece` belongs to,
    // and says how many characters it took; all of them when the line ends
    // with the piece. Rows that end before the line does end in `between`.
    // What it leaves is bounded: a long run of one white space character
    // at its end it may shorten, keeping a count of the rest.
    virtual std::size_t feed(Text& text, const Piece& piece, Ending between) = 0;
    // Whatever is held goes out: at the end of a file.
    virtual void flush() {}
    // The rest of the current line is about to go out as it was read: what
    // the command holds from before the text still held of the line goes
    // out first, the lines before it ended as flush() ends them where the
    // line has shown the command nothing yet, what it laid out of the line
    // on a row left open.
    virtual void before_as_read() {}
    // The rest of the current line is written as it was read: what the
    // text still held of it is written already, what the command holds of
    // its own goes after it, and then the command forgets the line.
    virtual void abandon_line() {}
    // Whether the command writes a character apart from those it clusters
    // with (a word or a row of its own), so that in a stateful encoding,
    // which writes what it is given afresh, each must have a form of its own.
    virtual bool splits_clusters() const { return false; }
    // Whether the command has a form of its own for a line that goes out as
    // it was read, and takes its bytes at take_as_read; else the driver
    // writes them.
    virtual bool takes_as_read() const { return false; }
    virtual void take_as_read(const AsRead&) {}
    // Whether the command, at the start of a line, writes this whole line
    // as it was read with its ending after it, and is then at the start of
    // the next as after any line: then the driver writes it so without
    // decoding it. Asked only of lines that Codec::reads_plainly.
    virtual bool keeps_line(std::string_view /*bytes*/) const { return false; }
    // Whether a byte order mark at a file's start is a character of its
    // first line to the command; else it goes out as read before the rest.
    virtual bool reads_byte_order_mark() const { return false; }
    // Whether the command cannot lay out the line that `text`, the next
    // window on it with what the command left of it before, belongs to:
    // then the rest of the line goes out as it was read. Asked before
    // feed() of every piece of a line but its first.
    virtual bool refuses_line(const Text& /*text*/) const { return false; }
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
