// UTF-8 as the tool reads and writes it itself.
#include "utf8.h"

#include "hex.h"

#include <gtest/gtest.h>

#include <string>

namespace kivrande::tool {
namespace {

TEST(Utf8, CharactersWithoutAnEucJpFormAreOrdinaryCharacters)
{
    const std::string bytes = "— • ① € ¥ \u00A0 😀 한 𠮷 \u203E";
    Text text;
    EXPECT_FALSE(decode_utf8(bytes, false, text, false).error);
    EXPECT_EQ(std::wstring_view(text.chars), L"— • ① € ¥ \u00A0 😀 한 𠮷 \u203E");
    std::string back;
    EXPECT_TRUE(encode_utf8(text.chars, back));
    EXPECT_EQ(back, bytes);
}

// Every three-byte form and its neighbours in lead and continuation bytes,
// before and after a run of kana and inside one, as Unicode has them: lead
// E0 wants A0 to BF next, ED 80 to 9F (no surrogates), the rest 80 to BF.
TEST(Utf8, ThreeByteFormsAreReadAsUnicodeDefinesThem)
{
    const std::string kana = "\xE3\x81\x82";
    const unsigned probes[] = {0x00, 0x41, 0x7F, 0x80, 0x81, 0x8F, 0x90, 0x9F,
                               0xA0, 0xA1, 0xBE, 0xBF, 0xC0, 0xE3, 0xFF};
    for (unsigned lead = 0xE0; lead <= 0xEF; ++lead) {
        for (unsigned second : probes) {
            for (unsigned third : probes) {
                const std::string form{static_cast<char>(lead), static_cast<char>(second),
                                       static_cast<char>(third)};
                const unsigned low = lead == 0xE0 ? 0xA0 : 0x80, high = lead == 0xED ? 0x9F : 0xBF;
                const bool valid = second >= low && second <= high && third >= 0x80 && third <= 0xBF;
                const auto value = static_cast<wchar_t>((lead & 0x0Fu) << 12 | (second & 0x3Fu) << 6 |
                                                        (third & 0x3Fu));
                // After "a" and none to four kana, before five kana and "x":
                // at each place in the groups of forms read together.
                for (std::size_t kana_before = 0; kana_before <= 4; ++kana_before) {
                    std::string line = "a";
                    std::wstring chars = L"a";
                    for (std::size_t k = 0; k < kana_before; ++k) {
                        line += kana;
                        chars += L'あ';
                    }
                    const std::size_t form_at = line.size();
                    line += form;
                    chars += value;
                    for (int k = 0; k < 5; ++k) {
                        line += kana;
                        chars += L'あ';
                    }
                    line += 'x';
                    chars += L'x';
                    Text text;
                    const Decoded result = decode_utf8(line, false, text, false);
                    if (!valid) {
                        ASSERT_TRUE(result.error) << hex_bytes(line);
                        EXPECT_EQ(result.error->offset, form_at) << hex_bytes(line);
                        continue;
                    }
                    ASSERT_FALSE(result.error) << hex_bytes(line);
                    EXPECT_EQ(std::wstring_view(text.chars), chars) << hex_bytes(line);
                    Text::Offsets offsets{0};
                    for (std::size_t k = 0; k <= kana_before + 6; ++k)  // the forms, then "x"
                        offsets.push_back(static_cast<std::uint32_t>(1 + 3 * k));
                    offsets.push_back(static_cast<std::uint32_t>(line.size()));
                    EXPECT_EQ(text.offsets, offsets) << hex_bytes(line);
                }
            }
        }
    }
}

}  // namespace
}  // namespace kivrande::tool
