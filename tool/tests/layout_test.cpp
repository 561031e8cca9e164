// The commands over the real module under the stand-in locale, with the
// default line rules: small cases, and properties on whole texts.
#include "break_memo.h"
#include "commands.h"
#include "driver.h"
#include "hex.h"
#include "line_rules.h"
#include "phrases.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cwctype>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

// A file in memory, for a command's input or output.
class MemoryFile {
public:
    explicit MemoryFile(const std::string& contents = "") : fd_(memfd_create("layout", 0))
    {
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(write(fd_, contents.data(), contents.size()),
                  static_cast<ssize_t>(contents.size()));
        lseek(fd_, 0, SEEK_SET);
    }
    ~MemoryFile() { close(fd_); }
    int fd() const { return fd_; }
    std::string contents() const
    {
        std::string bytes(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
        EXPECT_EQ(pread(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
        return bytes;
    }

private:
    int fd_;
};

class Layout : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::setlocale(LC_CTYPE, KIVRANDE_LOCALE_NAME), nullptr)
            << "run with LOCPATH set to the build's locale tree";
        set_line_rules({}, KIVRANDE_LOCALE_NAME);
        module_ = std::make_unique<kivrande::host::Module>(KIVRANDE_MODULE_PATH);
    }
    static void TearDownTestSuite() { module_.reset(); }

    // What `command` writes for `input`, rows joined with '|' in place of
    // newlines where `bars`.
    static std::string run(const std::string& command, const std::string& input,
                           Settings settings = {}, const std::string& encoding = "UTF-8",
                           bool bars = true, std::size_t window = LineReader::default_window,
                           std::vector<std::string>* messages = nullptr)
    {
        Codec codec(encoding);
        const Characters characters(!codec.is_utf8());
        codec.take_widths([&characters](wchar_t wc) { return characters.width(wc); });
        const Rules rules(*module_, 0);
        MemoryFile in(input), out;
        {
            Output output(out.fd());
            Writer writer(output, codec);
            const Context context{rules, characters, writer};
            const CommandInfo* info = find_command(command);
            if (settings.width == 0)
                settings.width = info->default_width;
            const std::unique_ptr<Command> made = info->make(settings, context);
            const bool complete = run_file(
                in.fd(), "test", *made, writer,
                [&](const std::string& message) {
                    if (messages != nullptr)
                        messages->push_back(message);
                },
                window);
            EXPECT_EQ(complete, messages == nullptr);
            output.flush();
        }
        std::string result = out.contents();
        if (bars) {
            if (!result.empty() && result.back() == '\n')
                result.pop_back();
            for (char& c : result)
                if (c == '\n')
                    c = '|';
        }
        return result;
    }

    static std::string folded(const std::string& line, int width, bool hang = false)
    {
        Settings settings;
        settings.width = width;
        settings.hang = hang;
        return run("fold", line + "\n", settings);
    }

    // Each case's input through `command` at its width; the rows of `fold`
    // and `show` joined with '|' where `bars`.
    struct Case {
        std::string input;
        int width;
        std::string output;
    };
    static void expect(const std::string& command, std::initializer_list<Case> cases,
                       bool bars = true)
    {
        for (const Case& c : cases) {
            Settings settings;
            settings.width = c.width;
            const std::string input = bars ? c.input + "\n" : c.input;
            EXPECT_EQ(run(command, input, settings, "UTF-8", bars), c.output)
                << c.input << " at " << c.width;
        }
    }

    static inline std::unique_ptr<kivrande::host::Module> module_;
};

TEST_F(Layout, FoldBreaksAtTheLastAllowedPlaceWithinTheWidth)
{
    expect("fold", {
        {"hello world foo", 8, "hello|world|foo"},
        {"hello world", 11, "hello world"},
        {"hello   world", 7, "hello|world"},
        // 。 may not begin a row, so お goes down with it.
        {"あいうえお。かきくけこ", 10, "あいうえ|お。かきく|けこ"},
        // 「 may not end a row, 」 may not begin one.
        {"「あいう」えお", 4, "「あ|い|う」|えお"},
        // Only where joining the rows gives the line back, while it can:
        // not between と and E, which join would part with a space.
        {"日本語とEnglishの文", 10, "日本語|とEnglish|の文"},
        {"ｶﾀｶﾅとﾊﾝｶｸ", 6, "ｶﾀｶﾅと|ﾊﾝｶｸ"},
        // Around white space the line rules still hold, unless both sides
        // are ASCII.
        {"ab 」cd", 4, "ab|」cd"},
        {"ab 「う」", 6, "ab|「う」"},
        {"あいう 。かき", 8, "あい|う 。か|き"},
        {"  indented text", 10, "  indented|text"},
        {"", 5, ""},
        {"\tab cd", 10, "\tab|cd"},
        // A control character before white space is a character like any.
        {"ab「" + std::string(2, '\0') + "   (c", 6, "ab「" + std::string(2, '\0') + "|(c"},
    });
}

