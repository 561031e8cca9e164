// check: where a writer's rows break the rules of the layout.
#include "test_support.h"

#include "codec.h"
#include "row_check.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kivrande::tool {
namespace {

class Check : public Layout {
protected:
    // The findings for `input`, each "LINE:COLUMN rule", joined with " | ".
    static std::string found(const std::string& input, int width, Settings settings = {},
                             const std::string& encoding = "UTF-8",
                             std::size_t window = LineReader::default_window)
    {
        settings.width = width;
        std::istringstream lines(run("check", input, settings, encoding, false, window));
        std::string line, findings;
        while (std::getline(lines, line)) {
            // test:LINE:COLUMN: RULE: message
            const std::size_t place = line.find(':') + 1;
            const std::size_t rule = line.find(": ", place) + 2;
            const std::size_t message = line.find(':', rule);
            findings += (findings.empty() ? "" : " | ") + line.substr(place, rule - 2 - place) +
                        ' ' + line.substr(rule, message - rule);
        }
        return findings;
    }
    static Settings with_phrases()
    {
        Settings settings;
        settings.phrases = true;
        return settings;
    }

    struct Case {
        std::string input;
        int width;
        std::string findings;
    };
    static void expect_found(std::initializer_list<Case> cases, const Settings& settings = {})
    {
        for (const Case& c : cases)
            EXPECT_EQ(found(c.input, c.width, settings), c.findings) << c.input << " at " << c.width;
    }
};

// Columns count the bytes of the line in UTF-8 before the character, from 1.
TEST_F(Check, WidthAtTheFirstCharacterPastIt)
{
    expect_found({
        {"あいうえおかきくけこ\n", 10, "1:16 width"},
        {"abcdefghij\n", 10, ""},
        // The prefix counts, trailing white space does not, and an
        // overstrike takes the columns of one character.
        {"    abcdefgh\n", 10, "1:11 width"},
        {"abcdefghij   \n", 10, "1:11 space"},
        {"a\bab\bbc\bcd\bde\bef\bfg\bgh\bhi\bij\bj\n", 10, ""},
        // A tab runs to the next multiple of 8, and is one byte.
        {"\tab\n", 10, ""},
        {"\tabc\n", 8, "1:2 width"},
        // Each row of a paragraph, its last too.
        {"one two\nthree four five six seven\n", 10, "2:12 width"},
    });
}

TEST_F(Check, StartAndEndWhereTheLineRulesKeepACharacter)
{
    expect_found({
        {"日本語の文章\n。次の文\n", 20, "2:1 start"},
        {"文章の「\nかぎ括弧」です\n", 20, "1:10 end"},
        // Strict rules: ASCII kept from a row's start beside Japanese text,
        // across the space the seam puts there too.
        {"これは例\n) です\n", 20, "2:1 start"},
        {"see\n」です\n", 20, "2:1 start"},
        // No row begins with …, nor with a mark of the character before
        // it, which the seam's space would otherwise hide.
        {"ここで……\n……そして\n", 20, "2:1 start"},
        {"cafe\n\u0301 au lait\n", 20, "2:1 start"},
        // A paragraph's first row, and a line that begins a paragraph, may
        // begin with anything; a blank line ends the paragraph.
        {"。から始まる\n", 20, ""},
        {"段落\n\n。次\n", 20, ""},
    });
}

TEST_F(Check, StartFollowsTheLineRulesInForce)
{
    Settings builtin;
    builtin.strict = false;
    // The module's lists alone keep no ASCII from a row's start: the row
    // could take it.
    EXPECT_EQ(found("これは例\n) です\n", 20), "2:1 start");
    EXPECT_EQ(found("これは例\n) です\n", 20, builtin), "1:10 loose");
}

TEST_F(Check, SplitInsideAWordThatNoRuleBreaks)
{
    expect_found({
        // Letters of an alphabetic script meet with a space for their
        // seam: two words, as fill joins them.
        {"Досто\nпримечательность\n", 40, "1:9 loose"},
        // A URL or path broken where fold breaks one that does not fit,
        // though it fits a row of its own; not one wider than a row.
        {"see http://example.org/\ndocs/guide.html now\n", 36, "1:23 split"},
        {"config /etc/kivrande/\nrules.conf here\n", 30, "1:21 split"},
        {"see http://example.org/\ndocs/guide.html now\n", 30, ""},
        // A slash that stands alone, or words after white space, are no URL.
        {"this /\nthat\n", 8, ""},
        {"increment (x)/\ndecrement\n", 20, ""},
        // A katakana word cut where fill would have ended the row later,
        // and so loose as well; not where the row is full.
        {"ボタンのキャン\nセル\n", 40, "1:19 loose | 1:19 split"},
        {"ボタンのキャン\nセル\n", 14, ""},
    });
}

TEST_F(Check, LooseWhereFillWouldTakeMore)
{
    expect_found({
        {"short line here\nand another one\n", 40, "1:15 loose"},
        {"short line here\nand another one\n", 18, ""},
        {"日本語の\n文章です。\n", 20, "1:10 loose"},
        // The row is full: what begins the next does not fit.
        {"日本語の文\n章です。\n", 10, ""},
        // A paragraph's last row, and a row before a list item or a line
        // indented otherwise, which begin paragraphs of their own.
        {"one\n\ntwo\n", 40, ""},
        {"one\n- two\n", 40, ""},
        {"one\n  two\n", 40, ""},
        // Quoted rows are judged after their prefix.
        {"> one\n> two\n", 40, "1:5 loose"},
        // A row that fill ends early so that the next is not left loose.
        {"指定されたパッケージの制御ファイル\n(や他の情報) を表示: dpkg --info\nfoo_VVV-RRR.deb\n", 40, ""},
    });
}

TEST_F(Check, SpaceAtARowsEnd)
{
    expect_found({
        {"trailing \nnext\n", 8, "1:9 space"},
        {"tab\t\n", 8, "1:4 space"},
        // A line of white space alone is a blank line, not a row.
        {"one\n   \ntwo\n", 8, ""},
        // Joined, the rows get no space after 、: the seam writes none.
        {"設定は、\nLinux では\n", 12, ""},
    });
}

TEST_F(Check, ColumnsInEachUnitAndEncoding)
{
    const std::string text = "\tあい\u00E9ab\n";
    Settings settings;
    settings.column_unit = ColumnUnit::byte;
    EXPECT_EQ(found(text, 13, settings), "1:10 width");
    settings.column_unit = ColumnUnit::character;
    EXPECT_EQ(found(text, 13, settings), "1:5 width");
    settings.column_unit = ColumnUnit::display;
    EXPECT_EQ(found(text, 13, settings), "1:14 width");
    // In EUC-JP the bytes counted are still UTF-8's, as an editor holds
    // the text.
    EXPECT_EQ(found("\tあいab\n", 13), "1:9 width");
    EXPECT_EQ(found("\t\xA4\xA2\xA4\xA4" "ab\n", 13, {}, "EUC-JP"), "1:9 width");
    std::string euc_jp;
    ASSERT_TRUE(Codec("EUC-JP").encode(L"文章の「\nかぎ括弧」\n", euc_jp));
    EXPECT_EQ(found(euc_jp, 20, {}, "EUC-JP"), "1:10 end");
}

TEST_F(Check, ALineInPiecesIsJudgedAsWhole)
{
    // Windows of a few bytes: the width at its place, the ends of the row
    // beside the rows around it.
    const std::string text = "日本語の文章です\n。abcdefghijklmnopqrstuvwxyz\nend\n";
    EXPECT_EQ(found(text, 20, {}, "UTF-8", 8), found(text, 20));
    EXPECT_EQ(found(text, 20), "2:1 start | 2:22 width");
    // A row too long to hold whole still has its width and its ends.
    const std::string giant = "文章の「\n" + std::string(200'000, 'x') + "」\n";
    EXPECT_EQ(found(giant, 80, {}, "UTF-8", 4096), "1:10 end | 2:81 width");
}

TEST_F(Check, PhrasesJudgeTheRowsFillPhrasesWouldMake)
{
    Settings phrases = with_phrases();
    phrases.width = 20;
    // What fill --phrases makes passes; the same text broken inside a
    // phrase where a row between phrases fits does not.
    const std::string text = "私はその人を常に先生と呼んでいた。だから此所でもただ先生と書くだけで本名は打ち明けない。\n";
    const std::string filled = run("fill", text, phrases, "UTF-8", false);
    EXPECT_EQ(found(filled, 20, with_phrases()), "");
    EXPECT_EQ(found("私はその人を常に先生と呼\nんでいた。\n", 40, with_phrases()),
              "1:34 loose | 1:34 split");
    // Without --phrases only the row's fullness counts.
    EXPECT_EQ(found("私はその人を常に先\n生と呼んでいた。\n", 18), "");
    EXPECT_EQ(found("私はその人を常に先\n生と呼んでいた。\n", 18, with_phrases()), "1:25 split");
}

TEST_F(Check, OnlyTheSelectedRules)
{
    Settings settings;
    settings.rules = 1u << static_cast<unsigned>(RowRule::start);
    EXPECT_EQ(found("あいうえおかきく\n。けこ \n", 10, settings), "2:1 start");
}

TEST_F(Check, JsonLinesWithTheRowInAscii)
{
    Settings settings;
    settings.width = 4;
    settings.format = Format::json;
    EXPECT_EQ(run("check", "\"あい\"う\n", settings, "UTF-8", false),
              "{\"file\":\"test\",\"line\":1,\"column\":5,\"rule\":\"width\",\"message\":"
              "\"row is 8 columns wide, more than 4\",\"row\":\"\\\"\\u3042\\u3044\\\"\\u3046\"}\n");
}

// A line that does not decode is reported and ends the paragraph; what was
// found before it goes out first.
TEST_F(Check, ALineThatDoesNotDecodeEndsTheParagraph)
{
    std::vector<std::string> messages;
    Settings settings;
    settings.width = 20;
    EXPECT_EQ(run("check", "one\n\xFF\xFE\n。two\n", settings, "UTF-8", false,
                  LineReader::default_window, &messages),
              "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "test:2:1: invalid UTF-8 byte sequence FF");
}

}  // namespace
}  // namespace kivrande::tool
