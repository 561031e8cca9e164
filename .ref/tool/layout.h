// Lines laid out by the module's word rules and the tool's typography over
// them. No I/O of its own: rows go to a Writer.
#pragma once

#include "characters.h"
#include "rules.h"
#include "stream.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande::tool {

struct FoldOptions {
    int width = 0;
    // Burasage: 、。，． and their half-width forms may stand one column
    // past the width instead of taking the character before them along.
    bool hang = false;
    // The strict rules' ASCII part: no ")" "," "." and the like at a row's
    // start after a character that is not ASCII, no "(" at its end before one.
    bool strict = true;
    // Only breaks that joining the rows again undoes: at white space where
    // the module's delimiter is a space, between two characters where it is
    // nothing. Filling filled text then changes nothing.
    bool rejoinable = false;
    // Among the places a row may end, those between two phrases of Japanese
    // text (by BudouX's model) rather than inside one, where the row is
    // not left much shorter for it.
    bool phrases = false;
    // With `phrases`: a paragraph given whole is broken where the rows
    // together leave the fewest columns unused and cut the fewest phrases,
    // rather than one row at a time.
    bool plan_paragraph = false;
};

class PhraseModel;

// What every row of a filled paragraph begins with: a quote prefix and
// indentation, as read.
struct RowPrefix {
    Text text;
    long long columns = 0;
};

// Breaks a line into rows at most `width` columns wide, where the rules
// allow, and writes them. Takes the line in windows: feed() consumes what
// it could lay out and leaves the rest of the window for the next call.
class Folder {
public:
    Folder(const FoldOptions& options, const Rules& rules, const Characters& characters,
           Writer& writer);

    // Rows of a filled paragraph begin with these instead of with the
    // line's own indentation.
    void set_prefixes(RowPrefix first, RowPrefix rest);
    // Forgets the line laid out so far and the prefixes.
    void reset();

    // Consumes a prefix of `text`, all of it where `ends` (the line or
    // paragraph ends with it, and `ending` follows its last row; rows before
    // that end in `between`).
    std::size_t feed(const Text& text, bool ends, Ending ending, Ending between);

private:
    bool break_allowed(const Text& text, std::size_t begin, std::size_t at) const;
    bool is_hanging(wchar_t wc) const;
    bool ascii_rule_holds(wchar_t c1, wchar_t c2) const;
    // Where a row that no rule lets end within the width is cut.
    std::size_t forced_cut(const Text& text, std::size_t begin, std::size_t at) const;
    std::size_t fit(std::wstring_view chars, std::size_t begin, long long reached) const;
    void start_row();
    void end_row(Ending ending);

    // phrase_layout.cpp: the breaks --phrases prefers.
    void read_phrases(const Text& text, bool ends);
    bool cuts_phrase(std::wstring_view chars, std::size_t at) const;
    static constexpr int cuts_a_phrase = 1, splits_word = 2;
    int break_harm(std::wstring_view chars, std::size_t at) const;
    std::size_t prefer_phrase(const Text& text, std::size_t begin, std::size_t last) const;
    void plan_rows(const Text& text, std::size_t first, long long first_columns);
    std::size_t planned_break(const Text& text, std::size_t begin, std::size_t at) const;

    FoldOptions options_;
    const Rules& rules_;
    const Characters& characters_;
    Writer& writer_;
    bool prefixed_ = false;
    RowPrefix first_prefix_, rest_prefix_;

    bool line_start_ = true;   // nothing of the current line laid out yet
    bool first_row_ = true;    // the current row is the line's first
    bool row_started_ = false; // its prefix or indentation is written
    long long row_columns_ = 0;  // columns written on the current row

    std::shared_ptr<const PhraseModel> phrase_model_;  // with options_.phrases
    bool japanese_ = false;  // the text read has kana: it is Japanese
    bool plan_pending_ = false;  // rows to plan once the first row's start is known
    std::vector<std::uint8_t> phrase_starts_;  // per character of the text read
    // Per character where a row may begin: where the planned row from it
    // ends, or none.
    std::vector<std::size_t> planned_end_;
};

// A list item's marker at the start of `text` (after its indentation):
// "- ", "1. ", "(1) ", "・", "（1）", "①" and the like, with the white space
// after it; 0 where there is none.
std::size_t list_marker_length(std::wstring_view text, const Characters& characters);

}  // namespace kivrande::tool