// Most of a line of EUC-JP takes a column for each of its bytes, and where
// its rows end follows from the bytes; the characters that do not are
// counted as they are.
TEST_F(Layout, FoldCountsTheColumnsOfEachCharacterInEucJp)
{
    const auto repeated = [](const std::string& text, int times) {
        std::string all;
        for (int i = 0; i < times; ++i)
            all += text;
        return all;
    };
    const auto recoded = [](const std::string& text, const char* from, const char* to) {
        Codec in(from), out(to);
        Text decoded;
        EXPECT_FALSE(in.decode(text, false, decoded).error);
        std::string encoded;
        EXPECT_TRUE(out.encode(decoded.chars, encoded));
        return encoded;
    };
    const Case cases[] = {
        // A two-byte code of one column.
        {"¢¢¢¢¢¢¢¢¢¢", 4, "¢¢¢¢|¢¢¢¢|¢¢"},
        {"ab¢cd¢ef¢gh¢ij", 5, "ab¢|cd¢|ef¢|gh¢ij"},
        {"あ¢い¢う¢え¢お", 6, "あ¢い¢|う¢え¢|お"},
        // Half-width katakana, two bytes and a column each; a code of JIS X
        // 0212, three bytes and two columns.
        {"ｱｲｳｴｵｶｷｸｹｺ", 4, "ｱｲｳｴ|ｵｶｷｸ|ｹｺ"},
        {"丂丂丂丂丂", 4, "丂丂|丂丂|丂"},
        // A tab takes the columns to the next stop.
        {"あ\tいうえおかきくけこ", 12, "あ\tいう|えおかきくけ|こ"},
        {"あいうえおかきく", 6, "あいう|えおか|きく"},
        // White space past the width stays on the row.
        {"あいう　　えおか", 6, "あい|う|えおか"},
        {"abc def ghi jkl", 7, "abc def|ghi jkl"},
        // Rows thousands of bytes wide.
        {repeated("あ", 1500), 2100, repeated("あ", 1050) + "|" + repeated("あ", 450)},
        {repeated("a", 5000), 4100, repeated("a", 4100) + "|" + repeated("a", 900)},
    };
    for (const Case& c : cases) {
        Settings settings;
        settings.width = c.width;
        const std::string rows =
            run("fold", recoded(c.input + "\n", "UTF-8", "EUC-JP"), settings, "EUC-JP", false);
        std::string shown = recoded(rows, "EUC-JP", "UTF-8");
        shown.pop_back();
        std::replace(shown.begin(), shown.end(), '\n', '|');
        EXPECT_EQ(shown, c.output) << c.input << " at " << c.width;
    }
}

// Far more pairs than a cache of pairs has slots, so that pairs share them.
std::vector<wchar_t> many_characters()
{
    std::vector<wchar_t> characters;
    for (wchar_t wc = 0x20; wc < 0x7F; ++wc)
        characters.push_back(wc);
    for (wchar_t wc = L'\u3001'; wc < L'\u30FF'; ++wc)  // 、。「」 and the kana
        characters.push_back(wc);
    for (wchar_t wc = L'\uFF61'; wc < L'\uFF9F'; ++wc)  // half-width 。「」 and kana
        characters.push_back(wc);
    for (wchar_t wc = L'\u4E00'; wc < L'\u4E40'; ++wc)
        characters.push_back(wc);
    // Past what a slot holds of a character: asked of the module each time.
    characters.push_back(static_cast<wchar_t>(0x200000));
    characters.push_back(static_cast<wchar_t>(-1));
    return characters;
}

// Each pair is answered as the module answers it, asked first or again.
TEST_F(Layout, RulesAnswerEveryPairAsTheModuleDoesThoughPairsShareSlots)
{
    const std::vector<wchar_t> characters = many_characters();
    const Rules rules(*module_, 0);
    for (const bool again : {false, true}) {
        for (const wchar_t c1 : characters) {
            for (const wchar_t c2 : characters) {
                ASSERT_EQ(rules.binding(c1, c2), module_->wdbindf(c1, c2, 0))
                    << code_point(c1) << " " << code_point(c2) << (again ? ", again" : "");
                ASSERT_EQ(std::wstring(rules.delimiter(c1, c2)), module_->wddelim(c1, c2, 0))
                    << code_point(c1) << " " << code_point(c2) << (again ? ", again" : "");
            }
        }
    }
}

// A pair's remembered answers, side by side and spaced, are its own or,
// once another pair took its slot, unknown; one does not disturb the other.
TEST(BreakMemo, KeepsEachPairsOwnAnswersThoughPairsShareSlots)
{
    const std::vector<wchar_t> characters = many_characters();
    const BreakMemo memo;
    const auto answer_of = [](wchar_t c1, wchar_t c2, bool spaced) {
        return static_cast<BreakMemo::Answer>(1 + static_cast<unsigned>(c1 * 31 + c2 + spaced) % 3);
    };
    for (const bool again : {false, true}) {
        for (const wchar_t c1 : characters) {
            for (const wchar_t c2 : characters) {
                for (const bool spaced : {false, true}) {
                    const BreakMemo::Answer known = memo.answer(c1, c2, spaced);
                    ASSERT_TRUE(known == BreakMemo::unknown ||
                                (again && known == answer_of(c1, c2, spaced)))
                        << code_point(c1) << " " << code_point(c2) << ": " << known;
                    memo.remember(c1, c2, spaced, answer_of(c1, c2, spaced));
                }
                const bool in_unicode = static_cast<std::uint32_t>(c1) < 0x110000 &&
                                        static_cast<std::uint32_t>(c2) < 0x110000;
                for (const bool spaced : {false, true})
                    ASSERT_EQ(memo.answer(c1, c2, spaced),
                              in_unicode ? answer_of(c1, c2, spaced) : BreakMemo::unknown);
            }
        }
    }
}

