#include "commands.h"

#include "classes_command.h"
#include "hex.h"
#include "layout.h"
#include "messages.h"
#include "phrase_command.h"

#include <functional>
#include <stdexcept>
#include <string>

namespace kivrande::tool {

namespace {

class Fold : public Command {
public:
    // No character of a line that reads plainly takes more columns than it
    // has bytes: a line of no more bytes than the width fits, and stands as
    // it is.
    Fold(const Settings& settings, const Context& context)
        : Command({.keeps_plain_lines_up_to = static_cast<std::size_t>(settings.width)}),
          folder_({settings.width, settings.hang, settings.strict, settings.phrases, false},
                  context.rules, context.characters, context.writer)
    {
    }
    std::size_t feed(Text& text, const Piece& piece, Ending between) override
    {
        return folder_.feed(text, piece.line_ends, piece.ending, between);
    }
    void leave_line(const std::function<void()>& write_held) override
    {
        write_held();
        folder_.abandon_line();
    }
    void forget_line() override { folder_.reset(); }

private:
    Folder folder_;
};

class Show : public Command {
public:
    Show(const Settings& settings, const Context& context)
        : width_(settings.width), characters_(context.characters), writer_(context.writer)
    {
        const wchar_t filler = context.rules.filler();
        filler_ = std::wstring(1, filler);
        // Refused before any input is read, rather than at the first row
        // that needs it.
        std::string bytes;
        if (!context.writer.codec().encode_apart(filler_, bytes))
            throw std::runtime_error(fill_in(_("MC_FILLER gives %s, which cannot be written in %s"),
                                             {code_point(filler), context.writer.codec().name()}));
    }
    std::size_t feed(Text& text, const Piece& piece, Ending between) override
    {
        const std::wstring_view chars = text.chars;
        std::size_t run = 0;  // chars[run, i) are still to be written
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const wchar_t wc = chars[i];
            const long long need = characters_.columns(wc, used_);
            if (wc == L'\t') {
                writer_.slice(text, run, i);
                run = i + 1;
                // A terminal's tab never wraps: it stops at the last column,
                // and one there, or at a full row's end, moves nowhere, so
                // that only the next character that takes a column wraps.
                const long long stop = std::min(used_ + need, width_ - 1);
                if (stop > used_) {
                    writer_.ascii(std::string(static_cast<std::size_t>(stop - used_), ' '));
                    used_ = stop;
                }
                continue;
            }
            // A character of no width stays with the one before it, however
            // far that one went past the width.
            if (need > 0 && used_ + need > width_ && used_ > 0) {
                writer_.slice(text, run, i);
                run = i;
                if (need > 1 && used_ < width_)
                    for (long long column = used_; column < width_; ++column)
                        writer_.chars(filler_);
                new_row(between);
            }
            used_ += need;
        }
        writer_.slice(text, run, chars.size());
        if (piece.line_ends) {
            writer_.end_row(piece.ending);
            used_ = 0;
        }
        return chars.size();
    }
    void forget_line() override { used_ = 0; }

private:
    void new_row(Ending ending)
    {
        writer_.end_row(ending);
        used_ = 0;
    }

    long long width_;
    const Characters& characters_;
    Writer& writer_;
    std::wstring filler_;
    long long used_ = 0;
};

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
                writer_.chars(seam(rules_, last_, shown_at(chars, first)));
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
            last_ = chars[end - 1];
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
    static constexpr std::size_t held_limit = 1 << 16;

    // Whether the white space text[from, size) is too much to hold, once
    // a long run of one character at its end is counted.
    bool hold(Text& text, std::size_t from)
    {
        repeats_.take(text, from, characters_);
        return text.size() - from > held_limit;
    }
    void write(const Text& text, std::size_t begin, std::size_t end)
    {
        repeats_.write(writer_, text, begin, end);
        if (!repeats_.empty() && repeats_.at() > begin && repeats_.at() <= end)
            repeats_.clear();
    }

    const Rules& rules_;
    const Characters& characters_;
    Writer& writer_;
    bool open_ = false;     // a paragraph has been started
    bool in_line_ = false;  // the current line has shown a non-space
    wchar_t last_ = 0;      // the paragraph's last non-space character
    Text trailing_;         // white space after it
    SpaceRepeats trailing_repeats_;
    SpaceRepeats repeats_;  // of the white space the text ends in
    Ending ending_ = Ending::none;  // of the paragraph's first line
    bool ending_fixed_ = false;    // its first line has ended
    bool ends_bare_ = false;       // its latest line has no ending
};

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

