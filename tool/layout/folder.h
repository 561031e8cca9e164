// Lines laid out in rows by the module's word rules and the tool's
// typography over them. No I/O of its own: rows go to a Writer.
#pragma once

#include "break_rules.h"
#include "characters.h"
#include "held_limit.h"
#include "paragraph.h"
#include "phrase_breaks.h"
#include "rules.h"
#include "space_repeats.h"
#include "writer.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kivrande::tool {

struct FoldOptions {
    int width = 0;
    // Burasage: 、。，． and their half-width forms may stand one column
    // past the width instead of taking the character before them along.
    bool hang = false;
    // The strict rules (--lines strict): what Japanese typesetting keeps
    // together beyond the module's lists, and their ASCII part: no ")" ","
    // "." and the like at a row's start after a character that is not
    // ASCII, no "(" at its end before one.
    bool strict = true;
    // Among the places a row may end, those between two phrases of Japanese
    // text (by BudouX's model) rather than inside one, where the row is
    // not left much shorter for it.
    bool phrases = false;
    // With `phrases`: a paragraph given whole is broken where the rows
    // together leave the fewest columns unused and cut the fewest phrases,
    // rather than one row at a time.
    bool plan_paragraph = false;
    // Where no break that joining undoes lets a row end within the width,
    // the row runs past it to the next such break, as a filled paragraph's
    // does, rather than being cut where joining would not give the text
    // back (inside a URL, a path or a long word).
    bool run_past = false;
    // A break that joining would not undo (a space between a Japanese
    // letter and a Latin one where the text had none) is taken only where
    // the row has no other, however short that leaves it, rather than
    // where the row would be left loose: fill's, whose rows are joined
    // again when filled again, so that filling at 72 columns what was
    // filled at 40 is filling the text at 72.
    bool keeps_seams = false;
};

// The layout fill gives its paragraphs, which the check judges rows by.
inline FoldOptions fill_options(int width, bool hang, bool strict, bool phrases)
{
    return {.width = width,
            .hang = hang,
            .strict = strict,
            .phrases = phrases,
            .plan_paragraph = phrases,
            .run_past = true,
            .keeps_seams = true};
}

// Breaks a line into rows at most `width` columns wide, where the rules
// allow, and writes them. Takes the line in windows: feed() consumes what
// it could lay out and leaves the rest of the window for the next call, at
// most a bounded part of a row that no break has ended yet. Where a row may
// end is the break rules' (BreakRules); where among those places it does,
// the cut policy's (cut_policy.cpp, phrase_layout.cpp).
class Folder {
public:
    Folder(const FoldOptions& options, const Rules& rules, const Characters& characters,
           Writer& writer);

    // Rows of a filled paragraph begin with these instead of with the
    // line's own indentation.
    void set_prefixes(const RowPrefix& first, const RowPrefix& rest);
    // Forgets the line laid out so far, and rows begin without the prefixes.
    void reset();
    // The line goes on as it was read: what is held of it at the end of the
    // text left is written, and the line forgotten.
    void abandon_line();

    // Consumes a prefix of `text`, all of it where `ends` (the line or
    // paragraph ends with it, and `ending` follows its last row; rows before
    // that end in `between`). The long run of white space that may end what
    // it leaves is shortened to a count (SpaceRepeats).
    std::size_t feed(Text& text, bool ends, Ending ending, Ending between);

    // Where a row ends is not known yet: more of the line must come.
    static constexpr std::size_t need_more = std::numeric_limits<std::size_t>::max();

