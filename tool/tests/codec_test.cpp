// The Codec: which decoder and encoder an encoding takes, the errors it
// finds, what it can write, and the lines it reads plainly.
#include "codec.h"

#include "euc_jp.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <algorithm>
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
