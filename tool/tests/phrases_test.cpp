// PhraseModel: where Japanese text divides into phrases.
#include "phrases.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

// A sentence's boundaries are found a block of gaps at a time; at every gap,
// at the seams of the blocks too, they are the model's answer for that gap.
TEST(PhraseModel, BoundariesOfALongSentenceAreThoseOfEachGap)
{
    const PhraseModel model;
    std::wstring sentence;
    while (sentence.size() < 20000)
        sentence += L"最小ユーザー数を超えると、キャンセル待ちの一覧に名前が載ります。"
                    L"今日はとても天気がいいので公園まで歩いた";
    std::vector<std::uint8_t> starts;
    model.boundaries(sentence, starts);
    ASSERT_EQ(starts.size(), sentence.size() + 1);
    std::size_t mismatches = 0, phrases = 0;
    for (std::size_t at = 1; at < sentence.size(); ++at) {
        mismatches += (starts[at] != 0) != model.starts_phrase(sentence, at);
        phrases += starts[at];
    }
    EXPECT_EQ(mismatches, 0U);
    EXPECT_GT(phrases, sentence.size() / 10);
}

// A gap is a boundary where its features' scores add up to more than half
// the sum of every score of the model, as with models of a feature or two:
// exactly half is not enough. Each gap asked alone and every gap at once
// give the same phrases.
TEST(PhraseModel, AGapIsABoundaryWhereItsScoresPassHalfTheModels)
{
    // Groups UW1-UW6 are 0-5: the characters from three before the gap to
    // two after it, UW4 the one right after.
    const PhraseFeature after_a[] = {{3, {U'a'}, 10000}};
    const PhraseFeature between_z_and_a[] = {{2, {U'z'}, 10000}, {3, {U'a'}, 10000}};
    struct Case {
        std::span<const PhraseFeature> model;
        std::wstring text;
        std::vector<std::wstring> phrases;
    } const cases[] = {
        {after_a, L"xyzabc", {L"xyz", L"abc"}},
        {after_a, L"aaa", {L"a", L"a", L"a"}},
        {between_z_and_a, L"yazab", {L"yaz", L"ab"}},
        {between_z_and_a, L"zyza", {L"zyz", L"a"}},
    };
    for (const Case& c : cases) {
        const PhraseModel model(c.model);
        std::vector<std::uint8_t> starts;
        model.boundaries(c.text, starts);
        std::vector<std::wstring> together, alone;
        for (std::size_t at = 0; at < c.text.size(); ++at) {
            if (at == 0 || starts[at] != 0)
                together.emplace_back();
            if (at == 0 || model.starts_phrase(c.text, at))
                alone.emplace_back();
            together.back() += c.text[at];
            alone.back() += c.text[at];
        }
        EXPECT_EQ(together, c.phrases);
        EXPECT_EQ(alone, c.phrases);
    }
}

}  // namespace
}  // namespace kivrande::tool
