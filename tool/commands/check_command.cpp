// `kivrande check`: where the rows of a text, as its writer broke them,
// break the rules fold and fill lay rows out by; one finding a line, in the
// form editors read (FILE:LINE:COLUMN: RULE: message), or in JSON Lines.
// Nothing of the text is written.
#include "command_makers.h"

#include "codec.h"
#include "held_limit.h"
#include "hex.h"
#include "messages.h"
#include "paragraph.h"
#include "row_buffer.h"
#include "row_check.h"
#include "seam.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kivrande::tool {

namespace {

constexpr std::size_t no_column = std::numeric_limits<std::size_t>::max();

// Of a row too long to hold whole, the characters of text at its end that
// are held, for the break after it.
constexpr std::size_t held_tail = 64;

// A paragraph's text is moved down once its judged rows have left this
// much before the first that is not.
constexpr std::size_t judged_front = 4096;

// What the check finds at a row: kept until the row's end is judged, so
// that a row's findings go out in the order of their columns.
struct RowFinding {
    RowRule rule;
    std::size_t column;  // from 0, in the unit the settings ask for
    const char* pattern;  // the message, untranslated
    std::array<std::string, 2> blanks;
};

// A row of the paragraph being read, until its end is judged.
struct Row {
    long line = 0;
    std::size_t start = 0, end = 0;   // its text in the paragraph's, without trailing white space
    long long columns = 0;            // of its quote prefix and indentation
    std::size_t first = 0, last = 0;  // the columns of its first and last characters of text
    bool whole = true;                // its text is held whole, not its ends alone
    // Of a row not held whole, as it was read: the column of its first
    // character past the width, and the columns of its text.
    std::size_t width_at = no_column;
    long long text_columns = 0;
    std::vector<RowFinding> findings;
    std::wstring text;                // with --format json: the line, as much as is held
};

// The bytes of `chars` in UTF-8: without a branch, so that they are
// counted several at a time.
std::size_t utf8_length(std::wstring_view chars)
{
    const auto more = [](wchar_t wc) {
        const auto c = static_cast<std::uint32_t>(wc);
        return std::size_t{c >= 0x80} + std::size_t{c >= 0x800} + std::size_t{c >= 0x10000};
    };
    std::size_t bytes = chars.size(), at = 0;
    // Four apart, which the processor adds side by side.
    std::size_t counts[4] = {};
    for (; at + 4 <= chars.size(); at += 4)
        for (std::size_t lane = 0; lane < 4; ++lane)
            counts[lane] += more(chars[at + lane]);
    for (; at < chars.size(); ++at)
        bytes += more(chars[at]);
    return bytes + counts[0] + counts[1] + counts[2] + counts[3];
}

class Check : public Command {
public:
    Check(const Settings& settings, const Context& context)
        : Command({.writes_text = false}),
          settings_(settings),
          context_(context),
          characters_(context.characters),
          check_(settings.width, settings.strict, settings.phrases, context.rules,
                 context.characters, context.writer),
          json_(settings.format == Format::json),
          utf8_input_(context.writer.beyond_ascii_apart())
    {
    }

    void start_file(const std::string& name, const Finding& finding) override
    {
        end_paragraph();
        finding_ = finding;
        file_ = name;
        json_file_.clear();
        append_json_escaped(json_file_, name);
    }
    std::size_t feed(Text& text, const Piece& piece, Ending /*between*/) override
    {
        std::size_t from = 0;
        if (!in_line_)
            from = begin_line(text, piece);
        take(text, from, piece.line_ends);
        if (piece.line_ends)
            end_line();
        return text.size();
    }
    void flush() override { end_paragraph(); }
    // A line that does not decode is no row: the paragraph ends before it.
    void leave_line(const std::function<void()>& write_held) override
    {
        forget_line();
        end_paragraph();
        write_held();
    }
    // What the paragraph's text holds of the line goes with it.
    void forget_line() override
    {
        if (in_line_ && has_text_)
            paragraph_.chars.resize(std::min(line_at_, paragraph_.size()));
        in_line_ = false;
    }
    void end_input(const Report& report) override;

private:
    std::size_t begin_line(const Text& text, const Piece& piece);
    void begin_row(const Text& text, std::size_t at, long long columns);
    void take(const Text& text, std::size_t from, bool ends);
    void hold_tail(std::wstring_view chars, std::size_t from, std::size_t text_end);
    void end_line();
    void judge_rows(bool paragraph_ends);
    void add_fault(Row& row, const BreakFault& fault);
    void add_width(Row& row);
    void end_paragraph();
    void write_row(Row& row);
    std::string quote(std::wstring_view chars);
    // The column of text.chars[to], where text.chars[from] stands at `column`.
    std::size_t advance(const Text& text, std::size_t from, std::size_t to, std::size_t column) const;
    // The column after `chars`, which begin at `column`.
    std::size_t advance(std::wstring_view chars, std::size_t column) const;
    bool selected(RowRule rule) const
    {
        return (settings_.rules >> static_cast<unsigned>(rule) & 1) != 0;
    }
    void add(Row& row, RowRule rule, std::size_t column, const char* pattern,
             std::string first = {}, std::string second = {}) const
    {
        if (selected(rule))
            row.findings.push_back({rule, column, pattern, {std::move(first), std::move(second)}});
    }
    const char* translated(const char* pattern);

