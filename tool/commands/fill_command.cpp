// `kivrande fill`: paragraphs reflowed to the width.
#include "command_makers.h"

#include "layout.h"

#include <functional>
#include <memory>
#include <string>

namespace kivrande::tool {

namespace {

// The start of a line as fill sees it: a quote prefix ("> ", ">> "), the
// indentation after it, and whether a list item or a page begins there.
struct LineStart {
    std::size_t quote_end = 0;   // chars[0, quote_end) is the quote prefix
    std::size_t indent_end = 0;  // chars[quote_end, indent_end) the indentation
    std::size_t marker = 0;      // the list marker's length, 0 for none
    bool blank = false;
    bool form_feed = false;      // the text begins with a form feed
};

LineStart line_start(std::wstring_view chars, const Characters& characters)
{
    LineStart start;
    std::size_t at = 0;
    // A quote prefix begins the line: runs of ">", each followed by white
    // space or by the line's end. ">(list)", "a > b" and an indented ">"
    // are text.
    for (;;) {
        std::size_t run = at;
        while (run < chars.size() && chars[run] == L'>')
            ++run;
        if (run == at || (run < chars.size() && !characters.is_space(chars[run])))
            break;
        at = run < chars.size() && chars[run] == L' ' ? run + 1 : run;
    }
    start.quote_end = at;
    at = characters.skip_space(chars, at);
    start.indent_end = at;
    start.blank = at == chars.size();
    start.form_feed = !start.blank && chars[at] == L'\f';
    start.marker = list_marker_length(chars.substr(at), characters);
    return start;
}

// Paragraphs reflowed: the lines of each joined as join joins them and
// folded as fold folds, every row after the quote prefix and indentation of
// the paragraph's first line, or of its second.
class Fill : public Command {
public:
    Fill(const Settings& settings, const Context& context)
        : context_(context),
          folder_({settings.width, settings.hang, settings.strict, settings.phrases,
                   settings.phrases, true},
                  context.rules, context.characters, context.writer),
          whole_paragraphs_(settings.phrases),
          spaces_as_read_(context.writer.codec().reads_plainly(" "))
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
        append(text, from);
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
        if ((lines_ >= 2 && !whole_paragraphs_) || paragraph_.size() > first_line_held)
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
        }
        write_held();
        forget_line();
    }
    void forget_line() override
    {
        paragraph_.clear();
        folder_.reset();
        prefixes_set_ = false;
        open_ = false;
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
    static constexpr std::size_t first_line_held = 1 << 16;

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
        const std::wstring_view quote = chars.substr(0, start.quote_end);
        const std::wstring_view indentation =
            chars.substr(start.quote_end, start.indent_end - start.quote_end);
        const long long indent = context_.characters.indent_columns(chars.substr(0, start.indent_end));
        if (open_ && start.marker == 0 && !start.form_feed && quote == quote_ &&
            continues(indentation, indent)) {
            if (lines_ == 1)
                set_prefix(rest_prefix_, text, start.indent_end);
            seam(shown_at(chars, start.indent_end));
        } else {
            end_paragraph();
            open_ = true;
            ending_fixed_ = false;
            lines_ = 0;
            // Assigned only where they change, as from one paragraph to the
            // next they mostly do not: an assignment costs more than the test.
            if (quote != quote_)
                quote_ = quote;
            item_ = start.marker > 0;
            if (indentation != first_indentation_)
                first_indentation_ = indentation;
            set_prefix(first_prefix_, text, start.indent_end);
            if (item_) {
                // An item's later rows line up under its text.
                set_prefix(rest_prefix_, text, start.quote_end);
                const long long under = context_.characters.columns(
                    chars.substr(0, start.indent_end + start.marker));
                const auto pad = static_cast<std::size_t>(under - rest_prefix_.columns);
                rest_prefix_.text.append(std::wstring(pad, L' '), std::string(pad, ' '));
                rest_prefix_.columns = under;
            } else {
                // A paragraph's first-line indent (字下げ) is not its rows'.
                std::size_t end = start.indent_end;
                while (end > start.quote_end && chars[end - 1] == L'\u3000')
                    --end;
                set_prefix(rest_prefix_, text, end);
            }
        }
        rest_indent_ = indent;
        indent_end_ = start.indent_end;
        ++lines_;
        in_line_ = true;
        return true;
    }

    // A line goes on the paragraph where it is indented as the one before it;
    // the second line may also be indented deeper under a list item (its
    // hanging indent), or less by the ideographic spaces of a first-line
    // indent (字下げ).
    bool continues(std::wstring_view indentation, long long indent) const
    {
        if (lines_ > 1)
            return indent == rest_indent_;
        if (indent == rest_indent_)
            return true;
        if (item_)
            return indent > rest_indent_;
        const std::wstring_view first = first_indentation_;
        return first.size() > indentation.size() && first.starts_with(indentation) &&
               first.substr(indentation.size()).find_first_not_of(L'\u3000') == first.npos;
    }

    // The module's delimiter where the previous line meets this one, and no
    // white space on either side of it.
    void seam(wchar_t next)
    {
        trim_paragraph();
        const std::wstring_view delimiter = tool::seam(context_.rules, last_, next);
        // Encoded once for each delimiter in turn (" " or "", mostly the
        // same one line after line), not at every line.
        if (delimiter != seam_chars_) {
            seam_chars_ = delimiter;
            seam_bytes_.clear();
            context_.writer.codec().encode_apart(delimiter, seam_bytes_);
        }
        paragraph_.append(delimiter, seam_bytes_);
    }

