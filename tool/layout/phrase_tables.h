// The phrase model's scores laid out for reading a gap with few memory
// touches, and how they are made from the model's features: at compile time
// for BudouX's model, at run time for a model a test gives.
//
// Every character the model knows has an id (0: one it does not), and per
// id a record of its own scores and of its places in the model's pairs and
// triples: small ids among the characters that begin one, that are one's
// second and a triple's third, 0 where it has no such place. One grid, by
// the places of two characters, gives the pair they make and the prefix of
// the triples they begin; a second, by the prefix and the third character's
// place, the triple. An id 0 reads row or column 0, which hold nothing.
// Every score that the character, the pair and the triple at one position
// give the gaps near it is in one row of the same shape, so that the three
// add up in one step.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <stdexcept>

namespace kivrande::tool {

struct PhraseFeature {
    int group;                      // UW1-UW6, BW1-BW3, TW1-TW4 as 0-12
    std::array<char32_t, 3> chars;  // 0 past the feature's length
    int score;
};

namespace phrase_tables {

// What the string that begins at a position gives the gaps around it: lane
// k is for the gap 3 - k characters after the position's own (lane 0 three
// after, lane 3 the gap before the position, lane 5 two before). A single
// character's group is its lane; a pair's BW1-BW3 are lanes 1-3, a triple's
// TW1-TW4 lanes 0-3. Lanes 6 and 7 stay 0: a row is as wide as a vector.
using GapScores = std::array<std::int16_t, 8>;
constexpr std::size_t lanes = 6;

// A character's small ids among those that begin a pair or a triple, that
// are a pair's or a triple's second and a triple's third.
struct Places {
    std::uint16_t first, second, third;
};

// The strings that begin with two characters: the pair's row, and the
// prefix of the triples that begin so.
struct Pair {
    std::uint16_t row, prefix;
};

struct alignas(32) Character {
    GapScores single;
    Places places;
};

// How many of each the model has: the tables hold one more, the 0 of none.
// The generator counts them for BudouX's model, sizes_of for another.
struct Sizes {
    std::size_t characters, pairs, triples;
    std::size_t firsts, seconds, thirds;  // of the characters' places
    std::size_t prefixes;                 // the distinct first two characters of triples