    // What the check asks of the layout, which writes no row: `text` is a
    // paragraph, or as much of one as is held, each row of which after
    // the first begins `rest_columns` into its row.
    void take_rows(const Text& text, long long rest_columns);
    // With phrases: reads the phrases of the text taken, and plans its
    // rows where it is the paragraph's `whole` text, the first
    // `first_columns` into its row.
    void take_phrases(const Text& text, bool whole, long long first_columns);
    // Where the row that begins at text.chars[begin], `columns` into its
    // row, ends, laid out with the row after it as fill lays it out;
    // need_more where the text does not show it yet, unless it `ends` the
    // paragraph.
    std::size_t row_end_at(const Text& text, std::size_t begin, long long columns, bool ends);
    const BreakRules& break_rules() const { return breaks_; }
    // Where, in what the last feed() left for the next call, the row
    // begins whose end the row before it waits for; 0 where none waits.
    // Until what follows there passes a row's width, another call writes
    // nothing.
    std::size_t next_row_held() const { return held_row_end_ != need_more ? held_next_ : 0; }
    const PhraseBreaks& phrase_breaks() const { return phrases_; }

private:

    // folder.cpp: rows written.
    // Writes the line's indentation, which stays with what it indents;
    // says where it ends.
    std::size_t write_indentation(const Text& text);
    // Writes text[begin, size) as the line's last row, ending in `ending`.
    std::size_t finish_line(const Text& text, std::size_t begin, Ending ending);
    // Writes text[begin, end) on the row, whose end is still to come.
    void write_part(const Text& text, std::size_t begin, std::size_t end);
    void write(const Text& text, std::size_t begin, std::size_t end);
    void start_row();
    void end_row(Ending ending);

    // The break rules, asked with what the row holds before the text.
    bool break_allowed(const Text& text, std::size_t begin, std::size_t at) const
    {
        return breaks_.allowed(text, begin, at, row_last_);
    }
    bool break_preferred(const Text& text, std::size_t begin, std::size_t at) const
    {
        return breaks_.preferred(text, begin, at, row_last_);
    }
    BreakRules::Kind break_kind(const Text& text, std::size_t begin, std::size_t at) const
    {
        return breaks_.kind(text, begin, at, row_last_);
    }

    // cut_policy.cpp: where among the places the rules allow a row ends.
    // Writes the rows that end within text[begin, size), as far as the text
    // shows where they end; says where the row whose end is still to come
    // begins.
    std::size_t write_rows(const Text& text, std::size_t begin, bool ends, Ending between);
    // Where the row that begins at text.chars[begin] ends; need_more where
    // the text does not show it yet.
    std::size_t row_end(const Text& text, std::size_t begin, bool ends) const;
    std::size_t paired_end(const Text& text, std::size_t begin, std::size_t cut, std::size_t next,
                           bool ends);
    // Where the row that ends at `cut` ends instead, so that the row after
    // it, which begins at `next` and ends at known_end_, is not left loose;
    // need_more where the row waits for that row's end.
    std::size_t balanced_end(const Text& text, std::size_t begin, std::size_t cut,
                             std::size_t next, bool ends);
    // How many earlier ends a row is tried at, each with the row after it.
    static constexpr int balance_tries = 12;
    bool waits(const Text& text, std::size_t begin, bool ends) const;
    // row_end and the columns of a row after the one at hand, which has
    // nothing written yet.
    std::size_t fresh_row_end(const Text& text, std::size_t begin, bool ends);
    long long fresh_row_columns(std::wstring_view chars, std::size_t begin, std::size_t end) const;
    bool may_be_loose(std::wstring_view chars, std::size_t end, std::size_t at) const;
    // Leaves text[begin, size) for the next call, or no more of it than
    // held_limit allows; says how much was consumed.
    std::size_t hold(Text& text, std::size_t begin);
    std::size_t fit(const Text& text, std::size_t begin, long long reached) const;
    // The last place in (begin, at] where the row may end with a break of
    // at least the kind `least`, and its kind in `found`; begin where there
    // is none.
    std::size_t last_break(const Text& text, std::size_t begin, std::size_t at,
                           BreakRules::Kind least, BreakRules::Kind* found = nullptr) const;
    // `last` is the last place within the width where the row may end, and
    // joining would not undo the break: the last place before it where
    // joining would, as long as the row stays full enough for it; else
    // `last`.
    std::size_t prefer_undone(const Text& text, std::size_t begin, std::size_t last) const;
    std::size_t keep_katakana_word(const Text& text, std::size_t begin, std::size_t last) const;
    bool breaks_anyway(const Text& text, std::size_t from, std::size_t last) const;
    // The columns of the row that begins at chars[begin] and ends before
    // chars[end].
    long long row_columns(std::wstring_view chars, std::size_t begin, std::size_t end) const
    {
        return row_columns_ + characters_.columns(chars.substr(begin, end - begin), row_columns_);
    }
    // A row left at most three quarters full.
    bool is_loose(long long columns) const { return columns * 4 <= 3LL * options_.width; }
    // Whether a row of `columns` columns is full enough that a break which
    // joining undoes is taken over a later one which it does not: more
    // than three quarters, so that passing one over leaves no row loose;
    // with keeps_seams, any.
    bool full_enough(long long columns) const
    {
        return options_.keeps_seams || columns * 4 > 3LL * options_.width;
    }
    // Whether a row of `columns` columns is full enough that a break
    // between two phrases is taken over a later one of `harm`: one that
    // splits a word, where it is more than three quarters full; one that
    // cuts a phrase, where it leaves at most an eighth of the width
    // unused, or four columns on a narrow row.
    bool full_for(int harm, long long columns) const
    {
        return harm == PhraseBreaks::splits_word ? columns * 4 > 3LL * options_.width
                                   : columns + std::max(options_.width / 8, 4) >= options_.width;
    }
    // The last place in (after, at] where a URL or a path may be cut, 0
    // where there is none; with `ascii_rules`, where the strict rules'
    // ASCII part lets a row end too.
    std::size_t token_break(std::wstring_view chars, std::size_t after, std::size_t at,
                            bool ascii_rules) const;
    // Where the row ends inside the token that begins at `last`, where the
    // row would be left loose before it and the token does not fit a row by
    // itself; 0 where not.
    std::size_t token_start_cut(const Text& text, std::size_t begin, std::size_t last,
                                std::size_t at) const;
    // Where a row that no break lets end within the width ends.
    std::size_t forced_cut(const Text& text, std::size_t begin, std::size_t at) const;
    // With run_past: where the row ends, at the first break after `at`;
    // need_more where the text held has none yet.
    std::size_t run_past(const Text& text, std::size_t begin, std::size_t at, bool ends) const;
    static bool is_hanging(wchar_t wc);

