// Decoding through iconv, and what the bulk decoding relies on in glibc's
// converters.
#include "iconv_codec.h"

#include "hex.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kivrande::tool {
namespace {

// Bulk decoding takes each character's length from its first byte: every
// sequence the converter accepts must be as long as that says, or the
// decoder must notice and go one character at a time. Each character keeps
// the bytes that the converter, given a byte at a time, takes for it.
TEST(IconvCodec, EverySequenceTheConverterAcceptsDecodesWithItsOwnBytes)
{
    for (const char* name : {"EUC-JP", "EUC-JP-MS", "SHIFT_JIS", "CP932"}) {
        IconvCodec codec(name, family_of(name)), one_at_a_time(name, family_of(name));
        long accepted = 0;
        for (unsigned lead = 0; lead < 256; ++lead) {
            for (unsigned second = 0x20; second < 256; ++second) {
                for (unsigned third = 0xA1; third < (lead == 0x8F ? 0xFFu : 0xA2u); ++third) {
                    const std::string bytes{static_cast<char>(lead), static_cast<char>(second),
                                            static_cast<char>(third), 'x'};
                    Text text;
                    const Decoded result = codec.decode_in_bulk(bytes, false, text);
                    codec.reset_input();
                    if (result.error)
                        continue;
                    ++accepted;
                    ASSERT_EQ(text.bytes, bytes) << name << ' ' << hex_bytes(bytes);
                    ASSERT_EQ(text.offsets.size(), text.size() + 1);
                    std::string again;
                    for (std::size_t i = 0; i < text.size(); ++i)
                        again += text.slice(i, i + 1);
                    ASSERT_EQ(again, bytes) << name << ' ' << hex_bytes(bytes);
                    Text each;
                    ASSERT_FALSE(one_at_a_time.decode_each(bytes, false, each).error);
                    ASSERT_EQ(text.offsets, each.offsets) << name << ' ' << hex_bytes(bytes);
                }
            }
        }
        EXPECT_GT(accepted, 10000) << name;
    }
}

// A sequence that stands for two characters: JIS X 0213's kana with the
// combining semi-voiced mark. glibc hands the second one back on every call
// that has room for one character only.
TEST(IconvCodec, ACombinedPairIsTwoCharactersOfOneSequence)
{
    for (const auto& [name, pair] : {std::pair{"EUC-JISX0213", "\xA4\xF7"},
                                     std::pair{"SHIFT_JISX0213", "\x82\xF5"}}) {
        IconvCodec codec(name, family_of(name));
        Text text;
        EXPECT_FALSE(codec.decode_in_bulk(std::string(pair) + "x", false, text).error) << name;
        EXPECT_EQ(std::wstring_view(text.chars), L"か\u309Ax") << name;
        EXPECT_EQ(text.offsets, (Text::Offsets{0, 2, 2, 3})) << name;
    }
}

}  // namespace
}  // namespace kivrande::tool
