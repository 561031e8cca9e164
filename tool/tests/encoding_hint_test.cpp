// The hint beside a line that does not decode.
#include "encoding_hint.h"

#include "codec.h"

#include <gtest/gtest.h>

#include <string>

namespace kivrande::tool {
namespace {

TEST(EncodingHint, NamesTheEncodingTheBytesReadIn)
{
    std::string euc_jp, shift_jis;
    Codec("EUC-JP").encode(L"日本語のテキスト", euc_jp);
    Codec("SHIFT_JIS").encode(L"日本語のテキスト", shift_jis);
    EXPECT_EQ(encoding_that_reads(euc_jp, "UTF-8"), "EUC-JP");
    EXPECT_EQ(encoding_that_reads(shift_jis, "UTF-8"), "SHIFT_JIS");
    EXPECT_EQ(encoding_that_reads("\xFF\xFF\xFF", "UTF-8"), std::nullopt);
}

}  // namespace
}  // namespace kivrande::tool
