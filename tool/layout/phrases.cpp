#include "phrases.h"

#include <algorithm>
#include <bit>

namespace kivrande::tool {

namespace {

#include "phrase_model.inc"

constexpr int code_bits = 21;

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
    shift_ = 64 - std::countr_zero(size);
}

template <std::size_t Groups>
void PhraseModel::Table<Groups>::add(std::uint64_t key, std::size_t group, int score)
{
    std::size_t slot = hash(key);
    while (slots_[slot].key != key && slots_[slot].key != empty)
        slot = (slot + 1) & mask_;
    slots_[slot].key = key;
    slots_[slot].scores[group] = score;
}

PhraseModel::PhraseModel() : PhraseModel(phrase_features) {}

PhraseModel::PhraseModel(std::span<const PhraseFeature> features)
    : places_(0x10000, 0), single_row_of_(0x10000, 0)
{
    std::array<std::size_t, 3> counts{};
    for (const PhraseFeature& feature : features) {
        ++counts[feature.group < 6 ? 0 : feature.group < 9 ? 1 : 2];
        total_ += feature.score;
    }
    singles_.reserve(counts[0]);
    pairs_.reserve(counts[1]);
    triples_.reserve(counts[2]);
    const auto mark = [&](char32_t c, std::uint8_t place) {
        if (c < places_.size())
            places_[c] = static_cast<std::uint8_t>(places_[c] | place);
    };
    for (const PhraseFeature& feature : features) {
        const auto group = static_cast<std::size_t>(feature.group);
        const auto [c1, c2, c3] = feature.chars;
        if (group < 6) {
            singles_.add(key_of(c1), group, feature.score);
            mark(c1, in_single);
            if (c1 < single_row_of_.size()) {
                if (single_row_of_[c1] == 0) {
                    single_rows_.emplace_back();
                    single_row_of_[c1] = static_cast<std::uint16_t>(single_rows_.size());
                }
                single_rows_[single_row_of_[c1] - 1u][group] = feature.score;
            }
        } else if (group < 9) {
            pairs_.add(key_of(c1, c2), group - 6, feature.score);
            mark(c1, pair_first);
            mark(c2, pair_second);
        } else {
            triples_.add(key_of(c1, c2, c3), group - 9, feature.score);
            mark(c1, triple_first);
            mark(c2, triple_second);
            mark(c3, triple_third);
        }
    }
}

const std::array<int, 6>* PhraseModel::single_of(char32_t c) const
{
    if (c < single_row_of_.size())
        return single_row_of_[c] != 0 ? &single_rows_[single_row_of_[c] - 1u] : nullptr;
    return (places(c) & in_single) != 0 ? singles_.find(key_of(c)) : nullptr;
}

const std::array<int, 3>* PhraseModel::pair_of(char32_t c1, char32_t c2) const
{
    if ((places(c1) & pair_first) == 0 || (places(c2) & pair_second) == 0)
        return nullptr;
    return pairs_.find(key_of(c1, c2));
}

const std::array<int, 4>* PhraseModel::triple_of(char32_t c1, char32_t c2, char32_t c3) const
{
    if ((places(c1) & triple_first) == 0 || (places(c2) & triple_second) == 0 ||
        (places(c3) & triple_third) == 0)
        return nullptr;
    return triples_.find(key_of(c1, c2, c3));
}

bool PhraseModel::starts_phrase(std::wstring_view chars, std::size_t at) const
{
    const std::size_t n = chars.size();
    const auto c = [&](std::size_t j) { return static_cast<char32_t>(chars[j]); };
    const auto single = [&](std::size_t j, std::size_t group) {
        const std::array<int, 6>* scores = single_of(c(j));
        return scores != nullptr ? (*scores)[group] : 0;
    };
    const auto pair = [&](std::size_t j, std::size_t group) {
        const std::array<int, 3>* scores = pair_of(c(j), c(j + 1));
        return scores != nullptr ? (*scores)[group] : 0;
    };
    const auto triple = [&](std::size_t j, std::size_t group) {
        const std::array<int, 4>* scores = triple_of(c(j), c(j + 1), c(j + 2));
        return scores != nullptr ? (*scores)[group] : 0;
    };
    long long score = single(at - 1, 2) + single(at, 3) + pair(at - 1, 1);
    if (at > 2)
        score += single(at - 3, 0) + triple(at - 3, 0);
    if (at > 1)
        score += single(at - 2, 1) + pair(at - 2, 0) + triple(at - 2, 1);
    if (at + 1 < n)
        score += single(at + 1, 4) + pair(at, 2) + triple(at - 1, 2);
    if (at + 2 < n)
        score += single(at + 2, 5) + triple(at, 3);
    return is_boundary(score);
}

void PhraseModel::boundaries(std::wstring_view chars, std::vector<std::uint8_t>& starts) const
{
    const std::size_t n = chars.size();
    starts.assign(n + 1, 1);
    if (n < 2)
        return;
    const auto c = [&](std::size_t j) { return static_cast<char32_t>(chars[j]); };
    // The features are looked up for a block of gaps at a time, so that what
    // is held of them stays small however long the sentence.
    for (std::size_t first = 1; first < n; first += gaps_per_block) {
        const std::size_t last = std::min(n, first + gaps_per_block);  // gaps [first, last)
        // The characters their features read: from three before the first
        // gap to two after the last.
        const std::size_t low = first >= 3 ? first - 3 : 0;
        const std::size_t high = std::min(n, last + 2);
        single_at_.resize(high - low);
        pair_at_.resize(high - low);
        triple_at_.resize(high - low);
        for (std::size_t j = low; j < high; ++j) {
            single_at_[j - low] = single_of(c(j));
            pair_at_[j - low] = j + 1 < n ? pair_of(c(j), c(j + 1)) : nullptr;
            triple_at_[j - low] = j + 2 < n ? triple_of(c(j), c(j + 1), c(j + 2)) : nullptr;
        }
        const auto single = [&](std::size_t j, std::size_t group) {
            return single_at_[j - low] != nullptr ? (*single_at_[j - low])[group] : 0;
        };
        const auto pair = [&](std::size_t j, std::size_t group) {
            return pair_at_[j - low] != nullptr ? (*pair_at_[j - low])[group] : 0;
        };
        const auto triple = [&](std::size_t j, std::size_t group) {
            return triple_at_[j - low] != nullptr ? (*triple_at_[j - low])[group] : 0;
        };
        // The features of the gap before chars[i] that the sentence has room
        // for: characters i-3 to i+2, pairs from i-2 to i, triples from i-3 to i.
        for (std::size_t i = first; i < last; ++i) {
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
            starts[i] = is_boundary(score) ? 1 : 0;
        }
    }
}

}  // namespace kivrande::tool
