// CuePlanner: the lines of a cue, of every layout the break rules allow the
// one in the fewest lines and of least cost.
#include "cue_planner.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace kivrande::tool {
namespace {

class CuePlannerTest : public Layout {
protected:
    static Text text_of(std::wstring_view chars)
    {
        Text text;
        text.append(chars, "");
        return text;
    }
    // The lines plan() gives, joined with '|'.
    static std::wstring planned(std::wstring_view chars, int width,
                                CueShape shape = CueShape::balanced,
                                std::vector<std::uint8_t> kept = {})
    {
        const Characters characters(false);
        const Rules rules(*module_, 0);
        CuePlanner planner(width, shape, true, rules, characters);
        const Text text = text_of(chars);
        kept.resize(text.size() + 1);
        std::wstring shown;
        for (const CueLine& line : planner.plan(text, kept)) {
            if (!shown.empty())
                shown += L'|';
            shown += std::wstring_view(text.chars).substr(line.begin, line.end - line.begin);
        }
        return shown;
    }
};

std::string narrow(std::wstring_view text)
{
    std::string bytes;
    Codec codec("UTF-8");
    codec.encode_apart(text, bytes);
    return bytes;
}

TEST_F(CuePlannerTest, TheFewestLinesThenTheMostEven)
{
    struct Planned {
        std::wstring text;
        int width;
        std::wstring lines;
    } const cases[] = {
        {L"短い字幕", 26, L"短い字幕"},
        {L"one two three four five", 26, L"one two three four five"},
        {L"one two three four five six seven", 26, L"one two three four|five six seven"},
        {L"今日はいい天気ですね。散歩に行きましょう。", 26, L"今日はいい天気ですね。|散歩に行きましょう。"},
        // Between phrases, though the lines are less even than a break
        // inside one would leave them.
        {L"「ちょっと待って」と彼女は言った。", 26, L"「ちょっと待って」と|彼女は言った。"},
        // No line begins with 。 or ends with 「, where the even break
        // would have it so.
        {L"あいうえおかきくけ。こさしすせそたち", 20, L"あいうえおかきくけ。|こさしすせそたち"},
        {L"あいうえおかきくけ「こさしすせそたち", 20, L"あいうえおかきくけ|「こさしすせそたち"},
        // Only where joining the lines gives the text back: not between an
        // ASCII letter and a kana, which the seam would put a space between.
        {L"abcdefあいう", 6, L"abcdefあ|いう"},
        // A word wider than a line stands on one of its own.
        {L"see https://example.com/a/very/long/path now", 12,
         L"see|https://example.com/a/very/long/path|now"},
        // Three lines where two do not do.
        {L"aaaa bbbb cccc dddd eeee ffff", 10, L"aaaa bbbb|cccc dddd|eeee ffff"},
    };
    for (const Planned& c : cases)
        EXPECT_EQ(planned(c.text, c.width), c.lines) << narrow(c.text) << " at " << c.width;
}

// Where the even layouts have the upper line the longer, --shape bottom
// takes one with the lower line the longer.
TEST_F(CuePlannerTest, TheBottomShapeLengthensTheLowerLine)
{
    const std::wstring text = L"aaaa bbb ccccc";
    EXPECT_EQ(planned(text, 12, CueShape::balanced), L"aaaa bbb|ccccc");
    EXPECT_EQ(planned(text, 12, CueShape::bottom), L"aaaa|bbb ccccc");
    // Equal either way, the lower line is the longer in both.
    EXPECT_EQ(planned(L"aaaa bbbbb cccc", 10, CueShape::balanced), L"aaaa|bbbbb cccc");
}

TEST_F(CuePlannerTest, NoLineBeginsWithADialogueDashNorInsideAKeptStretch)
{
    // After the space, "-" would begin a speaker's line when read again.
    EXPECT_EQ(planned(L"aaaaa bbbbb -ccc", 11), L"aaaaa|bbbbb -ccc");
    EXPECT_EQ(planned(L"aaaaaaaaaa -cc", 10), L"aaaaaaaaaa -cc");
    // "--" is an option's or a long dash, not a speaker's.
    EXPECT_EQ(planned(L"aaaaaaaaaa --cc", 10), L"aaaaaaaaaa|--cc");
    EXPECT_EQ(planned(L"あいうえおか－きく", 12), L"あいうえ|おか－きく");
    // A ruby over えお: no break before お.
    std::vector<std::uint8_t> kept(9);
    EXPECT_EQ(planned(L"あいうえおかきくけ", 10), L"あいうえ|おかきくけ");
    kept[4] = 1;
    EXPECT_EQ(planned(L"あいうえおかきくけ", 10, CueShape::balanced, kept), L"あいうえお|かきくけ");
}

// Every layout the rules allow, in the order plan() chooses among them:
// the fewest lines, the least cost, the last break first.
class AllLayouts {
public:
    AllLayouts(CuePlanner& planner, const Text& text, std::span<const std::uint8_t> kept, int width,
               const Characters& characters)
        : planner_(planner), text_(text), kept_(kept), width_(width), characters_(characters)
    {
    }

