/*
 * Prints one row for each character of the input, as tab-separated text or as a JSON object:
 * position, character, code, class, and the binding and delimiter towards the next character of
 * the line. Input comes in windows of a line, and each row is put together in one reused buffer
 * and handed to the writer. The part that depends on the character alone is kept for reuse, while
 * binding and delimiter are asked for each pair.
 */
#include "classes_command.h"

#include "row_buffer.h"

#include <kivrande/kivrande.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande::tool {

namespace {

using namespace std::string_view_literals;

std::string_view class_label(int word_class)
{
    // Indexed by the class number, so the order must follow kivrande_word_class.
    static const std::array<std::string_view, KIVRANDE_CLASS_USER_DEFINED + 1> labels = {
        "other", "ASCII word", "full-width alphanumeric", "hiragana",
        "katakana", "kanji", "Greek", "box drawing", "half-width katakana",
        "JIS X 0212 or vendor-defined", "user-defined"};
    if (word_class < 0 || word_class > KIVRANDE_CLASS_USER_DEFINED)
        return "unknown";
    return labels[static_cast<std::size_t>(word_class)];
}

class Classes : public Command {
public:
    Classes(const Settings& settings, const Context& context)
        : json_(settings.format == Format::json),
          rules_(context.rules),
          characters_(context.characters),
          writer_(context.writer)
    {
    }
    std::size_t feed(Text& text, const Piece& piece, Ending) override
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
        // Three characters without a line end give two rows and a return of 2; the third is left
        // for a later window, since its binding needs a successor. An empty window gives 0.
        return last;
    }
    void abandon_line() override { column_ = 0; }

private:
    void row(const Text& text, std::size_t i, bool has_next, long line)
    {
        const wchar_t wc = text.chars[i];
        const wchar_t next = has_next ? text.chars[i + 1] : 0;
        // Tab and carriage return are escaped even if visible: a raw tab would read as a column
        // separator in the text form.
        const bool shown = characters_.is_visible(wc) && wc != L'\t' && wc != L'\r';
        row_.clear();
        if (json_) {
            row_.text("{\"line\":"sv);
            row_.number(line);
            row_.text(",\"column\":"sv);
            row_.number(column_);
            // The quote opened here is closed by the first piece of middle().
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
            // The start of the row must go out before the character itself, or their order would
            // turn around; the buffer then collects the rest.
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
        // Under a stateful codec the writer ends the row, not a raw newline in the buffer.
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
        // A negative wchar_t becomes a large unsigned value and so misses the table. Empty marks a
        // table entry not yet made; characters outside the table share one string, remade on every
        // call, so its view holds only until the next such call.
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

}  // namespace

std::unique_ptr<Command> make_classes(const Settings& settings, const Context& context)
{
    return std::make_unique<Classes>(settings, context);
}

}  // namespace kivrande::tool
