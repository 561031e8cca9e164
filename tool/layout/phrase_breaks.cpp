/*
 * Rates a break in two steps: read() looks for kana and may score every gap at once, then harm()
 * tries cheap character tests before it uses those scores or asks the model.
 */
#include "phrase_breaks.h"

#include "japanese.h"

namespace kivrande::tool {

void PhraseBreaks::read(std::wstring_view chars, bool every_gap)
{
    japanese_ = false;
    for (wchar_t wc : chars) {
        if (is_kana(wc)) {
            japanese_ = true;
            break;
        }
    }
    // Left empty without `every_gap`, which sends harm() to the model; old scores would pass for
    // this text's.
    starts_.clear();
    if (!japanese_)
        return;
    if (!model_)
        model_ = std::make_shared<const PhraseModel>();
    if (every_gap)
        model_->boundaries(chars, starts_);
}

int PhraseBreaks::harm(std::wstring_view chars, std::size_t at) const
{
    // `at` must be from 1 to chars.size() - 1, as both neighbours are read unchecked.
    if (!japanese_ || characters_.is_space(chars[at - 1]))
        return between_phrases;
    const wchar_t before = chars[at - 1], after = chars[at];
    // Asked before the model, so two katakana stay one word even where it would begin a phrase.
    if (splits(chars, at))
        return splits_word;
    if (!is_japanese(before) && !is_japanese(after))
        return between_phrases;
    if (starts_.empty() ? model_->starts_phrase(chars, at) : starts_[at] != 0)
        return between_phrases;
    return is_kanji(before) && is_kanji(after) ? splits_word : cuts_a_phrase;
}

bool PhraseBreaks::splits(std::wstring_view chars, std::size_t at) const
{
    return japanese_ && is_katakana(chars[at - 1]) && is_katakana(chars[at]);
}

}  // namespace kivrande::tool
