// Rules: the module's answers, remembered.
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

using RulesCache = Layout;

// Each pair is answered as the module answers it, asked first or again.
TEST_F(RulesCache, AnswersEveryPairAsTheModuleDoesThoughPairsShareSlots)
{
    const std::vector<wchar_t> characters = many_characters();
    const Rules rules(*module_, 0);
    for (const bool again : {false, true}) {
        for (const wchar_t c1 : characters) {
            for (const wchar_t c2 : characters) {
                ASSERT_EQ(rules.binding(c1, c2), module_->wdbindf(c1, c2, 0))
                    << code_point(c1) << " " << code_point(c2) << (again ? ", again" : "");
                ASSERT_EQ(std::wstring(rules.delimiter(c1, c2)), module_->wddelim(c1, c2, 0))
                    << code_point(c1) << " " << code_point(c2) << (again ? ", again" : "");
            }
        }
    }
}

}  // namespace
}  // namespace kivrande::tool
