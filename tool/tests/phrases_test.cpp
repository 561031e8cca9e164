// PhraseModel: where Japanese text divides into phrases.
#include "phrases.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <stdexcept>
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

// Each group reads its own characters around the gap: a feature of any one
// of them that names the characters around the gap before "e" of
// "abcdefgh" puts a boundary there and nowhere else, and the gaps near the
// sentence's ends read no character beyond them.
TEST(PhraseModel, EachGroupReadsItsOwnCharactersAroundTheGap)
{
    const auto phrases_of = [](const PhraseModel& model, std::wstring_view text) {
        std::vector<std::uint8_t> starts;
        model.boundaries(text, starts);
        std::vector<std::wstring> phrases;
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (at == 0 || starts[at] != 0)
                phrases.emplace_back();
            phrases.back() += text[at];
            EXPECT_EQ(at == 0 || starts[at] != 0, at == 0 || model.starts_phrase(text, at)) << at;
        }
        return phrases;
    };
    const std::vector<std::wstring> at_e = {L"abcd", L"efgh"};
    struct Case {
        PhraseFeature feature;
        std::wstring text;
        std::vector<std::wstring> phrases;
    } const cases[] = {
        {{0, {U'b'}, 10000}, L"abcdefgh", at_e},                  // UW1: three before
        {{1, {U'c'}, 10000}, L"abcdefgh", at_e},                  // UW2
        {{2, {U'd'}, 10000}, L"abcdefgh", at_e},                  // UW3: right before
        {{3, {U'e'}, 10000}, L"abcdefgh", at_e},                  // UW4: right after
        {{4, {U'f'}, 10000}, L"abcdefgh", at_e},                  // UW5
        {{5, {U'g'}, 10000}, L"abcdefgh", at_e},                  // UW6: three after
        {{6, {U'c', U'd'}, 10000}, L"abcdefgh", at_e},            // BW1
        {{7, {U'd', U'e'}, 10000}, L"abcdefgh", at_e},            // BW2
        {{8, {U'e', U'f'}, 10000}, L"abcdefgh", at_e},            // BW3
        {{9, {U'b', U'c', U'd'}, 10000}, L"abcdefgh", at_e},      // TW1
        {{10, {U'c', U'd', U'e'}, 10000}, L"abcdefgh", at_e},     // TW2
        {{11, {U'd', U'e', U'f'}, 10000}, L"abcdefgh", at_e},     // TW3
        {{12, {U'e', U'f', U'g'}, 10000}, L"abcdefgh", at_e},     // TW4
        {{12, {U'e', U'f', U'g'}, 10000}, L"abcdefg", {L"abcd", L"efg"}},
        {{12, {U'e', U'f', U'g'}, 10000}, L"abcdef", {L"abcdef"}},
        {{9, {U'a', U'b', U'c'}, 10000}, L"abcd", {L"abc", L"d"}},
        {{5, {U'c'}, 10000}, L"abc", {L"abc"}},
        {{0, {U'a'}, 10000}, L"ab", {L"ab"}},
    };
    for (const Case& c : cases) {
        const PhraseModel model(std::span(&c.feature, 1));
        EXPECT_EQ(phrases_of(model, c.text), c.phrases) << c.feature.group;
    }
}

// A model whose scores add up to less than 0 makes a boundary of every gap
// that reads nothing it knows, in long runs of such characters too.
TEST(PhraseModel, AGapThatReadsNothingIsWhatTheBaseScoreMakesIt)
{
    const PhraseFeature not_before_a[] = {{3, {U'a'}, -10000}};
    const PhraseModel model(not_before_a);
    // The gap before "a" is the last of a run of gaps whose positions know
    // nothing: "a" is in the next. A sentence of nothing but "a" goes first,
    // so that what the model holds of it is not 0.
    const std::wstring text = std::wstring(15, L'x') + L"a" + std::wstring(40, L'x');
    std::vector<std::uint8_t> starts;
    model.boundaries(std::wstring(60, L'a'), starts);
    model.boundaries(text, starts);
    for (std::size_t at = 1; at < text.size(); ++at)
        EXPECT_EQ(starts[at], at == 15 ? 0 : 1) << at;
}

// What the tables cannot hold is refused rather than read wrong.
TEST(PhraseModel, AModelTheTablesCannotHoldIsRefused)
{
    const PhraseFeature beyond_the_bmp[] = {{3, {U'\U00010000'}, 100}};
    const PhraseFeature past_16_bits[] = {{3, {U'a'}, 20000}, {2, {U'b'}, 20000}};
    const PhraseFeature no_group[] = {{13, {U'a', U'b', U'c'}, 100}};
    using Model = std::span<const PhraseFeature>;
    for (const Model model : {Model(beyond_the_bmp), Model(past_16_bits), Model(no_group)})
        EXPECT_THROW(PhraseModel{model}, std::invalid_argument);
    // Two scores of one group never meet at a gap.
    const PhraseFeature one_group[] = {{3, {U'a'}, 20000}, {3, {U'b'}, 20000}};
    EXPECT_NO_THROW(PhraseModel{one_group});
}

}  // namespace
}  // namespace kivrande::tool
