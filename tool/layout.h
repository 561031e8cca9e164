// The module's word rules at work on one line of wide characters. Pure
// functions of the line and the module: no I/O.
#pragma once

#include <kivrande/host.h>

#include <string>
#include <string_view>
#include <vector>

namespace kivrande::tool {

// The module and the `type` it is asked with.
struct Rules {
    const kivrande::host::Module& module;
    int type = 0;

    int binding(wchar_t c1, wchar_t c2) const { return module.wdbindf(c1, c2, type); }
    std::wstring delimiter(wchar_t c1, wchar_t c2) const { return module.wddelim(c1, c2, type); }
    int word_class(wchar_t wc) const { return module.wdchkind(wc); }
};

constexpr int never_break = 6;  // the binding at which a pair stays together
constexpr int tab_stop = 8;

// Display columns that wc takes when it starts at column `at`: wcwidth, a
// tab up to the next tab stop, 0 for a character wcwidth does not know.
int columns(wchar_t wc, int at);
int columns(std::wstring_view text);
bool is_space(wchar_t wc);

// One row of a folded line: line[begin, end). The white space between one
// row's end and the next row's begin was dropped at the break. `forced`: the
// row was cut at the width because no break was allowed within it.
struct Row {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool forced = false;
};

// Rows of at most `width` columns, a character wider than the width on a
// row of its own. A break is allowed between two characters that bind below
// 6, and in white space unless the characters on either side of it, not
// both ASCII, bind at 6; the last allowed break within the width is taken.
std::vector<Row> fold(std::wstring_view line, int width, const Rules& rules);

bool is_blank(std::wstring_view line);
// Appends the next line of a paragraph: white space on both sides of the
// seam goes, and the module's delimiter for the two characters at it comes.
void join_into(std::wstring& paragraph, std::wstring_view line, const Rules& rules);

// Maximal runs of non-space characters of one word class.
std::vector<std::wstring_view> words(std::wstring_view line, const Rules& rules);

// Rows of exactly `width` columns as a terminal wraps them; a multicolumn
// character that does not fit the rest of a row moves to the next one and
// every column it leaves is written as the module's filler.
std::vector<std::wstring> show(std::wstring_view line, int width, const Rules& rules);

}  // namespace kivrande::tool
