// What a break costs the phrases of Japanese text: nothing between two
// phrases (by BudouX's model) or at white space, more inside a phrase
// (between a kanji and the kana after it), most inside a word: between two
// katakana, or two kanji of one phrase. The folder's --phrases and the planner of a cue's lines weigh
// their breaks by it; text without kana (English, Chinese) costs nothing.
#pragma once

#include "characters.h"
#include "phrases.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace kivrande::tool {

class PhraseBreaks {
public:
    // What a break costs, from the least.
    static constexpr int between_phrases = 0, cuts_a_phrase = 1, splits_word = 2;

    explicit PhraseBreaks(const Characters& characters) : characters_(characters) {}

    // Reads `chars`, one whole sentence or more: whether it is Japanese
    // (it has kana), and where `every_gap`, where each of its phrases
    // begins, for a caller that asks about every gap; otherwise a gap is
    // asked of the model when it is asked about.
    void read(std::wstring_view chars, bool every_gap);
    bool japanese() const { return japanese_; }

    // What a break before chars[at] costs; chars is what read() was given.
    int harm(std::wstring_view chars, std::size_t at) const;
    // Whether a break before chars[at] splits a katakana word, which needs
    // no look at the phrases.
    bool splits(std::wstring_view chars, std::size_t at) const;

private:

    const Characters& characters_;
    std::shared_ptr<const PhraseModel> model_;  // made when Japanese text is first read
    bool japanese_ = false;
    std::vector<std::uint8_t> starts_;  // per gap, with every_gap; else empty
};

}  // namespace kivrande::tool
