// The lines of SubRip and WebVTT as the subtitles command reads them: what
// begins a file or a block, cue timings, and the markup of a cue's text.
#include "cue_markup.h"
#include "subtitle_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

using enum SubtitleFormat;

TEST(SubtitleFormat, CueTimingsAreReadAsEachFormatWritesThem)
{
    struct Case {
        std::wstring line;
        SubtitleFormat format;
        long long start_ms, end_ms;  // -1: not a timing
    } const cases[] = {
        {L"00:00:01,000 --> 00:00:04,500", subrip, 1000, 4500},
        {L"00:00:01.000 --> 00:00:04.500", subrip, 1000, 4500},  // "." for "," as many write
        {L"01:02:03,004 --> 01:02:04,000 X1:100 X2:600 Y1:050 Y2:100", subrip, 3723004, 3724000},
        {L" 00:00:01,000-->00:00:02,000", subrip, 1000, 2000},
        {L"100:00:00,000 --> 100:00:01,000", subrip, 360000000, 360001000},
        {L"00:01.000 --> 00:02.000", subrip, -1, -1},  // SubRip's hours are always there
        {L"00:00:01,000 --> 00:00:04,50", subrip, -1, -1},
        {L"00:00:01,000 --> 00:60:00,000", subrip, -1, -1},
        {L"00:00:05,000 --> 00:00:05,000", subrip, -1, -1},  // ends as it starts
        {L"00:00:05,000 --> 00:00:04,000", subrip, -1, -1},
        {L"00:00:01,000 -> 00:00:02,000", subrip, -1, -1},
        {L"00:00:01,000 --> 00:00:02,000x", subrip, -1, -1},
        {L"00:01.000 --> 00:04.000 align:start position:10%", webvtt, 1000, 4000},
        {L"00:00:01.000\t-->\t00:01:00.000", webvtt, 1000, 60000},
        {L"00:00:01,000 --> 00:00:04,000", webvtt, -1, -1},  // WebVTT's is "."
        {L"00:1.000 --> 00:04.000", webvtt, -1, -1},
        {L"-->", webvtt, -1, -1},
    };
    for (const Case& c : cases) {
        const std::optional<CueTiming> timing = read_cue_timing(c.line, c.format);
        ASSERT_EQ(timing.has_value(), c.start_ms >= 0) << std::string(c.line.begin(), c.line.end());
        if (!timing)
            continue;
        EXPECT_EQ(timing->start_ms, c.start_ms);
        EXPECT_EQ(timing->end_ms, c.end_ms);
    }
    // The start as written, for messages.
    const std::wstring line = L" 00:01.500 --> 00:02.000";
    const CueTiming timing = *read_cue_timing(line, webvtt);
    EXPECT_EQ(line.substr(timing.start_begin, timing.start_end - timing.start_begin), L"00:01.500");
}

TEST(SubtitleFormat, TheLinesThatBeginAFileOrABlockAreToldApart)
{
    EXPECT_TRUE(is_webvtt_header(L"WEBVTT"));
    EXPECT_TRUE(is_webvtt_header(L"WEBVTT - 字幕"));
    EXPECT_TRUE(is_webvtt_header(L"WEBVTT\tKind: captions"));
    EXPECT_FALSE(is_webvtt_header(L"WEBVTTX"));
    EXPECT_FALSE(is_webvtt_header(L"webvtt"));

    for (const wchar_t* line : {L"NOTE", L"NOTE a comment", L"STYLE", L"STYLE  ", L"REGION"})
        EXPECT_TRUE(begins_webvtt_block(line)) << std::wstring(line).size();
    for (const wchar_t* line : {L"NOTES", L"STYLE x", L"REGION id:a", L"note"})
        EXPECT_FALSE(begins_webvtt_block(line)) << std::wstring(line).size();

    EXPECT_TRUE(is_sequence_number(L"12"));
    EXPECT_TRUE(is_sequence_number(L" 12\t"));
    EXPECT_FALSE(is_sequence_number(L""));
    EXPECT_FALSE(is_sequence_number(L"12a"));
    EXPECT_FALSE(is_sequence_number(L"１２"));
}

