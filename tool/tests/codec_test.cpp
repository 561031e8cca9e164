// Decoding to Unicode and back, and what the bulk decoding relies on in
// glibc's converters.
#include "codec.h"
#include "encoding_hint.h"
#include "euc_jp.h"
#include "hex.h"
#include "shift_state.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <random>
#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

Text decoded(Codec& codec, const std::string& bytes)
{
    Text text;
    const Codec::Decoded result = codec.decode(bytes, false, text);
    EXPECT_FALSE(result.error) << hex_bytes(bytes);
    return text;
}

// Bulk decoding takes each character's length from its first byte: every
// sequence the converter accepts must be as long as that says, or the
// decoder must notice and go one character at a time.
TEST(Codec, EverySequenceTheConverterAcceptsDecodesWithItsOwnBytes)
{
    for (const char* name : {"EUC-JP", "EUC-JP-MS", "SHIFT_JIS", "CP932"}) {
        Codec codec(name);
        long accepted = 0;
        for (unsigned lead = 0; lead < 256; ++lead) {
            for (unsigned second = 0x20; second < 256; ++second) {
                for (unsigned third = 0xA1; third < (lead == 0x8F ? 0xFFu : 0xA2u); ++third) {
                    const std::string bytes{static_cast<char>(lead), static_cast<char>(second),
                                            static_cast<char>(third), 'x'};
                    Text text;
                    const Codec::Decoded result = codec.decode(bytes, false, text);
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
                }
            }
        }
        EXPECT_GT(accepted, 10000) << name;
    }
}

TEST(Codec, CharactersWithoutAnEucJpFormAreOrdinaryCharacters)
{
    Codec utf8("UTF-8");
    const Text text = decoded(utf8, "— • ① € ¥ \u00A0 😀 한 𠮷 \u203E");
    EXPECT_EQ(std::wstring_view(text.chars), L"— • ① € ¥ \u00A0 😀 한 𠮷 \u203E");
    std::string back;
    EXPECT_TRUE(utf8.encode(text.chars, back));
    EXPECT_EQ(back, text.bytes);
}

TEST(Codec, OffsetsOfEveryKindOfCharacterAcrossNulBytes)
{
    // "a", NUL, half-width katakana, JIS X 0212, NUL, JIS X 0208, a byte of
    // the single-byte C1 range.
    const std::string bytes("a\0\x8E\xB1\x8F\xB0\xA1\0\xA4\xA2\x90", 11);
    Codec codec("euc-jp");
    const Text text = decoded(codec, bytes);
    EXPECT_EQ(std::wstring_view(text.chars), std::wstring(L"a\0\uFF71\u4E02\0\u3042\u0090", 7));
    EXPECT_EQ(text.offsets, (Text::Offsets{0, 1, 2, 4, 7, 8, 10, 11}));
    EXPECT_EQ(text.slice(2, 4), "\x8E\xB1\x8F\xB0\xA1");
}

