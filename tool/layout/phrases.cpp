#include "phrases.h"

#include <algorithm>
#include <vector>

namespace kivrande::tool {

using phrase_tables::Character;
using phrase_tables::code_points;
using phrase_tables::GapScores;
using phrase_tables::Sizes;

namespace {

#include "phrase_model.inc"

constexpr const Sizes& built_in_sizes = phrase_table_sizes;

// BudouX's model, laid out by the compiler: data in the binary, which the
// tool neither makes nor reads before it looks a character up.
struct BuiltIn {
    std::array<std::uint16_t, code_points> ids{};
    std::array<Character, built_in_sizes.characters + 1> characters{};
    std::array<phrase_tables::Pair, built_in_sizes.pair_grid()> pair_grid{};
    std::array<GapScores, built_in_sizes.pairs + 1> pairs{};
    std::array<std::uint16_t, built_in_sizes.triple_grid()> triple_grid{};
    std::array<GapScores, built_in_sizes.triples + 1> triples{};
    std::int32_t threshold = 0;
};

constexpr BuiltIn built_in = [] {
    BuiltIn tables;
    tables.threshold =
        phrase_tables::fill(phrase_features, built_in_sizes, phrase_tables::filling_of(tables));
    return tables;
}();

// How many distinct strings of each kind the features name, as the
// generator counts them for BudouX's model.
Sizes sizes_of(std::span<const PhraseFeature> features)
{
    // The distinct values of chars[from, from + count) of the features of
    // `shortest` to `longest` characters, as numbers.
    const auto distinct = [&](std::size_t shortest, std::size_t longest, std::size_t from,
                              std::size_t count) {
        std::vector<std::uint64_t> keys;
        for (const PhraseFeature& feature : features) {
            const std::size_t length = phrase_tables::length_of(feature.group);
            if (length < shortest || length > longest)
                continue;
            std::uint64_t key = 0;
            for (std::size_t k = from; k < from + count; ++k)
                key = (key << 21) | feature.chars[k];
            keys.push_back(key);
        }
        std::sort(keys.begin(), keys.end());
        return static_cast<std::size_t>(std::unique(keys.begin(), keys.end()) - keys.begin());
    };
    std::vector<char32_t> chars;
    for (const PhraseFeature& feature : features) {
        const std::size_t length = phrase_tables::length_of(feature.group);
        chars.insert(chars.end(), feature.chars.begin(),
                     feature.chars.begin() + static_cast<std::ptrdiff_t>(length));
    }
    std::sort(chars.begin(), chars.end());
    const auto characters = std::unique(chars.begin(), chars.end()) - chars.begin();
    return {
        .characters = static_cast<std::size_t>(characters),
        .pairs = distinct(2, 2, 0, 2),
        .triples = distinct(3, 3, 0, 3),
        .firsts = distinct(2, 3, 0, 1),
        .seconds = distinct(2, 3, 1, 1),
        .thirds = distinct(3, 3, 2, 1),
        .prefixes = distinct(3, 3, 0, 2),
    };
}

}  // namespace

struct PhraseModel::Owned {
    explicit Owned(std::span<const PhraseFeature> features)
        : sizes(sizes_of(features)), ids(code_points), characters(sizes.characters + 1),
          pair_grid(sizes.pair_grid()), pairs(sizes.pairs + 1), triple_grid(sizes.triple_grid()),
          triples(sizes.triples + 1)
    {
        threshold = phrase_tables::fill(features, sizes, phrase_tables::filling_of(*this));
    }

