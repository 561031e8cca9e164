// The blanks of messages, as the tool's and the host layer's are filled.
#include "fill_in.h"

#include <gtest/gtest.h>

namespace kivrande {
namespace {

TEST(FillIn, BlanksTakeTheValuesInOrderOrByNumber)
{
    struct Case {
        const char* pattern;
        std::string filled;
    } const cases[] = {
        {"cannot load module %s: %s", "cannot load module a.so: gone"},
        // A translation that needs the values in another order.
        {"%2$s のため %1$s を読み込めません", "gone のため a.so を読み込めません"},
        {"%2$s, then %s", "gone, then %s"},  // after the last value, none is left
        {"100%% of %s", "100% of a.so"},
        // What fills no blank is kept as written.
        {"%d %3$s %", "%d %3$s %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fill_in(c.pattern, {"a.so", "gone"}), c.filled) << c.pattern;
}

}  // namespace
}  // namespace kivrande
