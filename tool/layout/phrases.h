// Where Japanese text divides into phrases, by BudouX's Japanese model
// (third_party/budoux): the gap before a character is a phrase boundary
// when the scores of the characters, pairs and triples around it, with the
// model's base score, add up to more than 0.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kivrande::tool {

struct PhraseFeature {
    int group;                      // UW1-UW6, BW1-BW3, TW1-TW4 as 0-12
    std::array<char32_t, 3> chars;  // 0 past the feature's length
    int score;
};

class PhraseModel {
public:
    // BudouX's Japanese model, from the table the build makes of it.
    PhraseModel();
    // A model of these features alone, as a parser's tests give it one
    // (UW4 "a" 10000: a phrase begins at every "a").
    explicit PhraseModel(std::span<const PhraseFeature> features);

    // starts[i] for i in [0, chars.size()]: whether a phrase begins at
    // chars[i], chars being one whole sentence. The ends count as
    // boundaries.
    void boundaries(std::wstring_view chars, std::vector<std::uint8_t>& starts) const;
    // Whether a phrase begins at chars[at], 0 < at < chars.size(): the same
    // answer for one gap, for a caller that asks about a few.
    bool starts_phrase(std::wstring_view chars, std::size_t at) const;

private:
    // Open addressing over the features of one length: the scores of each
    // group that has the string, by the string's code points.
    template <std::size_t Groups>
    class Table {
    public:
        void add(std::uint64_t key, std::size_t group, int score);
        // nullptr where the model has no feature of the string.
        const std::array<int, Groups>* find(std::uint64_t key) const
        {
            for (std::size_t slot = hash(key);; slot = (slot + 1) & mask_) {
                const Slot& at = slots_[slot];
                if (at.key == key)
                    return &at.scores;
                if (at.key == empty)
                    return nullptr;
            }
        }
        void reserve(std::size_t count);

    private:
        static constexpr std::uint64_t empty = ~std::uint64_t{0};
        struct Slot {
            std::uint64_t key = empty;
            std::array<int, Groups> scores{};
        };
        std::size_t hash(std::uint64_t key) const
        {
            return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> shift_);
        }
        std::vector<Slot> slots_;
        std::size_t mask_ = 0;
        int shift_ = 64;
    };

    // Per character of the Basic Multilingual Plane, the places it has in
    // the model's strings (the bits below): most look-ups that would miss
    // end at one of these.
    enum : std::uint8_t {
        in_single = 1,
        pair_first = 2,
        pair_second = 4,
        triple_first = 8,
        triple_second = 16,
        triple_third = 32,
    };
    // A gap whose features score `score` together is a boundary: the
    // model's base score is minus half the sum of all its scores.
    bool is_boundary(long long score) const { return 2 * score > total_; }
    std::uint8_t places(char32_t c) const { return c < places_.size() ? places_[c] : 0xFF; }
    const std::array<int, 6>* single_of(char32_t c) const;
    const std::array<int, 3>* pair_of(char32_t c1, char32_t c2) const;
    const std::array<int, 4>* triple_of(char32_t c1, char32_t c2, char32_t c3) const;
    std::vector<std::uint8_t> places_;
    // The single characters' scores of the Basic Multilingual Plane, by
    // character: the index in single_rows_ plus 1, 0 for none.
    std::vector<std::uint16_t> single_row_of_;
    std::vector<std::array<int, 6>> single_rows_;

    Table<6> singles_;  // UW1-UW6
    Table<3> pairs_;    // BW1-BW3
    Table<4> triples_;  // TW1-TW4
    long long total_ = 0;  // of every score of the model

    static constexpr std::size_t gaps_per_block = 4096;
    // Per character of the block of the sentence being read: its single,
    // and the pair and triple it begins.
    mutable std::vector<const std::array<int, 6>*> single_at_;
    mutable std::vector<const std::array<int, 3>*> pair_at_;
    mutable std::vector<const std::array<int, 4>*> triple_at_;
};

}  // namespace kivrande::tool
