// fill: paragraphs reflowed.
#include "test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace kivrande::tool {
namespace {

using Fill = Layout;

TEST_F(Fill, FillReflowsParagraphs)
{
    expect("fill", {
        {"This is\na test of\nfill.\n", 20, "This is a test of\nfill.\n"},
        // Each run of white space one space; a single space stays as read.
        {"one  two\tthree\u3000four \t five \nsix  seven \n", 80,
         "one two three four five six seven\n"},
        {"日本語の\n文章です。\n\nnext\n", 20, "日本語の文章です。\n\nnext\n"},
        // A change of indentation ends a paragraph: a heading stays apart.
        {"説明\n   本文の一行目\n   二行目\n", 30, "説明\n   本文の一行目二行目\n"},
        {"  first line of\nthe rest of it here\n", 40, "  first line of\nthe rest of it here\n"},
        // A first-line indent of ideographic spaces (字下げ) is the first
        // row's alone.
        {"\u3000日本語の段落の一行目で\nその続きです。\n", 14,
         "\u3000日本語の段落\nの一行目でその\n続きです。\n"},
        // A list item starts a paragraph, and its rows line up under its text.
        {"- one two three four\n- five\n", 10, "- one two\n  three\n  four\n- five\n"},
        {"・項目の一つ目です\n・二つ目\n", 12, "・項目の一つ\n  目です\n・二つ目\n"},
        {"1. first item here\n2) second\n", 12, "1. first\n   item here\n2) second\n"},
        {"①まる\n（2）かっこ\n", 20, "①まる\n（2）かっこ\n"},
        {"text\n㉑まる\n１．ぜんかく\n(3) paren\n• dot\n+ plus\n※ note\n", 30,
         "text\n㉑まる\n１．ぜんかく\n(3) paren\n• dot\n+ plus\n※ note\n"},
        // A quote prefix stays on every row.
        {"> quoted text that\n> goes on\n", 12, "> quoted\n> text that\n> goes on\n"},
        {"> quoted\n>> deeper\n", 20, "> quoted\n>> deeper\n"},
        {"a\n  b\n  c\n    d\n", 20, "a\n  b c\n    d\n"},
        // Indentation is its columns: spaces and a tab to the next stop as
        // deep as a tab alone.
        {"  \tone\n\ttwo\n", 20, "  \tone two\n"},
        // An item's second line sets the hanging indent of its rows.
        {"- item text\n    goes on here\n", 14, "- item text\n    goes on\n    here\n"},
        {"crlf\r\nlines\r\n", 20, "crlf lines\r\n"},
        // Each paragraph's rows take its own prefix, of as many characters
        // as the one before it or not.
        {"  aaa bbb ccc\n  ddd\n\n\t aaa bbb\n\t ccc\n\n  aaa bbb ccc\n", 12,
         "  aaa bbb\n  ccc ddd\n\n\t aaa\n\t bbb\n\t ccc\n\n  aaa bbb\n  ccc\n"},
        // Only breaks that joining undoes: none after a hyphen in a word,
        // and a token wider than a row runs past the width, whole.
        {"burn track-at-once now\n", 14, "burn\ntrack-at-once\nnow\n"},
        {"see https://www.example.org/docs/guide/ and\nthis\n", 20,
         "see\nhttps://www.example.org/docs/guide/\nand this\n"},
        {"    /usr/share/doc/kivrande/README.md\n", 12, "    /usr/share/doc/kivrande/README.md\n"},
        // Nor inside a word of letters of another script, between which join
        // puts nothing (FOLD2).
        {"Достопримечательность\n", 8, "Достопримечательность\n"},
    }, false);
}

// A procmail recipe of a manual page: no row may begin with its "* "
// conditions, which would read as list items when filled again, but one
// may begin with a negation after white space (FOLD9), so that no row
// runs past the width.
TEST_F(Fill, ARowBeginsWithANegationRatherThanPassTheWidth)
{
    expect("fill", {
        {"気を付けること。:0 * !^From +YOUR_USERNAME * !^Subject:.*Re: * !^FROM_DAEMON * "
         "^Subject:.*retrieve\n",
         40,
         "気を付けること。:0 * !^From\n+YOUR_USERNAME * !^Subject:.*Re: *\n"
         "!^FROM_DAEMON * ^Subject:.*retrieve\n"},
        {"* !^X-Loop: yourname@your.main.mail.address * !^Subject:.*Re: * !^FROM_DAEMON * "
         "!^Subject: send file .*[/.]\\.\n",
         72,
         "* !^X-Loop: yourname@your.main.mail.address * !^Subject:.*Re: *\n"
         "  !^FROM_DAEMON * !^Subject: send file .*[/.]\\.\n"},
        // An exclamation mark still ends what it follows: "!!" and "! " are none.
        {"wow wow !! yes\n", 8, "wow\nwow !!\nyes\n"},
        {"wow wow ! yes\n", 8, "wow\nwow !\nyes\n"},
        // What follows the mark decides, not the pair across the space.
        {"ab !^cd efgb !!\n", 6, "ab\n!^cd\nefgb !!\n"},
    }, false);
}

// A window of the line that ends in white space leaves the run for what
// follows it to settle, even where that is a piece of a few characters.
TEST_F(Fill, WhiteSpaceAtAWindowsEdgeTakesTheSeamOfWhatFollows)
{
    const std::size_t window = 97;
    std::string kana, latin;
    for (int i = 0; i < 31; ++i)
        kana += "あ";
    latin.assign(93, 'x');
    Settings settings;
    settings.width = 200;
    for (const auto& [input, output] : {std::pair{kana + "    文章\n", kana + "文章\n"},
                                        std::pair{latin + "    ab\n", latin + " ab\n"}}) {
        ASSERT_EQ(input.find(' '), window - 4);
        EXPECT_EQ(run("fill", input, settings, "UTF-8", false, window), output);
    }
}

}  // namespace
}  // namespace kivrande::tool