// Where a row may end between two characters is remembered for the pair
// only where nothing around them matters: the same pair after white space,
// before what may begin a list marker, where a cluster may go on, or before
// a backspace, ends a row as what is around it has it, whatever it did
// before in the same run.
TEST_F(Layout, APairBreaksAsWhatIsAroundItHasItWhereThatMatters)
{
    static constexpr int widths[] = {5, 6, 8};
    struct Line {
        std::string input;
        std::string rows[std::size(widths)];
    };
    const Line lines[] = {
        // （１） is a list marker, which no row begins with; （あ） is none.
        {"あいう（あ）かきくけあいう（１）かきく",
         {"あい|う|（あ|）か|きく|けあ|い|う|（１|）か|きく", "あいう|（あ）|かきく|けあい|う|（１）|かきく",
          "あいう|（あ）か|きくけあ|い|う（１）|かきく"}},
        {"あいう（１）かきくけあいう（あ）かきく",
         {"あい|う|（１|）か|きく|けあ|いう|（あ|）か|きく", "あい|う|（１）|かきく|けあい|う|（あ）|かきく",
          "あい|う（１）|かきくけ|あいう|（あ）か|きく"}},
        // After white space, what comes before it decides.
        {"あいう あいう あいう", {"あい|う あ|い|う あ|いう", "あい|う あ|い|う あ|いう", "あい|う あい|う あい|う"}},
        {"abc あいう abc あいう", {"abc|あい|う|abc|あい|う", "abc あ|いう|abc あ|いう", "abc あい|う abc|あいう"}},
        // Flags are pairs of regional indicators, counted from the first.
        {"あ🇯🇵🇯🇵🇯🇵あ", {"あ🇯🇵|🇯🇵🇯🇵|あ", "あ🇯🇵🇯🇵|🇯🇵あ", "あ🇯🇵🇯🇵🇯🇵|あ"}},
        {"あ🇵🇯🇵🇯🇵あ", {"あ🇵🇯|🇵🇯🇵あ", "あ🇵🇯🇵🇯|🇵あ", "あ🇵🇯🇵🇯🇵|あ"}},
        {"い🇵🇯🇵🇯🇵🇯🇵", {"い🇵🇯|🇵🇯🇵🇯🇵", "い🇵🇯🇵🇯|🇵🇯🇵", "い🇵🇯🇵🇯🇵🇯|🇵"}},
        {"い🇯🇵🇯🇵🇯🇵🇯", {"い🇯🇵|🇯🇵🇯🇵🇯", "い🇯🇵🇯🇵|🇯🇵🇯", "い🇯🇵🇯🇵🇯🇵|🇯"}},
        // A character struck over shows as the one after the backspace.
        {"あいう_かきくけ", {"あい|う_か|きく|け", "あい|う_か|きくけ", "あい|う_かき|くけ"}},
        {"あいう_\bかきくけ", {"あい|う_\bか|きく|け", "あいう|_\bかきく|け", "あいう_\bか|きくけ"}},
    };
    std::string input;
    std::string rows[std::size(widths)];
    for (const Line& line : lines) {
        input.append(line.input).append("\n");
        for (std::size_t k = 0; k < std::size(widths); ++k)
            rows[k].append(rows[k].empty() ? "" : "|").append(line.rows[k]);
    }
    for (std::size_t k = 0; k < std::size(widths); ++k) {
        Settings settings;
        settings.width = widths[k];
        EXPECT_EQ(run("fold", input, settings), rows[k]) << "at " << widths[k];
    }
    // After white space, from the character before it: a "." that begins a
    // dotfile's name or not, a "-" that begins a list item ("- ") or not, a
    // ">" that begins a quote prefix or not.
    Settings settings;
    settings.width = 6;
    EXPECT_EQ(run("fold", "see .profile\nsee . .\n's -１）\n 's - -\n)\t>\n. x) >）\n", settings),
              "see|.profi|le|see .|.|'s|-１）| 's -|-|)|>|. x)|>）");
}

TEST_F(Layout, FoldChangesNoWhiteSpaceButAtItsBreaks)
{
    expect("fold", {
        {"tail   \n", 5, "tail   \n"},
        {"fits  \n", 6, "fits  \n"},
        {"abc \r\n", 3, "abc \r\n"},
        {"one two\r\n", 3, "one\r\ntwo\r\n"},
        {"          \n", 3, "          \n"},
        {"\t\t\n", 4, "\t\t\n"},
        // Indentation stays with what it indents, past the width if need be.
        {"\t\tnested item one\n", 12, "\t\tnested item\none\n"},
        {"no newline at end", 10, "no newline\nat end"},
        {"a  b\n", 10, "a  b\n"},
    }, false);
}

TEST_F(Layout, FoldCutsAtTheWidthWhereNoBreakIsAllowed)
{
    expect("fold", {
        {"abcdefghij", 4, "abcd|efgh|ij"},
        {"ーーーーー", 4, "ーー|ーー|ー"},
        {"「「「「", 5, "「「|「「"},
        // A character wider than the width gets a row of its own.
        {"あい", 1, "あ|い"},
        // Nor is a character parted from its combining marks.
        {"ab\U0001F44D\U0001F3FDc", 4, "ab|\U0001F44D\U0001F3FD|c"},
        // A URL breaks where URLs do.
        {"https://www.example.co.jp/docs/guide/index.html?lang=ja", 24,
         "https://|www.example.co.jp/docs/|guide/index.html?lang=ja"},
        {"well-known-long-word", 12, "well-known-|long-word"},
        {"/usr/share/doc/kivrande/README", 12, "/usr/share/|doc/|kivrande/|README"},
        // Not before a "?" that white space leaves outside the token.
        {"MAILPATH='/var/mail/bfox ?\"You", 26, "MAILPATH='/var/mail/|bfox ?\"You"},
    });
}

// An ASCII token breaks after a hyphen or a slash only where it does not
// fit a row by itself.
TEST_F(Layout, FoldBreaksAfterHyphensAndSlashes)
{
    EXPECT_EQ(folded("2 秒間の無音を入れずに track-at-once で書き込む", 30),
              "2 秒間の無音を入れずに|track-at-once で書き込む");
    EXPECT_EQ(folded("see https://www.example.org/docs/", 24), "see|https://www.example.org/|docs/");
    EXPECT_EQ(folded("see the page at https://gnu.org/software/coreutils/ today", 40),
              "see the page at|https://gnu.org/software/coreutils/|today");
    // No break before a slash, even after white space.
    EXPECT_EQ(folded("ファイルまたは /etc/at.deny を読む", 16), "ファイルまた|は /etc/at.deny|を読む");
    EXPECT_EQ(folded("version 1.2-3 here", 13), "version 1.2-3|here");
}