    Settings settings_;
    Context context_;
    const Characters& characters_;
    RowCheck check_;
    bool json_;
    bool utf8_input_;  // the text's bytes are UTF-8: a column in bytes is theirs
    Finding finding_ = [](const std::string&) {};  // till start_file()
    std::string file_;
    std::string json_file_;  // the name, escaped for a JSON string
    std::string out_;        // the finding being written
    std::vector<std::pair<const char*, const char*>> translations_;
    std::unique_ptr<Codec> user_codec_;  // for the characters a message quotes
    std::array<long, row_rule_count> counts_{};

    // The paragraph read so far: the text of its rows not yet judged (and
    // some before), joined by their seams, and the rows. Only its
    // characters are kept, not the bytes they were read from: the layout
    // reads nothing else of a text it is asked about (its widths from the
    // characters, then), and none of this one is written.
    Text paragraph_ = [] {
        Text text;
        text.columns_are_bytes = false;
        return text;
    }();
    // The rows not yet judged: rows_[first_row_] on.
    std::vector<Row> rows_;
    std::size_t first_row_ = 0;
    ParagraphShape shape_{false};
    bool open_ = false;       // a paragraph is being read
    bool too_long_ = false;   // past what --phrases plans whole
    std::vector<BreakFault> faults_;

    // The line being read.
    bool in_line_ = false;
    std::size_t line_at_ = 0;  // where the paragraph's text held it, its seam first
    bool has_text_ = false;   // it has text after its prefix, so far
    bool stands_alone_ = false;  // its first window was white space: it is a paragraph alone
    Row row_;
    long long reached_ = 0;   // display columns, as a row's are counted, before this window
    long long text_columns_ = 0;  // those up to the end of its text so far
    std::size_t column_ = 0;  // the column of this window's first character
    std::size_t width_at_ = no_column;  // of the first character past the width
    std::size_t space_at_ = no_column;  // where the white space at its end begins
    std::size_t last_at_ = 0;  // of its last character of text so far
    // Of a row too long to hold whole: its last characters of text and the
    // white space after them.
    bool giant_ = false;
    std::wstring tail_, tail_space_;
};

std::size_t Check::begin_line(const Text& text, const Piece& piece)
{
    const std::wstring_view chars = text.chars;
    const LineStart start = line_start(chars, characters_);
    in_line_ = true;
    has_text_ = false;
    stands_alone_ = false;
    giant_ = false;
    tail_.clear();
    tail_space_.clear();
    reached_ = text_columns_ = 0;
    column_ = 0;
    width_at_ = space_at_ = no_column;
    row_ = Row{};
    row_.line = piece.line;
    if (json_)
        row_.text.assign(chars.substr(0, std::min(chars.size(), held_limit)));
    if (start.blank) {
        end_paragraph();
        stands_alone_ = true;
        return chars.size();
    }
    const long long indent = characters_.indent_columns(chars.substr(0, start.indent_end));
    line_at_ = paragraph_.size();
    if (open_ && first_row_ < rows_.size() && shape_.continues(chars, start, indent)) {
        // The rows meet as fill joins them.
        const Row& before = rows_.back();
        if (*seam(context_.rules, characters_, paragraph_.chars[before.end - 1],
                  shown_at(chars, start.indent_end)) == L' ')
            paragraph_.chars.push_back(L' ');
    } else {
        end_paragraph();
        open_ = true;
        line_at_ = 0;
        shape_.begin(text, start, characters_);
    }
    shape_.add(text, start, indent, characters_);
    begin_row(text, start.indent_end, characters_.columns(chars.substr(0, start.indent_end)));
    return start.indent_end;
}

void Check::begin_row(const Text& text, std::size_t at, long long columns)
{
    has_text_ = true;
    row_.start = paragraph_.size();
    row_.columns = columns;
    row_.first = advance(text, 0, at, column_);
}

void Check::take(const Text& text, std::size_t from, bool ends)
{
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    // A line read in one piece is measured in the paragraph's text, with
    // what follows it; one of more pieces as it comes.
    const bool streamed = !ends || column_ > 0 || reached_ > 0;
    if (streamed && width_at_ == no_column) {
        const std::size_t past = characters_.fit(chars, 0, reached_, settings_.width);
        if (past < size)
            width_at_ = advance(text, 0, past, column_);
    }
    const std::size_t text_end = characters_.trim_space(chars, from, size);
    if (text_end > from) {
        // Text after a first window of white space alone: a paragraph of
        // its own, since what it is indented by is not held.
        if (stands_alone_ && !has_text_) {
            from = characters_.skip_space(chars, from);
            open_ = true;
            line_at_ = paragraph_.size();
            begin_row(text, from, reached_ + characters_.row_columns(chars.substr(0, from), reached_));
        }
        last_at_ = advance(text, 0, text_end - 1, column_);
        space_at_ = text_end < size ? advance(text, 0, text_end, column_) : no_column;  // CHECK9
        if (streamed && width_at_ != no_column)
            text_columns_ =
                reached_ + characters_.row_columns(chars.substr(0, text_end), reached_);
    } else if (space_at_ == no_column && has_text_ && from < size) {
        space_at_ = advance(text, 0, from, column_);
    }
    if (has_text_) {
        if (!giant_) {
            const std::size_t held = paragraph_.size() - row_.start;
            const std::size_t room = held_limit - std::min(held, held_limit);
            const std::size_t end = std::min(size, from + room);
            paragraph_.chars.append(chars.substr(from, end - from));
            if (end < size)
                giant_ = true;
            from = end;
        }
        if (giant_)
            hold_tail(chars, from, std::max(from, text_end));
    }
    if (!ends) {
        reached_ += characters_.row_columns(chars, reached_);
        column_ = advance(text, 0, size, column_);
    }
}

// The last characters of text of a row too long to hold, and the white
// space after them, which a later window may turn into text.
void Check::hold_tail(std::wstring_view chars, std::size_t from, std::size_t text_end)
{
    const auto keep_last = [](std::wstring& kept) {
        if (kept.size() > held_tail)
            kept.erase(0, kept.size() - held_tail);
    };
    if (text_end > from) {
        if (text_end - from >= held_tail) {
            tail_.assign(chars.substr(text_end - held_tail, held_tail));
        } else {
            tail_ += tail_space_;
            tail_.append(chars.substr(from, text_end - from));
            keep_last(tail_);
        }
        tail_space_.clear();
        from = text_end;
    }
    tail_space_.append(chars.substr(from, std::min(chars.size() - from, held_tail)));
    keep_last(tail_space_);
}

void Check::end_line()
{
    in_line_ = false;
    if (!has_text_)
        return;
    if (giant_) {
        paragraph_.chars.append(tail_);
        row_.whole = false;
    }
    paragraph_.chars.resize(characters_.trim_space(paragraph_.chars, row_.start, paragraph_.size()));
    row_.end = paragraph_.size();
    row_.last = last_at_;
    row_.width_at = width_at_;
    row_.text_columns = text_columns_;
    if (space_at_ != no_column)
        add(row_, RowRule::space, space_at_, N_("white space at the row's end"));
    rows_.push_back(std::move(row_));
    if (settings_.phrases && !too_long_ && paragraph_.size() > held_limit) {
        too_long_ = true;
        check_.read_phrases(paragraph_, false, 0);
    }
    if (stands_alone_)
        end_paragraph();
    else
        judge_rows(false);
}

void Check::judge_rows(bool paragraph_ends)
{
    // With --phrases the rows are judged against fill's plan of the whole
    // paragraph, as long as it can be held.
    const bool planned = settings_.phrases && !too_long_;
    if (planned && !paragraph_ends)
        return;
    bool taken = false;
    const auto take = [&](const Row& row, const Row* next) {
        if (taken)
            return;
        check_.take(paragraph_, next != nullptr ? next->columns : row.columns);
        if (planned && next != nullptr)
            check_.read_phrases(paragraph_, true, row.columns);
        taken = true;
    };
    while (rows_.size() - first_row_ >= 2) {
        Row& row = rows_[first_row_];
        Row& next = rows_[first_row_ + 1];
        const RowBreak place{.begin = row.start,
                             .columns = row.columns,
                             .end = row.end,
                             .next = next.start,
                             .next_columns = next.columns,
                             .whole = row.whole && next.whole,
                             .text_ends = paragraph_ends || paragraph_.size() > 2 * held_limit};
        take(row, &next);
        if (!check_.judge(paragraph_, place, faults_))
            break;
        if (!row.whole)
            add_width(row);
        for (const BreakFault& fault : faults_) {
            Row& at = fault.at >= next.start ? next : row;
            add_fault(at, fault);
        }
        write_row(row);
        // The rows judged go now and then, not one by one: a paragraph that
        // waits for its end to be planned may have many.
        if (++first_row_ > 64 && 2 * first_row_ > rows_.size()) {
            rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(first_row_));
            first_row_ = 0;
        }
    }
    if (paragraph_ends) {
        if (first_row_ < rows_.size()) {
            Row& row = rows_[first_row_];
            take(row, nullptr);
            if (row.whole) {
                const std::size_t past =
                    check_.past_width(paragraph_, row.start, row.columns, row.end);
                if (past < row.end)
                    add_fault(row, {RowRule::width, BreakFault::Kind::too_wide, past, {}});
            } else {
                add_width(row);
            }
            write_row(row);
        }
        rows_.clear();
        first_row_ = 0;
        paragraph_.chars.clear();
        return;
    }
    // What no row needs any more goes, now and then.
    const std::size_t unneeded =
        first_row_ == rows_.size() ? paragraph_.size() : rows_[first_row_].start;
    if (unneeded >= judged_front) {
        paragraph_.chars.erase_front(unneeded);
        rows_.erase(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(first_row_));
        first_row_ = 0;
        for (Row& row : rows_) {
            row.start -= unneeded;
            row.end -= unneeded;
        }
    }
}