class Words : public Command {
public:
    explicit Words(const Context& context)
        : Command({.splits_clusters = true}),
          rules_(context.rules), characters_(context.characters), writer_(context.writer)
    {
    }
    std::size_t feed(Text& text, const Piece& piece, Ending) override
    {
        const std::wstring_view chars = text.chars;
        std::size_t begin = 0;  // of the word in chars, where in_word_
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const wchar_t wc = chars[i];
            if (characters_.is_space(wc)) {
                if (in_word_)
                    end_word(text, begin, i);
                continue;
            }
            const int word_class = rules_.word_class(wc);
            if (in_word_ && word_class == class_)
                continue;
            if (in_word_)
                end_word(text, begin, i);
            in_word_ = true;
            class_ = word_class;
            begin = i;
        }
        if (in_word_) {
            if (piece.line_ends)
                end_word(text, begin, chars.size());
            else
                writer_.slice(text, begin, chars.size());
        }
        return chars.size();
    }
    void forget_line() override { in_word_ = false; }

private:
    void end_word(const Text& text, std::size_t begin, std::size_t end)
    {
        writer_.slice(text, begin, end);
        writer_.end_row(Ending::lf);
        in_word_ = false;
    }

    const Rules& rules_;
    const Characters& characters_;
    Writer& writer_;
    bool in_word_ = false;
    int class_ = 0;
};

template <typename C>
std::unique_ptr<Command> make_with_settings(const Settings& settings, const Context& context)
{
    return std::make_unique<C>(settings, context);
}

template <typename C>
std::unique_ptr<Command> make(const Settings&, const Context& context)
{
    return std::make_unique<C>(context);
}

using Width = CommandInfo::Width;

