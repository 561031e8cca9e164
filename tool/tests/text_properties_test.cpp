// What holds of fold, fill and join on whole texts: the sample, its lines run
// together, and a Japanese text the system has.
#include "test_support.h"

#include "paragraph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kivrande::tool {
namespace {

// The texts the properties are checked on.
enum class Source {
    sample,     // samples/sample.utf8.txt
    long_line,  // the sample's lines run together, twenty times
    system,     // the system's Japanese text, where the build found one
};

class Properties : public Layout {
protected:
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in) << path;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::wstring> lines(const std::string& text)
    {
        Codec codec("UTF-8");
        std::vector<std::wstring> all;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);) {
            Text decoded;
            codec.decode(line, false, decoded);
            all.emplace_back(decoded.chars);
        }
        return all;
    }
    // A line list as the module was given it, in its locale's encoding.
    static std::wstring module_list(const char* variable)
    {
        const char* value = std::getenv(variable);
        EXPECT_NE(value, nullptr) << variable;
        Codec euc_jp("EUC-JP");
        Text decoded;
        euc_jp.decode(value != nullptr ? value : "", false, decoded);
        return std::wstring(decoded.chars);
    }
};

// The properties that hold of any text, on each source.
class TextProperties : public Properties, public ::testing::WithParamInterface<Source> {
protected:
    void SetUp() override
    {
        if (GetParam() == Source::system && std::string_view(KIVRANDE_LARGER_TEXT).empty())
            GTEST_SKIP() << "the build found no " KIVRANDE_JAPANESE_TEXT
                            " (Debian's manpages-ja has it); set KIVRANDE_JAPANESE_TEXT to a"
                            " gzipped UTF-8 Japanese text";
    }

    static std::string text()
    {
        switch (GetParam()) {
        case Source::sample:
            break;
        case Source::long_line: {
            std::string long_line;
            const std::string sample = read(KIVRANDE_SAMPLE);
            for (int i = 0; i < 20; ++i)
                for (char c : sample)
                    long_line += c == '\n' ? ' ' : c;
            return long_line + "\n";
        }
        case Source::system:
            return read(KIVRANDE_LARGER_TEXT);
        }
        return read(KIVRANDE_SAMPLE);
    }
};

INSTANTIATE_TEST_SUITE_P(Texts, TextProperties,
                         ::testing::Values(Source::sample, Source::long_line, Source::system),
                         [](const ::testing::TestParamInfo<Source>& source) {
                             return source.param == Source::sample      ? "sample"
                                    : source.param == Source::long_line ? "long_line"
                                                                      : "system";
                         });

// The line rules as these tests read them: a break keeps them when what
// follows it may begin a row and what precedes it may end one, by the lists
// the module has and the ASCII characters the strict rules add; but a word
// that begins with "/", "." or "%" (a path, a dotfile, a format) may begin
// a row after white space or after text beyond ASCII, and a negation
// ("!^From", "!=") after white space.
class LineRuleModel {
public:
    LineRuleModel(const Characters& characters, std::wstring no_start, std::wstring no_end)
        : characters_(characters), no_start_(std::move(no_start)), no_end_(std::move(no_end))
    {
    }
    // Of a break between `before` and the text `rest` begins with, white
    // space between them where `spaced`.
    bool keeps(wchar_t before, std::wstring_view rest, bool spaced) const
    {
        const wchar_t after = rest.front();
        if (no_start_.find(after) != no_start_.npos || no_end_.find(before) != no_end_.npos ||
            ascii_no_end.find(before) != ascii_no_end.npos)
            return false;
        if (ascii_no_start.find(after) == ascii_no_start.npos)
            return true;
        return ((spaced || !is_ascii(before)) && punctuation_word(rest)) ||
               (spaced && negation(rest));
    }
    // Whether some place inside `row` keeps the rules and could be taken:
    // not inside a word of letters or a cluster, nor between two ASCII
    // characters side by side, nor before what reads as a list item.
    bool has_place(std::wstring_view row) const
    {
        std::size_t last = row.npos;  // of the latest character that is not white space
        std::int32_t cluster_state = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const wchar_t wc = row[i];
            const bool cluster_ends =
                i == 0 || characters_.cluster_break(row[i - 1], wc, cluster_state);
            if (characters_.is_space(wc))
                continue;
            if (last != row.npos && list_marker_length(row.substr(i), characters_) == 0) {
                const wchar_t before = row[last];
                const bool adjacent = last + 1 == i;
                if (keeps(before, row.substr(i), !adjacent) &&
                    (!adjacent || (!(is_ascii(before) && is_ascii(wc)) && cluster_ends &&
                                   !(characters_.is_word(before) && characters_.is_word(wc)))))
                    return true;
            }
            last = i;
        }
        return false;
    }

