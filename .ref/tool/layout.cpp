#include "layout.h"

#include "line_rules.h"

#include <algorithm>
#include <limits>

namespace kivrande::tool {

namespace {

const std::size_t need_more = std::numeric_limits<std::size_t>::max();

bool both_ascii(wchar_t c1, wchar_t c2)
{
    return static_cast<std::uint32_t>(c1) < 0x80 && static_cast<std::uint32_t>(c2) < 0x80;
}

// Where a URL or a path may break when nothing else fits: after "/" or
// "-", before "?", "&", "#" or "=".
bool is_token_break(wchar_t before, wchar_t after)
{
    return before == L'/' || before == L'-' || after == L'?' || after == L'&' || after == L'#' ||
           after == L'=';
}

bool is_ascii_letter(wchar_t wc) { return (wc >= L'a' && wc <= L'z') || (wc >= L'A' && wc <= L'Z'); }

bool is_ascii_alnum(wchar_t wc) { return is_ascii_letter(wc) || (wc >= L'0' && wc <= L'9'); }

// Where an ASCII token may break though the module binds its characters
// together, as Unicode's line breaking has it: after the hyphen of
// "track-at-once" (not before a number) and after a slash inside a path or
// URL, not the one that begins it.
bool is_soft_token_break(std::wstring_view chars, std::size_t at)
{
    if (at < 2)
        return false;
    const wchar_t before = chars[at - 1], after = chars[at];
    if (before == L'-')
        return is_ascii_alnum(chars[at - 2]) && is_ascii_letter(after);
    if (before == L'/')
        return chars[at - 2] > L' ' && chars[at - 2] != L'<' && is_ascii_letter(after);
    return false;
}

}  // namespace

bool Folder::ascii_rule_holds(wchar_t c1, wchar_t c2) const
{
    return options_.strict && (ascii_no_start.find(c2) != ascii_no_start.npos ||
            ascii_no_end.find(c1) != ascii_no_end.npos);
}

Folder::Folder(const FoldOptions& options, const Rules& rules, const Characters& characters,
               Writer& writer)
    : options_(options), rules_(rules), characters_(characters), writer_(writer)
{
}

void Folder::set_prefixes(RowPrefix first, RowPrefix rest)
{
    prefixed_ = true;
    first_prefix_ = std::move(first);
    rest_prefix_ = std::move(rest);
}

void Folder::reset()
{
    prefixed_ = false;
    first_prefix_ = rest_prefix_ = RowPrefix{};
    line_start_ = first_row_ = true;
    row_started_ = false;
    row_columns_ = 0;
    planned_end_.clear();
    plan_pending_ = false;
}

// Whether a row may end before text[at]. Characters around white space keep
// their line rules, so that a space cannot carry a closing bracket to the
// start of a row.
bool Folder::break_allowed(const Text& text, std::size_t begin, std::size_t at) const
{
    const std::wstring_view chars = text.chars;
    const wchar_t after = chars[at];
    if (characters_.is_space(after))
        return false;  // white space is broken after, where it ends
    const wchar_t before = chars[at - 1];
    if (!characters_.is_space(before)) {
        if (!characters_.cluster_break(before, after))
            return false;
        if (characters_.is_word(before) && characters_.is_word(after))
            return false;  // café, Москва: whole, as ASCII words are
        if (is_soft_token_break(chars, at))
            return !options_.rejoinable;
        return !ascii_rule_holds(before, after) &&
               rules_.binding(before, after) < KIVRANDE_BIND_NEVER &&
               (!options_.rejoinable || *rules_.delimiter(before, after) == 0);
    }
    std::size_t first = at - 1;
    while (first > begin && characters_.is_space(chars[first - 1]))
        --first;
    if (first == begin)
        return false;
    const wchar_t c1 = chars[first - 1];
    if (options_.rejoinable && rules_.delimiter(c1, after) != std::wstring_view(L" "))
        return false;
    // Even across white space, no ")" at a row's start and no "(" at its end.
    if (ascii_rule_holds(c1, after))
        return false;
    return both_ascii(c1, after) || rules_.binding(c1, after) < KIVRANDE_BIND_NEVER;
}

bool Folder::is_hanging(wchar_t wc) const
{
    return wc == L'、' || wc == L'。' || wc == L'，' || wc == L'．' || wc == L'､' || wc == L'｡';
}

// The first character from `begin` on that does not fit a row that has
// `reached` columns already. White space may pass the width: it goes at the
// break.
std::size_t Folder::fit(std::wstring_view chars, std::size_t begin, long long reached) const
{
    std::size_t at = begin;
    for (; at < chars.size(); ++at) {
        const wchar_t wc = chars[at];
        const long long need = characters_.columns(wc, reached);
        if (reached + need > options_.width && !characters_.is_space(wc))
            break;
        reached += need;
    }
    return at;
}

// No rule lets the row end within the width. A row that its indentation or
// prefix has already filled takes what follows up to the next break, as if
// it had the width to itself; otherwise a long URL or path breaks where such
// tokens do, and anything else at the width, never inside a cluster.
std::size_t Folder::forced_cut(const Text& text, std::size_t begin, std::size_t at) const
{
    const std::wstring_view chars = text.chars;
    if (at == begin && row_columns_ > 0) {
        const std::size_t end = fit(chars, begin, 0);
        if (end == chars.size())
            return need_more;
        for (std::size_t b = end; b > begin; --b)
            if (break_allowed(text, begin, b))
                return characters_.trim_space(text.chars, begin, b);
        at = end;
    }
    for (std::size_t s = at; s > begin + 1; --s)
        if (is_token_break(chars[s - 1], chars[s]) && !characters_.is_space(chars[s]) &&
            characters_.cluster_break(chars[s - 1], chars[s]))
            return s;
    // At the width, but not inside a cluster, and where it can be, not
    // before ")" or after "(".
    std::size_t cut = at;
    while (cut > begin + 1 && !characters_.cluster_break(chars[cut - 1], chars[cut]))
        --cut;
    for (std::size_t back = cut; back > begin + 1; --back) {
        if (!ascii_rule_holds(chars[back - 1], chars[back]) &&
            characters_.cluster_break(chars[back - 1], chars[back])) {
            cut = back;
            break;
        }
    }
    if (cut > begin + 1 || (cut == begin + 1 && characters_.cluster_break(chars[begin], chars[cut])))
        return std::max(characters_.trim_space(text.chars, begin, cut), begin + 1);
    // Not even one cluster fits: it stands on a row of its own.
    cut = begin + 1;
    while (cut < chars.size() && !characters_.cluster_break(chars[cut - 1], chars[cut]))
        ++cut;
    return cut == chars.size() ? need_more : cut;
}

void Folder::start_row()
{
    row_started_ = true;
    row_columns_ = 0;
    if (!prefixed_)
        return;
    const RowPrefix& prefix = first_row_ ? first_prefix_ : rest_prefix_;
    writer_.slice(prefix.text, 0, prefix.text.size());
    row_columns_ = prefix.columns;
}

void Folder::end_row(Ending ending)
{
    writer_.end_row(ending);
    row_started_ = false;
    row_columns_ = 0;
    first_row_ = false;
}

std::size_t Folder::feed(const Text& text, bool ends, Ending ending, Ending between)
{
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    std::size_t begin = 0;
    const auto finish_line = [&](std::size_t from) {
        writer_.slice(text, from, size);
        end_row(ending);
        line_start_ = true;
        first_row_ = true;
        return size;
    };
    if (line_start_ && !prefixed_) {
        // The line's indentation stays with what it indents, and a line of
        // white space alone stays as it was.
        if (!row_started_)
            start_row();
        begin = characters_.skip_space(chars, 0);
        row_columns_ += characters_.columns(chars.substr(0, begin), row_columns_);
        writer_.slice(text, 0, begin);
        if (begin == size) {
            if (ends)
                return finish_line(size);
            return size;
        }
    }
    line_start_ = false;
    if (options_.phrases)
        read_phrases(text, ends);
    for (;;) {
        if (!row_started_)
            start_row();
        if (plan_pending_)
            plan_rows(text, begin, row_columns_);
        const std::size_t at = fit(chars, begin, row_columns_);
        if (at == size)
            return ends ? finish_line(begin) : begin;

        std::size_t cut = need_more;
        if (options_.hang && at > begin && is_hanging(chars[at]) && !break_allowed(text, begin, at)) {
            const std::size_t after = characters_.skip_space(text.chars, at + 1);
            if (after == size)
                return ends ? finish_line(begin) : begin;
            if (break_allowed(text, begin, after))
                cut = at + 1;
        }
        if (cut == need_more && !planned_end_.empty()) {
            const std::size_t planned = planned_break(text, begin, at);
            if (planned != need_more)
                cut = characters_.trim_space(text.chars, begin, planned);
        }
        if (cut == need_more) {
            // Searched backwards from the width, so that the module is asked
            // about a few pairs per row rather than about every one.
            std::size_t last = at;
            while (last > begin && !break_allowed(text, begin, last))
                --last;
            if (last > begin) {
                if (options_.phrases)
                    last = prefer_phrase(text, begin, last);
                cut = characters_.trim_space(text.chars, begin, last);
            } else {
                cut = forced_cut(text, begin, at);
                if (cut == need_more)
                    return ends ? finish_line(begin) : begin;
            }
        }
        const std::size_t next = characters_.skip_space(text.chars, cut);
        if (next == size) {
            // Only white space after the cut: unless more of the line comes,
            // it stays at the end of the line, as it was.
            return ends ? finish_line(begin) : begin;
        }
        writer_.slice(text, begin, cut);
        end_row(between);
        begin = next;
    }
}

std::size_t list_marker_length(std::wstring_view text, const Characters& characters)
{
    const auto spaces_after = [&](std::size_t at) { return characters.skip_space(text, at); };
    if (text.empty())
        return 0;
    const wchar_t first = text[0];
    // Bullets that need a space after them.
    if ((first == L'-' || first == L'*' || first == L'+') && text.size() > 1 &&
        characters.is_space(text[1]))
        return spaces_after(1);
    // Bullets and numbers that stand by themselves.
    if (first == L'・' || first == L'•' || first == L'●' || first == L'○' || first == L'◆' ||
        first == L'◇' || first == L'■' || first == L'□' || first == L'※' ||
        (first >= L'①' && first <= L'⑳') || (first >= L'㉑' && first <= L'㉟') ||
        (first >= L'㊱' && first <= L'㊿') || (first >= L'❶' && first <= L'❿'))
        return spaces_after(1);
    // 1. 1) (1) （1） １．
    const auto is_digit = [](wchar_t wc) {
        return (wc >= L'0' && wc <= L'9') || (wc >= L'０' && wc <= L'９');
    };
    std::size_t at = 0;
    const bool open = first == L'(' || first == L'（';
    if (open)
        ++at;
    const std::size_t digits = at;
    while (at < text.size() && at - digits < 3 && is_digit(text[at]))
        ++at;
    if (at == digits || at >= text.size())
        return 0;
    const wchar_t close = text[at];
    if (open ? (close == L')' || close == L'）')
             : (close == L'.' || close == L')' || close == L'．' || close == L'）')) {
        const bool full_width = close == L'）' || close == L'．';
        if (full_width)
            return spaces_after(at + 1);
        if (at + 1 < text.size() && characters.is_space(text[at + 1]))
            return spaces_after(at + 1);
    }
    return 0;
}

}  // namespace kivrande::tool