    std::vector<CueLine> best()
    {
        std::vector<CueLine> lines;
        from(0, lines);
        return best_;
    }

private:
    bool allowed(std::size_t begin, std::size_t at)
    {
        const auto key = std::make_pair(begin, at);
        const auto known = allowed_.find(key);
        if (known != allowed_.end())
            return known->second;
        return allowed_[key] = planner_.may_break(text_, kept_, begin, at);
    }
    // A line is within the width, or holds no place it may end before.
    bool fits(std::size_t begin, std::size_t next, long long columns)
    {
        if (columns <= width_)
            return true;
        for (std::size_t at = begin + 1; at < next; ++at)
            if (allowed(begin, at))
                return false;
        return true;
    }
    // Depth first, a line of the layout a level: a cue has a few.
    // NOLINTNEXTLINE(misc-no-recursion)
    void from(std::size_t begin, std::vector<CueLine>& lines)
    {
        const std::wstring_view chars = text_.chars;
        for (std::size_t at = begin + 1; at <= chars.size(); ++at) {
            if (at < chars.size() && !allowed(begin, at))
                continue;
            const std::size_t end = characters_.trim_space(chars, begin, at);
            const long long columns = characters_.columns(chars.substr(begin, end - begin));
            if (!fits(begin, at, columns))
                continue;
            lines.push_back({begin, end, columns});
            if (at == chars.size())
                weigh(lines);
            else
                from(at, lines);
            lines.pop_back();
        }
    }
    void weigh(const std::vector<CueLine>& lines)
    {
        std::vector<std::size_t> breaks;
        for (std::size_t i = lines.size(); i-- > 1;)
            breaks.push_back(lines[i].begin);
        const auto key = std::make_tuple(lines.size(), planner_.cost(text_, lines), breaks);
        if (best_.empty() || key < best_key_) {
            best_ = lines;
            best_key_ = key;
        }
    }

    CuePlanner& planner_;
    const Text& text_;
    std::span<const std::uint8_t> kept_;
    long long width_;
    const Characters& characters_;
    std::map<std::pair<std::size_t, std::size_t>, bool> allowed_;
    std::vector<CueLine> best_;
    std::tuple<std::size_t, long long, std::vector<std::size_t>> best_key_;
};

// Cues made of Japanese words and punctuation, English words, numbers,
// long tokens, dashes and white space, some with rubies, at widths from a
// few columns to more than the cue: what plan() chooses is what a search of
// every allowed layout under the same cost finds.
TEST_F(CuePlannerTest, ThePlanIsTheBestOfEveryAllowedLayout)
{
    const std::wstring_view words[] = {
        L"今日は", L"いい", L"天気", L"ですね", L"、", L"。", L"散歩に", L"行こう", L"キャンセル",
        L"待ち", L"「", L"」", L"図書館の", L"二階には", L"読まない", L"kivrande", L"fold",
        L"the", L"line", L" ", L" ", L" ", L"https://example.com/a/b", L"- ", L"‐", L"？", L"——",
        L"(", L")", L"100", L"%", L"ー", L"ｶﾀｶﾅ", L"Москва", L"\"quote\"",
    };
    const Characters characters(false);
    const Rules rules(*module_, 0);
    // A seed of its own: the same cues on every run, so that a failure is
    // seen again.
    // NOLINTNEXTLINE(cert-msc32-c,cert-msc51-cpp)
    std::mt19937 random(20260101);
    int compared = 0;
    for (int round = 0; round < 400; ++round) {
        std::wstring chars;
        const int count = 1 + static_cast<int>(random() % 9);
        for (int i = 0; i < count; ++i)
            chars += words[random() % std::size(words)];
        const std::size_t first = characters.skip_space(chars, 0);
        chars = chars.substr(first, characters.trim_space(chars, first, chars.size()) - first);
        if (chars.empty())
            continue;
        const Text text = text_of(chars);
        std::vector<std::uint8_t> kept(text.size() + 1);
        if (random() % 4 == 0 && text.size() > 2) {
            const std::size_t from = 1 + random() % (text.size() - 1);
            for (std::size_t gap = from; gap < std::min(text.size(), from + 3); ++gap)
                kept[gap] = 1;
        }
        const int widths[] = {3, 4, 6, 9, 12, 16, 26, 40};
        const int width = widths[random() % std::size(widths)];
        const CueShape shape = random() % 2 == 0 ? CueShape::balanced : CueShape::bottom;
        CuePlanner planner(width, shape, true, rules, characters);
        const std::vector<CueLine> lines = planner.plan(text, kept);
        const std::vector<CueLine> best = AllLayouts(planner, text, kept, width, characters).best();
        ASSERT_EQ(lines.size(), best.size()) << narrow(chars) << " at " << width;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].begin, best[i].begin) << narrow(chars) << " at " << width;
            EXPECT_EQ(lines[i].end, best[i].end) << narrow(chars) << " at " << width;
            EXPECT_EQ(lines[i].columns, best[i].columns) << narrow(chars) << " at " << width;
        }
        compared += lines.size() > 1 ? 1 : 0;
    }
    // Most cues take more than one line, so that there was a choice.
    EXPECT_GT(compared, 200);
}

}  // namespace
}  // namespace kivrande::tool
