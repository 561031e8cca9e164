// The layout algorithms over the real module under the stand-in locale, on
// small cases and, as properties, on whole texts.
#include "layout.h"
#include "text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

class Layout : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, KIVRANDE_LOCALE_NAME), nullptr)
            << "run with LOCPATH set to the build's locale tree";
        module_ = new kivrande::host::Module(KIVRANDE_MODULE_PATH);
        codec_ = new Codec(Encoding::utf8);
    }
    static void TearDownTestSuite()
    {
        delete codec_;
        delete module_;
    }

    static std::wstring wide(const std::string& utf8)
    {
        Line line;
        codec_->decode(utf8, {"test", 1}, line);
        return line.text;
    }
    static std::string utf8(std::wstring_view text) { return codec_->encode(text); }

    Rules rules() const { return {*module_, 0}; }

    std::string folded(const std::string& line, int width) const
    {
        const std::wstring text = wide(line);
        std::string rows;
        for (const Row& row : fold(text, width, rules())) {
            if (!rows.empty())
                rows += '|';
            rows += utf8(text.substr(row.begin, row.end - row.begin));
        }
        return rows;
    }

    static inline kivrande::host::Module* module_ = nullptr;
    static inline Codec* codec_ = nullptr;
};

TEST_F(Layout, FoldBreaksAtTheLastAllowedPlaceWithinTheWidth)
{
    struct Case {
        const char* line;
        int width;
        const char* rows;
    } const cases[] = {
        {"hello world foo", 8, "hello|world|foo"},
        {"hello world", 11, "hello world"},
        {"hello   world", 7, "hello|world"},
        // 。 may not begin a row, so お goes down with it.
        {"あいうえお。かきくけこ", 10, "あいうえ|お。かきく|けこ"},
        // 「 may not end a row, 」 may not begin one.
        {"「あいう」えお", 4, "「あ|い|う」|えお"},
        {"日本語とEnglishの文", 10, "日本語と|Englishの|文"},
        {"ｶﾀｶﾅとﾊﾝｶｸ", 6, "ｶﾀｶﾅと|ﾊﾝｶｸ"},
        // Around white space the line rules still hold, unless both sides
        // are ASCII.
        {"ab 」cd", 4, "ab|」cd"},
        {"あい 「う」", 6, "あい|「う」"},
        {"  indented text", 10, "  indented|text"},
        {"", 5, ""},
        {"tail   ", 5, "tail"},
        {"fits  ", 6, "fits  "},
        {"\tab cd", 10, "\tab|cd"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folded(c.line, c.width), c.rows) << c.line << " at " << c.width;
    }
}

TEST_F(Layout, FoldCutsAtTheWidthWhereNoBreakIsAllowed)
{
    struct Case {
        const char* line;
        int width;
        const char* rows;
    } const cases[] = {
        {"abcdefghij", 4, "abcd|efgh|ij"},
        {"ーーーーー", 4, "ーー|ーー|ー"},
        {"「「「「", 5, "「「|「「"},
        // A character wider than the width gets a row of its own.
        {"あい", 1, "あ|い"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(folded(c.line, c.width), c.rows) << c.line << " at " << c.width;
    }
    const std::wstring text = wide("abcdefghij");
    const std::vector<Row> rows = fold(text, 4, rules());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].forced);
    EXPECT_TRUE(rows[1].forced);
    EXPECT_FALSE(rows[2].forced);
}

TEST_F(Layout, JoinPutsTheModulesDelimiterAtEverySeam)
{
    struct Case {
        std::vector<const char*> lines;
        const char* joined;
    } const cases[] = {
        {{"This is", "  a test,  ", "and more"}, "This is a test, and more"},
        {{"日本語の", "文章です。"}, "日本語の文章です。"},
        {{"word", "日本"}, "word 日本"},
        {{"日本", "word"}, "日本 word"},
        {{"文。", "abc"}, "文。abc"},
        {{"ｶﾀ", "カナ"}, "ｶﾀ カナ"},
        {{"  indented", "text  "}, "  indented text  "},
    };
    for (const Case& c : cases) {
        std::wstring paragraph;
        for (const char* line : c.lines)
            join_into(paragraph, wide(line), rules());
        EXPECT_EQ(utf8(paragraph), c.joined);
    }
}

TEST_F(Layout, WordsAreRunsOfOneClass)
{
    const std::wstring line = wide("  Hello, 世界です。ｶﾀｶﾅ１２３ abc_1 コーヒー  ");
    std::string found;
    for (std::wstring_view word : words(line, rules()))
        found += utf8(word) + "|";
    EXPECT_EQ(found, "Hello|,|世界|です|。|ｶﾀｶﾅ|１２３|abc_1|コーヒー|");
}

TEST_F(Layout, ShowFillsTheColumnsAWideCharacterLeaves)
{
    struct Case {
        const char* line;
        int width;
        const char* rows;
    } const cases[] = {
        {"aあいうえお", 5, "aあい|うえ~|お"},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcde|f"},
        {"ab\tc", 5, "ab   |c"},
        {"", 3, ""},
    };
    for (const Case& c : cases) {
        std::string rows;
        for (const std::wstring& row : show(wide(c.line), c.width, rules())) {
            if (!rows.empty())
                rows += '|';
            rows += utf8(row);
        }
        EXPECT_EQ(rows, c.rows) << c.line;
    }
}

// The built-in line lists of the module, as their characters.
const std::wstring_view may_not_begin =
    L"\u3001\u3002\uFF0E\u3005\u300F\u300D\uFF01\uFF1F\uFF09\uFF3D\uFF5D\uFF0C"
    L"\uFF1A\uFF1B\u3015\u3009\u300B\u3011\u2019\u201D"
    L"\u3041\u3043\u3045\u3047\u3049\u3083\u3085\u3087\u3063"
    L"\u30A1\u30A3\u30A5\u30A7\u30A9\u30E3\u30E5\u30E7\u30C3\u30FC";