// Each span as the layout takes it: t text, e a character reference, o
// markup that goes with what follows, c with what comes before; R inside a
// ruby.
std::wstring spans_of(CueMarkup& markup, std::wstring_view line)
{
    std::vector<CueSpan> spans;
    markup.read(line, spans);
    std::wstring shown;
    for (const CueSpan& span : spans) {
        shown += L"teoc"[static_cast<int>(span.kind)];
        if (span.in_ruby)
            shown += L'R';
        shown += L'[';
        shown += span.kind == CueSpan::Kind::entity
                     ? std::wstring(1, span.shows)
                     : std::wstring(line.substr(span.begin, span.end - span.begin));
        shown += L']';
    }
    return shown;
}

TEST(CueMarkup, SubRipTagsAndOverridesAreMarkupAndOtherBracketsText)
{
    CueMarkup markup(subrip);
    EXPECT_EQ(spans_of(markup, L"{\\an8}<i>字幕</i>"), L"o[{\\an8}]o[<i>]t[字幕]c[</i>]");
    EXPECT_EQ(spans_of(markup, L"{¥an8}字幕"), L"o[{¥an8}]t[字幕]");
    EXPECT_EQ(spans_of(markup, L"<font color=\"#ff0\">色</FONT>"),
              L"o[<font color=\"#ff0\">]t[色]c[</FONT>]");
    EXPECT_EQ(spans_of(markup, L"a <b>b</b> <3 {x} &amp;"),
              L"t[a ]o[<b>]t[b]c[</b>]t[ <3 {x} &amp;]");
    EXPECT_EQ(spans_of(markup, L"<p>x</p> <font"), L"t[<p>x</p> <font]");
}

TEST(CueMarkup, WebVttTagsTimestampsAndReferences)
{
    CueMarkup markup(webvtt);
    EXPECT_EQ(spans_of(markup, L"<v.loud 太郎>はい<00:01.500><c.yellow>そう</c>"),
              L"o[<v.loud 太郎>]t[はい]o[<00:01.500>]o[<c.yellow>]t[そう]c[</c>]");
    EXPECT_EQ(spans_of(markup, L"A&amp;B&lt;&#x3042;&#12354;&nbsp;&copy;&#0;"),
              L"t[A]e[&]t[B]e[<]e[あ]e[あ]e[\u00A0]t[&copy;&#0;]");
    EXPECT_EQ(spans_of(markup, L"1 < 2"), L"t[1 < 2]");
}

// A ruby's text shows above its base, so it takes none of the line's
// columns; no line ends inside a ruby, even where it spans the cue's lines.
TEST(CueMarkup, ARubyTextIsMarkupAndARubyIsKeptWhole)
{
    CueMarkup markup(webvtt);
    EXPECT_EQ(spans_of(markup, L"<ruby>漢字<rt>かんじ</rt></ruby>を"),
              L"o[<ruby>]tR[漢字]cR[<rt>かんじ</rt>]c[</ruby>]t[を]");
    EXPECT_EQ(spans_of(markup, L"<ruby>漢<rt>かん</ruby>"), L"o[<ruby>]tR[漢]cR[<rt>かん]c[</ruby>]");
    markup.start_cue();
    EXPECT_EQ(spans_of(markup, L"<ruby>東京<rt>とう"), L"o[<ruby>]tR[東京]cR[<rt>とう]");
    EXPECT_EQ(spans_of(markup, L"きょう</rt></ruby>へ"), L"cR[きょう</rt>]c[</ruby>]t[へ]");
    // What a cue left open does not reach into the next.
    EXPECT_EQ(spans_of(markup, L"<ruby>東<rt>とう"), L"o[<ruby>]tR[東]cR[<rt>とう]");
    markup.start_cue();
    EXPECT_EQ(spans_of(markup, L"次"), L"t[次]");
}

}  // namespace
}  // namespace kivrande::tool