void Check::add_fault(Row& row, const BreakFault& fault)
{
    if (!selected(fault.rule))
        return;
    // The column of the character at fault, from the row's ends where it is
    // one of them.
    const std::wstring_view chars = paragraph_.chars;
    const std::size_t column = fault.at == row.start  ? row.first
                               : fault.at + 1 == row.end ? row.last
                                                         : advance(chars.substr(row.start, fault.at - row.start), row.first);
    const std::string quoted = fault.text.empty() ? std::string() : quote(fault.text);
    using Kind = BreakFault::Kind;
    switch (fault.kind) {
    case Kind::too_wide:
        add(row, fault.rule, column, N_("row is %s columns wide, more than %s"),
            std::to_string(row.columns + characters_.row_columns(
                                             chars.substr(row.start, row.end - row.start), row.columns)),
            std::to_string(settings_.width));
        break;
    case Kind::kept_from_start:
        add(row, fault.rule, column,
            N_("row begins with '%s', which the line rules keep from a row's start"), quoted);
        break;
    case Kind::kept_from_end:
        add(row, fault.rule, column,
            N_("row ends with '%s', which the line rules keep from a row's end"), quoted);
        break;
    case Kind::word:
        add(row, fault.rule, column, N_("break inside the word '%s'"), quoted);
        break;
    case Kind::token:
        add(row, fault.rule, column, N_("break inside '%s', which fits a row of its own"), quoted);
        break;
    case Kind::katakana_word:
        add(row, fault.rule, column, N_("break inside the katakana word '%s'"), quoted);
        break;
    case Kind::kanji_word:
        add(row, fault.rule, column, N_("break inside the kanji word '%s'"), quoted);
        break;
    case Kind::phrase:
        add(row, fault.rule, column, N_("break inside the phrase '%s'"), quoted);
        break;
    case Kind::could_take:
        add(row, fault.rule, column, N_("row could take '%s' within %s columns"), quoted,
            std::to_string(settings_.width));
        break;
    }
}

