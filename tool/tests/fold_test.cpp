// fold: rows broken where the line rules allow, and cut where none does.
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kivrande::tool {
namespace {

using Fold = Layout;

TEST_F(Fold, FoldBreaksAtTheLastAllowedPlaceWithinTheWidth)
{
    expect("fold", {
        {"hello world foo", 8, "hello|world|foo"},
        {"hello world", 11, "hello world"},
        {"hello   world", 7, "hello|world"},
        // 。 may not begin a row, so お goes down with it (FOLD7).
        {"あいうえお。かきくけこ", 10, "あいうえ|お。かきく|けこ"},
        // 「 may not end a row, 」 may not begin one.
        {"「あいう」えお", 4, "「あ|い|う」|えお"},
        // Between と and E join would part the rows with a space (FOLD14):
        // the row ends there all the same, as 日本語 alone would leave it
        // no more than three quarters full; with more before it, it does
        // not.
        {"日本語とEnglishの文", 10, "日本語と|Englishの|文"},
        {"日本語の文書とEnglish", 14, "日本語の文書|とEnglish"},
        {"ｶﾀｶﾅとﾊﾝｶｸ", 6, "ｶﾀｶﾅと|ﾊﾝｶｸ"},
        // Around white space the line rules still hold, unless both sides
        // are ASCII (FOLD10, FOLD11): where nothing lets the row end within
        // the width, the cut keeps 」 off the row's start, as it does
        // without the space.
        {"ab 」cd", 4, "a|b 」|cd"},
        {"abc」d", 4, "ab|c」d"},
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
TEST_F(Fold, FoldCountsTheColumnsOfEachCharacterInEucJp)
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
        // White space past the width stays on the row; between two kana
        // it goes at the break (FOLD15).
        {"あいう　　えおか", 6, "あいう|えおか"},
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

// Where a row may end between two characters is remembered for the pair
// only where nothing around them matters: the same pair after white space,
// before what may begin a list marker, where a cluster may go on, or before
// a backspace, ends a row as what is around it has it, whatever it did
// before in the same run.
TEST_F(Fold, APairBreaksAsWhatIsAroundItHasItWhereThatMatters)
{
    static constexpr int widths[] = {5, 6, 8};
    struct Line {
        std::string input;
        std::string rows[std::size(widths)];
    };
    const Line lines[] = {
        // （１） is a list marker, which no row begins with; （あ） is none
        // (FOLD12).
        {"あいう（あ）かきくけあいう（１）かきく",
         {"あい|う|（あ|）か|きく|けあ|い|う|（１|）か|きく", "あいう|（あ）|かきく|けあい|う|（１）|かきく",
          "あいう|（あ）か|きくけあ|い|う（１）|かきく"}},
        {"あいう（１）かきくけあいう（あ）かきく",
         {"あい|う|（１|）か|きく|けあ|いう|（あ|）か|きく", "あい|う|（１）|かきく|けあい|う|（あ）|かきく",
          "あい|う（１）|かきくけ|あいう|（あ）か|きく"}},
        // After white space, what comes before it decides: between two
        // kana the space goes at the break (FOLD15).
        {"あいう あいう あいう", {"あい|う あ|いう|あい|う", "あいう|あいう|あいう", "あいう|あいう|あいう"}},
        {"abc あいう abc あいう", {"abc|あい|う|abc|あい|う", "abc あ|いう|abc あ|いう", "abc あい|う abc|あいう"}},
        // Flags are pairs of regional indicators, counted from the first.
        {"あ🇯🇵🇯🇵🇯🇵あ", {"あ🇯🇵|🇯🇵🇯🇵|あ", "あ🇯🇵🇯🇵|🇯🇵あ", "あ🇯🇵🇯🇵🇯🇵|あ"}},
        {"あ🇵🇯🇵🇯🇵あ", {"あ🇵🇯|🇵🇯🇵あ", "あ🇵🇯🇵🇯|🇵あ", "あ🇵🇯🇵🇯🇵|あ"}},
        {"い🇵🇯🇵🇯🇵🇯🇵", {"い🇵🇯|🇵🇯🇵🇯🇵", "い🇵🇯🇵🇯|🇵🇯🇵", "い🇵🇯🇵🇯🇵🇯|🇵"}},
        {"い🇯🇵🇯🇵🇯🇵🇯", {"い🇯🇵|🇯🇵🇯🇵🇯", "い🇯🇵🇯🇵|🇯🇵🇯", "い🇯🇵🇯🇵🇯🇵|🇯"}},
        // A character struck over shows as the one after the backspace
        // (FOLD3): between う and "_" join would put a space, between う
        // and か nothing.
        {"あいう_かきくけ", {"あい|う_か|きく|け", "あいう|_かき|くけ", "あいう_|かきくけ"}},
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
    // dotfile's name or not (FOLD9), a "-" that begins a list item ("- ") or
    // not (FOLD12), a ">" that begins a quote prefix or not (FOLD13).
    Settings settings;
    settings.width = 6;
    EXPECT_EQ(run("fold", "see .profile\nsee . .\n's -１）\n 's - -\n)\t>\n. x) >）\n", settings),
              "see|.profi|le|see .|.|'s|-１）| 's -|-|)|>|. x)|>）");
}

TEST_F(Fold, FoldChangesNoWhiteSpaceButAtItsBreaks)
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

TEST_F(Fold, FoldCutsAtTheWidthWhereNoBreakIsAllowed)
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
        // Nor at white space before a "、" that would then begin a row.
        {"を表す PTHREAD_MUTEX_RECURSIVE_NP 、「エラー", 26,
         "を表す|PTHREAD_MUTEX_RECURSIVE_N|P 、「エラー"},
    });
}

// An ASCII token breaks after a hyphen or a slash only where it does not
// fit a row by itself.
TEST_F(Fold, FoldBreaksAfterHyphensAndSlashes)
{
    EXPECT_EQ(folded("2 秒間の無音を入れずに track-at-once で書き込む", 30),
              "2 秒間の無音を入れずに|track-at-once で書き込む");
    // One that fits no row by itself begins on the row before it, where
    // that row would be left loose.
    EXPECT_EQ(folded("see https://www.example.org/docs/", 24), "see https://|www.example.org/docs/");
    EXPECT_EQ(folded("see the page at https://gnu.org/software/coreutils/ today", 40),
              "see the page at|https://gnu.org/software/coreutils/|today");
    // A path begins a row after white space, as any word does (FOLD9).
    EXPECT_EQ(folded("ファイルまたは /etc/at.deny を読む", 16), "ファイルまたは|/etc/at.deny を|読む");
    EXPECT_EQ(folded("version 1.2-3 here", 13), "version 1.2-3|here");
}

// No row ends inside a word of letters, whatever its script (FOLD2).
TEST_F(Fold, FoldKeepsWordsOfOtherScriptsWhole)
{
    EXPECT_EQ(folded("Das Mädchen aß Müsli café crème", 10), "Das|Mädchen aß|Müsli café|crème");
    EXPECT_EQ(folded("Москва и Санкт-Петербург", 12), "Москва и|Санкт-|Петербург");
    EXPECT_EQ(folded("日本語とcaféの文", 10), "日本語と|caféの文");
}

// The ASCII part of the strict rules (FOLD6, FOLD9).
TEST_F(Fold, StrictRulesKeepPunctuationAndBracketsInPlace)
{
    expect("fold", {
        {"設定ファイル (config)を読む", 14, "設定ファイル|(config)を読む"},
        {"東京・大阪・名古屋", 6, "東京・|大阪・|名古屋"},
        {"日本語の文章です.次の文", 16, "日本語の文章で|す.次の文"},
        {"これは半角｢括弧｣です", 12, "これは半角|｢括弧｣です"},
        {"ラーメン屋さん", 4, "ラー|メン|屋さ|ん"},
    });
}

TEST_F(Fold, HangingPunctuationStandsPastTheWidth)
{
    EXPECT_EQ(folded("あいうえ。かき", 8), "あいう|え。かき");
    EXPECT_EQ(folded("あいうえ。かき", 8, true), "あいうえ。|かき");
    EXPECT_EQ(folded("あいうえ、", 8, true), "あいうえ、");
    // Only full stops and commas hang.
    EXPECT_EQ(folded("あいうえ」かき", 8, true), "あいう|え」かき");
}

// A row never ends inside an extended grapheme cluster: an emoji's ZWJ
// sequence, a flag's pair of regional indicators, a character and its
// marks (FOLD3). A cluster wider than the width stands alone on its row.
TEST_F(Fold, FoldKeepsGraphemeClustersWhole)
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

// What Japanese typesetting's strict rules keep together beyond the lists
// the module holds, at a break the rules choose and at a cut none allows.
TEST_F(Fold, StrictRulesOfJapaneseTypesetting)
{
    struct Folded {
        std::string line;
        int width;
        bool hang;
        std::string rows;
    } const cases[] = {
        // Two dashes or leaders in a row are one mark; ― is EUC-JP's dash
        // (FOLD4).
        {"ああ――いい", 5, false, "ああ|――い|い"},
        {"ああ―—いい", 5, false, "ああ|―—い|い"},
        {"abc——def", 4, false, "abc|——|def"},
        {"あ……いい", 3, false, "あ|……|い|い"},
        {"あ‥‥いい", 3, false, "あ|‥‥|い|い"},
        // ～ (CP932's wave dash) and ゠ never begin a row, after white space
        // neither (FOLD6, FOLD9).
        {"あいう～いい", 6, false, "あい|う～い|い"},
        {"あいう゠いい", 6, false, "あい|う゠い|い"},
        {"0 1 2 ～ 15", 5, false, "0 1|2 ～|15"},
        // Half-width katakana is kana, not a word of an alphabetic script;
        // its marks do not begin a row even where nothing else allows a cut.
        // Between two of them join puts a space, so a row ends at the space
        // where it stays full enough for it.
        {"ｱｲｳ ｴｵｶｷ", 6, false, "ｱｲｳ ｴｵ|ｶｷ"},
        {"ｱｲｳｴｵｶｷ ｸｹｺ", 9, false, "ｱｲｳｴｵｶｷ|ｸｹｺ"},
        {"ｱｲｳｴｵ｡ｶｷ", 5, false, "ｱｲｳｴ|ｵ｡ｶｷ"},
        {"aaaaa｡bbb", 5, false, "aaaa|a｡bbb"},
        {"aaaaa｣bbb", 5, false, "aaaa|a｣bbb"},
        {"aaaaa､bbb", 5, false, "aaaa|a､bbb"},
        {"aaaaaｰbbb", 5, false, "aaaa|aｰbbb"},
        {"aaaaaﾞbbb", 5, false, "aaaa|aﾞbbb"},
        // Nor a comma after a path's slash, where the path must be cut;
        // after it, a path may begin a row (FOLD6).
        {"share/tmac/、/usr/share", 6, false, "share/|tma|c/、|/usr/|share"},
        // An opening quote goes with the word after it (FOLD5).
        {"あいう\"日本語\"です", 8, false, "あいう|\"日本語\"|です"},
        {"word \"élan\" x", 6, false, "word|\"élan\"|x"},
        {"\"日本語\"です。あいう", 10, false, "\"日本語\"で|す。あいう"},
        // A dotfile's name may begin a row (FOLD9).
        {"see the file .fetchmailrc", 12, false, "see the file|.fetchmailrc"},
        // A hanging 、 takes its 2 columns past the width, but never after
        // white space.
        {"あいうえ、か", 8, true, "あいうえ、|か"},
        {"あいうえ 、か", 8, true, "あいう|え 、か"},
    };
    for (const Folded& c : cases)
        EXPECT_EQ(folded(c.line, c.width, c.hang), c.rows) << c.line << " at " << c.width;
}

}  // namespace
}  // namespace kivrande::tool