TEST_F(Layout, FoldKeepsWordsOfOtherScriptsWhole)
{
    EXPECT_EQ(folded("Das Mädchen aß Müsli café crème", 10), "Das|Mädchen aß|Müsli café|crème");
    EXPECT_EQ(folded("Москва и Санкт-Петербург", 12), "Москва и|Санкт-|Петербург");
    EXPECT_EQ(folded("日本語とcaféの文", 10), "日本語|とcaféの文");
}

TEST_F(Layout, StrictRulesKeepPunctuationAndBracketsInPlace)
{
    expect("fold", {
        {"設定ファイル (config)を読む", 14, "設定ファイル|(config)を読む"},
        {"東京・大阪・名古屋", 6, "東京・|大阪・|名古屋"},
        {"日本語の文章です.次の文", 16, "日本語の文章で|す.次の文"},
        {"これは半角｢括弧｣です", 12, "これは半角|｢括弧｣です"},
        {"ラーメン屋さん", 4, "ラー|メン|屋さ|ん"},
    });
}

TEST_F(Layout, HangingPunctuationStandsPastTheWidth)
{
    EXPECT_EQ(folded("あいうえ。かき", 8), "あいう|え。かき");
    EXPECT_EQ(folded("あいうえ。かき", 8, true), "あいうえ。|かき");
    EXPECT_EQ(folded("あいうえ、", 8, true), "あいうえ、");
    // Only full stops and commas hang.
    EXPECT_EQ(folded("あいうえ」かき", 8, true), "あいう|え」かき");
}

// A row never ends inside an extended grapheme cluster: an emoji's ZWJ
// sequence, a flag's pair of regional indicators, a character and its
// marks. A cluster wider than the width stands alone on its row.
TEST_F(Layout, FoldKeepsGraphemeClustersWhole)
{
    const std::string family = "\U0001F469\u200D\U0001F467\u200D\U0001F466";  // 6 columns
    const std::string flag = "\U0001F1EF\U0001F1F5";                              // 2 columns
    expect("fold", {
        {"ab" + family + "cd", 4, "ab|" + family + "|cd"},
        {"ab" + family + "cd", 8, "ab" + family + "|cd"},
        {family + family, 6, family + "|" + family},
        {flag + flag + flag, 2, flag + "|" + flag + "|" + flag},
        {flag + flag + flag, 5, flag + flag + "|" + flag},
        // Each row asks about pairs from the middle of the run of flags.
        {flag + flag + flag + flag, 3, flag + "|" + flag + "|" + flag + "|" + flag},
        {"a" + flag + flag, 4, "a" + flag + "|" + flag},
        {"e\u0301\u0301\u0301xy", 1, "e\u0301\u0301\u0301|x|y"},
        // The second line asks afresh about the pair where the first one's
        // flag was whole: there, two flags meet.
        {"x" + flag + "\n" + flag + flag, 2, "x|" + flag + "|" + flag + "|" + flag},
    });
}

// Among the places the rules allow, --phrases takes one between two
// phrases where the row stays more than three quarters full, and keeps a
// katakana or kanji word whole where the row stays more than two thirds
// full.
TEST_F(Layout, PhrasesMoveABreakBackToTheEndOfAPhrase)
{
    struct Folded {
        std::string line;
        int width;
        std::string rows;
    } const cases[] = {
        {"古い図書館の二階には、誰も読まない辞書が並ぶ。", 14,
         "古い図書館の|二階には、誰も|読まない辞書が|並ぶ。"},
        {"最小ユーザー数を超えると、キャンセル待ちの一覧に名前が載ります。", 20,
         "最小ユーザー数を|超えると、キャンセル|待ちの一覧に名前が|載ります。"},
        {"この機能を使うと、インストーラーが自動で起動します。", 22,
         "この機能を使うと、|インストーラーが自動で|起動します。"},
        // Where the phrase would leave the row too short, the rules alone.
        {"設定ファイルを書き換えた", 20, "設定ファイルを書き換|えた"},
        // The row before the space has 20 columns, not the 21 of two
        // thirds: the space is dropped at the break and does not count.
        {"場合は、.AppleDouble ディレクトリも削除する。", 30,
         "場合は、.AppleDouble ディレク|トリも削除する。"},
    };
    for (const Folded& c : cases) {
        Settings settings;
        settings.width = c.width;
        settings.phrases = true;
        EXPECT_EQ(run("fold", c.line + "\n", settings), c.rows) << c.line;
    }
}