// Every three-byte form and its neighbours in lead and continuation bytes,
// before and after a run of kana and inside one, as Unicode has them: lead
// E0 wants A0 to BF next, ED 80 to 9F (no surrogates), the rest 80 to BF.
TEST(Codec, ThreeByteFormsAreReadAsUnicodeDefinesThem)
{
    Codec codec("UTF-8");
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
                    const Codec::Decoded result = codec.decode(line, false, text);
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

// A line reads plainly where each of its characters, as the decoder finds
// them, is printable ASCII or one of the common forms of more bytes: in
// UTF-8 three bytes led by E1 to EF but ED, in EUC-JP a code of JIS X 0208
// that the charmap lists; and such a line is beyond ASCII where one of its
// bytes is. Lines of pieces that are such forms, and pieces that are not or
// that only others make into one.
TEST(Codec, LinesReadPlainlyAreThoseOfPrintableAsciiAndTheCommonFormsAlone)
{
    struct Encoding {
        const char* name;
        std::vector<std::string> pieces;
    };
    const Encoding encodings[] = {
        {"UTF-8",
         {"a", " ", "~", "\xE3\x81\x82", "\xE4\xB8\x80", "\xEF\xBD\xB1", "\t", "\x7F", "\xC3\xA9",
          "\xED\x9F\xBF", "\xE0\xA0\x80", "\xF0\x9F\x98\x80", "\xE3\x81", "\x81", "\xFF",
          std::string(1, '\0')}},
        {"EUC-JP",
         {"a", " ", "~", "\xA4\xA2", "\xB0\xEC", "\xA1\xA1", "\t", "\x7F", "\x8E\xB1", "\x8F\xB0\xA1",
          "\xA9\xA1", "\xA4", "\xFE", "\xFF", "\x80", std::string(1, '\0')}},
    };
    const auto plain = [](Codec& codec, const std::string& line) {
        Text text;
        if (codec.decode(line, false, text).error)
            return false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::string_view form = text.slice(i, i + 1);
            const auto lead = static_cast<unsigned char>(form[0]);
            const bool common = codec.is_utf8()
                                    ? form.size() == 3 && lead >= 0xE1 && lead != 0xED
                                    : form.size() == 2 &&
                                          euc_jp::jis_x0208_listed_at(lead, static_cast<unsigned char>(form[1]));
            if (!(form.size() == 1 && lead - 0x20u < 0x5Fu) && !common)
                return false;
        }
        return true;
    };
    // A seed of its own: the same lines on every run, so that a failure is
    // seen again.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937 random(7);
    for (const Encoding& encoding : encodings) {
        Codec codec(encoding.name);
        int plain_lines = 0;
        for (int i = 0; i < 20000; ++i) {
            std::string line;
            const auto pieces = random() % 24;
            // Mostly the first six, the plain ones, so that many lines are.
            for (unsigned k = 0; k < pieces; ++k)
                line += encoding.pieces[random() % 16 < 14 ? random() % 6 : random() % encoding.pieces.size()];
            const bool expected = plain(codec, line);
            plain_lines += expected ? 1 : 0;
            ASSERT_EQ(codec.reads_plainly(line), expected) << encoding.name << " " << hex_bytes(line);
            const bool beyond_ascii = std::any_of(line.begin(), line.end(), [](char byte) {
                return static_cast<unsigned char>(byte) >= 0x80;
            });
            using Plain = Codec::Plain;
            ASSERT_EQ(codec.plainness(line),
                      !expected ? Plain::no : beyond_ascii ? Plain::beyond_ascii : Plain::ascii)
                << encoding.name << " " << hex_bytes(line);
        }
        EXPECT_GT(plain_lines, 2000) << encoding.name;
    }
}

TEST(Codec, BadSequencesAreFoundWhereTheyAre)
{
    struct Case {
        const char* encoding;
        std::string bytes;
        std::size_t offset, length, decoded;
        bool incomplete;
    } const cases[] = {
        {"UTF-8", "ok\xC3(", 2, 1, 2, false},
        {"UTF-8", "a\xE6\x97", 1, 2, 1, true},
        {"UTF-8", "\xED\xA0\x80", 0, 1, 0, false},  // a surrogate
        {"UTF-8", "\xC0\xAF", 0, 1, 0, false},      // overlong
        {"EUC-JP", "\xA4\xA2\xFF", 2, 1, 1, false},
        {"EUC-JP", "\xA4\x41", 0, 2, 0, false},
        {"EUC-JP", "\xA4\xA2\xA4", 2, 1, 1, true},
        {"SHIFT_JIS", "\x82\xA0\x82", 2, 1, 1, true},
    };
    for (const Case& c : cases) {
        Codec codec(c.encoding);
        Text text;
        const Codec::Decoded result = codec.decode(c.bytes, false, text);
        ASSERT_TRUE(result.error) << c.encoding << ' ' << hex_bytes(c.bytes);
        EXPECT_EQ(result.error->offset, c.offset) << hex_bytes(c.bytes);
        EXPECT_EQ(result.error->length, c.length) << hex_bytes(c.bytes);
        EXPECT_EQ(result.error->decoded, c.decoded) << hex_bytes(c.bytes);
        EXPECT_EQ(result.error->incomplete, c.incomplete) << hex_bytes(c.bytes);
    }
}

TEST(Codec, ACharacterCutAtTheEndWaitsForTheRest)
{
    for (const char* name : {"UTF-8", "EUC-JP", "SHIFT_JIS", "GB18030"}) {
        Codec codec(name);
        std::string bytes;
        ASSERT_TRUE(codec.encode(L"日本", bytes));
        Text text;
        const Codec::Decoded first = codec.decode(bytes.substr(0, bytes.size() - 1), true, text);
        EXPECT_FALSE(first.error) << name;
        EXPECT_EQ(std::wstring_view(text.chars), L"日") << name;
        const std::string rest = bytes.substr(first.consumed);
        EXPECT_FALSE(codec.decode(rest, false, text).error) << name;
        EXPECT_EQ(std::wstring_view(text.chars), L"日本") << name;
        EXPECT_EQ(text.bytes, bytes) << name;
    }
}

