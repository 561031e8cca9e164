// Decoding EUC-JP lines in bulk, and what it relies on in glibc's converter.
#include "text.h"

#include <gtest/gtest.h>

#include <langinfo.h>

#include <climits>
#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

class Text : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, KIVRANDE_LOCALE_NAME), nullptr)
            << "run with LOCPATH set to the build's locale tree";
        ASSERT_STREQ(nl_langinfo(CODESET), "EUC-JP");
    }
};

// Bulk decoding takes each character's length from its lead byte and skips
// the check that it converts back: both must hold for every sequence the
// converter accepts.
TEST_F(Text, EveryAcceptedSequenceIsAsLongAsItsLeadByteSaysAndConvertsBack)
{
    long accepted = 0;
    for (unsigned lead = 0; lead < 256; ++lead)
        for (unsigned second = 0; second < 256; ++second)
            for (unsigned third = 0; third < (lead == 0x8F ? 256u : 1u); ++third) {
                const char bytes[] = {static_cast<char>(lead), static_cast<char>(second),
                                      static_cast<char>(third)};
                wchar_t wc;
                std::mbstate_t state{};
                std::size_t length = std::mbrtowc(&wc, bytes, sizeof bytes, &state);
                if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2))
                    continue;
                length = length == 0 ? 1 : length;
                ++accepted;
                char back[MB_LEN_MAX];
                std::mbstate_t back_state{};
                const std::size_t back_length = std::wcrtomb(back, wc, &back_state);
                ASSERT_EQ(length, euc_jp_length(static_cast<unsigned char>(lead)))
                    << std::hex << lead << ' ' << second << ' ' << third;
                ASSERT_EQ(std::string(back, back_length), std::string(bytes, length))
                    << std::hex << lead << ' ' << second << ' ' << third;
            }
    EXPECT_GT(accepted, 10000);  // the converter was there to ask
}

TEST_F(Text, OffsetsOfEveryKindOfCharacterAcrossNulBytes)
{
    // "a", NUL, half-width katakana, JIS X 0212, NUL, JIS X 0208, a byte of
    // the single-byte C1 range.
    const std::string bytes("a\0\x8E\xB1\x8F\xB0\xA1\0\xA4\xA2\x90", 11);
    Codec codec(Encoding::locale);
    Line line;
    codec.decode(bytes, {"test", 1}, line);
    EXPECT_EQ(line.text, std::wstring(L"a\0\uFF71\u4E02\0\u3042\u0090", 7));
    EXPECT_EQ(line.offsets, (std::vector<std::size_t>{0, 1, 2, 4, 7, 8, 10, 11}));
    EXPECT_EQ(line.slice(2, 4), "\x8E\xB1\x8F\xB0\xA1");
}

}  // namespace
}  // namespace kivrande::tool