const std::wstring_view may_not_end =
    L"\u300E\u300C\uFF08\uFF3B\uFF5B\u3010\u30FB\u201C\u3014\u3008\u300A"
    L"\uFFE5\uFF04\uFFE1\u00A7\uFF20\u2018";

bool is_ascii(wchar_t wc) { return static_cast<unsigned>(wc) < 0x80; }

class Properties : public Layout {
protected:
    // The sample, and a larger text: the system's Japanese text where the
    // build found one, else the sample's lines run together.
    std::vector<std::pair<std::string, std::vector<std::wstring>>> texts() const
    {
        std::vector<std::pair<std::string, std::vector<std::wstring>>> all;
        all.emplace_back(KIVRANDE_SAMPLE, read(KIVRANDE_SAMPLE));
        const std::string larger = KIVRANDE_LARGER_TEXT;
        if (!larger.empty()) {
            all.emplace_back(larger, read(larger));
        } else {
            std::wstring long_line;
            for (int i = 0; i < 20; ++i)
                for (const std::wstring& line : all.front().second)
                    long_line += line + L" ";
            all.emplace_back("sample run together", std::vector{long_line});
        }
        return all;
    }

    static std::vector<std::wstring> read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << path;
        std::vector<std::wstring> lines;
        std::string line;
        long number = 0;
        Line decoded;
        while (std::getline(in, line)) {
            codec_->decode(line, {path, ++number}, decoded);
            lines.push_back(decoded.text);
        }
        return lines;
    }
};

TEST_F(Properties, FoldKeepsTheWidthAndTheLineRulesAndLosesOnlyWhiteSpace)
{
    long breaks = 0, forced = 0;
    for (const auto& [name, lines] : texts()) {
        for (int width : {8, 13, 20, 40, 72}) {
            for (const std::wstring& line : lines) {
                const std::vector<Row> rows = fold(line, width, rules());
                ASSERT_FALSE(rows.empty());
                EXPECT_EQ(rows.front().begin, 0u);
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const Row& row = rows[i];
                    const std::wstring_view text =
                        std::wstring_view(line).substr(row.begin, row.end - row.begin);
                    if (text.size() > 1) {
                        EXPECT_LE(columns(text), width) << name << ": " << utf8(text);
                    }
                    const std::size_t next = i + 1 < rows.size() ? rows[i + 1].begin : line.size();
                    for (std::size_t at = row.end; at < next; ++at) {
                        EXPECT_TRUE(is_space(line[at])) << name << ": " << utf8(line);
                    }
                    if (i + 1 == rows.size())
                        break;
                    ++breaks;
                    ASSERT_TRUE(row.forced || row.end > row.begin) << utf8(line);
                    if (row.forced) {
                        ++forced;
                        const std::wstring_view taken =
                            std::wstring_view(line).substr(row.begin, next - row.begin);
                        EXPECT_GT(columns(taken) + columns(line[next], columns(taken)), width);
                        continue;
                    }
                    EXPECT_EQ(may_not_end.find(line[row.end - 1]), may_not_end.npos)
                        << name << ": " << utf8(line) << " at " << width;
                    EXPECT_EQ(may_not_begin.find(line[next]), may_not_begin.npos)
                        << name << ": " << utf8(line) << " at " << width;
                }
            }
        }
    }
    EXPECT_GT(breaks, 100);
    EXPECT_GT(forced, 0);
}

TEST_F(Properties, JoinUndoesFoldAtWhiteSpaceAndBetweenJapaneseCharacters)
{
    const auto japanese = [&](wchar_t wc) {
        return !is_ascii(wc) && !is_space(wc) && rules().word_class(wc) != 8;
    };
    long japanese_seams = 0, english_seams = 0, restored_lines = 0;
    for (const auto& [name, lines] : texts()) {
        for (int width : {8, 13, 20, 40}) {
            for (const std::wstring& line : lines) {
                const std::vector<Row> rows = fold(line, width, rules());
                bool undoable = rows.back().end == line.size();
                std::wstring joined;
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    const Row& row = rows[i];
                    join_into(joined, std::wstring_view(line).substr(row.begin, row.end - row.begin),
                              rules());
                    if (i + 1 == rows.size())
                        break;
                    if (row.end == row.begin) {
                        undoable = false;
                        continue;
                    }
                    const std::wstring dropped = line.substr(row.end, rows[i + 1].begin - row.end);
                    const wchar_t c1 = line[row.end - 1], c2 = line[rows[i + 1].begin];
                    const std::wstring delimiter = rules().delimiter(c1, c2);
                    if (dropped.empty() && japanese(c1) && japanese(c2)) {
                        ++japanese_seams;
                        EXPECT_EQ(delimiter, L"") << utf8(line);
                    } else if (dropped == L" " && is_ascii(c1) && is_ascii(c2)) {
                        ++english_seams;
                        EXPECT_EQ(delimiter, L" ") << utf8(line);
                    }
                    undoable = undoable && delimiter == dropped;
                }
                if (undoable && rows.size() > 1) {
                    ++restored_lines;
                    EXPECT_EQ(utf8(joined), utf8(line)) << name << " at " << width;
                }
            }
        }
    }
    EXPECT_GT(japanese_seams, 50);
    EXPECT_GT(english_seams, 10);
    EXPECT_GT(restored_lines, 10);
}

}  // namespace
}  // namespace kivrande::tool