    constexpr std::size_t pair_grid() const { return (firsts + 1) * (seconds + 1); }
    constexpr std::size_t triple_grid() const { return (prefixes + 1) * (thirds + 1); }
    constexpr bool operator==(const Sizes&) const = default;
};

constexpr std::size_t code_points = 0x10000;  // the Basic Multilingual Plane

// Where fill writes the tables, each zeroed and of the size sizes_of gives.
struct Filling {
    std::span<std::uint16_t, code_points> ids;  // per character: its id
    std::span<Character> characters;            // per id
    std::span<Pair> pair_grid;                  // by first, second
    std::span<GapScores> pairs;
    std::span<std::uint16_t> triple_grid;       // by prefix, third: a triple's row
    std::span<GapScores> triples;
};

// The same, as the model reads them.
struct Tables {
    std::span<const std::uint16_t, code_points> ids;
    std::span<const Character> characters;
    std::span<const Pair> pair_grid;
    std::span<const GapScores> pairs;
    std::span<const std::uint16_t> triple_grid;
    std::span<const GapScores> triples;
    std::size_t pair_stride, triple_stride;  // of the grids' rows
    // A gap is a boundary where its scores add up to more than this: the
    // model's base score is minus half the sum of all its scores.
    std::int32_t threshold;
};

constexpr std::size_t length_of(int group) { return group < 6 ? 1 : group < 9 ? 2 : 3; }

// Fills `out`, zeroed and of `sizes`, the model's (what sizes_of gives), and
// returns the threshold of a boundary. Ids are given in the order the
// features first name what they stand for. Throws std::invalid_argument for
// a model the tables cannot hold: a feature of no group, a character beyond
// the Basic Multilingual Plane, scores that one gap could add up past 16
// bits, more strings of one kind than 16-bit ids number; std::logic_error
// where `sizes` are not the model's.
constexpr std::int32_t fill(std::span<const PhraseFeature> features, const Sizes& sizes,
                            const Filling& out)
{
    std::array<long long, 13> largest{};  // per group, of the scores' magnitudes
    for (const PhraseFeature& feature : features) {
        if (feature.group < 0 || feature.group > 12)
            throw std::invalid_argument("phrase model: no such feature group");
        for (std::size_t k = 0; k < length_of(feature.group); ++k) {
            if (feature.chars[k] >= code_points)
                throw std::invalid_argument("phrase model: a character beyond the BMP");
        }
        const long long score = feature.score;
        auto& most = largest[static_cast<std::size_t>(feature.group)];
        most = std::max(most, score < 0 ? -score : score);
    }
    long long reach = 0;
    for (const long long most : largest)
        reach += most;
    if (reach > std::numeric_limits<std::int16_t>::max())
        throw std::invalid_argument("phrase model: a gap's scores pass 16 bits");
    if (std::max({sizes.characters, sizes.pairs, sizes.triples, sizes.prefixes}) >=
        std::numeric_limits<std::uint16_t>::max())
        throw std::invalid_argument("phrase model: more strings of one kind than ids");

    Sizes given{};
    // The id held in `held`, made the next of `count` up to `most` where
    // there is none yet.
    const auto id = [](std::uint16_t& held, std::size_t& count, std::size_t most) {
        if (held == 0) {
            if (count == most)
                throw std::logic_error("phrase model: tables of other sizes than its strings");
            held = static_cast<std::uint16_t>(++count);
        }
        return std::size_t{held};
    };
    const auto character = [&](char32_t c) -> Character& {
        return out.characters[id(out.ids[c], given.characters, sizes.characters)];
    };
    long long total = 0;
    for (const PhraseFeature& feature : features) {
        total += feature.score;
        const auto group = static_cast<std::size_t>(feature.group);
        const auto score = static_cast<std::int16_t>(feature.score);
        Places& first = character(feature.chars[0]).places;
        if (group < 6) {
            character(feature.chars[0]).single[group] = score;
            continue;
        }
        Places& second = character(feature.chars[1]).places;
        Pair& pair = out.pair_grid[id(first.first, given.firsts, sizes.firsts) * (sizes.seconds + 1) +
                                   id(second.second, given.seconds, sizes.seconds)];
        if (group < 9) {
            out.pairs[id(pair.row, given.pairs, sizes.pairs)][group - 5] = score;
            continue;
        }
        Places& third = character(feature.chars[2]).places;
        const std::size_t cell = id(pair.prefix, given.prefixes, sizes.prefixes) * (sizes.thirds + 1) +
                                 id(third.third, given.thirds, sizes.thirds);
        out.triples[id(out.triple_grid[cell], given.triples, sizes.triples)][group - 9] = score;
    }
    if (given != sizes)
        throw std::logic_error("phrase model: tables of other sizes than its strings");
    // Half the total, rounded down: a score passes it exactly where twice
    // the score passes the total.
    const long long half = total >= 0 ? total / 2 : -((-total + 1) / 2);
    return static_cast<std::int32_t>(std::clamp<long long>(
        half, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The tables of a store whose members are named as Filling's, in
// std::arrays or std::vectors of those sizes.
template <typename Store>
constexpr Filling filling_of(Store& store)
{
    return {std::span<std::uint16_t, code_points>(store.ids.data(), code_points),
            store.characters, store.pair_grid, store.pairs, store.triple_grid, store.triples};
}

template <typename Store>
constexpr Tables tables_of(const Store& store, const Sizes& sizes)
{
    return {std::span<const std::uint16_t, code_points>(store.ids.data(), code_points),
            store.characters, store.pair_grid, store.pairs, store.triple_grid, store.triples,
            sizes.seconds + 1, sizes.thirds + 1, store.threshold};
}

}  // namespace phrase_tables
}  // namespace kivrande::tool