// What Japanese typesetting's strict rules keep together beyond the lists
// the module holds, at a break the rules choose and at a cut none allows.
TEST_F(Layout, StrictRulesOfJapaneseTypesetting)
{
    struct Folded {
        std::string line;
        int width;
        bool hang;
        std::string rows;
    } const cases[] = {
        // Two dashes or leaders in a row are one mark; ― is EUC-JP's dash.
        {"ああ――いい", 5, false, "ああ|――い|い"},
        {"ああ―—いい", 5, false, "ああ|―—い|い"},
        {"abc——def", 4, false, "abc|——|def"},
        {"あ……いい", 3, false, "あ|……|い|い"},
        {"あ‥‥いい", 3, false, "あ|‥‥|い|い"},
        // ～ (CP932's wave dash) and ゠ never begin a row, after white space
        // neither.
        {"あいう～いい", 6, false, "あい|う～い|い"},
        {"あいう゠いい", 6, false, "あい|う゠い|い"},
        {"0 1 2 ～ 15", 5, false, "0 1|2 ～|15"},
        // Half-width katakana is kana, not a word of an alphabetic script;
        // its marks do not begin a row even where nothing else allows a cut.
        // Between two of them join puts a space, so a row ends at the space.
        {"ｱｲｳ ｴｵｶｷ", 6, false, "ｱｲｳ|ｴｵｶｷ"},
        {"ｱｲｳｴｵ｡ｶｷ", 5, false, "ｱｲｳｴ|ｵ｡ｶｷ"},
        {"aaaaa｡bbb", 5, false, "aaaa|a｡bbb"},
        {"aaaaa｣bbb", 5, false, "aaaa|a｣bbb"},
        {"aaaaa､bbb", 5, false, "aaaa|a､bbb"},
        {"aaaaaｰbbb", 5, false, "aaaa|aｰbbb"},
        {"aaaaaﾞbbb", 5, false, "aaaa|aﾞbbb"},
        // Nor a comma after a path's slash, where the path must be cut.
        {"share/tmac/、/usr/share", 6, false, "share/|tma|c/、/|usr/|share"},
        // An opening quote goes with the word after it.
        // (Not between う and ", where join would put a space.)
        {"あいう\"日本語\"です", 8, false, "あい|う\"日本|語\"です"},
        {"word \"élan\" x", 6, false, "word|\"élan\"|x"},
        {"\"日本語\"です。あいう", 10, false, "\"日本語\"で|す。あいう"},
        // A dotfile's name may begin a row.
        {"see the file .fetchmailrc", 12, false, "see the file|.fetchmailrc"},
        // A hanging 、 takes its 2 columns past the width, but never after
        // white space.
        {"あいうえ、か", 8, true, "あいうえ、|か"},
        {"あいうえ 、か", 8, true, "あいう|え 、か"},
    };
    for (const Folded& c : cases)
        EXPECT_EQ(folded(c.line, c.width, c.hang), c.rows) << c.line << " at " << c.width;
}

TEST_F(Layout, ShowFillsTheColumnsAWideCharacterLeaves)
{
    expect("show", {
        {"aあいうえお", 5, "aあい|うえ~|お"},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcde|f"},
        // A tab stops at the last column, and one there or at a full row's
        // end moves nowhere: the next character that takes a column wraps.
        {"ab\tc", 5, "ab  c"},
        {"abcdefgh\tX", 10, "abcdefgh X"},
        {"abcd\tX", 5, "abcdX"},
        {"abcde\tX", 5, "abcde|X"},
        {"abc\t\tあ", 5, "abc ~|あ"},
        {"", 3, ""},
    });
}

TEST_F(Layout, FillReflowsParagraphs)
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
    }, false);
}

TEST_F(Layout, JoinPutsTheModulesDelimiterAtEverySeam)
{
    struct Seam {
        const char* lines;
        const char* joined;
    } const cases[] = {
        {"This is\n  a test,  \nand more\n", "This is a test, and more"},
        {"日本語の\n文章です。\n", "日本語の文章です。"},
        {"word\n日本\n", "word 日本"},
        {"日本\nword\n", "日本 word"},
        // A space wherever ASCII meets what is not, though the module's line
        // rules give nothing after 、 and before 「.
        {"文。\nabc\n", "文。 abc"},
        {"see\n「this」\n", "see 「this」"},
        {"文。\nこれ\n", "文。これ"},
        {"ｶﾀ\nカナ\n", "ｶﾀ カナ"},
        {"  indented\ntext  \n", "  indented text  "},
        {"one\n  \ntwo\n", "one|  |two"},
    };
    for (const Seam& c : cases)
        EXPECT_EQ(run("join", c.lines), c.joined) << c.lines;
}

TEST_F(Layout, WordsAreRunsOfOneClass)
{
    EXPECT_EQ(run("words", "  Hello, 世界です。ｶﾀｶﾅ１２３ abc_1 コーヒー  \n"),
              "Hello|,|世界|です|。|ｶﾀｶﾅ|１２３|abc_1|コーヒー");
}

// A sentence's boundaries are found a block of gaps at a time; at every gap,
// at the seams of the blocks too, they are the model's answer for that gap.
TEST(PhraseModel, BoundariesOfALongSentenceAreThoseOfEachGap)
{
    const PhraseModel model;
    std::wstring sentence;
    while (sentence.size() < 20000)
        sentence += L"最小ユーザー数を超えると、キャンセル待ちの一覧に名前が載ります。"
                    L"今日はとても天気がいいので公園まで歩いた";
    std::vector<std::uint8_t> starts;
    model.boundaries(sentence, starts);
    ASSERT_EQ(starts.size(), sentence.size() + 1);
    std::size_t mismatches = 0, phrases = 0;
    for (std::size_t at = 1; at < sentence.size(); ++at) {
        mismatches += (starts[at] != 0) != model.starts_phrase(sentence, at);
        phrases += starts[at];
    }
    EXPECT_EQ(mismatches, 0U);
    EXPECT_GT(phrases, sentence.size() / 10);
}

