#include "cue_planner.h"

#include "seam.h"

#include <limits>
#include <optional>

namespace kivrande::tool {

namespace {

constexpr long long unreached = std::numeric_limits<long long>::max();
constexpr std::size_t none = std::numeric_limits<std::size_t>::max();

// The best way found to a place where a line may begin: the fewest lines
// before it, then the least cost, and the place the line before it began.
struct Way {
    long long lines = unreached;
    long long cost = 0;
    std::size_t from = none;

    bool better_than(long long other_lines, long long other_cost) const
    {
        return lines < other_lines || (lines == other_lines && cost < other_cost);  // CUE5
    }
};

}  // namespace

bool is_dialogue_dash(std::wstring_view chars, std::size_t at)
{
    const wchar_t wc = chars[at];
    if (wc == L'-')
        return at + 1 == chars.size() || chars[at + 1] != L'-';
    return wc == L'‐' || wc == L'－';
}

CuePlanner::CuePlanner(int width, CueShape shape, bool strict, const Rules& rules,
                       const Characters& characters)
    : width_(width),
      shape_(shape),
      characters_(characters),
      breaks_(strict, rules, characters),
      phrases_(characters)
{
}

bool CuePlanner::may_break(const Text& text, std::span<const std::uint8_t> kept,
                           std::size_t begin, std::size_t at) const
{
    const std::wstring_view chars = text.chars;
    if (is_dialogue_dash(chars, at))  // CUE3
        return false;
    for (std::size_t gap = characters_.trim_space(chars, begin, at); gap <= at; ++gap)
        if (kept[gap] != 0)  // CUE2
            return false;
    return breaks_.preferred(text, begin, at, std::nullopt);  // CUE1
}

template <typename Take>
void CuePlanner::each_end(const Text& text, std::span<const std::uint8_t> kept,
                          std::size_t begin, const Take& take) const
{
    const std::wstring_view chars = text.chars;
    bool broken = false;  // a break was taken: the line may hold no other
    long long columns = 0;  // of chars[begin, at)
    long long text_columns = 0;  // of the same without its white space at the end
    for (std::size_t at = begin + 1; at < chars.size(); ++at) {
        columns += characters_.columns(chars[at - 1], columns);
        if (!characters_.is_space(chars[at - 1]))
            text_columns = columns;
        // Past the width, every break after this one makes a line too wide.
        if (broken && text_columns > width_)  // CUE4
            return;
        if (breaks_.within_word(chars[at - 1], shown_at(chars, at)) ||
            !may_break(text, kept, begin, at))
            continue;
        take(at, text_columns);
        broken = true;
        if (text_columns > width_)
            return;
    }
    columns += characters_.columns(chars.back(), columns);
    if (!broken || columns <= width_)
        take(chars.size(), columns);
}

long long CuePlanner::line_cost(long long columns, long long lines) const
{
    const long long off_share = lines * columns - total_;
    return off_share * off_share;
}

long long CuePlanner::break_cost(std::wstring_view chars, std::size_t at, long long lines) const
{
    const long long span = lines * width_;
    switch (phrases_.harm(chars, at)) {
    case PhraseBreaks::splits_word:
        return span * span / 2;
    case PhraseBreaks::cuts_a_phrase:
        return span * span / 8;
    default:
        return 0;
    }
}

long long CuePlanner::shape_cost(long long upper, long long lower, long long lines) const
{
    if (shape_ != CueShape::bottom || upper <= lower)
        return 0;
    const long long over = upper - lower;
    return lines * lines * (width_ * width_ / 16 + over * over);
}

long long CuePlanner::cost(const Text& text, std::span<const CueLine> lines) const
{
    const auto count = static_cast<long long>(lines.size());
    long long sum = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0)
            sum += break_cost(text.chars, lines[i].begin, count);
        sum += line_cost(lines[i].columns, count);
    }
    if (lines.size() >= 2)
        sum += shape_cost(lines[lines.size() - 2].columns, lines.back().columns, count);
    return sum;
}

std::vector<CueLine> CuePlanner::plan(const Text& text, std::span<const std::uint8_t> kept)
{
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    breaks_.forget_clusters(size);
    total_ = characters_.columns(chars);
    if (total_ <= width_ || size == 0)
        return {{0, size, total_}};
    phrases_.read(chars, true);

    // The fewest lines to each place a line may begin, and whether the
    // rest of the text may stand on one line from there.
    std::vector<long long> lines_to(size + 1, unreached);
    std::vector<long long> last_columns(size + 1, -1);  // -1: it may not
    lines_to[0] = 0;
    for (std::size_t begin = 0; begin < size; ++begin) {
        if (lines_to[begin] == unreached)
            continue;
        each_end(text, kept, begin, [&](std::size_t at, long long columns) {
            if (at == size)
                last_columns[begin] = columns;
            else if (lines_to[begin] + 1 < lines_to[at])
                lines_to[at] = lines_to[begin] + 1;
        });
    }
    long long fewest = unreached;
    for (std::size_t begin = 0; begin < size; ++begin)
        if (last_columns[begin] >= 0 && lines_to[begin] + 1 < fewest)
            fewest = lines_to[begin] + 1;
    if (fewest == 1)
        return {{0, size, last_columns[0]}};

    // The cheapest way, in as few lines, to each place; and of the ways to
    // the last line, whose cost waits for the line before it, the cheapest.
    std::vector<Way> way(size + 1);
    way[0] = {0, 0, none};
    Way best;
    std::size_t best_last = none;  // where the last line of the best layout begins
    for (std::size_t begin = 0; begin < size; ++begin) {
        const Way from = way[begin];
        if (from.lines == unreached)
            continue;
        each_end(text, kept, begin, [&](std::size_t at, long long columns) {
            if (at == size)
                return;  // the last line of more than one is weighed with the line before it
            const long long lines = from.lines + 1;
            const long long cost = from.cost + line_cost(columns, fewest) +
                                   break_cost(chars, at, fewest);
            if (Way{lines, cost, begin}.better_than(way[at].lines, way[at].cost))
                way[at] = {lines, cost, begin};
            if (last_columns[at] < 0)
                return;
            const long long total = cost + line_cost(last_columns[at], fewest) +
                                    shape_cost(columns, last_columns[at], fewest);
            const Way ending{lines + 1, total, begin};
            if (ending.better_than(best.lines, best.cost) ||
                (!best.better_than(ending.lines, ending.cost) && at < best_last)) {
                best = ending;
                best_last = at;
            }
        });
    }

    // The lines of the best layout, from the last back.
    std::vector<CueLine> lines;
    lines.push_back({best_last, size, last_columns[best_last]});
    std::size_t end = best_last;
    std::size_t begin = best.from;
    for (;;) {
        const std::size_t text_end = characters_.trim_space(chars, begin, end);
        lines.push_back(
            {begin, text_end, characters_.columns(chars.substr(begin, text_end - begin))});
        if (begin == 0)
            break;
        end = begin;
        begin = way[begin].from;
    }
    return {lines.rbegin(), lines.rend()};
}

}  // namespace kivrande::tool