// A row not held whole is measured as it was read.
void Check::add_width(Row& row)
{
    if (row.width_at != no_column)
        add(row, RowRule::width, row.width_at, N_("row is %s columns wide, more than %s"),
            std::to_string(row.text_columns), std::to_string(settings_.width));
}

void Check::end_paragraph()
{
    if (!open_)
        return;
    judge_rows(true);
    open_ = false;
    too_long_ = false;
}

void Check::write_row(Row& row)
{
    if (row.findings.size() > 1)
        std::stable_sort(row.findings.begin(), row.findings.end(),
                         [](const RowFinding& a, const RowFinding& b) { return a.column < b.column; });
    for (const RowFinding& finding : row.findings) {
        ++counts_[static_cast<std::size_t>(finding.rule)];
        const auto number = [this](std::size_t value) {
            char digits[24];
            out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        };
        const std::string_view rule = rule_name(finding.rule);
        out_.clear();
        if (!json_) {
            out_ += file_;
            out_ += ':';
            number(static_cast<std::size_t>(row.line));
            out_ += ':';
            number(finding.column + 1);
            out_ += ": ";
            out_ += rule;
            out_ += ": ";
            append_filled_in(out_, translated(finding.pattern), {finding.blanks[0], finding.blanks[1]});
        } else {
            out_ += "{\"file\":\"";
            out_ += json_file_;
            out_ += "\",\"line\":";
            number(static_cast<std::size_t>(row.line));
            out_ += ",\"column\":";
            number(finding.column + 1);
            out_ += ",\"rule\":\"";
            out_ += rule;
            out_ += "\",\"message\":\"";
            append_filled_in(out_, finding.pattern, {finding.blanks[0], finding.blanks[1]});
            out_ += "\",\"row\":\"";
            out_ += quote(row.text);
            out_ += "\"}";
        }
        finding_(out_);
    }
}

