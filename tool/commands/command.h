// A subcommand: it takes the decoded windows of one line after another and
// writes what it makes of them.
#pragma once

#include "characters.h"
#include "cue_planner.h"
#include "rules.h"
#include "line_reader.h"
#include "subtitle_format.h"
#include "writer.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kivrande::tool {

enum class Format { text, json };

// What a column of a place in a line counts, from 1: the bytes of the line
// in UTF-8 before it (as Vim's quickfix list takes them), its characters,
// or the columns a terminal shows them in (as Emacs's compilation mode does).
enum class ColumnUnit { byte, character, display };

struct Settings {
    int width = 0;                 // fold, show, fill, check
    Format format = Format::text;  // classes, check
    bool hang = false;             // fold, fill
    bool phrases = false;          // fold, fill, check
    bool strict = true;            // fold, fill, check, subtitles: --lines strict
    // check
    std::uint32_t rules = ~std::uint32_t{0};  // a bit for each rule reported
    ColumnUnit column_unit = ColumnUnit::byte;
    // subtitles
    int max_lines = 2;
    CueShape shape = CueShape::balanced;
    std::optional<SubtitleFormat> subtitle_format;  // none: told by the file's first line
    std::optional<double> max_cps;
};

// Messages for the user, one line each, without the "kivrande: ".
using Report = std::function<void(const std::string& message)>;

struct Context {
    const Rules& rules;
    const Characters& characters;
    Writer& writer;
};

// How the command takes a file, fixed when it is made, for the driver
// that runs it over one.
struct CommandTraits {
    // A line that Codec::reads_plainly and has no more bytes than this,
    // at a line's start, the command writes as it was read with its
    // ending after it, and is then at the start of the next line as
    // after any: the driver writes it so without decoding it. None
    // where the command lays out every line.
    std::optional<std::size_t> keeps_plain_lines_up_to = std::nullopt;
    // The command writes a character apart from those it clusters with
    // (a word or a row of its own), so that in a stateful encoding,
    // which writes what it is given afresh, each must have a form of
    // its own.
    bool splits_clusters = false;
    // A byte order mark at a file's start is a character of the first
    // line to the command; else it goes out as read before the rest.
    bool reads_byte_order_mark = false;
    // A line that goes out as it was read is an object of JSON Lines,
    // as the command's rows are, rather than its bytes.
    bool writes_json = false;
    // The command writes the text it reads, laid out; else only what it
    // finds in it, and nothing of the input goes out as read: neither a
    // byte order mark nor a line that does not decode, which is reported
    // all the same.
    bool writes_text = true;
};

// What a command finds wrong in a file beside what the driver does: a
// line that says where, the file's name in it as the command gives it.
// The driver writes it where the command's traits say (a report on
// standard error from a command that writes text, the command's output
// from one that writes only what it finds), and the file's status is 1.
using Finding = std::function<void(const std::string& message)>;

class Command {
public:
    explicit Command(const CommandTraits& traits = {}) : traits_(traits) {}
    virtual ~Command() = default;

    const CommandTraits& traits() const { return traits_; }

    // Lays out a prefix of `text`, a window on the line `piece` belongs to,
    // and says how many characters it took; all of them when the line ends
    // with the piece. Rows that end before the line does end in `between`.
    // What it leaves is bounded: a long run of one white space character
    // at its end it may shorten, keeping a count of the rest.
    virtual std::size_t feed(Text& text, const Piece& piece, Ending between) = 0;
    // A file begins, `name` as messages give it. What the command finds in
    // it goes to `finding`, which stands until the file's flush().
    virtual void start_file(const std::string& /*name*/, const Finding& /*finding*/) {}
    // Whatever is held goes out: at the end of a file.
    virtual void flush() {}
    // The rest of the current line goes out as it was read, written by the
    // driver. The command writes what it holds, of the lines before and of
    // this one, as it would have with the line ending here, calling
    // `write_held` once where what it left of the line in the text it was
    // fed goes, and then forgets the line.
    virtual void leave_line(const std::function<void()>& write_held)
    {
        write_held();
        forget_line();
    }
    // Forgets the current line, writing nothing more of it: the file was
    // cut short.
    virtual void forget_line() {}
    // Whether the command cannot lay out the line that `text`, the next
    // window on it with what the command left of it before, belongs to:
    // then the rest of the line goes out as it was read. Asked before
    // feed() of every piece of a line but its first.
    virtual bool refuses_line(const Text& /*text*/) const { return false; }
    // After the last file: what the command has to say of the whole input,
    // through `report`.
    virtual void end_input(const Report& /*report*/) {}

private:
    CommandTraits traits_;
};

}  // namespace kivrande::tool
