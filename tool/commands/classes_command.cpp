// `kivrande classes`: a row for each character, with what the module says
// of it and of the character after it.
#include "command_makers.h"

#include "codec.h"
#include "messages.h"
#include "row_buffer.h"

#include <kivrande/kivrande.h>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande::tool {

namespace {

using namespace std::string_view_literals;

constexpr std::size_t class_count = KIVRANDE_CLASS_USER_DEFINED + 1;

const std::array<const char*, class_count> class_labels = {
    N_("other"), N_("ASCII word"), N_("full-width alphanumeric"), N_("hiragana"),
    N_("katakana"), N_("kanji"), N_("Greek"), N_("box drawing"), N_("half-width katakana"),
    N_("JIS X 0212 or vendor-defined"), N_("user-defined")};
const char* const unknown_label = N_("unknown");

// A label as a row of the text table has it: in the user's language and in
// the output's encoding, or in English where it has no form there.
std::string written_label(const char* english, Codec& user, Writer& output)
{
    const char* translated = _(english);
    Text text;
    std::string bytes;
    if (translated == english || user.decode(translated, false, text).error ||
        !output.encode_apart(text.chars, bytes))
        return english;
    return bytes;
}

// The labels of one run: for programs, JSON has them in English.
std::vector<std::string> labels_for(bool json, Writer& output)
{
    std::vector<std::string> labels(class_labels.begin(), class_labels.end());
    labels.emplace_back(unknown_label);
    if (json)
        return labels;
    try {
        Codec user(user_codeset());
        for (std::string& label : labels) {
            label = written_label(label.c_str(), user, output);
            user.reset_input();
        }
    } catch (const std::invalid_argument&) {
        // A user's encoding iconv cannot convert from: the English labels.
    }
    return labels;
}

class Classes : public Command {
public:
    // The table lists every character of the file, a byte order mark too,
    // and JSON text is written without one before it.
    Classes(const Settings& settings, const Context& context)
        : Command({.splits_clusters = true,
                   .reads_byte_order_mark = true,
                   .writes_json = settings.format == Format::json}),
          json_(settings.format == Format::json),
          // In UTF-8 every byte of a character beyond ASCII is beyond it too.
          json_asks_bytes_(json_ && !context.writer.beyond_ascii_apart()),
          labels_(labels_for(json_, context.writer)),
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
        // Rows that need not ask of a character's bytes, most of them, are
        // made by a loop without the question.
        if (json_asks_bytes_)
            rows<true>(text, last, piece.line);
        else
            rows<false>(text, last, piece.line);
        if (piece.line_ends)
            column_ = 0;
        return last;
    }
    void forget_line() override { column_ = 0; }

private:
    template <bool asks_bytes>
    void rows(const Text& text, std::size_t last, long line)
    {
        for (std::size_t i = 0; i < last; ++i) {
            ++column_;
            row<asks_bytes>(text, i, i + 1 < text.size(), line);
        }
    }
    template <bool asks_bytes>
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
        if (!shown || (asks_bytes && wc >= 0x80 && !beyond_ascii_in_bytes(text, i)) ||
            (json_ && (wc == L'"' || wc == L'\\'))) {
            row_.escape(wc, json_);
        } else if (!writer_.encodes_afresh() && row_.has_room(text.slice(i, i + 1).size())) {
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
        if (writer_.encodes_afresh()) {
            writer_.ascii(row_.view());
            writer_.end_row(Ending::lf);
        } else {
            row_.byte('\n');
            writer_.ascii(row_.view());
        }
    }

    // Whether a character beyond ASCII is written in bytes all beyond ASCII
    // too. Where one is not, as Shift_JIS writes ¥ as 5C (a backslash in
    // other tables of it) and 表 as 95 5C, and as a stateful encoding writes
    // every such character, the row has the character's JSON escape: so
    // that the rows are JSON, and give the same characters, read byte by
    // byte or decoded in any table that reads ASCII as ASCII.
    bool beyond_ascii_in_bytes(const Text& text, std::size_t i) const
    {
        if (writer_.encodes_afresh())
            return false;
        const std::string_view bytes = text.slice(i, i + 1);
        return std::all_of(bytes.begin(), bytes.end(),
                           [](char byte) { return static_cast<unsigned char>(byte) >= 0x80; });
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
            part.text(label(word_class));
            part.text(json_ ? "\",\"binding\":"sv : "\t"sv);
            made->assign(part.view());
        }
        return *made;
    }

    std::string_view label(int word_class) const
    {
        const bool known = word_class >= 0 && word_class < static_cast<int>(class_count);
        return labels_[known ? static_cast<std::size_t>(word_class) : class_count];
    }

    bool json_;
    bool json_asks_bytes_;  // whether a character's bytes may decide its escape
    std::vector<std::string> labels_;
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
