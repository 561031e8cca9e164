// The line-start and line-end lists.
#include "test_support.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace kivrande::tool {
namespace {

// The tool's copy of the module's built-in lists is the module's own: with
// no variables set, the module binds exactly these. The module reads its
// variables once per process, so this needs a process of its own, as ctest
// gives every test.
TEST(BuiltinLists, AreTheModulesOwn)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, KIVRANDE_LOCALE_NAME), nullptr);
    unsetenv("CTYPE_ITOL." KIVRANDE_LOCALE_NAME);
    unsetenv("CTYPE_IEOL." KIVRANDE_LOCALE_NAME);
    const kivrande::host::Module module(KIVRANDE_MODULE_PATH);
    for (wchar_t wc = 0x80; wc < 0x10000; ++wc) {
        const bool no_start = module.wdbindf(L'あ', wc, 0) == KIVRANDE_BIND_NEVER;
        const bool no_end = module.wdbindf(wc, L'あ', 0) == KIVRANDE_BIND_NEVER;
        ASSERT_EQ(no_start, builtin_no_start.find(wc) != builtin_no_start.npos) << code_point(wc);
        ASSERT_EQ(no_end, builtin_no_end.find(wc) != builtin_no_end.npos) << code_point(wc);
    }
}

TEST(StrictLists, HaveAnEucJpFormEach)
{
    Codec euc_jp("EUC-JP");
    for (const std::wstring_view list : {strict_no_start, strict_no_end, builtin_no_start,
                                         builtin_no_end}) {
        for (wchar_t wc : list) {
            std::string bytes;
            EXPECT_TRUE(euc_jp.encode(std::wstring_view(&wc, 1), bytes)) << code_point(wc);
        }
    }
}

}  // namespace
}  // namespace kivrande::tool