// A gap is a boundary where its features' scores add up to more than half
// the sum of every score of the model, as with models of a feature or two:
// exactly half is not enough. Each gap asked alone and every gap at once
// give the same phrases.
TEST(PhraseModel, AGapIsABoundaryWhereItsScoresPassHalfTheModels)
{
    // Groups UW1-UW6 are 0-5: the characters from three before the gap to
    // two after it, UW4 the one right after.
    const PhraseFeature after_a[] = {{3, {U'a'}, 10000}};
    const PhraseFeature between_z_and_a[] = {{2, {U'z'}, 10000}, {3, {U'a'}, 10000}};
    struct Case {
        std::span<const PhraseFeature> model;
        std::wstring text;
        std::vector<std::wstring> phrases;
    } const cases[] = {
        {after_a, L"xyzabc", {L"xyz", L"abc"}},
        {after_a, L"aaa", {L"a", L"a", L"a"}},
        {between_z_and_a, L"yazab", {L"yaz", L"ab"}},
        {between_z_and_a, L"zyza", {L"zyz", L"a"}},
    };
    for (const Case& c : cases) {
        const PhraseModel model(c.model);
        std::vector<std::uint8_t> starts;
        model.boundaries(c.text, starts);
        std::vector<std::wstring> together, alone;
        for (std::size_t at = 0; at < c.text.size(); ++at) {
            if (at == 0 || starts[at] != 0)
                together.emplace_back();
            if (at == 0 || model.starts_phrase(c.text, at))
                alone.emplace_back();
            together.back() += c.text[at];
            alone.back() += c.text[at];
        }
        EXPECT_EQ(together, c.phrases);
        EXPECT_EQ(alone, c.phrases);
    }
}

// Text without kana is not Japanese: --phrases leaves English and Chinese
// as they were, while it changes Japanese.
TEST_F(Layout, PhrasesLeaveTextWithoutKanaAsItWas)
{
    const std::string english =
        "The quick fold of a long paragraph keeps every word whole, breaks after "
        "hyphens in track-at-once and after slashes in /usr/share/doc/kivrande.\n";
    const std::string chinese =
        "这个工具把每一行折成不超过指定宽度的几行，标点符号不会出现在行首。"
        "我们在北京和上海的办公室里测试了它，结果完全一样。\n";
    for (const char* command : {"fold", "fill"}) {
        for (int width : {9, 16, 30}) {
            Settings plain, phrases;
            plain.width = phrases.width = width;
            phrases.phrases = true;
            for (const std::string& text : {english, chinese, english + chinese})
                EXPECT_EQ(run(command, text, phrases), run(command, text, plain))
                    << command << " " << width << " " << text;
        }
    }
    Settings plain, phrases;
    plain.width = phrases.width = 20;
    phrases.phrases = true;
    const std::string japanese = "最小ユーザー数を超えると、キャンセル待ちの一覧に名前が載ります。\n";
    EXPECT_NE(run("fold", japanese, phrases), run("fold", japanese, plain));
}

// Fill reads phrases in the whole paragraph, so where its lines were
// broken does not matter.
TEST_F(Layout, FillWithPhrasesLaysOutAParagraphAsOneLine)
{
    const std::string sentences[] = {
        "朝の電車はいつもより空いていて、窓の外には薄い霧がかかっていた。",
        "設定ファイルを書き換えたあとで、サービスを再起動してください。",
        "最小ユーザー数を超えると、キャンセル待ちの一覧に名前が載ります。",
        "彼女は「また明日ね」と言って、駅の改札を小走りで抜けていった。",
    };
    std::string one_line, several;
    for (const std::string& sentence : sentences) {
        one_line += sentence;
        // Broken inside the sentence, between two Japanese characters, where
        // joining puts nothing.
        several += sentence.substr(0, 9) + "\n" + sentence.substr(9);
        several += "\n";
    }
    one_line += "\n";
    for (int width : {16, 30, 40, 75}) {
        Settings settings;
        settings.width = width;
        settings.phrases = true;
        EXPECT_EQ(run("fill", several, settings), run("fill", one_line, settings)) << width;
    }
}

TEST_F(Layout, ALineLongerThanTheWindowComesOutAsAShortOneDoes)
{
    std::string line, spaced;
    for (int i = 0; i < 300; ++i) {
        line += "日本語の文章と English words, 「括弧」。";
        // Runs of white space that a window's edge cuts anywhere.
        spaced += "日本語の  文章と English \t words,\u3000 「括弧」。 ";
    }
    line += "\n";
    spaced += "\n";
    // After short lines, the last of which ends in LF alone.
    const std::string after_short = "ab\r\ncd\nef\n" + line;
    for (const char* command : {"fold", "fill", "show", "join", "words", "classes", "phrases"}) {
        Settings settings;
        settings.width = 40;
        for (const std::string& input : {line, spaced, after_short})
            EXPECT_EQ(run(command, input, settings, "UTF-8", false, 97),
                      run(command, input, settings, "UTF-8", false))
                << command;
        // A last line without a newline that fills the window exactly.
        std::string exact;
        while (exact.size() < 97)
            exact += "words and ";
        exact.resize(97);
        EXPECT_EQ(run(command, exact, settings, "UTF-8", false, 97),
                  run(command, exact, settings, "UTF-8", false))
            << command;
    }
}

// Lines with no break in a long stretch, read in windows of every size:
// the rows are those a short line of the same kind gets.
TEST_F(Layout, ALongRowWithNoBreakComesOutWhole)
{
    const std::string spaces(200000, ' '), nuls(200000, '\0');
    std::string zero_width, marks;
    for (int i = 0; i < 100000; ++i) {
        zero_width += "\u200B";
        marks += "\u0301";
    }
    std::string tabs_and_spaces;
    for (int i = 0; i < 100000; ++i)
        tabs_and_spaces += i % 2 == 0 ? "\t" : " ";
    struct Long {
        const char* command;
        std::string input;
        std::string output;
    } const cases[] = {
        {"fold", "x" + spaces + "y\n", "x\ny\n"},
        {"fold", "x" + spaces + "\n", "x" + spaces + "\n"},
        {"fold", "x" + spaces + "(y\n", "x\n(y\n"},
        {"fold", "x" + nuls + "y\n", "x" + nuls + "y\n"},
        {"fold", "ab" + nuls + std::string(100, 'c') + "\n",
         "ab" + nuls + std::string(78, 'c') + "\n" + std::string(22, 'c') + "\n"},
        {"fold", "x" + zero_width + "y\n", "x" + zero_width + "y\n"},
        {"fold", "a" + marks + "b\n", "a" + marks + "b\n"},
        {"fold", "a" + marks + std::string(90, 'b') + "\n",
         "a" + marks + std::string(79, 'b') + "\n" + std::string(11, 'b') + "\n"},
        {"fill", "x" + nuls + "y\nz\n", "x" + nuls + "y z\n"},
        {"fill", "a" + marks + "b\n", "a" + marks + "b\n"},
        {"join", "x" + spaces + "\ny\n", "x y\n"},
        {"join", "x" + spaces + "\n\ny\n", "x" + spaces + "\n\ny\n"},
        {"join", "x\n" + spaces + "\ny\n", "x\n" + spaces + "\ny\n"},
        {"join", "x" + spaces + "y\n", "x" + spaces + "y\n"},
        {"join", "x" + tabs_and_spaces + "\n", "x" + tabs_and_spaces + "\n"},
    };
    for (const Long& c : cases) {
        for (std::size_t window : {std::size_t{1000}, LineReader::default_window}) {
            Settings settings;
            settings.width = 80;
            EXPECT_TRUE(run(c.command, c.input, settings, "UTF-8", false, window) == c.output)
                << c.command << " " << c.input.substr(0, 8) << "... in windows of " << window;
        }
    }
}

