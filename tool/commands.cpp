#include "commands.h"

#include <cwctype>
#include <optional>
#include <string>

namespace kivrande::tool {

namespace {

class Output {
public:
    explicit Output(Codec& codec) : codec_(codec) {}
    void text(std::wstring_view wide) { write_out(codec_.encode(wide)); }
    // What was read as line.text[begin, end), written as it was read.
    void text(const Line& line, std::size_t begin, std::size_t end)
    {
        write_out(codec_.output(line.slice(begin, end)));
    }
    void ascii(std::string_view bytes) { write_out(bytes); }
    void end_line(bool newline = true)
    {
        if (newline)
            write_out("\n");
    }

private:
    Codec& codec_;
};

class Fold : public Command {
public:
    Fold(int width, const Rules& rules, Codec& codec)
        : width_(width), rules_(rules), codec_(codec) {}
    void line(const Line& line, const Place&, bool newline) override
    {
        const std::vector<Row> rows = fold(line.text, width_, rules_);
        folded_.clear();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            folded_ += codec_.output(line.slice(rows[i].begin, rows[i].end));
            if (newline || i + 1 < rows.size())
                folded_ += '\n';
        }
        write_out(folded_);
    }

private:
    int width_;
    const Rules& rules_;
    Codec& codec_;
    std::string folded_;  // the rows of a line, written at once: fewer, larger writes
};

class Show : public Command {
public:
    Show(int width, const Rules& rules, Codec& codec)
        : width_(width), rules_(rules), out_(codec) {}
    void line(const Line& line, const Place&, bool newline) override
    {
        const std::vector<std::wstring> rows = show(line.text, width_, rules_);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            out_.text(rows[i]);
            out_.end_line(newline || i + 1 < rows.size());
        }
    }

private:
    int width_;
    const Rules& rules_;
    Output out_;
};

// Holds one paragraph at a time: blank lines end it and are written as
// they came.
class Join : public Command {
public:
    Join(const Rules& rules, Codec& codec) : rules_(rules), out_(codec) {}
    void line(const Line& line, const Place&, bool newline) override
    {
        const std::wstring_view text = line.text;
        if (is_blank(text)) {
            end_of_file();
            out_.text(text);
            out_.end_line(newline);
            return;
        }
        join_into(paragraph_, text, rules_);
        open_ = true;
        newline_ = newline;
    }
    void end_of_file() override
    {
        if (!open_)
            return;
        out_.text(paragraph_);
        out_.end_line(newline_);
        paragraph_.clear();
        open_ = false;
    }

private:
    const Rules& rules_;
    Output out_;
    std::wstring paragraph_;
    bool open_ = false;
    bool newline_ = false;
};

class Words : public Command {
public:
    Words(const Rules& rules, Codec& codec) : rules_(rules), out_(codec) {}
    void line(const Line& line, const Place&, bool) override
    {
        for (std::wstring_view word : words(line.text, rules_)) {
            const auto begin = static_cast<std::size_t>(word.data() - line.text.data());
            out_.text(line, begin, begin + word.size());
            out_.end_line();
        }
    }

private:
    const Rules& rules_;
    Output out_;
};

const char* class_label(int word_class)
{
    static const char* const labels[] = {
        "other", "ASCII word", "full-width alphanumeric", "hiragana",
        "katakana", "kanji", "Greek", "box drawing", "half-width katakana",
        "JIS X 0212 or vendor-defined", "user-defined"};
    if (word_class < 0 || word_class > 10)
        return "unknown";
    return labels[word_class];
}

// JSON string escapes for what would not show, so that a row stays one line.
std::wstring visible(std::wstring_view text, bool json)
{
    std::wstring shown;
    for (wchar_t wc : text) {
        if (json && (wc == L'"' || wc == L'\\')) {
            shown += L'\\';
            shown += wc;
        } else if (wc == L'\t') {
            shown += L"\\t";
        } else if (wc == L'\r') {
            shown += L"\\r";
        } else if (std::iswprint(static_cast<wint_t>(wc)) || wc == L' ') {
            shown += wc;
        } else {
            wchar_t escape[16];
            std::swprintf(escape, 16, L"\\u%04X", static_cast<unsigned>(wc));
            shown += escape;
        }
    }
    return shown;
}

class Classes : public Command {
public:
    Classes(Format format, const Rules& rules, Codec& codec)
        : json_(format == Format::json), rules_(rules), out_(codec) {}
    void line(const Line& line, const Place& place, bool) override
    {
        const std::wstring_view text = line.text;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const wchar_t wc = text[i];
            const int word_class = rules_.word_class(wc);
            std::optional<int> binding;
            std::optional<std::wstring> delimiter;
            if (i + 1 < text.size()) {
                binding = rules_.binding(wc, text[i + 1]);
                delimiter = rules_.delimiter(wc, text[i + 1]);
            }
            const std::string line_number = std::to_string(place.line);
            const std::string column = std::to_string(i + 1);
            const std::string number = std::to_string(word_class);
            const std::string strength = binding ? std::to_string(*binding) : "";
            const std::wstring character = visible(std::wstring_view(&text[i], 1), json_);
            if (json_) {
                out_.ascii("{\"line\":" + line_number + ",\"column\":" + column + ",\"character\":\"");
                out_.text(character);
                out_.ascii("\",\"code\":\"" + code_point(wc) + "\",\"class\":" + number +
                           ",\"label\":\"" + class_label(word_class) + "\",\"binding\":" +
                           (binding ? strength : "null") + ",\"delimiter\":");
                if (delimiter) {
                    out_.ascii("\"");
                    out_.text(visible(*delimiter, true));
                    out_.ascii("\"}");
                } else {
                    out_.ascii("null}");
                }
            } else {
                out_.ascii(line_number + ":" + column + "\t");
                out_.text(character);
                out_.ascii("\t");
                out_.ascii(code_point(wc) + "\t" + number + " " + class_label(word_class) + "\t" +
                           (binding ? strength : "-") + "\t");
                if (delimiter) {
                    out_.ascii("\"");
                    out_.text(visible(*delimiter, false));
                    out_.ascii("\"");
                } else {
                    out_.ascii("-");
                }
            }
            out_.end_line();
        }
    }

private:
    bool json_;
    const Rules& rules_;
    Output out_;
};

}  // namespace

std::unique_ptr<Command> make_command(std::string_view name, const Settings& settings,
                                      const Rules& rules, Codec& codec)
{
    if (name == "fold")
        return std::make_unique<Fold>(settings.width, rules, codec);
    if (name == "show")
        return std::make_unique<Show>(settings.width, rules, codec);
    if (name == "join")
        return std::make_unique<Join>(rules, codec);
    if (name == "words")
        return std::make_unique<Words>(rules, codec);
    if (name == "classes")
        return std::make_unique<Classes>(settings.format, rules, codec);
    return nullptr;
}

}  // namespace kivrande::tool
