// The breaks fold and fill prefer with --phrases: between two phrases of
// Japanese text rather than inside one. Only the choice among the places
// the line rules allow changes; text without kana (English, Chinese) is
// laid out as without the option.
#include "folder.h"

#include <algorithm>
#include <limits>

namespace kivrande::tool {

namespace {

const std::size_t no_break = std::numeric_limits<std::size_t>::max();

}  // namespace

void Folder::read_phrases(const Text& text, bool ends)
{
    planned_end_.clear();
    // A paragraph that is planned asks about every gap, a folded line
    // about a few per row.
    const bool plan = options_.plan_paragraph && ends;
    phrases_.read(text.chars, plan);
    plan_pending_ = plan && phrases_.japanese();
}

// `last` is the last place within the width where the row may end. Where
// it cuts a phrase, the nearest earlier place between two phrases is taken
// instead, as long as the row stays more than seven eighths full: a cut
// phrase weighs as much as an eighth of the width left unused, as in the
// plan. Where it splits a word, the nearest place that cuts no word:
// between two phrases or else inside one while the row stays more than
// three quarters full, and failing both, wherever the row has one,
// however short that leaves it.
std::size_t Folder::prefer_phrase(const Text& text, std::size_t begin, std::size_t last,
                                  BreakRules::Kind kind) const
{
    if (kind != BreakRules::Kind::undone)
        last = prefer_undone(text, begin, last);
    const std::wstring_view chars = text.chars;
    const int harm = phrases_.harm(chars, last);
    if (harm == PhraseBreaks::between_phrases)
        return last;
    std::size_t phrase_cut = 0;  // the last place that cuts a phrase and no word, 0 for none
    // The columns of chars[begin, at), the white space before `at` too, so
    // never fewer than the row ending there has.
    long long reached = row_columns(chars, begin, last);
    for (std::size_t at = last - 1; at > begin; --at) {
        reached = chars[at] == L'\t' ? row_columns(chars, begin, at)
                                     : reached - characters_.width(chars[at]);
        bool full = full_for(harm, reached);
        if (!full && (harm == PhraseBreaks::cuts_a_phrase || phrase_cut != 0))
            break;
        // The cheap questions first: a split katakana word is no better.
        if (characters_.is_space(chars[at]) || phrases_.splits(chars, at))
            continue;
        const int here = phrases_.harm(chars, at);
        if (here >= harm || break_kind(text, begin, at) != BreakRules::Kind::undone)
            continue;
        // Where no white space comes before `at`, the row has what was reached.
        const std::size_t end = characters_.trim_space(chars, begin, at);
        if (full && end != at)
            full = full_for(harm, row_columns(chars, begin, end));
        if (!full && (harm == PhraseBreaks::cuts_a_phrase || phrase_cut != 0))
            break;
        if (here == PhraseBreaks::between_phrases || !full)
            return at;
        if (phrase_cut == 0)
            phrase_cut = at;
    }
    return phrase_cut != 0 ? phrase_cut : last;
}

// The rows of a whole paragraph, from the row that begins at `first` with
// `first_columns` columns taken: for each place a row may begin, the end of
// its row that makes the rest of the paragraph cheapest. A row costs the
// square of the columns it leaves unused, and more where that is a quarter
// of the width or more, where it cuts a phrase and where it splits a word;
// the last row costs nothing.
void Folder::plan_rows(const Text& text, std::size_t first, long long first_columns)
{
    plan_pending_ = false;
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    const long long width = options_.width;
    const long long rest_columns = prefixed_ ? rest_prefix_.columns : 0;
    // In columns left unused, squared: a cut phrase weighs as much as an
    // eighth of the width, a split word as twice the width (more than any
    // row can leave unused, so that a word is split only where nothing
    // else lets the rows end), a row left at most three quarters full
    // 45 % of the width more.
    const long long cut_phrase = width * width / 64;
    const long long split_word = width * width * 4;
    const long long short_row = width * width / 5;
    const long long forced = std::numeric_limits<long long>::max() / 4;

    std::vector<long long> before(size + 1, 0);  // columns before each character
    for (std::size_t i = 0; i < size; ++i)
        before[i + 1] = before[i] + characters_.columns(chars[i], before[i]);
    // Per place: what a row that ends there costs beyond its unused
    // columns, -1 where none may; the end of the row's text before white
    // space; where the next row begins.
    std::vector<long long> harm_at(size + 1, -1);
    std::vector<std::size_t> text_end(size + 1, first), next_start(size + 1, size);
    for (std::size_t at = first + 1; at <= size; ++at) {
        text_end[at] = characters_.is_space(chars[at - 1]) ? text_end[at - 1] : at;
        if (at < size && break_preferred(text, first, at)) {
            const int harm = phrases_.harm(chars, at);
            harm_at[at] = harm == PhraseBreaks::splits_word    ? split_word
                          : harm == PhraseBreaks::cuts_a_phrase ? cut_phrase
                                                                : 0;
        }
    }
    for (std::size_t at = size; at-- > first;)
        next_start[at] = characters_.is_space(chars[at]) ? next_start[at + 1] : at;

    std::vector<long long> cost(size + 1, 0);
    planned_end_.assign(size + 1, no_break);
    for (std::size_t start = size; start-- > first;) {
        if (characters_.is_space(chars[start]) && start != first)
            continue;
        const long long taken = start == first ? first_columns : rest_columns;
        long long best = forced;
        std::size_t best_end = no_break;
        std::size_t stop = start + 1;  // where the row no longer fits
        // Rows up to half full are tried only where no fuller one fits.
        const long long half = before[start] + width / 2 - taken;
        const std::size_t fuller = static_cast<std::size_t>(
            std::lower_bound(before.begin() + static_cast<std::ptrdiff_t>(start) + 1, before.end(),
                             half) -
            before.begin());
        for (const std::size_t from : {fuller, start + 1}) {
            for (std::size_t at = from; at <= size; ++at) {
                const std::size_t end = std::max(text_end[at], start);
                const long long used = taken + before[end] - before[start];
                if (used > width) {
                    stop = std::max(stop, at);
                    break;
                }
                if (at == size || next_start[at] == size) {
                    best = 0;
                    best_end = size;
                    break;
                }
                if (harm_at[at] < 0 || end == start)
                    continue;
                const long long unused = width - used;
                const long long row =
                    unused * unused + (unused * 4 >= width ? short_row : 0) + harm_at[at];
                if (row + cost[next_start[at]] < best) {
                    best = row + cost[next_start[at]];
                    best_end = at;
                }
            }
            if (best_end != no_break || from == start + 1)
                break;
        }
        if (best_end == no_break) {
            // No place within the width: the row is cut where fold cuts it,
            // about where this one stopped.
            const std::size_t next = next_start[std::min(std::max(stop - 1, start + 1), size)];
            best = forced + (next < size ? cost[next] / 2 : 0);
        }
        cost[start] = best;
        planned_end_[start] = best_end;
    }
}

// Where the plan ends the row that begins at chars[begin], if it can still
// end there; no_break otherwise.
std::size_t Folder::planned_break(const Text& text, std::size_t begin, std::size_t at) const
{
    if (begin >= planned_end_.size())
        return no_break;
    const std::size_t end = planned_end_[begin];
    if (end == no_break || end <= begin || end > at || end >= text.size() ||
        !break_preferred(text, begin, end))
        return no_break;
    return end;
}

}  // namespace kivrande::tool