// However long a line goes on without a break, a command leaves a bounded
// part of it unwritten for the windows after.
TEST_F(Layout, ALineWithNoBreakIsHeldInBoundedPart)
{
    const std::string window_of[] = {
        std::string(16384, ' '), std::string(16384, '\0'), std::string(16384, 'x'),
        [] {
            std::string marks;
            for (int i = 0; i < 8192; ++i)
                marks += "\u0301";
            return marks;
        }(),
        [] {
            std::string zero_width;
            for (int i = 0; i < 5461; ++i)
                zero_width += "\u200B";
            return zero_width;
        }(),
    };
    Codec codec("UTF-8");
    const Characters characters(false);
    const Rules rules(*module_, 0);
    for (const CommandInfo& info : command_table()) {
        for (const std::string& window : window_of) {
            MemoryFile out;
            Output output(out.fd());
            Writer writer(output, codec);
            const Context context{rules, characters, writer};
            Settings settings;
            settings.width = 80;
            const std::unique_ptr<Command> command = info.make(settings, context);
            Text text;
            codec.decode("x", true, text);
            Piece piece;
            piece.line_ends = false;
            piece.line = 1;
            std::size_t most = 0;
            for (int i = 0; i < 64; ++i) {
                codec.decode(window, true, text);
                text.erase_front(command->feed(text, piece, Ending::lf));
                most = std::max(most, text.size());
            }
            EXPECT_LT(most, std::size_t{1} << 17) << info.name << " " << code_point(text.chars.back());
            output.flush();
        }
    }
}

// A bad byte far into a line longer than the window is placed by its
// column in the whole line, and what follows it is written as it was read.
TEST_F(Layout, ABadByteInALongLineIsPlacedInTheWholeLine)
{
    const std::string line = std::string(300, 'a') + "\xFF" + std::string(50, 'b') + "\n";
    for (const char* command : {"fold", "words", "classes"}) {
        std::vector<std::string> messages;
        Settings settings;
        settings.width = 40;
        const std::string out = run(command, line, settings, "UTF-8", false, 64, &messages);
        EXPECT_EQ(messages, std::vector<std::string>{"test:1:301: invalid UTF-8 byte sequence FF"})
            << command;
        EXPECT_NE(out.find("\xFF" + std::string(50, 'b') + "\n"), std::string::npos) << command;
    }
    // Lines that go out as read count as lines.
    std::vector<std::string> messages;
    Settings settings;
    settings.width = 40;
    run("fold", "short\n\nlines\n" + line, settings, "UTF-8", false, 64, &messages);
    EXPECT_EQ(messages, std::vector<std::string>{"test:4:301: invalid UTF-8 byte sequence FF"});
}

// A line that goes out as it was read after the reader's first windows of
// it: what every command held of it goes out first, and what was before it
// ends as it would have.
// Lines that fit go out as read, several at once: in order with the rows
// of the lines between them, and whole where the reader's window moves on.
TEST_F(Layout, LinesThatFitComeOutInOrderAcrossWindows)
{
    std::string input, expected;
    for (int i = 0; i < 40; ++i) {
        input += "short " + std::to_string(i) + "\nあいう\r\n\none two three four\n";
        expected += "short " + std::to_string(i) + "|あいう\r||one two|three four|";
    }
    input += "last";
    expected += "last";
    Settings settings;
    settings.width = 10;
    for (const std::size_t window : {std::size_t{7}, std::size_t{16}, std::size_t{100},
                                     LineReader::default_window})
        EXPECT_EQ(run("fold", input, settings, "UTF-8", true, window), expected) << window;
}

TEST_F(Layout, ALongLineThatGoesOutAsReadKeepsWhatWasHeld)
{
    std::string kana;
    for (int i = 0; i < 100; ++i)
        kana += "あ";
    const std::string inputs[] = {kana + "\xFF" "tail\n", "first line\n" + kana + "\xFF\n"};
    for (const std::string& input : inputs) {
        for (const char* command : {"fold", "fill", "show", "join", "words", "classes"}) {
            std::vector<std::string> messages;
            Settings settings;
            settings.width = 30;
            const std::string out = run(command, input, settings, "UTF-8", false, 64, &messages);
            long kept = 0;
            for (std::size_t at = out.find("あ"); at != std::string::npos; at = out.find("あ", at + 1))
                ++kept;
            EXPECT_EQ(kept, 100) << command << ' ' << input.substr(0, 10);
            EXPECT_EQ(messages.size(), 1u);
        }
    }
    // Blank so far, the line ends the paragraph before it, newline and all.
    std::vector<std::string> messages;
    const std::string blank = "one\n" + std::string(300, ' ') + "\xFF\n";
    EXPECT_EQ(run("join", blank, {}, "UTF-8", false, 64, &messages), blank);
}

