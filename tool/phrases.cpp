/*
 * Decides where phrases may start in a string by adding up feature scores around each gap between
 * characters. The constructor files the features of phrase_features into three hash tables, for
 * one, two and three characters. boundaries() then looks up each position once in each table and,
 * gap by gap, compares the sum of the nearby scores with half of total_.
 */
#include "phrases.h"

#include <bit>

namespace kivrande::tool {

namespace {

#include "phrase_model.inc"

constexpr int code_bits = 21;

// Packs up to three characters into one key, c1 highest. Each must fit 21 bits, or it would run
// into its neighbour's field.
std::uint64_t key_of(char32_t c1, char32_t c2 = 0, char32_t c3 = 0)
{
    return (std::uint64_t{c1} << (2 * code_bits)) | (std::uint64_t{c2} << code_bits) | c3;
}

}  // namespace

template <std::size_t Groups>
void PhraseModel::Table<Groups>::reserve(std::size_t count)
{
    // At most a quarter full: a miss, the common case, ends at once.
    const std::size_t size = std::bit_ceil(count * 4 + 4);
    slots_.assign(size, Slot{});
    mask_ = size - 1;
    // A 64-bit value shifted right by this is an index below size: a count of 1000 gives 4096
    // slots and a shift of 52.
    shift_ = 64 - std::countr_zero(size);
}

// Needs reserve() first, as the table never grows here. Groups of one key share a slot; a repeated
// key and group overwrites the score.
template <std::size_t Groups>
void PhraseModel::Table<Groups>::add(std::uint64_t key, std::size_t group, int score)
{
    std::size_t slot = hash(key);
    while (slots_[slot].key != key && slots_[slot].key != empty)
        slot = (slot + 1) & mask_;
    slots_[slot].key = key;
    slots_[slot].scores[group] = score;
}

PhraseModel::PhraseModel() : total_(phrase_score_total)
{
    const std::size_t count = std::size(phrase_features);
    singles_.reserve(count);
    pairs_.reserve(count);
    triples_.reserve(count);
    for (const PhraseFeature& feature : phrase_features) {
        const auto group = static_cast<std::size_t>(feature.group);
        const std::uint64_t key = key_of(feature.chars[0], feature.chars[1], feature.chars[2]);
        if (group < 6)
            singles_.add(key, group, feature.score);
        else if (group < 9)
            pairs_.add(key, group - 6, feature.score);
        else
            triples_.add(key, group - 9, feature.score);
    }
}

void PhraseModel::boundaries(std::wstring_view chars, std::vector<std::uint8_t>& starts) const
{
    const std::size_t n = chars.size();
    // Both ends stay 1, so an empty string gives one start and a single character two.
    starts.assign(n + 1, 1);
    if (n < 2)
        return;
    single_at_.resize(n);
    pair_at_.resize(n);
    triple_at_.resize(n);
    for (std::size_t j = 0; j < n; ++j) {
        const auto c = static_cast<char32_t>(chars[j]);
        single_at_[j] = singles_.find(key_of(c));
        pair_at_[j] = j + 1 < n ? pairs_.find(key_of(c, static_cast<char32_t>(chars[j + 1])))
                                : nullptr;
        triple_at_[j] = j + 2 < n ? triples_.find(key_of(c, static_cast<char32_t>(chars[j + 1]),
                                                         static_cast<char32_t>(chars[j + 2])))
                                  : nullptr;
    }
    const auto single = [&](std::size_t j, std::size_t group) {
        return single_at_[j] != nullptr ? (*single_at_[j])[group] : 0;
    };
    const auto pair = [&](std::size_t j, std::size_t group) {
        return pair_at_[j] != nullptr ? (*pair_at_[j])[group] : 0;
    };
    const auto triple = [&](std::size_t j, std::size_t group) {
        return triple_at_[j] != nullptr ? (*triple_at_[j])[group] : 0;
    };
    // The features of the gap before chars[i] that the sentence has room
    // for: characters i-3 to i+2, pairs from i-2 to i, triples from i-3 to i.
    for (std::size_t i = 1; i < n; ++i) {
        // With two characters, only the three scores added without a condition count. A sum of
        // exactly half the total is no start.
        long long score = 0;
        if (i > 2)
            score += single(i - 3, 0) + triple(i - 3, 0);
        if (i > 1)
            score += single(i - 2, 1) + pair(i - 2, 0) + triple(i - 2, 1);
        score += single(i - 1, 2) + single(i, 3) + pair(i - 1, 1);
        if (i + 1 < n)
            score += single(i + 1, 4) + pair(i, 2) + triple(i - 1, 2);
        if (i + 2 < n)
            score += single(i + 2, 5) + triple(i, 3);
        // Above minus half the total, in whole numbers.
        starts[i] = 2 * score > total_ ? 1 : 0;
    }
}

}  // namespace kivrande::tool