private:
    static bool is_ascii(wchar_t wc) { return static_cast<std::uint32_t>(wc) < 0x80; }
    static bool punctuation_word(std::wstring_view rest)
    {
        return (rest[0] == L'/' || rest[0] == L'.' || rest[0] == L'%') && rest.size() > 1 &&
               is_ascii(rest[1]) &&
               (std::iswalnum(static_cast<wint_t>(rest[1])) != 0 ||
                std::wstring_view(L"/._~-$*%").find(rest[1]) != std::wstring_view::npos);
    }

    static bool negation(std::wstring_view rest)
    {
        return rest[0] == L'!' && rest.size() > 1 && is_ascii(rest[1]) &&
               (std::iswalnum(static_cast<wint_t>(rest[1])) != 0 ||
                std::wstring_view(L"/._~-$*%^=").find(rest[1]) != std::wstring_view::npos);
    }

    const Characters& characters_;
    std::wstring no_start_, no_end_;
};

// Only a row with no place that keeps the rules in it, cut at the width,
// may break them; the tool also declines some of those places (inside a
// word of letters, a cluster), so a row in which this finds one is a row
// that a rule let end there.
TEST_P(TextProperties, FoldLosesOnlyWhiteSpaceAtBreaksAndKeepsTheLineRules)
{
    const Characters characters(false);
    const LineRuleModel rules(characters, module_list("CTYPE_ITOL." KIVRANDE_LOCALE_NAME),
                              module_list("CTYPE_IEOL." KIVRANDE_LOCALE_NAME));
    const std::string source_text = text();
    const std::vector<std::wstring> source = lines(source_text);
    long checked = 0;
    for (int width : {8, 13, 20, 40, 72}) {
        Settings settings;
        settings.width = width;
        const std::vector<std::wstring> rows =
            lines(run("fold", source_text, settings, "UTF-8", false));
        // Rows, joined again where they were broken, give the lines back
        // but for the white space at the breaks.
        std::size_t row = 0;
        for (const std::wstring& line : source) {
            std::wstring_view rest = line;
            while (row < rows.size()) {
                const std::wstring& piece = rows[row++];
                ASSERT_TRUE(rest.starts_with(piece)) << width;
                rest.remove_prefix(piece.size());
                const std::size_t unspaced = rest.size();
                while (!rest.empty() && characters.is_space(rest.front()))
                    rest.remove_prefix(1);
                if (rest.empty())
                    break;
                const std::size_t end = characters.trim_space(piece, 0, piece.size());
                if (end == 0)
                    continue;
                const wchar_t before = piece[end - 1];
                if (rules.keeps(before, rest, rest.size() < unspaced || end < piece.size())) {
                    ++checked;
                    continue;
                }
                EXPECT_FALSE(rules.has_place(std::wstring_view(piece).substr(0, end)))
                    << "at " << width << ", a row ends in " << code_point(before) << " before "
                    << code_point(rest.front()) << " though it had a place that keeps the rules";
            }
            EXPECT_TRUE(rest.empty()) << width;
        }
        EXPECT_EQ(row, rows.size());
    }
    EXPECT_GT(checked, 100);
}

// A row is wider than the width only where what fits of it holds no place
// that keeps the rules after its indentation: a token or a cluster that no
// rule lets break, wider than a row, stands alone on its row. fold cuts
// even such a token at the width, fill runs past it. With --phrases too.
TEST_P(TextProperties, RowsPassTheWidthOnlyWithAPieceWiderThanIt)
{
    const Characters characters(false);
    const LineRuleModel rules(characters, module_list("CTYPE_ITOL." KIVRANDE_LOCALE_NAME),
                              module_list("CTYPE_IEOL." KIVRANDE_LOCALE_NAME));
    const std::string source = text();
    long over = 0;
    for (const char* command : {"fold", "fill"}) {
        for (const bool phrases : {false, true}) {
            for (int width : {8, 20, 40, 72}) {
                Settings settings;
                settings.width = width;
                settings.phrases = phrases;
                for (const std::wstring& row : lines(run(command, source, settings, "UTF-8", false))) {
                    if (characters.columns(row) <= width)
                        continue;
                    const std::size_t indent = characters.skip_space(row, 0);
                    const long long room = width - characters.columns(std::wstring_view(row).substr(0, indent));
                    if (room < 4)
                        continue;  // an indentation that fills the row has a row of its own
                    ++over;
                    // What of the row fits the width.
                    const std::size_t fits = characters.fit(row, indent, width - room, width);
                    EXPECT_FALSE(rules.has_place(std::wstring_view(row).substr(indent, fits - indent)))
                        << command << (phrases ? " --phrases" : "") << " at " << width << ": "
                        << characters.columns(row) << " columns";
                }
            }
        }
    }
    EXPECT_GT(over, 0);
}