const CommandInfo commands[] = {
    {"classes", N_("one row per character: its word class, binding and delimiter"),
     N_("usage: kivrande classes [--format text|json] [OPTION...] [FILE...]\n"
     "One row per character, tab-separated:\n"
     "  LINE:COLUMN  CHARACTER  U+XXXX  CLASS LABEL  BINDING  DELIMITER\n"
     "CLASS is _wdchkind_ of the character; BINDING is _wdbindf_ and DELIMITER\n"
     "_wddelim_ (quoted) of the character and the next one on its line; the last\n"
     "character of a line has none and shows - for both. Characters that would\n"
     "not show are written as \\t, \\r or \\uXXXX. COLUMN counts characters.\n"
     "  --format json  JSON Lines, keys line, column, character, code, class,\n"
     "                 label, binding, delimiter (null after a line's last character);\n"
     "                 a line written as read: line, column, error, bytes (in hex)\n"),
     Width::none, 0, true, false, make_classes},
    {"fold", N_("break lines to fit COLUMNS (default 80) where the line rules allow"),
     N_("usage: kivrande fold [-w COLUMNS] [--hang] [--phrases] [OPTION...] [FILE...]\n"
     "Breaks each line into rows of at most COLUMNS display columns (default 80;\n"
     "kanji and kana take 2, a tab runs to the next multiple of 8). A row may end\n"
     "between two characters whose _wdbindf_ binding is below 6, and in white\n"
     "space, unless the characters on either side of it, not both ASCII, bind at\n"
     "6; never inside a word of letters, digits and marks that are not wide (café,\n"
     "Москва), nor inside a grapheme cluster (marks, emoji, flags). Of these\n"
     "places, the last within the width that join undoes is taken (white space\n"
     "where join puts a space, none where it puts nothing) and the white space at\n"
     "it is dropped; nothing else changes. No row begins with what reads as a\n"
     "list item or a quote (\"- \", \"1. \", \"> \"). Where there is no such\n"
     "place, the last place within the width is taken; a URL or path that does\n"
     "not fit a row by itself breaks after / or -, or before ? & # =, and\n"
     "anything else at the width. A line's indentation stays with what follows\n"
     "it, and every row of a CRLF line ends in CRLF.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --hang           let 、。，． hang past the width (2 columns; ､｡ 1)\n"
     "      --phrases        in Japanese text, end rows between two phrases\n"
     "                       (see phrases) where the row stays more than 3/4\n"
     "                       full, and keep katakana and kanji words whole\n"),
     Width::optional, 80, false, true, make_with_settings<Fold>},
    {"fill", N_("reflow paragraphs to at most COLUMNS (default 75), as fmt does"),
     N_("usage: kivrande fill [-w COLUMNS] [--hang] [--phrases] [OPTION...] [FILE...]\n"
     "Joins the lines of each paragraph as join does and folds the result as fold\n"
     "does, COLUMNS wide (default 75). A paragraph ends at a blank line, before a\n"
     "line that begins with a form feed, where its indentation or quote prefix\n"
     "(runs of > at the line's start, each before white space) changes, and before\n"
     "a list item (- * + 1. 1) (1) ・ （1） ① ...). An item's second line may be\n"
     "indented deeper: its rows after the first take that indentation, or line up\n"
     "under its text; a first-line indent of ideographic spaces (字下げ) stays on\n"
     "the first row. The quote prefix is on every row; a line whose quote prefix\n"
     "and indentation take 256 KiB or more is reported and written as read. Every\n"
     "row of a paragraph ends as its first line does (LF or CRLF). A word, URL or\n"
     "path wider than a row runs past the width whole, never cut, so filling\n"
     "filled text changes nothing. As an editor's filter: Vim\n"
     ":set formatprg=kivrande\\ fill, then gq; Emacs M-| kivrande fill RET with\n"
     "C-u to replace the region.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --hang           let 、。，． hang past the width (2 columns; ､｡ 1)\n"
     "      --phrases        in Japanese text, choose each paragraph's breaks\n"
     "                       together, for the fewest unused columns, phrases\n"
     "                       cut (see phrases) and katakana and kanji words split\n"),
     Width::optional, 75, false, true, make_with_settings<Fill>},
    {"join", N_("join the lines of each paragraph"),
     N_("usage: kivrande join [OPTION...] [FILE...]\n"
     "Joins the lines of each paragraph into one line; blank lines separate\n"
     "paragraphs and are kept. White space at the end of a line and at the start\n"
     "of the next is removed and _wddelim_ of the two characters that meet is put\n"
     "between them: a space beside English words, nothing inside Japanese text;\n"
     "a space wherever an ASCII character meets one that is not, also where\n"
     "_wddelim_ gives nothing (after 、 and 。, before 「 and “). A line that\n"
     "begins with a form feed begins a paragraph.\n"),
     Width::none, 0, false, false, make<Join>},
    {"words", N_("one word per line"),
     N_("usage: kivrande words [OPTION...] [FILE...]\n"
     "Writes one word per line. A word is a maximal run of characters of the same\n"
     "word class (_wdchkind_); white space separates words and is not written.\n"
     "So \"kivrande\" and \"123\" are one word, \"ひらがな\" another, and the kanji\n"
     "and the hiragana of \"日本語です\" are two.\n"),
     Width::none, 0, false, false, make<Words>},
    {"phrases", N_("one phrase per line, where BudouX's Japanese model divides the text"),
     N_("usage: kivrande phrases [OPTION...] [FILE...]\n"
     "Writes the phrases of each line one per row, and an empty row after the\n"
     "line's last. The phrases are BudouX's (version 0.10.4, its Japanese model):\n"
     "the gap before a character is a boundary where the model's scores for the\n"
     "characters, pairs and triples around it add up to more than 0. Every\n"
     "character is written, white space included, as it was read.\n"),
     Width::none, 0, false, false, make_phrases},
    {"show", N_("wrap lines at exactly COLUMNS (default 80), as a terminal does"),
     N_("usage: kivrande show [-w COLUMNS] [OPTION...] [FILE...]\n"
     "Lays each line out as a terminal COLUMNS wide (default 80) would: rows of\n"
     "exactly COLUMNS columns, no line rules. A multicolumn character that does\n"
     "not fit the rest of a row moves to the next row, and every column it leaves\n"
     "empty is written as the filler _mcfiller_ gives (MC_FILLER, default ~). Tabs\n"
     "become spaces.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"),
     Width::optional, 80, false, false, make_with_settings<Show>},
};

}  // namespace

std::span<const CommandInfo> command_table() { return commands; }

const CommandInfo* find_command(std::string_view name)
{
    for (const CommandInfo& command : commands)
        if (command.name == name)
            return &command;
    return nullptr;
}

}  // namespace kivrande::tool
