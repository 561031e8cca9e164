// What holds of fold, fill and join on whole texts: the sample, its lines run
// together, and a Japanese text the system has.
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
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

// A break keeps the line rules when what follows it may begin a row and
// what precedes it may end one: by the lists the module has, and by the
// ASCII characters the strict rules add. Only a row with no such place in
// it, cut at the width, may break them; the tool also declines some of
// those places (inside a word of letters, a cluster), so a row in which this
// finds one is a row that a rule let end there.
TEST_P(TextProperties, FoldLosesOnlyWhiteSpaceAtBreaksAndKeepsTheLineRules)
{
    const Characters characters(false);
    const std::wstring no_start = module_list("CTYPE_ITOL." KIVRANDE_LOCALE_NAME);
    const std::wstring no_end = module_list("CTYPE_IEOL." KIVRANDE_LOCALE_NAME);
    const auto is_ascii = [](wchar_t wc) { return static_cast<std::uint32_t>(wc) < 0x80; };
    const auto keeps_rules = [&](wchar_t before, wchar_t after) {
        return no_start.find(after) == no_start.npos && no_end.find(before) == no_end.npos &&
               ascii_no_start.find(after) == ascii_no_start.npos &&
               ascii_no_end.find(before) == ascii_no_end.npos;
    };
    // Whether some place inside `row` keeps the rules and could be taken.
    const auto has_place = [&](std::wstring_view row) {
        std::size_t last = row.npos;  // of the latest character that is not white space
        std::int32_t cluster_state = 0;
        for (std::size_t i = 0; i < row.size(); ++i) {
            const wchar_t wc = row[i];
            const bool cluster_ends =
                i == 0 || characters.cluster_break(row[i - 1], wc, cluster_state);
            if (characters.is_space(wc))
                continue;
            if (last != row.npos) {
                const wchar_t before = row[last];
                const bool adjacent = last + 1 == i;
                if (keeps_rules(before, wc) &&
                    (!adjacent || (!(is_ascii(before) && is_ascii(wc)) && cluster_ends &&
                                   !(characters.is_word(before) && characters.is_word(wc)))))
                    return true;
            }
            last = i;
        }
        return false;
    };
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
                const wchar_t before = piece[end - 1], after = rest.front();
                // A dotfile's name after white space may begin a row.
                const bool dotfile = (rest.size() < unspaced || end < piece.size()) &&
                                     after == L'.' && rest.size() > 1 && rest[1] < 0x80 &&
                                     std::iswalnum(static_cast<wint_t>(rest[1])) != 0;
                if (keeps_rules(before, after) || dotfile) {
                    ++checked;
                    continue;
                }
                EXPECT_FALSE(has_place(std::wstring_view(piece).substr(0, end)))
                    << "at " << width << ", a row ends in " << code_point(before) << " before "
                    << code_point(after) << " though it had a place that keeps the rules";
            }
            EXPECT_TRUE(rest.empty()) << width;
        }
        EXPECT_EQ(row, rows.size());
    }
    EXPECT_GT(checked, 100);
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

// Each line of a text as a paragraph of its own, and whether it holds a
// token longer than a row of `width` columns: a stretch that neither white
// space nor a pair of characters that are not ASCII divides, with the line's
// indentation and a few columns for the characters the line rules keep
// beside it. Only such a token is cut where joining cannot undo it.
struct Paragraph {
    std::string text;
    std::wstring chars;
};

std::vector<Paragraph> paragraphs_of(const std::string& text)
{
    Codec codec("UTF-8");
    std::vector<Paragraph> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.find_first_not_of(" \t") == std::string::npos)
            continue;
        Text decoded;
        codec.decode(line, false, decoded);
        found.push_back({line + "\n", std::wstring(decoded.chars)});
    }
    return found;
}

bool has_long_token(const std::wstring& line, int width, const Characters& characters)
{
    const std::size_t indent = characters.skip_space(line, 0);
    const long long room =
        width - 4 - characters.columns(std::wstring_view(line).substr(0, indent));
    long long token = 0;
    for (std::size_t i = indent; i < line.size(); ++i) {
        const bool ascii = static_cast<std::uint32_t>(line[i]) < 0x80;
        if (characters.is_space(line[i]) ||
            (i > 0 && !ascii && static_cast<std::uint32_t>(line[i - 1]) >= 0x80))
            token = 0;
        if (!characters.is_space(line[i]))
            token += characters.width(line[i]);
        if (token > room)
            return true;
    }
    return false;
}

// The white space of a line, as fill and join leave it: runs of it one
// space, none at the end.
std::string squeezed(const std::string& line)
{
    std::string out;
    for (char c : line) {
        const bool space = c == ' ' || c == '\t' || c == '\n';
        if (space && (out.empty() || out.back() == ' '))
            continue;
        out += space ? ' ' : c;
    }
    while (!out.empty() && out.back() == ' ')
        out.pop_back();
    return out;
}

// Every break fill takes is one that joining undoes, and so is every break
// fold takes but where a token is longer than a row: so joining folded rows
// gives the line back, filling filled text changes nothing, and filling at
// 72 columns what was filled at 40 is filling the original at 72.
TEST_P(TextProperties, BreaksAreUndoneByJoining)
{
    const Characters characters(false);
    const auto at = [](int width) {
        Settings settings;
        settings.width = width;
        return settings;
    };
    // The paragraphs one after another, a blank line apart, and what a
    // command makes of them cut at the blank lines again.
    const auto blocks = [](const std::string& out) {
        std::vector<std::string> found;
        std::size_t from = 0;
        for (std::size_t end; (end = out.find("\n\n", from)) != std::string::npos; from = end + 2)
            found.push_back(out.substr(from, end + 1 - from));
        found.push_back(out.substr(from));
        return found;
    };
    long exempt = 0, checked = 0;
    {
        const std::vector<Paragraph> paragraphs = paragraphs_of(text());
        std::string input;
        for (const Paragraph& paragraph : paragraphs)
            input += (input.empty() ? "" : "\n") + paragraph.text;
        const std::vector<std::string> filled72 = blocks(run("fill", input, at(72), "UTF-8", false));
        for (int width : {40, 72}) {
            const std::string filled = run("fill", input, at(width), "UTF-8", false);
            const std::vector<std::string> joined =
                blocks(run("join", run("fold", input, at(width), "UTF-8", false), {}, "UTF-8", false));
            const std::vector<std::string> refilled = blocks(run("fill", filled, at(width), "UTF-8", false));
            const std::vector<std::string> widened = blocks(run("fill", filled, at(72), "UTF-8", false));
            const std::vector<std::string> once = blocks(filled);
            ASSERT_EQ(once.size(), paragraphs.size());
            ASSERT_EQ(joined.size(), paragraphs.size());
            ASSERT_EQ(refilled.size(), paragraphs.size());
            ASSERT_EQ(widened.size(), paragraphs.size());
            for (std::size_t i = 0; i < paragraphs.size(); ++i) {
                // A filled row runs past the width rather than cut a token.
                EXPECT_EQ(refilled[i], once[i]) << width;
                EXPECT_EQ(widened[i], filled72[i]) << width;
                if (has_long_token(paragraphs[i].chars, width, characters)) {
                    ++exempt;
                    continue;
                }
                ++checked;
                EXPECT_EQ(squeezed(joined[i]), squeezed(paragraphs[i].text)) << width;
            }
        }
    }
    EXPECT_GT(checked, 0);
    EXPECT_LE(exempt * 10, checked);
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
