// show: rows as a terminal of the width shows them.
#include "test_support.h"

#include <gtest/gtest.h>

namespace kivrande::tool {
namespace {

using Show = Layout;

TEST_F(Show, ShowFillsTheColumnsAWideCharacterLeaves)
{
    expect("show", {
        {"aあいうえお", 5, "aあい|うえ~|お"},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcde|f"},
        // A tab stops at the last column, and one there or at a full row's
        // end moves nowhere: the next character that takes a column wraps.
        {"ab\tc", 5, "ab  c"},
        {"abcdefgh\tX", 10, "abcdefgh X"},
        {"abcd\tX", 5, "abcdX"},
        {"abcde\tX", 5, "abcde|X"},
        {"abc\t\tあ", 5, "abc ~|あ"},
        {"", 3, ""},
    });
}

}  // namespace
}  // namespace kivrande::tool
