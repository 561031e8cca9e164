// BreakMemo: the folder's answers for pairs, remembered.
#include "break_memo.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace kivrande::tool {
namespace {

// A pair's remembered answers, side by side and spaced, are its own or,
// once another pair took its slot, unknown; one does not disturb the other.
TEST(BreakMemo, KeepsEachPairsOwnAnswersThoughPairsShareSlots)
{
    const std::vector<wchar_t> characters = many_characters();
    const BreakMemo memo;
    const auto answer_of = [](wchar_t c1, wchar_t c2, bool spaced) {
        return static_cast<BreakMemo::Answer>(
            1 + static_cast<unsigned>(c1 * 31 + c2 + spaced) % (BreakMemo::answers - 1));
    };
    for (const bool again : {false, true}) {
        for (const wchar_t c1 : characters) {
            for (const wchar_t c2 : characters) {
                for (const bool spaced : {false, true}) {
                    const BreakMemo::Answer known = memo.answer(c1, c2, spaced);
                    ASSERT_TRUE(known == BreakMemo::unknown ||
                                (again && known == answer_of(c1, c2, spaced)))
                        << code_point(c1) << " " << code_point(c2) << ": " << known;
                    memo.remember(c1, c2, spaced, answer_of(c1, c2, spaced));
                }
                const bool in_unicode = static_cast<std::uint32_t>(c1) < 0x110000 &&
                                        static_cast<std::uint32_t>(c2) < 0x110000;
                for (const bool spaced : {false, true})
                    ASSERT_EQ(memo.answer(c1, c2, spaced),
                              in_unicode ? answer_of(c1, c2, spaced) : BreakMemo::unknown);
            }
        }
    }
}

}  // namespace
}  // namespace kivrande::tool
