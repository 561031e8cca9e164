// The lines of a subtitle's cue: of every way to lay its text out that the
// break rules allow, the one in the fewest lines, and of those the one that
// costs least: the most even lines, the fewest phrases cut, and with
// CueShape::bottom the lower line the longer. The breaks are the folder's
// (BreakRules::preferred, the seam, the phrase model, the widths): the
// planner only chooses among them.
#pragma once

#include "break_rules.h"
#include "characters.h"
#include "phrase_breaks.h"
#include "rules.h"
#include "text.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kivrande::tool {

enum class CueShape {
    balanced,  // the lines as even as the breaks allow
    bottom,    // so too, but the last line at least as long as the one above it
};

struct CueLine {
    std::size_t begin = 0, end = 0;  // text.chars[begin, end), without the white space at its break
    long long columns = 0;
};

// Whether chars[at] is a dialogue dash, which begins a speaker's line of a
// cue: "-", "‐" or "－", but not the "--" of an option or a long dash.
bool is_dialogue_dash(std::wstring_view chars, std::size_t at);

class CuePlanner {
public:
    CuePlanner(int width, CueShape shape, bool strict, const Rules& rules,
               const Characters& characters);

    // The lines of `text`: what one speaker says in a cue, its lines joined
    // with the seam, without white space at either end. `kept` has a flag
    // per gap, kept[i] before text.chars[i]: where it is set, as inside a
    // ruby, no line ends. At least one line; a line is wider than the width
    // only where no break lets it be narrower (a word or URL wider than a
    // line stands on one of its own). Of the layouts in the fewest lines,
    // the one of least cost(); of those, the one whose last break comes
    // first, then the one before it, and so on: the lower lines the longer.
    std::vector<CueLine> plan(const Text& text, std::span<const std::uint8_t> kept);

    // Whether a line that begins at text.chars[begin] may end before
    // text.chars[at], the white space there going at the break, and the
    // next begin there: where the break rules prefer it (so that joining
    // the lines again gives the text back), where no gap of the break is
    // kept, and not before a dialogue dash, which would begin a speaker's
    // line when the cue is read again.
    bool may_break(const Text& text, std::span<const std::uint8_t> kept, std::size_t begin,
                   std::size_t at) const;

    // What plan() weighs layouts of the same number of lines by, for lines
    // over the text it was last given. With k lines of w columns each, T
    // the text's, and W the width: the sum of (k w - T)^2, each line's
    // distance from an even share; at each break that cuts a phrase
    // (k W)^2 / 8, as much as two lines a quarter of the width from their
    // share, and at each that splits a katakana or kanji word (k W)^2 / 2;
    // with CueShape::bottom, where the last line is the shorter of the last
    // two, k^2 (W^2 / 16 + d^2) with d the difference.
    long long cost(const Text& text, std::span<const CueLine> lines) const;

private:
    // Calls `take(at, columns)` for every place from `begin` on where the
    // line that begins there may end: each allowed break whose line fits
    // the width, or the first where none does, and text.size() where the
    // rest fits, or holds no break.
    template <typename Take>
    void each_end(const Text& text, std::span<const std::uint8_t> kept, std::size_t begin,
                  const Take& take) const;
    long long line_cost(long long columns, long long lines) const;
    long long break_cost(std::wstring_view chars, std::size_t at, long long lines) const;
    long long shape_cost(long long upper, long long lower, long long lines) const;

    long long width_;
    CueShape shape_;
    const Characters& characters_;
    BreakRules breaks_;
    PhraseBreaks phrases_;
    long long total_ = 0;  // the columns of the text planned
};

}  // namespace kivrande::tool
