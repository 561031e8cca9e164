// The subtitles command: each cue's text laid out again, the rest of the
// file as it was read; the faults it reports.
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

std::string fixture(const std::string& name)
{
    std::ifstream in(std::string(KIVRANDE_SUBTITLE_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string with_crlf(const std::string& text)
{
    std::string crlf;
    for (const char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    return crlf;
}

// UTF-8 text in another encoding.
std::string in_encoding(const std::string& text, const std::string& encoding)
{
    Codec utf8("UTF-8");
    Text decoded;
    EXPECT_FALSE(utf8.decode(text, false, decoded).error);
    std::string bytes;
    EXPECT_TRUE(Codec(encoding).encode_apart(decoded.chars, bytes));
    return bytes;
}

class Subtitles : public Layout {
protected:
    static std::string laid_out(const std::string& input, const std::string& encoding = "UTF-8",
                                Settings settings = {},
                                std::vector<std::string>* messages = nullptr)
    {
        return run("subtitles", input, settings, encoding, false, LineReader::default_window,
                   messages);
    }
};

// Every cue of the SubRip and the WebVTT sample laid out in two lines of 26
// columns: markup, cue settings and coordinates, NOTE and STYLE blocks, a
// dialogue; as read, with CRLF, after a byte order mark and in CP932. A
// second run changes nothing.
TEST_F(Subtitles, TheSamplesGiveTheExpectedFilesInEveryForm)
{
    struct Form {
        const char* name;
        std::string (*make)(const std::string&);
        const char* encoding;
    } const forms[] = {
        {"as written", [](const std::string& text) { return text; }, "UTF-8"},
        {"CRLF", with_crlf, "UTF-8"},
        {"BOM", [](const std::string& text) { return "\xEF\xBB\xBF" + text; }, "UTF-8"},
        {"CP932", [](const std::string& text) { return in_encoding(text, "CP932"); }, "CP932"},
    };
    for (const char* sample : {"cues.srt", "cues.vtt"}) {
        const std::string input = fixture(sample);
        const std::string expected = fixture(std::string(sample).replace(5, 0, "expected."));
        ASSERT_FALSE(input.empty());
        ASSERT_NE(input, expected);
        for (const Form& form : forms) {
            const std::string once = laid_out(form.make(input), form.encoding);
            EXPECT_EQ(once, form.make(expected)) << sample << ", " << form.name;
            EXPECT_EQ(laid_out(once, form.encoding), once) << sample << ", " << form.name;
        }
    }
}

// Markup takes no columns, never splits, and where a line ends among it,
// what ends with the last end tag stays on the line and the rest goes to
// the next: the tags keep their order, and stay valid.
TEST_F(Subtitles, MarkupStaysWhereItGoes)
{
    struct Cue {
        const char* format;  // "srt" or "vtt"
        std::string text;
        int width;
        std::string lines;
    } const cues[] = {
        {"srt", "aaaa <i>bbbb</i> cccc", 10, "aaaa\n<i>bbbb</i> cccc"},
        {"srt", "aaaa <i>bbbb</i> cccccc", 9, "aaaa <i>bbbb</i>\ncccccc"},
        {"srt", "<i>aaaa</i> <b>bbbb</b>", 5, "<i>aaaa</i>\n<b>bbbb</b>"},
        {"srt", "<font color=\"#ff0000\">あいうえおかきくけこ</font>", 12,
         "<font color=\"#ff0000\">あいうえお\nかきくけこ</font>"},
        {"srt", "{\\an8}aaaa bbbb", 5, "{\\an8}aaaa\nbbbb"},
        // The lines it was read in are joined first, and the tags with them.
        {"srt", "<i>aaaa\nbbbb</i>", 10, "<i>aaaa bbbb</i>"},
        {"vtt", "<v 花子>aaaa bbbb<00:00:02.000> cccccc", 10,
         "<v 花子>aaaa bbbb\n<00:00:02.000>cccccc"},
        // A ruby's text takes no columns, and no line ends inside a ruby.
        {"vtt", "<ruby>東京<rt>とうきょう</rt></ruby>へ行く", 10,
         "<ruby>東京<rt>とうきょう</rt></ruby>へ行く"},
        // Without it, the lines would be あいうえ and おかきくけ.
        {"vtt", "あいう<ruby>えお<rt>x</rt></ruby>かきくけ", 10,
         "あいう<ruby>えお<rt>x</rt></ruby>\nかきくけ"},
        // A character reference takes its character's columns.
        {"vtt", "a&amp;b c&lt;d", 5, "a&amp;b\nc&lt;d"},
    };
    for (const Cue& cue : cues) {
        const std::string head = std::string(cue.format) == "vtt"
                                     ? "WEBVTT\n\n00:01.000 --> 00:02.000\n"
                                     : "1\n00:00:01,000 --> 00:00:02,000\n";
        Settings settings;
        settings.width = cue.width;
        EXPECT_EQ(laid_out(head + cue.text + "\n", "UTF-8", settings), head + cue.lines + "\n")
            << cue.text << " at " << cue.width;
    }
}

TEST_F(Subtitles, OneSpeakerALine)
{
    const std::string head = "1\n00:00:01,000 --> 00:00:04,000\n";
    struct Cue {
        std::string text, lines;
    } const cues[] = {
        {"- はい\n- いいえ", "- はい\n- いいえ"},
        {"‐ どこへ\n行くの？\n‐ 公園まで", "‐ どこへ行くの？\n‐ 公園まで"},
        {"－ はい\n－ いいえ", "－ はい\n－ いいえ"},
        // The first speaker may go without a dash.
        {"どこへ行くの？\n- 公園まで", "どこへ行くの？\n- 公園まで"},
        // Nor does "--", an option's or a long dash.
        {"どこへ\n-- 公園まで", "どこへ -- 公園まで"},
        // A dash after a line of markup alone begins no new speaker's line.
        {"<i>\n- はい</i>", "<i>- はい</i>"},
    };
    for (const Cue& cue : cues)
        EXPECT_EQ(laid_out(head + cue.text + "\n"), head + cue.lines + "\n") << cue.text;
}

// Each fault is reported with where it is, and what it concerns goes out as
// it was read; the rest of the file is laid out as usual.
TEST_F(Subtitles, FaultsAreReportedAndNothingIsLost)
{
    struct Fault {
        std::string input;
        Settings settings;
        std::string output;
        std::vector<std::string> messages;
    };
    Settings three_lines, srt, vtt, cps;
    three_lines.max_lines = 3;
    srt.subtitle_format = SubtitleFormat::subrip;
    vtt.subtitle_format = SubtitleFormat::webvtt;
    cps.max_cps = 4;
    const std::string long_cue = "1\n00:00:01,000 --> 00:00:03,000\n"
                                 "あいうえおかきくけこさしすせそたちつてとなにぬねの。はひふへほ\n";
    const std::string long_cue_laid = "1\n00:00:01,000 --> 00:00:03,000\n"
                                      "あいうえおかきくけこさ\nしすせそたちつてとなに\nぬねの。はひふへほ\n";
    const Fault cases[] = {
        {"Dear all,\n\nthe meeting\n", {}, "Dear all,\n\nthe meeting\n",
         {"test:1: not a subtitle file: neither a WEBVTT line nor a SubRip cue begins it; "
          "written as read"}},
        {"1\n2\n\n3\n", {}, "1\n2\n\n3\n",
         {"test:2: not a subtitle file: neither a WEBVTT line nor a SubRip cue begins it; "
          "written as read"}},
        {"WEBVTT\n\n00:01.000 --> 00:02.000\nあい\nうえ\n", srt,
         "WEBVTT\n\n00:01.000 --> 00:02.000\nあい\nうえ\n",
         {"test:1: not a SubRip file: no cue begins it; written as read"}},
        {"1\n00:00:01,000 --> 00:00:02,000\nあい\nうえ\n", vtt,
         "1\n00:00:01,000 --> 00:00:02,000\nあい\nうえ\n",
         {"test:2: not a WebVTT file: no cue or block begins it; written as read"}},
        // Where no blank line comes before a cue, its timing ends the cue
        // before it, and its number is no part of that one's text.
        {"1\n00:00:01,000 --> 00:00:02,000\nあい\nうえ\n2\n00:00:03,000 --> 00:00:04,000\nかき\nくけ\n",
         {},
         "1\n00:00:01,000 --> 00:00:02,000\nあいうえ\n2\n00:00:03,000 --> 00:00:04,000\nかきくけ\n",
         {}},
        {"WEBVTT\n\n00:01.000 --> 00:02.000\nあい\n2\n00:03.000 --> 00:04.000\nかき\nくけ\n", {},
         "WEBVTT\n\n00:01.000 --> 00:02.000\nあい 2\n00:03.000 --> 00:04.000\nかきくけ\n", {}},
        // Without its header, a WebVTT file read as such.
        {"00:01.000 --> 00:02.000\nあい\nうえ\n", vtt, "00:01.000 --> 00:02.000\nあいうえ\n", {}},
        {"1\n00:00:01,000 --> 00:00:02,000\nあい\nうえ\n\n2\n00:00:03,000 --> 00:00:0x,000\nかき\nくけ\n"
         "\n3\n00:00:05,000 --> 00:00:06,000\nさし\nすせ\n",
         {},
         "1\n00:00:01,000 --> 00:00:02,000\nあいうえ\n\n2\n00:00:03,000 --> 00:00:0x,000\nかき\nくけ\n"
         "\n3\n00:00:05,000 --> 00:00:06,000\nさしすせ\n",
         {"test:7: not a cue timing; the block is written as read"}},
        {"WEBVTT\n\nid\nnot a timing\nかき\n\n00:03.000 --> 00:04.000\nさし\nすせ\n", {},
         "WEBVTT\n\nid\nnot a timing\nかき\n\n00:03.000 --> 00:04.000\nさしすせ\n",
         {"test:4: not a cue timing; the block is written as read"}},
        // Too long for two lines: in as few as it takes, and said so.
        {long_cue, {}, long_cue_laid, {"test:CUE 1 (00:00:01,000): needs 3 lines of 26 columns"}},
        {long_cue, three_lines, long_cue_laid, {}},
        // 30 characters that show in 2 seconds, but the spaces and markup.
        {"1\n00:00:01,000 --> 00:00:03,000\n<i>あいうえお かきくけこ</i>\n", cps,
         "1\n00:00:01,000 --> 00:00:03,000\n<i>あいうえお かきくけこ</i>\n",
         {"test:CUE 1 (00:00:01,000): 5.0 characters a second, more than 4"}},
        {"1\n00:00:01,000 --> 00:00:04,000\n<i>あいうえお かきくけこ</i>\n", cps,
         "1\n00:00:01,000 --> 00:00:04,000\n<i>あいうえお かきくけこ</i>\n", {}},
        // A line that does not decode: the cue goes out as it was read.
        {"1\n00:00:01,000 --> 00:00:02,000\nあい\n\xFF\nうえ\n\n2\n00:00:03,000 --> 00:00:04,000\n"
         "かき\nくけ\n",
         {},
         "1\n00:00:01,000 --> 00:00:02,000\nあい\n\xFF\nうえ\n\n2\n00:00:03,000 --> 00:00:04,000\n"
         "かきくけ\n",
         {"test:4:1: invalid UTF-8 byte sequence FF"}},
    };
    for (const Fault& c : cases) {
        std::vector<std::string> messages;
        EXPECT_EQ(laid_out(c.input, "UTF-8", c.settings, c.messages.empty() ? nullptr : &messages),
                  c.output)
            << c.input;
        EXPECT_EQ(messages, c.messages) << c.input;
    }
}

// A cue's text is held until its end to be laid out, but no more of it
// than a bound: a longer cue goes out as it was read, however long.
TEST_F(Subtitles, ACueTooLongToHoldGoesOutAsRead)
{
    std::string text;
    while (text.size() < 1 << 20)
        text += "あいうえお かきくけこ\n";
    const std::string input = "1\n00:00:01,000 --> 00:00:02,000\n" + text +
                              "\n2\n00:00:03,000 --> 00:00:04,000\nあい\nうえ\n";
    std::vector<std::string> messages;
    const std::string output = laid_out(input, "UTF-8", {}, &messages);
    EXPECT_EQ(output, "1\n00:00:01,000 --> 00:00:02,000\n" + text +
                          "\n2\n00:00:03,000 --> 00:00:04,000\nあいうえ\n");
    EXPECT_EQ(messages, std::vector<std::string>{"test:CUE 1 (00:00:01,000): too long to lay out "
                                                 "(more than 4096 characters); written as read"});
}

// A last line without an ending ends the last row without one; the rows
// before it end as the cue's first line does.
TEST_F(Subtitles, EndingsAreKeptAsRead)
{
    EXPECT_EQ(laid_out("1\r\n00:00:01,000 --> 00:00:02,000\r\nあいうえおかきくけこさしす\r\nせそたち"),
              "1\r\n00:00:01,000 --> 00:00:02,000\r\nあいうえおかきく\r\nけこさしすせそたち");
}

}  // namespace
}  // namespace kivrande::tool
