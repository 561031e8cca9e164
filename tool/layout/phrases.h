// Where Japanese text divides into phrases, by BudouX's Japanese model
// (third_party/budoux): the gap before a character is a phrase boundary
// when the scores of the characters, pairs and triples around it, with the
// model's base score, add up to more than 0.
#pragma once

#include "phrase_tables.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace kivrande::tool {

class PhraseModel {
public:
    // BudouX's Japanese model, from the tables the build makes of it.
    PhraseModel();
    // A model of these features alone, as a parser's tests give it one
    // (UW4 "a" 10000: a phrase begins at every "a"). Its characters are
    // those of the Basic Multilingual Plane, and the scores one gap reads
    // add up within 16 bits, as BudouX's do; std::invalid_argument where
    // not.
    explicit PhraseModel(std::span<const PhraseFeature> features);
    ~PhraseModel();

    // starts[i] for i in [0, chars.size()]: whether a phrase begins at
    // chars[i], chars being one whole sentence. The ends count as
    // boundaries.
    void boundaries(std::wstring_view chars, std::vector<std::uint8_t>& starts) const;
    // Whether a phrase begins at chars[at], 0 < at < chars.size(): the same
    // answer for one gap, for a caller that asks about a few.
    bool starts_phrase(std::wstring_view chars, std::size_t at) const;

private:
    struct Owned;  // the tables of a model a test gives

    // The gaps [first, last) of the block, 0 < first < last < chars.size() + 1.
    void read_block(std::wstring_view chars, std::size_t first, std::size_t last,
                    std::vector<std::uint8_t>& starts) const;

    std::unique_ptr<const Owned> owned_;
    phrase_tables::Tables tables_;

    static constexpr std::size_t gaps_per_block = 4096;
    // A run of this many positions whose characters the model does not
    // know scores nothing, and is passed over as one.
    static constexpr std::size_t run = 16;
    // Per position of the block being read, from three before its first gap
    // to two after its last: the id of its character (two more at the end),
    // the scores it gives the gaps near it, and per run of positions whether
    // any of them has a character the model knows.
    mutable std::vector<std::uint16_t> ids_;
    mutable std::vector<phrase_tables::GapScores> scores_;
    mutable std::vector<std::uint8_t> known_;
};

}  // namespace kivrande::tool
