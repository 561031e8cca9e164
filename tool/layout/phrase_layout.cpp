#include "phrase_layout.h"

#include "japanese.h"

#include <algorithm>

namespace kivrande::tool {

void PhraseLayout::read(std::wstring_view chars, bool whole)
{
    planned_end_.clear();
    japanese_ = false;
    for (wchar_t wc : chars) {
        if (is_kana(wc)) {
            japanese_ = true;
            break;
        }
    }
    if (!japanese_)
        return;
    if (!model_)
        model_ = std::make_shared<const PhraseModel>();
    // A paragraph that is planned asks about every gap, a folded line
    // about a few per row.
    if (whole)
        model_->boundaries(chars, phrase_starts_);
    else
        phrase_starts_.clear();
}

// Whether a row that ends before chars[at] cuts a phrase of Japanese text.
bool PhraseLayout::cuts_phrase(std::wstring_view chars, std::size_t at) const
{
    return japanese_ && !characters_.is_space(chars[at - 1]) &&
           (is_japanese(chars[at - 1]) || is_japanese(chars[at])) &&
           (phrase_starts_.empty() ? !model_->starts_phrase(chars, at)
                                   : phrase_starts_[at] == 0);
}

// How much a row that ends before chars[at] costs the text: nothing
// between two phrases, more inside one, most between two katakana or two
// kanji, inside a word.
int PhraseLayout::break_harm(std::wstring_view chars, std::size_t at) const
{
    if (!japanese_ || characters_.is_space(chars[at - 1]))
        return 0;
    if (splits(chars, at))
        return splits_word;
    return cuts_phrase(chars, at) ? cuts_a_phrase : 0;
}

// Whether a row that ends before chars[at] splits a katakana or kanji word.
bool PhraseLayout::splits(std::wstring_view chars, std::size_t at) const
{
    const wchar_t before = chars[at - 1], after = chars[at];
    return japanese_ && ((is_katakana(before) && is_katakana(after)) ||
                         (is_kanji(before) && is_kanji(after)));
}

// `last` is the last place within the width where the row may end. Where
// it cuts a phrase, the nearest earlier place between two phrases is taken
// instead, as long as the row stays more than three quarters full. Where
// it splits a word, failing that, the nearest place that cuts only a
// phrase, or else between two phrases with the row more than two thirds
// full.
std::size_t PhraseLayout::prefer(const Text& text, std::size_t begin, std::size_t last,
                                 long long row_columns, const BreakRules& breaks,
                                 std::optional<wchar_t> row_last) const
{
    const std::wstring_view chars = text.chars;
    const int harm = break_harm(chars, last);
    if (harm == 0)
        return last;
    const long long width = width_;
    const long long full = width - width / 4 + 1;
    const long long two_thirds = width * 2 / 3 + 1;
    const auto columns_to = [&](std::size_t end) {
        return row_columns + characters_.columns(chars.substr(begin, end - begin), row_columns);
    };
    std::size_t phrase_only = 0, two_thirds_full = 0;  // 0: none found
    // The columns of chars[begin, at), the white space before `at` too, so
    // never fewer than the row ending there has.
    long long reached = columns_to(last);
    for (std::size_t at = last - 1; at > begin; --at) {
        reached = chars[at] == L'\t' ? columns_to(at) : reached - characters_.width(chars[at]);
        if (reached < (harm == splits_word && phrase_only == 0 ? two_thirds : full))
            break;
        // The cheap questions first: a split word is no better. Then the
        // phrases, since most places a row may end at cut one.
        if (characters_.is_space(chars[at]) || (harm == splits_word && splits(chars, at)))
            continue;
        const int here = break_harm(chars, at);
        if (here >= harm || (here > 0 && phrase_only != 0))
            continue;
        if (!breaks.preferred(text, begin, at, row_last))
            continue;
        // Where no white space comes before `at`, the row has what was reached.
        const std::size_t end = characters_.trim_space(chars, begin, at);
        const long long columns = end == at ? reached : columns_to(end);
        if (columns >= full && here == 0)
            return at;
        if (columns >= full && phrase_only == 0)
            phrase_only = at;
        else if (columns >= two_thirds && here == 0 && two_thirds_full == 0)
            two_thirds_full = at;
    }
    return phrase_only != 0 ? phrase_only : two_thirds_full != 0 ? two_thirds_full : last;
}

// The rows of a whole paragraph, from the row that begins at `first` with
// `first_columns` columns taken: for each place a row may begin, the end of
// its row that makes the rest of the paragraph cheapest. A row costs the
// square of the columns it leaves unused, and more where that is a quarter
// of the width or more, where it cuts a phrase and where it splits a word;
// the last row costs nothing.
void PhraseLayout::plan(const Text& text, std::size_t first, long long first_columns,
                        long long rest_columns, const BreakRules& breaks,
                        std::optional<wchar_t> row_last)
{
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    const long long width = width_;
    // In columns left unused, squared: a cut phrase weighs as much as a
    // fifth of the width, a split word as 63 %, a row left at most three
    // quarters full 45 % more.
    const long long cut_phrase = width * width / 25;
    const long long split_word = width * width * 2 / 5;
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
        if (at < size && breaks.preferred(text, first, at, row_last)) {
            const int harm = break_harm(chars, at);
            harm_at[at] = harm == splits_word ? split_word : harm == cuts_a_phrase ? cut_phrase : 0;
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

}  // namespace kivrande::tool
