// `kivrande fill`: paragraphs reflowed to the width.
#include "command_makers.h"

#include "folder.h"
#include "held_limit.h"
#include "paragraph.h"
#include "seam.h"
#include "white_space.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

namespace kivrande::tool {

namespace {

// Characters after the first past the width that the folder looks at
// before it ends a row there: enough for a list marker.
constexpr std::size_t marker_lookahead = 8;

// The most characters whose widths are counted at once to tell whether the
// folder may end a row.
constexpr std::size_t counted_at_most = 16;

// Paragraphs reflowed: the lines of each joined as join joins them and
// folded as fold folds, every row after the quote prefix and indentation of
// the paragraph's first line, or of its second.
class Fill : public Command {
public:
    Fill(const Settings& settings, const Context& context)
        : context_(context),
          folder_(fill_options(settings.width, settings.hang, settings.strict, settings.phrases),
                  context.rules, context.characters, context.writer),
          width_(settings.width),
          whole_paragraphs_(settings.phrases),
          squeezer_(context.rules, context.characters, context.writer.ascii_as_itself(),
                    !context.writer.encodes_afresh())
    {
    }
    std::size_t feed(Text& text, const Piece& piece, Ending between) override
    {
        std::size_t from = 0;
        if (!in_line_) {
            if (!start_line(text, piece))
                return text.size();
            from = indent_end_;
        }
        const std::size_t words_end = context_.characters.trim_space(text.chars, from, text.size());
        if (words_end > from)
            last_ = text.chars[words_end - 1];
        squeezer_.append(paragraph_, text, from);
        // Every row of a paragraph ends as its first line does, so that
        // filling filled text changes nothing whatever its endings: the
        // first line's ending is known before a row goes out but where
        // the line is longer than the reader's window.
        if (!ending_fixed_) {
            ending_ = between;
            ending_fixed_ = piece.line_ends;
        }
        if (piece.line_ends) {
            in_line_ = false;
            ends_bare_ = piece.ending == Ending::none;
        }
        // The rows after the first take the second line's prefix, so the
        // first line waits for it, unless it is too long to hold. Phrases
        // are read in the whole paragraph, which waits for its end as long
        // as it can be held.
        if ((shape_.lines() >= 2 && !whole_paragraphs_ && row_may_end()) ||
            paragraph_.size() > held_limit)
            lay_out(false, ending_);
        return text.size();
    }
    void flush() override { end_paragraph(); }
    // What is held of the paragraph, this line's start included, goes out
    // in rows, the last left open for the rest of the line.
    void leave_line(const std::function<void()>& write_held) override
    {
        if (!in_line_) {
            end_paragraph();
        } else {
            lay_out(true, Ending::none);
            paragraph_.clear();
            forget_widths();
        }
        write_held();
        forget_line();
    }
    void forget_line() override
    {
        close_paragraph();
        in_line_ = false;
        blank_so_far_ = false;
    }
    // Every row repeats the quote prefix and indentation, which must be
    // held for that: a line whose prefix runs past the reader's window is
    // refused. Until something else shows in it, it is a blank line, written
    // as read as it comes.
    bool refuses_line(const Text& text) const override
    {
        return blank_so_far_ && context_.characters.skip_space(text.chars, 0) < text.size();
    }

private:
    // False for a blank line, which ends the paragraph and is written as it
    // was read.
    bool start_line(const Text& text, const Piece& piece)
    {
        const std::wstring_view chars = text.chars;
        const LineStart start = line_start(chars, context_.characters);
        blank_so_far_ = start.blank && !piece.line_ends;
        if (start.blank) {
            end_paragraph();
            context_.writer.slice(text, 0, text.size());
            if (piece.line_ends)
                context_.writer.end_row(piece.ending);
            return false;
        }
        const long long indent = context_.characters.indent_columns(chars.substr(0, start.indent_end));
        if (open_ && shape_.continues(chars, start, indent)) {
            seam(chars, start.indent_end);
        } else {
            end_paragraph();
            open_ = true;
            ending_fixed_ = false;
            shape_.begin(text, start, context_.characters);
        }
        shape_.add(text, start, indent, context_.characters);
        indent_end_ = start.indent_end;
        in_line_ = true;
        return true;
    }

    // The seam where the previous line meets this one, whose text begins
    // at chars[first], and no white space on either side of it: a space or
    // nothing, as a run of white space between the two would be, and
    // asked of the same answers.
    void seam(std::wstring_view chars, std::size_t first)
    {
        trim_paragraph();
        // The squeezer answers for two characters that are not white space;
        // an overstrike may show one ("_\b ").
        const wchar_t after = shown_at(chars, first);
        if (context_.characters.is_space(after)
                ? *kivrande::tool::seam(context_.rules, context_.characters, last_, after) == 0
                : squeezer_.drops(last_, after))
            return;
        if (space_bytes_.empty())
            context_.writer.encode_apart(L" ", space_bytes_);
        paragraph_.append(L" ", space_bytes_);
    }