    // phrase_layout.cpp: the breaks --phrases prefers.
    void read_phrases(const Text& text, bool ends);
    std::size_t prefer_phrase(const Text& text, std::size_t begin, std::size_t last,
                              BreakRules::Kind kind) const;
    void plan_rows(const Text& text, std::size_t first, long long first_columns);
    std::size_t planned_break(const Text& text, std::size_t begin, std::size_t at) const;

    FoldOptions options_;
    const Characters& characters_;
    Writer& writer_;
    BreakRules breaks_;
    bool prefixed_ = false;
    RowPrefix first_prefix_, rest_prefix_;

    bool line_start_ = true;   // nothing of the current line laid out yet
    bool first_row_ = true;    // the current row is the line's first
    bool row_started_ = false; // its prefix or indentation is written
    long long row_columns_ = 0;  // columns written on the current row
    // Text of the current row written before the text at hand begins, for a
    // row longer than held_limit; its last character that is not white space.
    bool row_written_ = false;
    std::optional<wchar_t> row_last_;
    SpaceRepeats repeats_;

    // Where the row that begins at text.chars[known_begin_] ends, found by
    // balanced_end while the row before it was laid out; need_more for none.
    std::size_t known_begin_ = need_more, known_end_ = 0;
    // Where the row that the text held for the next call begins with ends,
    // after its start, where it waited for the row after it; need_more for
    // none.
    std::size_t held_row_end_ = need_more;
    // And where the row after it begins, after that start.
    std::size_t held_next_ = 0;
    mutable std::size_t last_fit_ = 0;  // row_end's first character past the width

    PhraseBreaks phrases_;  // of the text read, with options_.phrases
    bool plan_pending_ = false;  // rows to plan once the first row's start is known
    // Per character where a row may begin: where the planned row from it
    // ends, or none.
    std::vector<std::size_t> planned_end_;
};

}  // namespace kivrande::tool