    void trim_paragraph()
    {
        const std::size_t end = context_.characters.trim_space(paragraph_.chars, 0, paragraph_.size());
        if (end < paragraph_.size())
            paragraph_.truncate(end);
    }

    // The line's text after its prefix, each run of white space in it one
    // space, as fmt has it, so that filling filled text changes nothing.
    // What needs no change, words and the single spaces between them, goes
    // on in stretches as long as it lasts rather than a word at a time.
    void append(Text& text, std::size_t from)
    {
        const Characters& characters = context_.characters;
        const std::wstring_view chars = text.chars;
        const std::size_t size = chars.size();
        // A space goes before the next word: the paragraph, or the text
        // taken since `from`, ends in a character that is not white space.
        bool word_before = paragraph_.size() > 0 && !characters.is_space(paragraph_.chars.back());
        std::size_t stretch = from;  // chars[stretch, at) go on as they were read
        std::size_t at = from;
        while (at < size) {
            const std::size_t word = at;
            at = spaces_as_read_ ? characters.find_space_but_single(chars, at)
                                 : characters.find_space(chars, at);
            if (at > word) {
                word_before = true;
                if (at == size)
                    break;
                // The space between two words, as it mostly is: it stays.
                if (at + 1 < size && !characters.is_space(chars[at + 1]) &&
                    text.slice(at, at + 1) == " ") {
                    ++at;
                    continue;
                }
            }
            std::size_t end = at + 1;
            while (end < size && characters.is_space(chars[end]))
                ++end;
            // A run after a word that begins with a space read as the byte
            // " " keeps that space, which is what the run becomes, and only
            // the rest of the run is cut out.
            const bool space_kept = word_before && text.slice(at, at + 1) == " ";
            if (!space_kept || end > at + 1) {
                paragraph_.append(text, stretch, space_kept ? at + 1 : at);
                if (word_before && !space_kept)
                    paragraph_.append(L" ", " ");
                stretch = end;
            }
            word_before = false;
            at = end;
        }
        const std::size_t words_end = characters.trim_space(chars, from, size);
        if (words_end > from)
            last_ = chars[words_end - 1];
        // A line that goes on whole, with nothing held before it (as a
        // paragraph's first line mostly does), is not copied: the paragraph
        // takes its storage, and the line's reader the paragraph's, empty.
        if (stretch == 0 && paragraph_.size() == 0 && paragraph_.bytes.empty())
            paragraph_.swap(text);
        else
            paragraph_.append(text, stretch, size);
    }

    // In the storage `prefix` already has, so that a line costs no
    // allocation for it; and not copied again where it is the same, as the
    // paragraphs of a text mostly are.
    void set_prefix(RowPrefix& prefix, const Text& text, std::size_t end) const
    {
        if (std::wstring_view(prefix.text.chars) == std::wstring_view(text.chars).substr(0, end) &&
            prefix.text.bytes == text.slice(0, end))
            return;
        prefix.text.clear();
        prefix.text.append(text, 0, end);
        prefix.columns = context_.characters.columns(prefix.text.chars);
    }

    // The paragraph's rows end in its ending; where `ends`, its last row in
    // `last`.
    void lay_out(bool ends, Ending last)
    {
        ending_fixed_ = true;
        if (!prefixes_set_) {
            folder_.set_prefixes(first_prefix_, rest_prefix_);
            prefixes_set_ = true;
        }
        const std::size_t taken = folder_.feed(paragraph_, ends, last, ending_);
        paragraph_.erase_front(taken);
    }

    void end_paragraph()
    {
        if (!open_)
            return;
        trim_paragraph();
        // The input's last line alone may end bare, and so its last row.
        lay_out(true, ends_bare_ ? Ending::none : ending_);
        paragraph_.clear();
        folder_.reset();
        prefixes_set_ = false;
        open_ = false;
    }

    Context context_;
    Folder folder_;
    bool whole_paragraphs_;
    // Every space is read from the byte 20, as where the encoding reads
    // printable ASCII as itself in any context (UTF-8, EUC-JP) it is: then
    // a space between two words is known to stay without a look at its
    // bytes.
    bool spaces_as_read_;
    Text paragraph_;  // what the folder has not yet taken
    bool open_ = false;
    bool in_line_ = false;
    bool prefixes_set_ = false;
    bool item_ = false;  // the paragraph is a list item
    int lines_ = 0;
    std::wstring quote_;
    std::wstring first_indentation_;
    RowPrefix first_prefix_, rest_prefix_;
    long long rest_indent_ = 0;
    std::size_t indent_end_ = 0;
    wchar_t last_ = 0;
    Ending ending_ = Ending::lf;  // of the paragraph's rows
    bool ending_fixed_ = false;   // ending_ holds for the paragraph from now on
    bool ends_bare_ = false;      // the paragraph's latest line has no ending
    // The line read so far, a window of it or more, is a quote prefix and
    // white space.
    bool blank_so_far_ = false;
    std::wstring seam_chars_;  // the latest seam's delimiter
    std::string seam_bytes_;   // and its bytes in the output's encoding
};

}  // namespace

std::unique_ptr<Command> make_fill(const Settings& settings, const Context& context)
{
    return std::make_unique<Fill>(settings, context);
}

}  // namespace kivrande::tool