    // Whether the folder may end a row in what is held: a row ends only
    // where a character passes the width with a list marker's length of
    // text after it. No character takes more columns than its width (a
    // backspace takes one back; white space is a single space on the
    // paragraph), so until the widths of what is held pass the room of a
    // row, and for the few characters after, the folder is not asked:
    // one-character lines then cost it a row's question, not one each,
    // and each row is still written once the text shows where it ends.
    bool row_may_end()
    {
        if (unbounded_row_)
            return true;
        const std::size_t size = paragraph_.size();
        // What white space was trimmed off the end took no more than it
        // was counted for.
        std::size_t at = std::min(widths_at_, size);
        // Text of more than a few characters, as a line of prose brings,
        // mostly ends a row: the folder is asked rather than its widths
        // counted.
        if (!passes_width_ && size - at > counted_at_most)
            return true;
        if (!passes_width_) {
            const long long room =
                width_ - std::max(shape_.first_prefix().columns, shape_.rest_prefix().columns);
            const wchar_t* const chars = paragraph_.chars.data();
            long long widths = widths_;
            while (at < size && widths <= room)
                widths += context_.characters.width(chars[at++]);
            widths_ = widths;
            passes_width_ = widths > room;
        }
        widths_at_ = at;
        return passes_width_ && size + 1 >= at + marker_lookahead;
    }
    void forget_widths()
    {
        widths_at_ = 0;
        widths_ = 0;
        passes_width_ = false;
    }

    void trim_paragraph()
    {
        const std::size_t end = context_.characters.trim_space(paragraph_.chars, 0, paragraph_.size());
        if (end < paragraph_.size())
            paragraph_.truncate(end);
    }

    // The paragraph's rows end in its ending; where `ends`, its last row in
    // `last`.
    void lay_out(bool ends, Ending last)
    {
        ending_fixed_ = true;
        // Past the limit the folder may write a part of a row before its
        // end, whose columns are then its own.
        unbounded_row_ = unbounded_row_ || paragraph_.size() > held_limit;
        if (!prefixes_set_) {
            folder_.set_prefixes(shape_.first_prefix(), shape_.rest_prefix());
            prefixes_set_ = true;
        }
        const std::size_t taken = folder_.feed(paragraph_, ends, last, ending_);
        paragraph_.erase_front(taken);
        if (taken > 0)
            forget_widths();
        // A row that waits for the end of the next one is written once the
        // next one's text passes the width: the widths are counted from
        // where it begins.
        if (const std::size_t next = folder_.next_row_held(); next > 0 && !ends) {
            widths_at_ = next;
            widths_ = 0;
            passes_width_ = false;
        }
    }

    void end_paragraph()
    {
        if (!open_)
            return;
        trim_paragraph();
        // The input's last line alone may end bare, and so its last row.
        lay_out(true, ends_bare_ ? Ending::none : ending_);
        close_paragraph();
    }
    // Nothing of a paragraph is held, nor laid out on a row.
    void close_paragraph()
    {
        paragraph_.clear();
        forget_widths();
        unbounded_row_ = false;
        folder_.reset();
        prefixes_set_ = false;
        open_ = false;
    }

    Context context_;
    Folder folder_;
    long long width_;
    bool whole_paragraphs_;
    // Each run of white space in a paragraph as the seam has it.
    SpaceSqueezer squeezer_;
    Text paragraph_;  // what the folder has not yet taken
    ParagraphShape shape_;
    wchar_t last_ = 0;  // the paragraph's last character that is not white space
    bool open_ = false;
    bool in_line_ = false;
    bool prefixes_set_ = false;
    std::size_t indent_end_ = 0;  // of the current line
    Ending ending_ = Ending::lf;  // of the paragraph's rows
    bool ending_fixed_ = false;   // ending_ holds for the paragraph from now on
    bool ends_bare_ = false;      // the paragraph's latest line has no ending
    // The line read so far, a window of it or more, is a quote prefix and
    // white space.
    bool blank_so_far_ = false;
    std::string space_bytes_;  // a seam's space in the output's encoding, once asked
    // Of what is held, paragraph_.chars[0, widths_at_) take at most
    // widths_ columns, which pass a row's room where passes_width_.
    std::size_t widths_at_ = 0;
    long long widths_ = 0;
    bool passes_width_ = false;
    // The row the folder is on may have columns written that are not held.
    bool unbounded_row_ = false;
};

}  // namespace

std::unique_ptr<Command> make_fill(const Settings& settings, const Context& context)
{
    return std::make_unique<Fill>(settings, context);
}

}  // namespace kivrande::tool