    Sizes sizes;
    std::vector<std::uint16_t> ids;
    std::vector<Character> characters;
    std::vector<phrase_tables::Pair> pair_grid;
    std::vector<GapScores> pairs;
    std::vector<std::uint16_t> triple_grid;
    std::vector<GapScores> triples;
    std::int32_t threshold = 0;
};

PhraseModel::PhraseModel() : tables_(phrase_tables::tables_of(built_in, built_in_sizes)) {}

PhraseModel::PhraseModel(std::span<const PhraseFeature> features)
    : owned_(std::make_unique<const Owned>(features)),
      tables_(phrase_tables::tables_of(*owned_, owned_->sizes))
{
}

PhraseModel::~PhraseModel() = default;

namespace {

std::uint16_t id_of(const phrase_tables::Tables& tables, wchar_t c)
{
    const auto code = static_cast<std::uint32_t>(c);
    return code < code_points ? tables.ids[code] : 0;
}

// What the characters `a` and `b` begin: the row of their pair, and the
// prefix of their triples, of which triple_of finds the one with a third.
const phrase_tables::Pair& pair_at(const phrase_tables::Tables& tables, const Character& a,
                                   const Character& b)
{
    return tables.pair_grid[a.places.first * tables.pair_stride + b.places.second];
}

const GapScores& triple_of(const phrase_tables::Tables& tables, const phrase_tables::Pair& begun,
                           const Character& c)
{
    return tables.triples[tables.triple_grid[begun.prefix * tables.triple_stride + c.places.third]];
}

// The scores of `count` positions from the ids of their characters and of
// the two after them: what each character, and the pair and the triple it
// begins, give the gaps near it.
void score_positions(const phrase_tables::Tables& tables, const std::uint16_t* ids,
                     std::size_t count, GapScores* scores)
{
    const Character* here = &tables.characters[ids[0]];
    const Character* next = &tables.characters[ids[1]];
    for (std::size_t d = 0; d < count; ++d) {
        const Character* const after = &tables.characters[ids[d + 2]];
        const phrase_tables::Pair& begun = pair_at(tables, *here, *next);
        const GapScores& pair = tables.pairs[begun.row];
        const GapScores& triple = triple_of(tables, begun, *after);
        GapScores sum;  // apart from its inputs, so that it adds up as one vector
        for (std::size_t k = 0; k < sum.size(); ++k)
            sum[k] = static_cast<std::int16_t>(here->single[k] + pair[k] + triple[k]);
        scores[d] = sum;
        here = next;
        next = after;
    }
}

}  // namespace

bool PhraseModel::starts_phrase(std::wstring_view chars, std::size_t at) const
{
    // near[d] is the record of chars[at - 3 + d], of none outside the
    // sentence. Of each position the lane of this gap alone: the characters
    // from three before the gap to two after it, the pairs and the triples
    // that begin three before it to right after it (a pair's lane 0 is 0).
    std::array<const Character*, phrase_tables::lanes + 2> near;
    for (std::size_t d = 0; d < near.size(); ++d) {
        const bool inside = at + d >= 3 && at + d - 3 < chars.size();
        near[d] = &tables_.characters[inside ? id_of(tables_, chars[at + d - 3]) : 0];
    }
    int score = 0;
    for (std::size_t k = 0; k < phrase_tables::lanes; ++k)
        score += near[k]->single[k];
    for (std::size_t k = 0; k < 4; ++k) {
        const phrase_tables::Pair& begun = pair_at(tables_, *near[k], *near[k + 1]);
        score += tables_.pairs[begun.row][k] + triple_of(tables_, begun, *near[k + 2])[k];
    }
    return score > tables_.threshold;
}

void PhraseModel::boundaries(std::wstring_view chars, std::vector<std::uint8_t>& starts) const
{
    const std::size_t n = chars.size();
    starts.assign(n + 1, 1);
    // A block of gaps at a time, so that what is held of their scores stays
    // small however long the sentence.
    for (std::size_t first = 1; first < n; first += gaps_per_block)
        read_block(chars, first, std::min(n, first + gaps_per_block), starts);
}

void PhraseModel::read_block(std::wstring_view chars, std::size_t first, std::size_t last,
                             std::vector<std::uint8_t>& starts) const
{
    // Position d of the block is chars[first - 3 + d]: the gap first + t
    // reads positions t to t + 5, lane k of the scores of position t + k.
    // The positions are read in whole runs, with the ids of two more after
    // the last run for the pairs and triples that begin in it.
    const phrase_tables::Tables tables = tables_;
    const std::size_t gaps = last - first;
    const std::size_t runs = (gaps + phrase_tables::lanes - 1 + run - 1) / run;
    const std::size_t room = runs * run + 2;
    if (ids_.size() < room) {
        const std::size_t most = (gaps_per_block + phrase_tables::lanes - 1 + run - 1) / run;
        ids_.resize(most * run + 2);
        scores_.resize(most * run);
        known_.resize(most + 1);
    }
    std::uint16_t* const ids = ids_.data();
    GapScores* const scores = scores_.data();
    std::uint8_t* const known = known_.data();

    // Characters before the sentence's first or after its last know nothing.
    const std::size_t inside = first < 3 ? 3 - first : 0;
    const std::size_t past = std::min(room, chars.size() + 3 - first);
    std::fill(ids, ids + inside, 0);
    std::fill(ids + past, ids + room, 0);
    for (std::size_t r = 0; r < runs; ++r) {
        std::uint16_t any = 0;
        for (std::size_t d = std::max(r * run, inside); d < std::min((r + 1) * run, past); ++d) {
            ids[d] = id_of(tables, chars[first + d - 3]);
            any |= ids[d];
        }
        known[r] = any != 0;
    }
    for (std::size_t d = runs * run; d < past; ++d)
        ids[d] = id_of(tables, chars[first + d - 3]);
    known[runs] = 0;

    // A run of gaps reads its own run of positions and the next: a run the
    // model knows nothing of is read, as rows of 0, only beside one it knows.
    for (std::size_t r = 0; r < runs; ++r) {
        if (known[r] != 0)
            score_positions(tables, ids + r * run, run, scores + r * run);
        else if ((r > 0 && known[r - 1] != 0) || known[r + 1] != 0)
            std::fill(scores + r * run, scores + (r + 1) * run, GapScores{});
    }

    const std::int32_t threshold = tables.threshold;
    const bool unscored = 0 > threshold;
    std::uint8_t* const out = starts.data() + first;
    // After position p, sum_k is what positions p - k to p give the gap
    // p - k, lane k - j of each position p - j: sum_5 is the whole score of
    // the gap p - 5. The sums are carried from one position to the next
    // rather than read anew for each gap: the six lanes of a gap lie in six
    // rows, which a compiler that vectorizes the loop gathers one by one.
    int sum_0 = 0, sum_1 = 0, sum_2 = 0, sum_3 = 0, sum_4 = 0, sum_5 = 0;
    std::size_t read = 0;  // the position the sums go on from; 0: none yet
    const auto add = [&](std::size_t p) {
        const GapScores& row = scores[p];
        sum_5 = sum_4 + row[5];
        sum_4 = sum_3 + row[4];
        sum_3 = sum_2 + row[3];
        sum_2 = sum_1 + row[2];
        sum_1 = sum_0 + row[1];
        sum_0 = row[0];
    };
    for (std::size_t r = 0; r * run < gaps; ++r) {
        const std::size_t from = r * run;
        const std::size_t to = std::min(gaps, from + run);
        if (known[r] == 0 && known[r + 1] == 0) {
            std::fill(out + from, out + to, unscored);
            continue;
        }
        if (read != from + phrase_tables::lanes - 1) {
            for (std::size_t p = from; p < from + phrase_tables::lanes - 1; ++p)
                add(p);
        }
        for (std::size_t t = from; t < to; ++t) {
            add(t + phrase_tables::lanes - 1);
            out[t] = sum_5 > threshold;
        }
        read = to + phrase_tables::lanes - 1;
    }
}

}  // namespace kivrande::tool