// With --phrases a row still ends only where the line rules allow: between
// two characters that are not ASCII, no row begins with one that the rules
// keep from a row's start, nor ends with one they keep from its end. In
// UTF-8 and in EUC-JP.
TEST_P(TextProperties, PhrasesKeepTheLineRules)
{
    const Characters characters(false);
    const std::wstring no_start = std::wstring(builtin_no_start).append(strict_no_start);
    std::wstring no_end = std::wstring(builtin_no_end).append(strict_no_end);
    no_end.erase(no_end.find(L'・'), 1);  // which the strict rules let end a row
    const auto to_euc = [](const std::string& text) {
        Codec utf8("UTF-8"), euc("EUC-JP");
        Text decoded;
        utf8.decode(text, false, decoded);
        std::string encoded;
        return euc.encode(decoded.chars, encoded) ? encoded : std::string();
    };
    const auto from_euc = [](const std::string& text) {
        Codec utf8("UTF-8"), euc("EUC-JP");
        Text decoded;
        euc.decode(text, false, decoded);
        std::string encoded;
        utf8.encode(decoded.chars, encoded);
        return encoded;
    };
    long seams = 0;
    {
        const std::string source = text();
        for (const char* encoding : {"UTF-8", "EUC-JP"}) {
            const std::string input =
                std::string_view(encoding) == "UTF-8" ? source : to_euc(source);
            if (input.empty())
                continue;  // a character EUC-JP lacks
            for (const char* command : {"fold", "fill"}) {
                for (int width : {12, 20, 40}) {
                    Settings settings;
                    settings.width = width;
                    settings.phrases = true;
                    std::string output = run(command, input, settings, encoding, false);
                    if (std::string_view(encoding) != "UTF-8")
                        output = from_euc(output);
                    const std::vector<std::wstring> rows = lines(output);
                    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
                        const std::wstring& row = rows[i];
                        const std::size_t next = characters.skip_space(rows[i + 1], 0);
                        if (row.empty() || next == rows[i + 1].size())
                            continue;
                        const wchar_t last = row.back(), first = rows[i + 1][next];
                        if (last < 0x80 || first < 0x80)
                            continue;
                        ++seams;
                        EXPECT_EQ(no_start.find(first), no_start.npos)
                            << command << " " << width << " " << encoding << " row " << i;
                        EXPECT_EQ(no_end.find(last), no_end.npos)
                            << command << " " << width << " " << encoding << " row " << i;
                    }
                }
            }
        }
    }
    EXPECT_GT(seams, 100);  // on each text, the sample the smallest
}

// Fold only inserts line breaks and drops white space at them, so joining
// its rows gives the same paragraphs with the same characters.
TEST_P(TextProperties, FoldThenJoinGivesTheSameParagraphs)
{
    const Characters characters(false);
    const auto paragraphs = [&](const std::string& text) {
        std::vector<std::wstring> found;
        for (const std::wstring& line : lines(text)) {
            std::wstring kept;
            for (wchar_t wc : line)
                if (!characters.is_space(wc))
                    kept += wc;
            found.push_back(kept);
        }
        return found;
    };
    const std::string source = text();
    for (int width : {8, 20, 40}) {
        Settings settings;
        settings.width = width;
        const std::string folded = run("fold", source, settings, "UTF-8", false);
        EXPECT_EQ(paragraphs(run("join", folded, {}, "UTF-8", false)),
                  paragraphs(run("join", source, {}, "UTF-8", false)))
            << width;
    }
}

// The paragraphs of `text` one after another, a blank line apart: each of
// its lines with something on it.
std::string paragraphs_of(const std::string& text)
{
    std::string input;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find_first_not_of(" \t") != std::string::npos)
            input += (input.empty() ? "" : "\n") + line + "\n";
    return input;
}

// What a command makes of paragraphs a blank line apart, cut at the blank
// lines again.
std::vector<std::string> blocks(const std::string& out)
{
    std::vector<std::string> found;
    std::size_t from = 0;
    for (std::size_t end; (end = out.find("\n\n", from)) != std::string::npos; from = end + 2)
        found.push_back(out.substr(from, end + 1 - from));
    found.push_back(out.substr(from));
    return found;
}

std::string without_spaces(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text;
}

