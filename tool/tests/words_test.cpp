// words: runs of one word class.
#include "test_support.h"

#include <gtest/gtest.h>

namespace kivrande::tool {
namespace {

using Words = Layout;

TEST_F(Words, WordsAreRunsOfOneClass)
{
    EXPECT_EQ(run("words", "  Hello, 世界です。ｶﾀｶﾅ１２３ abc_1 コーヒー  \n"),
              "Hello|,|世界|です|。|ｶﾀｶﾅ|１２３|abc_1|コーヒー");
}

}  // namespace
}  // namespace kivrande::tool
