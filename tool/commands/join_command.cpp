// `kivrande join`: each paragraph on one line.
#include "command_makers.h"

#include "held_limit.h"
#include "seam.h"
#include "space_repeats.h"

#include <functional>
#include <memory>

namespace kivrande::tool {

namespace {

// Writes each paragraph as it goes: only the white space at the end of its
// latest line waits, since a seam drops it, and the white space a line
// begins with, until the line shows whether it is blank. A long run of it
// is held as a count (SpaceRepeats); more than a window of other white
// space goes out as it is, as if a character followed it.
class Join : public Command {
public:
    explicit Join(const Context& context)
        : rules_(context.rules), characters_(context.characters), writer_(context.writer)
    {
    }
    std::size_t feed(Text& text, const Piece& piece, Ending) override
    {
        const std::wstring_view chars = text.chars;
        std::size_t begin = 0;
        if (!in_line_) {
            const std::size_t first = characters_.skip_space(chars, 0);
            if (first == chars.size()) {
                if (!piece.line_ends) {
                    // Blank so far: the rest of the line decides.
                    if (!hold(text, 0))
                        return 0;
                    flush();
                    write(text, 0, text.size());
                    return text.size();
                }
                flush();
                write(text, 0, chars.size());
                writer_.end_row(piece.ending);
                return chars.size();
            }
            // A form feed at a line's start begins a page, and so a
            // paragraph.
            if (chars[first] == L'\f')
                flush();
            if (open_) {
                trailing_.clear();
                trailing_repeats_.clear();
                repeats_.clear();
                writer_.chars(seam_.before(rules_, characters_, chars, first));
                begin = first;
            } else {
                ending_fixed_ = false;
            }
            open_ = true;
            in_line_ = true;
        }
        const std::size_t end = characters_.trim_space(chars, begin, chars.size());
        if (end > begin) {
            write(text, begin, end);
            seam_.ends_in(chars[end - 1]);
        }
        if (!piece.line_ends) {
            if (!hold(text, end)) {
                if (!repeats_.empty())
                    repeats_.shift(end);
                return end;
            }
            write(text, end, text.size());
            return text.size();
        }
        trailing_.clear();
        trailing_.append(text, end, chars.size());
        trailing_repeats_ = repeats_;
        trailing_repeats_.shift(end);
        repeats_.clear();
        // The paragraph's line ends as its first line does, as fill's rows
        // do, and bare where its last line is the input's and is bare.
        if (!ending_fixed_) {
            ending_ = piece.ending;
            ending_fixed_ = true;
        }
        ends_bare_ = piece.ending == Ending::none;
        in_line_ = false;
        return chars.size();
    }
    void flush() override
    {
        if (!open_)
            return;
        trailing_repeats_.write(writer_, trailing_, 0, trailing_.size());
        writer_.end_row(ends_bare_ ? Ending::none : ending_);
        trailing_.clear();
        trailing_repeats_.clear();
        open_ = false;
    }
    // Before the line shows a character, the paragraph ends before it; the
    // white space counted at the end of what the line left follows that.
    void leave_line(const std::function<void()>& write_held) override
    {
        if (!in_line_)
            flush();
        write_held();
        repeats_.write(writer_);
        forget_line();
    }
    void forget_line() override
    {
        repeats_.clear();
        trailing_.clear();
        trailing_repeats_.clear();
        open_ = false;
        in_line_ = false;
    }

private:
    // Whether the white space text[from, size) is too much to hold, once
    // a long run of one character at its end is counted.
    bool hold(Text& text, std::size_t from)
    {
        repeats_.take(text, from, characters_);
        return text.size() - from > held_limit;
    }
    void write(const Text& text, std::size_t begin, std::size_t end)
    {
        repeats_.write_once(writer_, text, begin, end);
    }

    const Rules& rules_;
    const Characters& characters_;
    Writer& writer_;
    bool open_ = false;     // a paragraph has been started
    bool in_line_ = false;  // the current line has shown a non-space
    LineSeam seam_;         // where the paragraph's next line meets it
    Text trailing_;         // white space after its last other character
    SpaceRepeats trailing_repeats_;
    SpaceRepeats repeats_;  // of the white space the text ends in
    Ending ending_ = Ending::none;  // of the paragraph's first line
    bool ending_fixed_ = false;    // its first line has ended
    bool ends_bare_ = false;       // its latest line has no ending
};

}  // namespace

std::unique_ptr<Command> make_join(const Settings&, const Context& context)
{
    return std::make_unique<Join>(context);
}

}  // namespace kivrande::tool
