#include "layout.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace kivrande::tool {

namespace {

bool both_ascii(wchar_t c1, wchar_t c2)
{
    return static_cast<unsigned>(c1) < 0x80 && static_cast<unsigned>(c2) < 0x80;
}

// Whether a row may end before line[at]. Characters around white space keep
// their line rules, so that a space cannot carry a closing bracket to the
// start of a row.
bool break_allowed(std::wstring_view line, std::size_t at, const Rules& rules)
{
    const wchar_t before = line[at - 1];
    if (is_space(line[at]))
        return false;  // white space is broken after, where it ends
    if (!is_space(before))
        return rules.binding(before, line[at]) < never_break;
    std::size_t first = at - 1;
    while (first > 0 && is_space(line[first - 1]))
        --first;
    if (first == 0)
        return false;  // indentation stays with what it indents
    const wchar_t c1 = line[first - 1], c2 = line[at];
    return both_ascii(c1, c2) || rules.binding(c1, c2) < never_break;
}

std::size_t skip_space(std::wstring_view line, std::size_t at)
{
    while (at < line.size() && is_space(line[at]))
        ++at;
    return at;
}

std::size_t trim_space(std::wstring_view line, std::size_t begin, std::size_t end)
{
    while (end > begin && is_space(line[end - 1]))
        --end;
    return end;
}

}  // namespace

int columns(wchar_t wc, int at)
{
    if (wc == L'\t')
        return tab_stop - at % tab_stop;
    const int width = wcwidth(wc);
    return width < 0 ? 0 : width;
}

int columns(std::wstring_view text)
{
    int total = 0;
    for (wchar_t wc : text)
        total += columns(wc, total);
    return total;
}

bool is_space(wchar_t wc) { return std::iswspace(static_cast<wint_t>(wc)) != 0; }

std::vector<Row> fold(std::wstring_view line, int width, const Rules& rules)
{
    std::vector<Row> rows;
    std::size_t begin = 0;
    do {
        int reached = 0;  // columns of line[begin, at)
        std::size_t at = begin;
        while (at < line.size()) {
            const int need = columns(line[at], reached);
            // White space may pass the width: it goes at the break. (The
            // width first: iswspace is the dearer test.)
            if (reached + need > width && !is_space(line[at]))
                break;
            reached += need;
            ++at;
        }
        if (at == line.size()) {
            rows.push_back({begin, reached > width ? trim_space(line, begin, at) : at, false});
            break;
        }
        // Searched backwards from the width, so that the module is asked
        // about a few pairs per row rather than about every one.
        std::size_t last_break = at;
        while (last_break > begin && !break_allowed(line, last_break, rules))
            --last_break;
        const bool forced = last_break == begin;
        const std::size_t cut = !forced ? last_break : at > begin ? at : begin + 1;
        rows.push_back({begin, trim_space(line, begin, cut), forced});
        begin = skip_space(line, cut);
    } while (begin < line.size());
    return rows;
}

bool is_blank(std::wstring_view line)
{
    for (wchar_t wc : line)
        if (!is_space(wc))
            return false;
    return true;
}

void join_into(std::wstring& paragraph, std::wstring_view line, const Rules& rules)
{
    if (paragraph.empty()) {
        paragraph = line;
        return;
    }
    paragraph.resize(trim_space(paragraph, 0, paragraph.size()));
    line.remove_prefix(skip_space(line, 0));
    paragraph += rules.delimiter(paragraph.back(), line.front());
    paragraph += line;
}

std::vector<std::wstring_view> words(std::wstring_view line, const Rules& rules)
{
    std::vector<std::wstring_view> found;
    std::size_t at = skip_space(line, 0);
    while (at < line.size()) {
        const int word_class = rules.word_class(line[at]);
        std::size_t end = at + 1;
        while (end < line.size() && !is_space(line[end]) &&
               rules.word_class(line[end]) == word_class)
            ++end;
        found.push_back(line.substr(at, end - at));
        at = skip_space(line, end);
    }
    return found;
}

std::vector<std::wstring> show(std::wstring_view line, int width, const Rules& rules)
{
    std::vector<std::wstring> rows(1);
    int used = 0;
    for (wchar_t wc : line) {
        int need = columns(wc, used);
        if (wc == L'\t') {
            // A character wider than the width may have passed it.
            if (used >= width) {
                rows.emplace_back();
                used = 0;
                need = columns(wc, 0);
            }
            need = std::min(need, width - used);
            rows.back().append(static_cast<std::size_t>(need), L' ');
            used += need;
            continue;
        }
        if (used + need > width && used > 0) {
            if (need > 1 && used < width)
                rows.back().append(static_cast<std::size_t>(width - used), rules.module.mcfiller());
            rows.emplace_back();
            used = 0;
        }
        rows.back() += wc;
        used += need;
    }
    return rows;
}

}  // namespace kivrande::tool
