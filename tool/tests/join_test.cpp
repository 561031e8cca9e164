// join: each paragraph on one line, with the seam between its lines.
#include "test_support.h"

#include <gtest/gtest.h>

namespace kivrande::tool {
namespace {

using Join = Layout;

// What Japanese typography writes where two lines meet.
TEST_F(Join, JoinPutsAtEachSeamWhatJapaneseTypographyWrites)
{
    struct Seam {
        const char* lines;
        const char* joined;
    } const cases[] = {
        {"This is\n  a test,  \nand more\n", "This is a test, and more"},
        // Nothing after punctuation that carries its own space, nor before
        // an opening bracket, whatever is on the other side, nor inside ——
        // and …… (JOIN3).
        {"文。\nabc\n", "文。abc"},
        {"ここで—\n—そして\n", "ここで——そして"},
        {"待って…\n…\n", "待って……"},
        {"場合は、\n/etc/squid\n", "場合は、/etc/squid"},
        {"（注）\nnote\n", "（注）note"},
        {"see\n「this」\n", "see「this」"},
        {"文、\n「引用」\n", "文、「引用」"},
        {"ｶﾀ｡\nabc\n", "ｶﾀ｡abc"},
        // A space where a letter of an alphabetic script meets a Japanese
        // one, or another beyond ASCII (JOIN4).
        {"日本語\nEnglish\n", "日本語 English"},
        {"word\n日本\n", "word 日本"},
        {"サーバー\napache\n", "サーバー apache"},
        {"10\n個\n", "10 個"},
        {"café\n日本\n", "café 日本"},
        {"Москва\nи Петербург\n", "Москва и Петербург"},
        // And between two characters that are neither ASCII nor Japanese
        // (JOIN5).
        {"한국어\n텍스트\n", "한국어 텍스트"},
        {"»\n«\n", "» «"},
        // Elsewhere the module's delimiter (JOIN2).
        {"文。\nこれ\n", "文。これ"},
        {"日本\n語\n", "日本語"},
        {"ｶﾀ\nカナ\n", "ｶﾀ カナ"},
        {"は\n/usr/bin\n", "は /usr/bin"},
        {"  indented\ntext  \n", "  indented text  "},
        {"one\n  \ntwo\n", "one|  |two"},
    };
    for (const Seam& c : cases)
        EXPECT_EQ(run("join", c.lines), c.joined) << c.lines;
}

}  // namespace
}  // namespace kivrande::tool
