// A cue's text, held from its first line to its last, and laid out again:
// each speaker's lines joined with the seam, broken by the cue planner, the
// markup kept where it goes.
#pragma once

#include "cue_markup.h"
#include "cue_planner.h"
#include "line_ending.h"
#include "rules.h"
#include "text.h"
#include "writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kivrande::tool {

class CueText {
public:
    // What a cue's layout came to: its lines, and the characters that show
    // but white space, as reading speed counts them.
    struct Laid {
        std::size_t lines = 0;
        std::size_t shown = 0;
    };

    CueText(const Rules& rules, const Characters& characters)
        : rules_(rules), characters_(characters)
    {
    }

    void clear();
    bool empty() const { return lines_.empty(); }
    // The characters held, of every line.
    std::size_t size() const { return source_.size(); }
    // Appends a piece of the cue's latest line, or begins its next line where
    // the latest ended; `ending` is the line's where `ends`.
    void add(const Text& text, bool ends, Ending ending);
    // The lines as they were read, each with its ending.
    void write_as_read(Writer& writer) const;
    // The last line is no part of the cue's text, but goes out after it as
    // it was read: the next cue's number, where no blank line came before
    // the next cue's timing.
    void hold_back_last_line() { held_back_ = lines_.empty() ? 0 : 1; }
    // The last line, which has ended, as it reads.
    std::wstring_view last_line() const
    {
        return std::wstring_view(source_.chars)
            .substr(lines_.back().begin, lines_.back().end - lines_.back().begin);
    }
    // The lines laid out again, each row ending in `between` but the last,
    // which ends as the cue's last line does; then the line held back. The lines of one speaker
    // (those after a line that begins with a dialogue dash, up to the next
    // such) are laid out apart from the others'.
    Laid lay_out(CueMarkup& markup, CuePlanner& planner, Writer& writer, Ending between);

private:
    struct Line {
        std::size_t begin = 0, end = 0;  // in source_
        Ending ending = Ending::none;
        bool ended = false;
    };
    // A character that shows: source_[begin, end) (a character reference
    // takes more than one), or seams_[begin, end) for a seam.
    struct Shown {
        std::size_t begin = 0, end = 0;
        bool seam = false;
    };
    // Markup, source_[begin, end), in the gap before shown character `gap`.
    struct Markup {
        std::size_t gap = 0;
        std::size_t begin = 0, end = 0;
        bool closes = false;
    };
    // One speaker's words: what the planner lays out, and what goes with it.
    struct Turn {
        Text text;  // the characters that show, the seams among them
        std::vector<Shown> shown;
        std::vector<Markup> markup;
        std::vector<std::uint8_t> kept;  // per gap, as CuePlanner::plan takes it
    };

    void read_turns(CueMarkup& markup, Writer& writer);
    void write_turn(const Turn& turn, const std::vector<CueLine>& lines, Writer& writer,
                    Ending between, bool last_turn) const;
    void write_markup(const Turn& turn, std::size_t from, std::size_t to, Writer& writer) const;

    const Rules& rules_;
    const Characters& characters_;
    Text source_;  // the lines' characters, with their bytes, one after another
    std::vector<Line> lines_;
    std::size_t held_back_ = 0;  // of the last lines, those that are no part of the text
    Text seams_;  // what the seams between the lines put there
    std::vector<Turn> turns_;
    std::vector<CueSpan> spans_;  // of the line being read
};

}  // namespace kivrande::tool
