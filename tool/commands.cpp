#include "commands.h"

#include "messages.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>

namespace kivrande::tool {

namespace {

using namespace std::string_view_literals;

class Fold : public Command {
public:
    Fold(const Settings& settings, const Context& context)
        : folder_({settings.width, settings.hang, settings.strict, false}, context.rules,
                  context.characters, context.writer)
    {
    }
    std::size_t feed(const Text& text, const Piece& piece, Ending between) override
    {
        return folder_.feed(text, piece.line_ends, piece.ending, between);
    }
    void abandon_line() override { folder_.reset(); }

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
    std::size_t feed(const Text& text, const Piece& piece, Ending between) override
    {
        const std::wstring_view chars = text.chars;
        std::size_t run = 0;  // chars[run, i) are still to be written
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const wchar_t wc = chars[i];
            long long need = characters_.columns(wc, used_);
            if (wc == L'\t') {
                writer_.slice(text, run, i);
                run = i + 1;
                // A character wider than the width may have passed it.
                if (used_ >= width_) {
                    new_row(between);
                    need = characters_.columns(wc, 0);
                }
                need = std::min<long long>(need, width_ - used_);
                writer_.ascii(std::string(static_cast<std::size_t>(need), ' '));
                used_ += need;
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
    void abandon_line() override { used_ = 0; }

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
// latest line waits, since a seam drops it.
class Join : public Command {
public:
    explicit Join(const Context& context)
        : rules_(context.rules), characters_(context.characters), writer_(context.writer)
    {
    }
    std::size_t feed(const Text& text, const Piece& piece, Ending) override
    {
        const std::wstring_view chars = text.chars;
        std::size_t begin = 0;
        if (!in_line_) {
            const std::size_t first = characters_.skip_space(chars, 0);
            if (first == chars.size()) {
                if (!piece.line_ends)
                    return 0;  // blank so far: the rest of the line decides
                flush();
                writer_.slice(text, 0, chars.size());
                writer_.end_row(piece.ending);
                return chars.size();
            }
            if (open_) {
                trailing_.clear();
                writer_.chars(rules_.delimiter(last_, chars[first]));
                begin = first;
            }
            open_ = true;
            in_line_ = true;
        }
        const std::size_t end = characters_.trim_space(chars, begin, chars.size());
        if (end > begin) {
            writer_.slice(text, begin, end);
            last_ = chars[end - 1];
        }
        if (!piece.line_ends)
            return end;
        trailing_.clear();
        trailing_.append(text, end, chars.size());
        ending_ = piece.ending;
        in_line_ = false;
        return chars.size();
    }
    void flush() override
    {
        if (!open_)
            return;
        writer_.slice(trailing_, 0, trailing_.size());
        writer_.end_row(ending_);
        trailing_.clear();
        open_ = false;
    }
    void abandon_line() override
    {
        // Before the line shows a character, the paragraph ends before it.
        if (!in_line_) {
            flush();
            return;
        }
        trailing_.clear();
        open_ = false;
        in_line_ = false;
    }

private:
    const Rules& rules_;
    const Characters& characters_;
    Writer& writer_;
    bool open_ = false;     // a paragraph has been started
    bool in_line_ = false;  // the current line has shown a non-space
    wchar_t last_ = 0;      // the paragraph's last non-space character
    Text trailing_;         // white space after it
    Ending ending_ = Ending::none;
};

// The start of a line as fill sees it: a quote prefix ("> ", ">> "), the
// indentation after it, and whether a list item begins there.
struct LineStart {
    std::size_t quote_end = 0;   // chars[0, quote_end) is the quote prefix
    std::size_t indent_end = 0;  // chars[quote_end, indent_end) the indentation
    std::size_t marker = 0;      // the list marker's length, 0 for none
    bool blank = false;
};

LineStart line_start(std::wstring_view chars, const Characters& characters)
{
    LineStart start;
    std::size_t at = 0;
    for (;;) {
        const std::size_t probe = characters.skip_space(chars, at);
        if (probe < chars.size() && chars[probe] == L'>') {
            at = probe + 1;
            if (at < chars.size() && chars[at] == L' ')
                ++at;
            continue;
        }
        break;
    }
    start.quote_end = at;
    at = characters.skip_space(chars, at);
    start.indent_end = at;
    start.blank = at == chars.size();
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
          folder_({settings.width, settings.hang, settings.strict, true}, context.rules,
                  context.characters, context.writer)
    {
    }
    std::size_t feed(const Text& text, const Piece& piece, Ending) override
    {
        std::size_t from = 0;
        if (!in_line_) {
            if (!start_line(text, piece))
                return text.size();
            from = indent_end_;
        }
        append(text, from);
        if (piece.line_ends) {
            in_line_ = false;
            ending_ = piece.ending;
        }
        // The rows after the first take the second line's prefix, so the
        // first line waits for it, unless it is too long to hold.
        if (lines_ >= 2 || paragraph_.size() > first_line_held)
            lay_out(false, ending_);
        return text.size();
    }
    void flush() override { end_paragraph(); }
    void abandon_line() override
    {
        if (!in_line_) {
            end_paragraph();
            return;
        }
        // What is held of the paragraph, this line's start included, goes
        // out in rows, the last left open for the rest of the line.
        lay_out(true, Ending::none);
        paragraph_.clear();
        folder_.reset();
        prefixes_set_ = false;
        open_ = false;
        in_line_ = false;
    }

private:
    static constexpr std::size_t first_line_held = 1 << 16;

    // False for a blank line, which ends the paragraph and is written as it
    // was read.
    bool start_line(const Text& text, const Piece& piece)
    {
        const std::wstring_view chars = text.chars;
        const LineStart start = line_start(chars, context_.characters);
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
        const long long indent = context_.characters.columns(chars.substr(0, start.indent_end));
        if (open_ && start.marker == 0 && quote == quote_ && continues(indentation, indent)) {
            if (lines_ == 1)
                rest_prefix_ = prefix_of(text, start.indent_end);
            seam(chars[start.indent_end]);
        } else {
            end_paragraph();
            open_ = true;
            lines_ = 0;
            quote_ = quote;
            item_ = start.marker > 0;
            first_indentation_ = indentation;
            first_prefix_ = prefix_of(text, start.indent_end);
            rest_prefix_ = first_prefix_;
            if (item_) {
                // An item's later rows line up under its text.
                rest_prefix_ = prefix_of(text, start.quote_end);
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
                rest_prefix_ = prefix_of(text, end);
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
        const std::wstring delimiter = context_.rules.delimiter(last_, next);
        std::string encoded;
        context_.writer.codec().encode_apart(delimiter, encoded);
        paragraph_.append(delimiter, encoded);
    }

    void trim_paragraph()
    {
        paragraph_.truncate(context_.characters.trim_space(paragraph_.chars, 0, paragraph_.size()));
    }

    // The line's text after its prefix, each run of white space in it one
    // space, as fmt has it, so that filling filled text changes nothing.
    void append(const Text& text, std::size_t from)
    {
        const Characters& characters = context_.characters;
        std::size_t at = from;
        while (at < text.size()) {
            if (characters.is_space(text.chars[at])) {
                if (paragraph_.size() > 0 && !characters.is_space(paragraph_.chars.back()))
                    paragraph_.append(L" ", " ");
                while (at < text.size() && characters.is_space(text.chars[at]))
                    ++at;
                continue;
            }
            std::size_t end = at;
            while (end < text.size() && !characters.is_space(text.chars[end]))
                ++end;
            paragraph_.append(text, at, end);
            last_ = text.chars[end - 1];
            at = end;
        }
    }

    RowPrefix prefix_of(const Text& text, std::size_t end) const
    {
        RowPrefix prefix;
        prefix.text.append(text, 0, end);
        prefix.columns = context_.characters.columns(prefix.text.chars);
        return prefix;
    }

    // The paragraph's rows end in the ending of its lines; where `ends`, its
    // last row in `last`.
    void lay_out(bool ends, Ending last)
    {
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
        lay_out(true, ending_);
        paragraph_.clear();
        folder_.reset();
        prefixes_set_ = false;
        open_ = false;
    }

    Context context_;
    Folder folder_;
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
    Ending ending_ = Ending::lf;
};

class Words : public Command {
public:
    explicit Words(const Context& context)
        : rules_(context.rules), characters_(context.characters), writer_(context.writer)
    {
    }
    std::size_t feed(const Text& text, const Piece& piece, Ending) override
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
    void abandon_line() override { in_word_ = false; }
    bool splits_clusters() const override { return true; }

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

std::string_view class_label(int word_class)
{
    static const std::array<std::string_view, KIVRANDE_CLASS_USER_DEFINED + 1> labels = {
        "other", "ASCII word", "full-width alphanumeric", "hiragana",
        "katakana", "kanji", "Greek", "box drawing", "half-width katakana",
        "JIS X 0212 or vendor-defined", "user-defined"};
    if (word_class < 0 || word_class > KIVRANDE_CLASS_USER_DEFINED)
        return "unknown";
    return labels[static_cast<std::size_t>(word_class)];
}

// A row of the classes table is built in place: it is written once per
// character, so it takes no allocation and no formatted print.
class RowBuffer {
public:
    void clear() { size_ = 0; }
    void text(std::string_view bytes)
    {
        std::memcpy(data_ + size_, bytes.data(), bytes.size());
        size_ += bytes.size();
    }
    void byte(char c) { data_[size_++] = c; }
    void number(long long value)
    {
        size_ = static_cast<std::size_t>(
            std::to_chars(data_ + size_, data_ + sizeof data_, value).ptr - data_);
    }
    // "U+3042".
    void code_point(wchar_t wc)
    {
        text("U+");
        hex(static_cast<std::uint32_t>(wc), 4);
    }
    // Characters that would not show, as escapes; JSON's own escapes where
    // the row is JSON.
    void escape(wchar_t wc, bool json)
    {
        if (wc == L'\t') {
            text("\\t");
        } else if (wc == L'\r') {
            text("\\r");
        } else if (json && static_cast<std::uint32_t>(wc) > 0xFFFF) {
            const auto c = static_cast<std::uint32_t>(wc) - 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        } else {
            unit(static_cast<std::uint32_t>(wc));
        }
    }
    // Room for what a row holds but its character, which is at most a
    // character's bytes or its escape.
    bool has_room(std::size_t bytes) const { return size_ + bytes + 160 < sizeof data_; }
    std::string_view view() const { return {data_, size_}; }

private:
    void hex(std::uint32_t value, int digits)
    {
        size_ = static_cast<std::size_t>(write_hex(data_ + size_, value, digits) - data_);
    }
    void unit(std::uint32_t value)
    {
        text("\\u");
        hex(value, 4);
    }

    char data_[512];
    std::size_t size_ = 0;
};

class Classes : public Command {
public:
    Classes(const Settings& settings, const Context& context)
        : json_(settings.format == Format::json),
          rules_(context.rules),
          characters_(context.characters),
          writer_(context.writer)
    {
    }
    std::size_t feed(const Text& text, const Piece& piece, Ending) override
    {
        const std::wstring_view chars = text.chars;
        // The last character of a window waits for the one after it.
        const std::size_t last =
            piece.line_ends ? chars.size() : chars.size() - (chars.empty() ? 0 : 1);
        for (std::size_t i = 0; i < last; ++i) {
            ++column_;
            row(text, i, i + 1 < chars.size(), piece.line);
        }
        if (piece.line_ends)
            column_ = 0;
        return last;
    }
    void abandon_line() override { column_ = 0; }
    bool splits_clusters() const override { return true; }
    // In JSON, a line that goes out as it was read is an object of its own:
    // its line, the column and text of the fault, and its bytes in hex.
    bool take_as_read(const AsRead& piece) override
    {
        if (!json_)
            return false;
        std::string part;
        if (piece.first) {
            part = "{\"line\":" + std::to_string(piece.line) +
                   ",\"column\":" + std::to_string(piece.column) + ",\"error\":\"";
            for (const char c : piece.error) {
                if (c == '"' || c == '\\') {
                    part += '\\';
                    part += c;
                } else if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8] = "\\u";
                    part.append(escape, write_hex(escape + 2, static_cast<unsigned char>(c), 4));
                } else {
                    part += c;
                }
            }
            part += "\",\"bytes\":\"";
        } else if (!piece.bytes.empty()) {
            part = " ";
        }
        part += hex_bytes(piece.bytes);
        if (piece.ends)
            part += "\"}";
        writer_.ascii(part);
        if (piece.ends)
            writer_.end_row(Ending::lf);
        return true;
    }

private:
    void row(const Text& text, std::size_t i, bool has_next, long line)
    {
        const wchar_t wc = text.chars[i];
        const wchar_t next = has_next ? text.chars[i + 1] : 0;
        const bool shown = characters_.is_visible(wc) && wc != L'\t' && wc != L'\r';
        row_.clear();
        if (json_) {
            row_.text("{\"line\":"sv);
            row_.number(line);
            row_.text(",\"column\":"sv);
            row_.number(column_);
            row_.text(",\"character\":\""sv);
        } else {
            row_.number(line);
            row_.byte(':');
            row_.number(column_);
            row_.byte('\t');
        }
        if (!shown) {
            row_.escape(wc, json_);
        } else if (json_ && (wc == L'"' || wc == L'\\')) {
            row_.byte('\\');
            row_.byte(static_cast<char>(wc));
        } else if (!writer_.codec().stateful() && row_.has_room(text.slice(i, i + 1).size())) {
            row_.text(text.slice(i, i + 1));
        } else {
            writer_.ascii(row_.view());
            row_.clear();
            writer_.slice(text, i, i + 1);
        }
        row_.text(middle(wc));
        if (has_next)
            row_.number(rules_.binding(wc, next));
        else
            row_.text(json_ ? "null"sv : "-"sv);
        row_.text(json_ ? ",\"delimiter\":"sv : "\t"sv);
        if (has_next) {
            // The module's delimiter is a space or nothing.
            row_.byte('"');
            if (*rules_.delimiter(wc, next) != 0)
                row_.byte(' ');
            row_.byte('"');
        } else {
            row_.text(json_ ? "null"sv : "-"sv);
        }
        if (json_)
            row_.byte('}');
        if (writer_.codec().stateful()) {
            writer_.ascii(row_.view());
            writer_.end_row(Ending::lf);
        } else {
            row_.byte('\n');
            writer_.ascii(row_.view());
        }
    }

    // What a row holds between the character and its binding: the code,
    // the class and its label, fixed for a character and so made once for
    // each of the Basic Multilingual Plane.
    std::string_view middle(wchar_t wc)
    {
        const auto c = static_cast<std::uint32_t>(wc);
        std::string* made = c < middles_.size() ? &middles_[c] : &other_middle_;
        if (made->empty() || made == &other_middle_) {
            const int word_class = rules_.word_class(wc);
            RowBuffer part;
            part.text(json_ ? "\",\"code\":\""sv : "\t"sv);
            part.code_point(wc);
            part.text(json_ ? "\",\"class\":"sv : "\t"sv);
            part.number(word_class);
            part.text(json_ ? ",\"label\":\""sv : " "sv);
            part.text(class_label(word_class));
            part.text(json_ ? "\",\"binding\":"sv : "\t"sv);
            made->assign(part.view());
        }
        return *made;
    }

    bool json_;
    const Rules& rules_;
    const Characters& characters_;
    Writer& writer_;
    long long column_ = 0;
    RowBuffer row_;
    std::vector<std::string> middles_ = std::vector<std::string>(0x10000);
    std::string other_middle_;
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
    {"classes", "one row per character: its word class, binding and delimiter",
     "usage: kivrande classes [--format text|json] [OPTION...] [FILE...]\n"
     "One row per character, tab-separated:\n"
     "  LINE:COLUMN  CHARACTER  U+XXXX  CLASS LABEL  BINDING  DELIMITER\n"
     "CLASS is _wdchkind_ of the character; BINDING is _wdbindf_ and DELIMITER\n"
     "_wddelim_ (quoted) of the character and the next one on its line; the last\n"
     "character of a line has none and shows - for both. Characters that would\n"
     "not show are written as \\t, \\r or \\uXXXX. COLUMN counts characters.\n"
     "  --format json  JSON Lines, keys line, column, character, code, class,\n"
     "                 label, binding, delimiter (null after a line's last character)\n",
     Width::none, 0, true, false, make_with_settings<Classes>},
    {"fold", "break lines at most COLUMNS wide where the line rules allow",
     "usage: kivrande fold -w COLUMNS [--hang] [OPTION...] [FILE...]\n"
     "Breaks each line into rows of at most COLUMNS display columns (kanji and\n"
     "kana take 2, a tab runs to the next multiple of 8). A row may end between\n"
     "two characters whose _wdbindf_ binding is below 6, and in white space,\n"
     "unless the characters on either side of it, not both ASCII, bind at 6; never\n"
     "inside a word of letters, digits and marks that are not wide (café, Москва),\n"
     "nor inside a character and its combining marks. The last such place within\n"
     "the width is taken and the white space at it is dropped; nothing else\n"
     "changes. Where there is none, a long URL or path breaks after / or -, or\n"
     "before ? & # =, and anything else at the width. A line's indentation stays\n"
     "with what follows it, and every row of a CRLF line ends in CRLF.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --hang           let 、。，． stand one column past the width\n",
     Width::required, 0, false, true, make_with_settings<Fold>},
    {"fill", "reflow paragraphs to at most COLUMNS (default 75), as fmt does",
     "usage: kivrande fill [-w COLUMNS] [--hang] [OPTION...] [FILE...]\n"
     "Joins the lines of each paragraph as join does and folds the result as fold\n"
     "does, COLUMNS wide (default 75). A paragraph ends at a blank line, where its\n"
     "indentation or quote prefix (> ) changes, and before a list item (- * + 1.\n"
     "1) (1) ・ （1） ① ...). An item's second line may be indented deeper: its\n"
     "rows after the first take that indentation, or line up under its text; a\n"
     "first-line indent of ideographic spaces (字下げ) stays on the first row. The\n"
     "quote prefix is on every row. Filling filled text changes nothing. As an\n"
     "editor's filter: Vim :set formatprg=kivrande\\ fill, then gq; Emacs\n"
     "M-| kivrande fill RET with C-u to replace the region.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"
     "      --hang           let 、。，． stand one column past the width\n",
     Width::optional, 75, false, true, make_with_settings<Fill>},
    {"join", "join the lines of each paragraph",
     "usage: kivrande join [OPTION...] [FILE...]\n"
     "Joins the lines of each paragraph into one line; blank lines separate\n"
     "paragraphs and are kept. White space at the end of a line and at the start\n"
     "of the next is removed and _wddelim_ of the two characters that meet is put\n"
     "between them: a space beside English words, nothing inside Japanese text.\n",
     Width::none, 0, false, false, make<Join>},
    {"words", "one word per line",
     "usage: kivrande words [OPTION...] [FILE...]\n"
     "Writes one word per line. A word is a maximal run of characters of the same\n"
     "word class (_wdchkind_); white space separates words and is not written.\n"
     "So \"kivrande\" and \"123\" are one word, \"ひらがな\" another, and the kanji\n"
     "and the hiragana of \"日本語です\" are two.\n",
     Width::none, 0, false, false, make<Words>},
    {"show", "wrap lines at exactly COLUMNS, as a terminal does",
     "usage: kivrande show -w COLUMNS [OPTION...] [FILE...]\n"
     "Lays each line out as a terminal COLUMNS wide would: rows of exactly COLUMNS\n"
     "columns, no line rules. A multicolumn character that does not fit the rest\n"
     "of a row moves to the next row, and every column it leaves empty is written\n"
     "as the filler _mcfiller_ gives (MC_FILLER, default ~). Tabs become spaces.\n"
     "  -w, --width COLUMNS  the width, at least 1\n",
     Width::required, 0, false, false, make_with_settings<Show>},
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