// Each message is translated once: a finding a row would cost a look-up
// in the catalog each.
const char* Check::translated(const char* pattern)
{
    for (const auto& [known, translation] : translations_)
        if (known == pattern)
            return translation;
    const char* translation = _(pattern);
    translations_.emplace_back(pattern, translation);
    return translation;
}

// In the user's encoding, where it has the characters, for a message; as a
// JSON string's content, all of it ASCII, for JSON. A character that would
// not show, or shows on the one before it, is given as its code point
// (<U+0301>).
std::string Check::quote(std::wstring_view chars)
{
    std::string quoted;
    if (json_) {
        for (const wchar_t wc : chars) {
            const auto c = static_cast<std::uint32_t>(wc);
            if (c >= 0x20 && c < 0x7F && wc != L'"' && wc != L'\\') {
                quoted += static_cast<char>(wc);
            } else {
                char escape[12];
                quoted.append(escape, write_json_escape(escape, c));
            }
        }
        return quoted;
    }
    if (!user_codec_)
        user_codec_ = std::make_unique<Codec>(user_codeset());
    const auto shows = [this](wchar_t wc) {
        return characters_.is_visible(wc) && (characters_.width(wc) > 0 || wc == L' ');
    };
    // Each run of characters that show is encoded at once, and one at a
    // time only where the encoding lacks one of them.
    for (std::size_t at = 0; at < chars.size();) {
        std::size_t end = at;
        while (end < chars.size() && shows(chars[end]))
            ++end;
        if (end > at && !user_codec_->encode_apart(chars.substr(at, end - at), quoted)) {
            for (; at < end; ++at)
                if (!user_codec_->encode_apart(chars.substr(at, 1), quoted))
                    quoted += '<' + code_point(chars[at]) + '>';
        }
        at = end;
        if (at < chars.size())
            quoted += '<' + code_point(chars[at++]) + '>';
    }
    return quoted;
}

std::size_t Check::advance(const Text& text, std::size_t from, std::size_t to,
                           std::size_t column) const
{
    if (settings_.column_unit == ColumnUnit::byte && utf8_input_)
        return column + (text.offsets[to] - text.offsets[from]);
    return advance(std::wstring_view(text.chars).substr(from, to - from), column);
}

std::size_t Check::advance(std::wstring_view chars, std::size_t column) const
{
    switch (settings_.column_unit) {
    case ColumnUnit::character:
        return column + chars.size();
    case ColumnUnit::display: {
        const long long shown =
            static_cast<long long>(column) + characters_.row_columns(chars, static_cast<long long>(column));
        return static_cast<std::size_t>(std::max(shown, 0LL));
    }
    case ColumnUnit::byte:
        break;
    }
    return column + utf8_length(chars);
}

void Check::end_input(const Report& report)
{
    long total = 0;
    std::string counts;
    for (std::size_t rule = 0; rule < row_rule_count; ++rule) {
        if (!selected(static_cast<RowRule>(rule)))
            continue;
        if (!counts.empty())
            counts += ", ";
        counts += std::string(rule_name(static_cast<RowRule>(rule))) + ' ' +
                  std::to_string(counts_[rule]);
        total += counts_[rule];
    }
    report(fill_in(ngettext("%s finding: %s", "%s findings: %s", static_cast<unsigned long>(total)),
                   {std::to_string(total), counts}));
}

}  // namespace

std::unique_ptr<Command> make_check(const Settings& settings, const Context& context)
{
    return std::make_unique<Check>(settings, context);
}

}  // namespace kivrande::tool
