// What is wrong with the rows of a paragraph as a writer broke them, by the
// rules fold and fill lay rows out by: the places the writer's rows end at
// asked of the same break rules, seam, widths and what a break costs the
// phrases, and where fill would end a row asked of fill's own folder.
#pragma once

#include "characters.h"
#include "folder.h"
#include "rules.h"
#include "text.h"
#include "writer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande::tool {

// What the check reports, by the ids users name and read them by.
enum class RowRule : std::uint8_t { width, start, end, split, loose, space };
inline constexpr std::size_t row_rule_count = 6;

std::string_view rule_name(RowRule rule);
std::optional<RowRule> rule_named(std::string_view name);

// A fault of a row of a paragraph, or of the place where it ends and the
// next one begins.
struct BreakFault {
    enum class Kind : std::uint8_t {
        too_wide,         // width: the row goes on past the width
        kept_from_start,  // start: the next row begins with what may not begin one
        kept_from_end,    // end: the row ends with what may not end one
        word,             // split: inside a word of an alphabetic script
        token,            // split: inside a URL or path that fits a row by itself
        katakana_word,    // split: inside a katakana word, where fill would not end the row
        kanji_word,       // split, --phrases: between two kanji of a word
        phrase,           // split, --phrases: inside a phrase
        could_take,       // loose: the row could take what follows it
    };
    RowRule rule;
    Kind kind;
    std::size_t at;     // the character at fault, in the paragraph's text
    std::wstring text;  // what the message quotes
};

// A place where a writer's row ends and the next one begins, in the text of
// their paragraph: rows without their quote prefix, indentation and
// trailing white space, joined by their seams.
struct RowBreak {
    std::size_t begin = 0;       // the row's text begins at chars[begin]
    long long columns = 0;       // the columns of the row's quote prefix and indentation
    std::size_t end = 0;         // its text ends before chars[end]
    std::size_t next = 0;        // the next row's: `end`, or past the space of a seam
    long long next_columns = 0;  // the next row's quote prefix and indentation
    bool whole = true;           // both rows are held whole, not their ends alone
    // Nothing follows the text given: the paragraph ends there, or no more
    // of it can be held.
    bool text_ends = false;
};

class RowCheck {
public:
    // The width, the strict rules (--lines strict) and --phrases, as fill
    // takes them. `writer` is the folder's, which writes nothing here.
    RowCheck(int width, bool strict, bool phrases, const Rules& rules,
             const Characters& characters, Writer& writer);

    // `paragraph` is the text whose breaks are judged next, as it is now,
    // its rows after the first `rest_columns` into theirs.
    void take(const Text& paragraph, long long rest_columns)
    {
        fill_.take_rows(paragraph, rest_columns);
    }
    // With --phrases: the paragraph's phrases, read once it is the
    // paragraph's whole text (`whole`), or once it is too long to hold
    // whole; then its rows are planned as fill plans them, the first
    // `first_columns` into its row.
    void read_phrases(const Text& paragraph, bool whole, long long first_columns)
    {
        fill_.take_phrases(paragraph, whole, first_columns);
    }

    // The faults of the break at `place`, and of the row before it; false,
    // with none found, where the text does not reach far enough past it to
    // tell (unless place.text_ends).
    bool judge(const Text& paragraph, const RowBreak& place, std::vector<BreakFault>& faults);
    // The first character past the width of the row chars[begin, end),
    // `columns` into its row; `end` where it fits.
    std::size_t past_width(const Text& paragraph, std::size_t begin, long long columns,
                           std::size_t end) const
    {
        return characters_.fit(std::wstring_view(paragraph.chars).substr(0, end), begin, columns,
                               width_);
    }

private:
    // Past a place, what judge() looks at: a URL or path that goes on
    // there, what fill asks to see past a row's width (a list marker's
    // few characters), what a message quotes.
    static constexpr std::size_t lookahead = 64;

    bool judge_plain(const Text& paragraph, const RowBreak& place,
                     std::vector<BreakFault>& faults);
    bool judge_phrases(const Text& paragraph, const RowBreak& place,
                       std::vector<BreakFault>& faults);
    std::wstring around(std::wstring_view chars, const RowBreak& place,
                        bool (RowCheck::*joins)(wchar_t) const) const;
    // Where fill ends the row that `place` ends; chars.size() where it
    // takes the rest of the paragraph; Folder::need_more where the text
    // does not show it yet.
    std::size_t fill_end(const Text& paragraph, const RowBreak& place);
    bool is_word(wchar_t wc) const { return characters_.is_word(wc); }
    bool is_katakana_letter(wchar_t wc) const;
    bool is_kanji_letter(wchar_t wc) const;
    const BreakRules& breaks() const { return fill_.break_rules(); }
    const PhraseBreaks& phrases() const { return fill_.phrase_breaks(); }

    int width_;
    bool phrases_on_;
    const Characters& characters_;
    // Fill's own, asked where it ends rows: it reads the paragraph's
    // phrases and plans its rows as fill does.
    Folder fill_;
};

}  // namespace kivrande::tool