// In a stateful encoding such a line goes out in the state it was read in,
// after the characters held from its earlier windows: read back, it gives
// the characters that were read.
TEST_F(Layout, ALongLineThatGoesOutAsReadKeepsItsShiftState)
{
    std::string line = "\x1B$B";
    for (int i = 0; i < 100; ++i)
        line += "$\"";  // あ
    const std::string input = line + "\x80\x1B(B\n";
    for (const char* command : {"fold", "fill", "join", "words"}) {
        std::vector<std::string> messages;
        Settings settings;
        settings.width = 30;
        const std::string out = run(command, input, settings, "ISO-2022-JP", false, 64, &messages);
        Codec codec("ISO-2022-JP");
        Text text;
        const Codec::Decoded decoded = codec.decode(out, false, text);
        ASSERT_TRUE(decoded.error) << command;
        EXPECT_EQ(hex_bytes(out.substr(decoded.error->offset)), "80 1B 28 42 0A") << command;
        EXPECT_EQ(std::count(text.chars.begin(), text.chars.end(), L'あ'), 100) << command;
    }
}

// The tool's copy of the module's built-in lists is the module's own: with
// no variables set, the module binds exactly these. The module reads its
// variables once per process, so this needs a process of its own, as ctest
// gives every test.
TEST(BuiltinLists, AreTheModulesOwn)
{
    ASSERT_NE(std::setlocale(LC_CTYPE, KIVRANDE_LOCALE_NAME), nullptr);
    unsetenv("CTYPE_ITOL." KIVRANDE_LOCALE_NAME);
    unsetenv("CTYPE_IEOL." KIVRANDE_LOCALE_NAME);
    const kivrande::host::Module module(KIVRANDE_MODULE_PATH);
    for (wchar_t wc = 0x80; wc < 0x10000; ++wc) {
        const bool no_start = module.wdbindf(L'あ', wc, 0) == KIVRANDE_BIND_NEVER;
        const bool no_end = module.wdbindf(wc, L'あ', 0) == KIVRANDE_BIND_NEVER;
        ASSERT_EQ(no_start, builtin_no_start.find(wc) != builtin_no_start.npos) << code_point(wc);
        ASSERT_EQ(no_end, builtin_no_end.find(wc) != builtin_no_end.npos) << code_point(wc);
    }
}

// White space is found wherever it stands among the eight characters fill
// looks at together, among characters taken by their values alone and
// characters the table answers for, spaces that hold their neighbours
// together among them.
TEST(Characters, FindSpaceFindsTheFirstWhiteSpace)
{
    const Characters characters(false);
    const std::wstring_view fillers[] = {
        L"ab~\u3042\u4E00-\U00020000",
        L"a~\u00A0\u3042\f\u202F\u3001\u00E9\U00020000\u2007-\u4E00",
    };
    for (const std::wstring_view others : fillers) {
        for (const wchar_t space : {L' ', L'\t', L'\u1680', L'\u205F', L'\u3000'}) {
            for (std::size_t size = 1; size <= 20; ++size) {
                for (std::size_t at = 0; at < size; ++at) {
                    std::wstring text;
                    for (std::size_t i = 0; i < size; ++i)
                        text += others[(i + at) % others.size()];
                    EXPECT_EQ(characters.find_space(text, 0), size);
                    text[at] = space;
                    for (const std::size_t from : {std::size_t{0}, at / 2, at})
                        EXPECT_EQ(characters.find_space(text, from), at)
                            << code_point(space) << " " << size << " " << at << " " << from;
                }
            }
        }
    }
}

// Spaces between two words are passed over wherever they stand among the
// eight characters looked at together and at the edges of the eight: only
// other white space, a space beside white space, one at the text's end or
// at the start of the search is found.
TEST(Characters, FindSpaceButSinglePassesSpacesBetweenWords)
{
    const Characters characters(false);
    const std::wstring_view others = L"ab~\u3042\u00E9\u4E00-\U00020000\u3001";
    const auto expected = [&](std::wstring_view text, std::size_t from) {
        for (std::size_t at = from; at < text.size(); ++at) {
            const bool single = text[at] == L' ' && at > from && at + 1 < text.size() &&
                                !characters.is_space(text[at - 1]) &&
                                !characters.is_space(text[at + 1]);
            if (characters.is_space(text[at]) && !single)
                return at;
        }
        return text.size();
    };
    for (const wchar_t space : {L'\t', L'\u3000', L' '}) {
        for (std::size_t size = 1; size <= 20; ++size) {
            for (std::size_t at = 0; at < size; ++at) {
                // Single spaces every third character, and one more white
                // space at `at`, which may make a pair with one of them.
                std::wstring text;
                for (std::size_t i = 0; i < size; ++i)
                    text += i % 3 == 1 ? L' ' : others[(i + at) % others.size()];
                text[at] = space;
                for (std::size_t from = 0; from <= size; ++from)
                    EXPECT_EQ(characters.find_space_but_single(text, from), expected(text, from))
                        << code_point(space) << " " << size << " " << at << " " << from;
            }
        }
    }
}

TEST(StrictLists, HaveAnEucJpFormEach)
{
    Codec euc_jp("EUC-JP");
    for (const std::wstring_view list : {strict_no_start, strict_no_end, builtin_no_start,
                                         builtin_no_end}) {
        for (wchar_t wc : list) {
            std::string bytes;
            EXPECT_TRUE(euc_jp.encode(std::wstring_view(&wc, 1), bytes)) << code_point(wc);
        }
    }
}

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

}  // namespace
}  // namespace kivrande::tool