TEST(Codec, AStatefulEncodingEndsEachRowInItsInitialState)
{
    Codec codec("iso-2022-jp");
    EXPECT_TRUE(codec.stateful());
    std::string row;
    ASSERT_TRUE(codec.encode(L"日本", row));
    codec.end_row(row);
    EXPECT_EQ(row, "\x1B$BF|K\\\x1B(B");
    const Text text = decoded(codec, row);
    EXPECT_EQ(std::wstring_view(text.chars), L"日本");
}

TEST(Codec, EncodingsAreIconvsByAnyCaseAndMustKeepAscii)
{
    for (const char* name : {"utf-8", "EUC-JP", "euc-jp-ms", "Shift_JIS", "cp932", "ISO-2022-JP",
                             "latin1"})
        EXPECT_NO_THROW(Codec{name}) << name;
    EXPECT_THROW(Codec{"no-such-encoding"}, std::invalid_argument);
    EXPECT_THROW(Codec{"UTF-16"}, std::invalid_argument);
}

TEST(Codec, AHintNamesTheEncodingTheBytesReadIn)
{
    std::string euc_jp, shift_jis;
    Codec("EUC-JP").encode(L"日本語のテキスト", euc_jp);
    Codec("SHIFT_JIS").encode(L"日本語のテキスト", shift_jis);
    EXPECT_EQ(encoding_that_reads(euc_jp, "UTF-8"), "EUC-JP");
    EXPECT_EQ(encoding_that_reads(shift_jis, "UTF-8"), "SHIFT_JIS");
    EXPECT_EQ(encoding_that_reads("\xFF\xFF\xFF", "UTF-8"), std::nullopt);
}

// A sequence that stands for two characters: JIS X 0213's kana with the
// combining semi-voiced mark. glibc hands the second one back on every call
// that has room for one character only.
TEST(Codec, ACombinedPairIsTwoCharactersOfOneSequence)
{
    for (const auto& [name, pair] : {std::pair{"EUC-JISX0213", "\xA4\xF7"},
                                     std::pair{"SHIFT_JISX0213", "\x82\xF5"}}) {
        Codec codec(name);
        const Text text = decoded(codec, std::string(pair) + "x");
        EXPECT_EQ(std::wstring_view(text.chars), L"か\u309Ax") << name;
        EXPECT_EQ(text.offsets, (Text::Offsets{0, 2, 2, 3})) << name;
    }
}

TEST(Codec, ShiftStateSaysHowToGetBackIntoAStateAndOutOfIt)
{
    struct Case {
        std::string bytes, escapes, to_initial;
    } const cases[] = {
        {"", "", ""},
        {"\x1B$B$\"", "\x1B$B", "\x1B(B"},
        {"\x1B$B$\"\x1B(Bx", "", ""},
        {"\x1B(J~", "\x1B(J", "\x1B(B"},
        {"\x1B$(Q$w", "\x1B$(Q", "\x1B(B"},
        // ISO-2022-JP-2's G2 for single shifts, which need no return.
        {"\x1B.A\x1BN" "A", "\x1B.A", ""},
        {"\x1B$)C\x0E!!", "\x1B$)C\x0E", "\x0F"},
    };
    for (const Case& c : cases) {
        ShiftState state;
        // An escape cut between two pieces is followed all the same.
        for (const char byte : c.bytes)
            state.follow(std::string_view(&byte, 1));
        EXPECT_EQ(hex_bytes(state.escapes()), hex_bytes(c.escapes)) << hex_bytes(c.bytes);
        EXPECT_EQ(hex_bytes(state.to_initial()), hex_bytes(c.to_initial)) << hex_bytes(c.bytes);
    }
}

TEST(Codec, WhatIsWrittenInOneByteAndWhatCannotBeWritten)
{
    Codec shift_jis("SHIFT_JIS"), jis("ISO-2022-JP"), utf8("UTF-8");
    const std::wstring_view asked = L"\u203Eαあé";
    EXPECT_EQ(shift_jis.written_in_one_byte(asked), std::vector<wchar_t>{L'\u203E'});
    EXPECT_EQ(jis.written_in_one_byte(asked), std::vector<wchar_t>{L'\u203E'});
    EXPECT_EQ(utf8.written_in_one_byte(asked), std::vector<wchar_t>{});

    Codec jis3("ISO-2022-JP-3");
    const std::wstring_view pair = L"xか\u309Ay";
    EXPECT_EQ(jis3.first_unwritable(pair, 0, true), std::wstring_view::npos);
    EXPECT_EQ(jis3.first_unwritable(pair, 0, false), 2u);
    EXPECT_EQ(jis3.first_unwritable(L"x\u309A", 0, true), 1u);
}

}  // namespace
}  // namespace kivrande::tool
