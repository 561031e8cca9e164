// Characters: white space found among what the table and the values answer.
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cwctype>
#include <string>
#include <string_view>

namespace kivrande::tool {
namespace {

// White space is found wherever it stands among the eight characters fill
// looks at together, among characters taken by their values alone and
// characters the table answers for, spaces that hold their neighbours
// together among them.
TEST(Characters, FindSpaceFindsTheFirstWhiteSpace)
{
    const Characters characters(false);
    const std::wstring_view fillers[] = {
        L"ab~\u3042\u4E00-\U00020000",
        L"a~\u00A0\u3042\f\u202F\u3001\u00E9\U00020000\u2007-\u4E00",
    };
    for (const std::wstring_view others : fillers) {
        for (const wchar_t space : {L' ', L'\t', L'\u1680', L'\u205F', L'\u3000'}) {
            for (std::size_t size = 1; size <= 20; ++size) {
                for (std::size_t at = 0; at < size; ++at) {
                    std::wstring text;
                    for (std::size_t i = 0; i < size; ++i)
                        text += others[(i + at) % others.size()];
                    EXPECT_EQ(characters.find_space(text, 0), size);
                    text[at] = space;
                    for (const std::size_t from : {std::size_t{0}, at / 2, at})
                        EXPECT_EQ(characters.find_space(text, from), at)
                            << code_point(space) << " " << size << " " << at << " " << from;
                }
            }
        }
    }
}

// Spaces between two words are passed over wherever they stand among the
// eight characters looked at together and at the edges of the eight: only
// other white space, a space beside white space, one at the text's end or
// at the start of the search is found.
TEST(Characters, FindSpaceButSinglePassesSpacesBetweenWords)
{
    const Characters characters(false);
    const std::wstring_view others = L"ab~\u3042\u00E9\u4E00-\U00020000\u3001";
    const auto expected = [&](std::wstring_view text, std::size_t from) {
        for (std::size_t at = from; at < text.size(); ++at) {
            const bool single = text[at] == L' ' && at > from && at + 1 < text.size() &&
                                !characters.is_space(text[at - 1]) &&
                                !characters.is_space(text[at + 1]);
            if (characters.is_space(text[at]) && !single)
                return at;
        }
        return text.size();
    };
    for (const wchar_t space : {L'\t', L'\u3000', L' '}) {
        for (std::size_t size = 1; size <= 20; ++size) {
            for (std::size_t at = 0; at < size; ++at) {
                // Single spaces every third character, and one more white
                // space at `at`, which may make a pair with one of them.
                std::wstring text;
                for (std::size_t i = 0; i < size; ++i)
                    text += i % 3 == 1 ? L' ' : others[(i + at) % others.size()];
                text[at] = space;
                for (std::size_t from = 0; from <= size; ++from)
                    EXPECT_EQ(characters.find_space_but_single(text, from), expected(text, from))
                        << code_point(space) << " " << size << " " << at << " " << from;
            }
        }
    }
}

// A single space is passed over only between two ASCII characters, an
// ASCII letter or digit and a kana or kanji, or where the caller says it
// stays, and never before an overstrike: wherever it stands among the
// eight characters looked at together.
TEST(Characters, FindSpaceButSingleIfPassesOnlySpacesThatStay)
{
    const Characters characters(false);
    const std::wstring_view others = L"ab(\u3042\u4E00\u3001\u00E9\u30FC\b";
    const auto stays = [](wchar_t before, wchar_t after) { return before == L'\u3042' && after == L'('; };
    const auto expected = [&](std::wstring_view text, std::size_t from) {
        const auto alnum = [](wchar_t wc) { return wc < 0x80 && std::iswalnum(static_cast<wint_t>(wc)) != 0; };
        const auto letter = [](wchar_t wc) {
            return (wc >= L'\u3041' && wc <= L'\u30FA') || (wc >= L'\u4E00' && wc <= L'\u9FFF');
        };
        for (std::size_t at = from; at < text.size(); ++at) {
            if (!characters.is_space(text[at]))
                continue;
            const bool single = text[at] == L' ' && at > from && at + 1 < text.size() &&
                                !characters.is_space(text[at - 1]) &&
                                !characters.is_space(text[at + 1]) &&
                                (at + 2 >= text.size() || text[at + 2] != L'\b');
            const wchar_t before = single ? text[at - 1] : 0, after = single ? text[at + 1] : 0;
            if (!single || !((before < 0x80 && after < 0x80) || (alnum(before) && letter(after)) ||
                             (letter(before) && alnum(after)) || stays(before, after)))
                return at;
        }
        return text.size();
    };
    // Spaces every third character between others in an order of their
    // own for each text, so that every pair stands around one.
    std::uint32_t seed = 1;
    for (std::size_t size = 1; size <= 20; ++size) {
        for (int round = 0; round < 40; ++round) {
            std::wstring text;
            for (std::size_t i = 0; i < size; ++i) {
                seed = seed * 1103515245u + 12345u;
                text += i % 3 == 1 ? L' ' : others[(seed >> 16) % others.size()];
            }
            for (std::size_t from = 0; from <= size; ++from)
                EXPECT_EQ(characters.find_space_but_single_if(text, from, stays), expected(text, from))
                    << size << " " << round << " " << from;
        }
    }
}

}  // namespace
}  // namespace kivrande::tool
