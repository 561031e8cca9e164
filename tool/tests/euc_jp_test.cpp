// The EUC-JP table made from glibc's charmap against glibc's iconv, which
// decodes everything the table does not list.
#include "characters.h"
#include "codec.h"
#include "euc_jp.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <optional>
#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

// Every code of one, two and three bytes that EUC-JP could have.
std::vector<std::string> every_code()
{
    std::vector<std::string> codes;
    for (unsigned lead = 0; lead < 256; ++lead) {
        if (lead != '\n')
            codes.emplace_back(1, static_cast<char>(lead));
        for (unsigned second = 0x80; second < 256; ++second) {
            codes.push_back({static_cast<char>(lead), static_cast<char>(second)});
            if (lead == 0x8F)
                for (unsigned third = 0xA1; third < 0xFF; ++third)
                    codes.push_back({static_cast<char>(lead), static_cast<char>(second),
                                     static_cast<char>(third)});
        }
    }
    return codes;
}

// What iconv reads the whole of `bytes` as, or nothing where it does not.
std::optional<std::wstring> read_by_iconv(iconv_t cd, const std::string& bytes)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    wchar_t out[16];
    char* source = const_cast<char*>(bytes.data());
    std::size_t source_left = bytes.size();
    char* target = reinterpret_cast<char*>(out);
    std::size_t target_left = sizeof out;
    if (iconv(cd, &source, &source_left, &target, &target_left) == static_cast<std::size_t>(-1) ||
        source_left != 0)
        return std::nullopt;
    return std::wstring(out, (sizeof out - target_left) / sizeof(wchar_t));
}

TEST(EucJpTable, EveryCodeItListsIsTheCharacterIconvReads)
{
    const iconv_t cd = iconv_open("WCHAR_T", "EUC-JP");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    long listed = 0;
    for (const std::string& code : every_code()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(code.data());
        wchar_t character = 0;
        std::size_t length = 0;
        if (euc_jp::next(bytes, code.size(), character, length) != euc_jp::Found::character ||
            length != code.size())
            continue;
        ++listed;
        EXPECT_EQ(read_by_iconv(cd, code), std::wstring(1, character)) << hex_bytes(code);
    }
    iconv_close(cd);
    EXPECT_GT(listed, 13000);  // the charmap's codes, not only ASCII
}

// With the table's codes and without: every code reads as iconv reads it,
// before and after a run of JIS X 0208 and inside one at each of the
// places four codes are read together from, and what iconv refuses is an
// error. So too once the codec knows the widths, and reads the codes of
// one column apart from the others.
TEST(EucJpTable, TheCodecReadsEveryCodeAsIconvDoes)
{
    const iconv_t cd = iconv_open("WCHAR_T", "EUC-JP");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    Codec plain("EUC-JP"), laid_out("EUC-JP");
    const Characters characters(true);
    std::vector<std::uint8_t> widths(0x10000);
    characters.bmp_widths(widths);
    laid_out.take_widths(widths);
    const std::string kana = "\xA4\xA2";
    for (const std::string& code : every_code()) {
        // "a", the code, kana; and "a", one to four kana, the code, four
        // kana, "x".
        std::string alone = "a";
        alone += code;
        alone += kana;
        std::vector<std::string> lines{alone};
        for (std::size_t before = 1; before <= 4; ++before) {
            std::string line = "a";
            for (std::size_t k = 0; k < before; ++k)
                line += kana;
            line += code;
            for (std::size_t k = 0; k < 4; ++k)
                line += kana;
            lines.push_back(line + 'x');
        }
        for (const std::string& line : lines) {
            const std::optional<std::wstring> expected = read_by_iconv(cd, line);
            for (Codec* codec : {&plain, &laid_out}) {
                Text text;
                const Codec::Decoded result = codec->decode(line, false, text);
                codec->reset_input();
                if (!expected) {
                    EXPECT_TRUE(result.error) << hex_bytes(line);
                    continue;
                }
                ASSERT_FALSE(result.error) << hex_bytes(line);
                EXPECT_EQ(std::wstring_view(text.chars), *expected) << hex_bytes(line);
                ASSERT_EQ(text.bytes, line);
                // Each character's bytes read alone as that character.
                for (std::size_t i = 0; i < text.size(); ++i)
                    EXPECT_EQ(read_by_iconv(cd, std::string(text.slice(i, i + 1))),
                              std::wstring_view(text.chars).substr(i, 1))
                        << hex_bytes(line) << " character " << i;
            }
        }
    }
    iconv_close(cd);
}

TEST(EucJpTable, OffsetsOfEveryKindOfCharacterAcrossNulBytes)
{
    // "a", NUL, half-width katakana, JIS X 0212, NUL, JIS X 0208, a byte of
    // the single-byte C1 range.
    const std::string bytes("a\0\x8E\xB1\x8F\xB0\xA1\0\xA4\xA2\x90", 11);
    Codec codec("euc-jp");
    Text text;
    EXPECT_FALSE(codec.decode(bytes, false, text).error);
    EXPECT_EQ(std::wstring_view(text.chars), std::wstring(L"a\0\uFF71\u4E02\0\u3042\u0090", 7));
    EXPECT_EQ(text.offsets, (Text::Offsets{0, 1, 2, 4, 7, 8, 10, 11}));
    EXPECT_EQ(text.slice(2, 4), "\x8E\xB1\x8F\xB0\xA1");
}

}  // namespace
}  // namespace kivrande::tool
