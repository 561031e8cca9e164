// join: each paragraph on one line, with the seam between its lines.
#include "test_support.h"

#include <gtest/gtest.h>

namespace kivrande::tool {
namespace {

using Join = Layout;

TEST_F(Join, JoinPutsTheModulesDelimiterAtEverySeam)
{
    struct Seam {
        const char* lines;
        const char* joined;
    } const cases[] = {
        {"This is\n  a test,  \nand more\n", "This is a test, and more"},
        {"日本語の\n文章です。\n", "日本語の文章です。"},
        {"word\n日本\n", "word 日本"},
        {"日本\nword\n", "日本 word"},
        // A space wherever ASCII meets what is not, though the module's line
        // rules give nothing after 、 and before 「 (JOIN1).
        {"文。\nabc\n", "文。 abc"},
        {"see\n「this」\n", "see 「this」"},
        // Else the module's delimiter (JOIN2).
        {"文。\nこれ\n", "文。これ"},
        {"ｶﾀ\nカナ\n", "ｶﾀ カナ"},
        {"  indented\ntext  \n", "  indented text  "},
        {"one\n  \ntwo\n", "one|  |two"},
    };
    for (const Seam& c : cases)
        EXPECT_EQ(run("join", c.lines), c.joined) << c.lines;
}

}  // namespace
}  // namespace kivrande::tool