// Filling filled text changes nothing, with --phrases too. Filling at 72
// columns what was filled at 40 is filling the text at 72, but for a
// paragraph where a row at 40 had to end between a Latin letter and a
// Japanese one that the text had no space between (beside a token wider
// than the row): filled again, the seam puts one there.
TEST_P(TextProperties, FillOfFilledTextIsTheSame)
{
    const std::string input = paragraphs_of(text());
    const auto at = [](int width, bool phrases) {
        Settings settings;
        settings.width = width;
        settings.phrases = phrases;
        return settings;
    };
    long seamed = 0, checked = 0;
    for (const bool phrases : {false, true}) {
        const std::vector<std::string> unbroken = blocks(run("fill", input, at(100000, phrases), "UTF-8", false));
        const std::vector<std::string> filled72 = blocks(run("fill", input, at(72, phrases), "UTF-8", false));
        for (int width : {20, 40, 72}) {
            const std::string filled = run("fill", input, at(width, phrases), "UTF-8", false);
            EXPECT_EQ(run("fill", filled, at(width, phrases), "UTF-8", false), filled) << width;
            const std::vector<std::string> rejoined = blocks(run("fill", filled, at(100000, phrases), "UTF-8", false));
            const std::vector<std::string> widened = blocks(run("fill", filled, at(72, phrases), "UTF-8", false));
            ASSERT_EQ(rejoined.size(), unbroken.size());
            ASSERT_EQ(widened.size(), unbroken.size());
            for (std::size_t i = 0; i < unbroken.size(); ++i) {
                if (rejoined[i] != unbroken[i]) {
                    EXPECT_EQ(without_spaces(rejoined[i]), without_spaces(unbroken[i])) << width;
                    ++seamed;
                    continue;
                }
                ++checked;
                EXPECT_EQ(widened[i], filled72[i]) << width;
            }
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_LE(seamed * 20, checked);
}

// Fold changes nothing but the white space at its breaks, and join puts the
// seam there: where the text had none between a Japanese letter and a
// Latin one, a space; where it had some that Japanese text needs none of
// (after 、, between two kana), nothing. So joining folded rows gives each
// line back but at the breaks.
TEST_P(TextProperties, JoinOfFoldChangesTheWhiteSpaceAtBreaksAlone)
{
    const Characters characters(false);
    // A line's characters but white space, and for each the white space
    // before it, if any.
    struct Spaced {
        std::wstring chars;
        std::vector<std::wstring> before;
    };
    const auto spaced = [&](std::wstring_view line) {
        Spaced found;
        std::wstring space;
        for (wchar_t wc : line) {
            if (characters.is_space(wc)) {
                space += wc;
                continue;
            }
            found.chars += wc;
            found.before.push_back(found.chars.size() == 1 ? L"" : space);
            space.clear();
        }
        return found;
    };
    const std::string input = paragraphs_of(text());
    long breaks = 0, changed = 0;
    for (int width : {8, 20, 40, 72}) {
        Settings settings;
        settings.width = width;
        const std::string folded = run("fold", input, settings, "UTF-8", false);
        const std::vector<std::string> joined = blocks(run("join", folded, {}, "UTF-8", false));
        const std::vector<std::string> rows = blocks(folded);
        const std::vector<std::string> source = blocks(input);
        ASSERT_EQ(joined.size(), source.size());
        ASSERT_EQ(rows.size(), source.size());
        for (std::size_t i = 0; i < source.size(); ++i) {
            const Spaced line = spaced(lines(source[i]).at(0));
            const Spaced back = spaced(lines(joined[i]).at(0));
            ASSERT_EQ(back.chars, line.chars) << width;
            // Where the rows begin, counted in characters but white space.
            std::vector<bool> row_start(line.chars.size() + 1, false);
            std::size_t at = 0;
            for (const std::wstring& row : lines(rows[i])) {
                row_start[at] = true;
                at += spaced(row).chars.size();
            }
            for (std::size_t k = 1; k < line.chars.size(); ++k) {
                breaks += row_start[k];
                if (back.before[k] == line.before[k])
                    continue;
                EXPECT_TRUE(row_start[k]) << width << ": white space changed inside a row";
                if (back.before[k].empty() || line.before[k].empty())
                    ++changed;  // else a run of white space, one space
            }
        }
    }
    EXPECT_GT(changed, 0);
    EXPECT_LT(changed, breaks);
}

// Every third line of `text` ends in CRLF, the others as they did.
std::string with_mixed_endings(const std::string& text)
{
    std::string mixed;
    int line = 0;
    for (const char c : text) {
        if (c == '\n' && ++line % 3 == 0)
            mixed += '\r';
        mixed += c;
    }
    return mixed;
}

// `text` without the line endings it ends in.
std::string without_final_endings(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The rows of a line are the same however it comes in: in windows of the
// reader's size, or of a few KiB, so that rows are laid out before the end
// of their line is read, and a row waits for the end of the row after it.
TEST_P(TextProperties, RowsAreTheSameInWindowsOfAnySize)
{
    const std::string input = text();
    for (const char* command : {"fold", "fill"}) {
        for (const bool phrases : {false, true}) {
            for (const int width : {20, 40}) {
                Settings settings;
                settings.width = width;
                settings.phrases = phrases;
                const std::string whole = run(command, input, settings, "UTF-8", false);
                const std::string pieces = run(command, input, settings, "UTF-8", false, 4096);
                const std::size_t same = static_cast<std::size_t>(
                    std::mismatch(whole.begin(), whole.end(), pieces.begin(), pieces.end()).first -
                    whole.begin());
                EXPECT_TRUE(whole == pieces)
                    << command << (phrases ? " --phrases" : "") << " -w " << width << ", from byte "
                    << same << ": " << whole.substr(same, 40) << " | " << pieces.substr(same, 40);
            }
        }
    }
}

// Whatever the endings of its lines, a text's last line without one changes
// only the end of the output: with the ending of the line before it added
// to the text, the output is the same but for the ending after it. words
// ends every word in a newline whatever the text has. With a small window
// too, so that rows go out before the ending of their line is read.
TEST_P(TextProperties, ALastLineWithoutAnEndingChangesOnlyTheOutputsEnd)
{
    const std::string bare = without_final_endings(with_mixed_endings(text()));
    const std::size_t newline = bare.rfind('\n');
    const std::string ending =
        newline != std::string::npos && newline > 0 && bare[newline - 1] == '\r' ? "\r\n" : "\n";
    Settings settings;
    settings.width = 20;
    for (const char* command : {"fold", "fill", "join", "show", "phrases", "words"}) {
        for (const std::size_t window : {LineReader::default_window, std::size_t{4096}}) {
            const std::string out = run(command, bare, settings, "UTF-8", false, window);
            std::string ended = run(command, bare + ending, settings, "UTF-8", false, window);
            if (std::string_view(command) != "words") {
                ASSERT_TRUE(ended.ends_with('\n')) << command;
                ended.resize(ended.size() - (ended.ends_with("\r\n") ? 2 : 1));
            }
            // Where they part, rather than the whole of two long texts.
            const std::size_t same = static_cast<std::size_t>(
                std::mismatch(out.begin(), out.end(), ended.begin(), ended.end()).first - out.begin());
            EXPECT_TRUE(out == ended) << command << " in a window of " << window << ", from byte "
                                      << same << ": " << out.substr(same, 40) << " | "
                                      << ended.substr(same, 40);
        }
    }
}

// The sample's own paragraphs have no token longer than these widths: as it
// is, without its last newline, and in paragraphs of several lines with
// CRLF after some of them.
TEST_F(Properties, FillOfFilledTextChangesNothing)
{
    const std::string sample = read(KIVRANDE_SAMPLE);
    Settings narrow;
    narrow.width = 30;
    const std::string mixed = with_mixed_endings(run("fill", sample, narrow, "UTF-8", false));
    for (const std::string& text : {sample, without_final_endings(sample), mixed}) {
        Settings wide;
        wide.width = 72;
        const std::string filled72 = run("fill", text, wide, "UTF-8", false);
        for (int width : {24, 40, 72}) {
            Settings settings;
            settings.width = width;
            const std::string filled = run("fill", text, settings, "UTF-8", false);
            EXPECT_EQ(run("fill", filled, settings, "UTF-8", false), filled) << width;
            EXPECT_EQ(run("fill", filled, wide, "UTF-8", false), filled72) << width;
            EXPECT_NE(filled, text);
        }
    }
}

// What fill makes of the sample, with --phrases or without, check finds
// nothing wrong with at the same width.
TEST_F(Properties, CheckFindsNothingInFilledText)
{
    const std::string sample = read(KIVRANDE_SAMPLE);
    for (const bool phrases : {false, true}) {
        for (int width : {40, 72}) {
            Settings settings;
            settings.width = width;
            settings.phrases = phrases;
            const std::string filled = run("fill", sample, settings, "UTF-8", false);
            EXPECT_EQ(run("check", filled, settings, "UTF-8", false), "")
                << width << (phrases ? " --phrases" : "");
        }
    }
}

}  // namespace
}  // namespace kivrande::tool
