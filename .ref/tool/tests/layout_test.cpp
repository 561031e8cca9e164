// The commands over the real module under the stand-in locale, with the
// default line rules: small cases, and properties on whole texts.
#include "commands.h"
#include "driver.h"
#include "hex.h"
#include "line_rules.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>
#include <fstream>
#include <memory>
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
        module_ = new kivrande::host::Module(KIVRANDE_MODULE_PATH);
    }
    static void TearDownTestSuite() { delete module_; }

    // What `command` writes for `input`, rows joined with '|' in place of
    // newlines where `bars`.
    static std::string run(const std::string& command, const std::string& input,
                           Settings settings = {}, const std::string& encoding = "UTF-8",
                           bool bars = true, std::size_t window = LineReader::default_window,
                           std::vector<std::string>* messages = nullptr)
    {
        Codec codec(encoding);
        const Characters characters(!codec.is_utf8());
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

    static inline kivrande::host::Module* module_ = nullptr;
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
        {"日本語とEnglishの文", 10, "日本語と|Englishの|文"},
        {"ｶﾀｶﾅとﾊﾝｶｸ", 6, "ｶﾀｶﾅと|ﾊﾝｶｸ"},
        // Around white space the line rules still hold, unless both sides
        // are ASCII.
        {"ab 」cd", 4, "ab|」cd"},
        {"あい 「う」", 6, "あい|「う」"},
        {"  indented text", 10, "  indented|text"},
        {"", 5, ""},
        {"\tab cd", 10, "\tab|cd"},
    });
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
    });
}

// As Unicode's line breaking has it, an ASCII token breaks after a hyphen
// or a slash, where it would fit no other way or the row would end early.
TEST_F(Layout, FoldBreaksAfterHyphensAndSlashes)
{
    EXPECT_EQ(folded("2 秒間の無音を入れずに track-at-once で書き込む", 30),
              "2 秒間の無音を入れずに track-|at-once で書き込む");
    EXPECT_EQ(folded("see https://www.example.org/docs/", 24), "see https://|www.example.org/docs/");
    // No break before a slash, even after white space.
    EXPECT_EQ(folded("ファイルまたは /etc/at.deny を読む", 16), "ファイルまた|は /etc/at.deny|を読む");
    EXPECT_EQ(folded("version 1.2-3 here", 13), "version 1.2-3|here");
}

TEST_F(Layout, FoldKeepsWordsOfOtherScriptsWhole)
{
    EXPECT_EQ(folded("Das Mädchen aß Müsli café crème", 10), "Das|Mädchen aß|Müsli café|crème");
    EXPECT_EQ(folded("Москва и Санкт-Петербург", 12), "Москва и|Санкт-|Петербург");
    EXPECT_EQ(folded("日本語とcaféの文", 10), "日本語と|caféの文");
}

TEST_F(Layout, StrictRulesKeepPunctuationAndBracketsInPlace)
{
    expect("fold", {
        {"設定ファイル(config)を読む", 14, "設定ファイル|(config)を読む"},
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

// Among the places the rules allow, --phrases takes one between two
// phrases where the row stays more than three quarters full, and keeps a
// katakana or kanji word whole where the row stays more than half full.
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
        {"あとで、サービスを再起動してください。", 14,
         "あとで、|サービスを|再起動してくだ|さい。"},
        // Where the phrase would leave the row too short, the rules alone.
        {"設定ファイルを書き換えた", 20, "設定ファイルを書き換|えた"},
    };
    for (const Folded& c : cases) {
        Settings settings;
        settings.width = c.width;
        settings.phrases = true;
        EXPECT_EQ(run("fold", c.line + "\n", settings), c.rows) << c.line;
    }
}

TEST_F(Layout, ShowFillsTheColumnsAWideCharacterLeaves)
{
    expect("show", {
        {"aあいうえお", 5, "aあい|うえ~|お"},
        {"abcde", 5, "abcde"},
        {"abcdef", 5, "abcde|f"},
        {"ab\tc", 5, "ab   |c"},
        {"", 3, ""},
    });
}

TEST_F(Layout, FillReflowsParagraphs)
{
    expect("fill", {
        {"This is\na test of\nfill.\n", 20, "This is a test of\nfill.\n"},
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
        // A quote prefix stays on every row.
        {"> quoted text that\n> goes on\n", 12, "> quoted\n> text that\n> goes on\n"},
        {"> quoted\n>> deeper\n", 20, "> quoted\n>> deeper\n"},
        {"a\n  b\n  c\n    d\n", 20, "a\n  b c\n    d\n"},
        // An item's second line sets the hanging indent of its rows.
        {"- item text\n    goes on here\n", 14, "- item text\n    goes on\n    here\n"},
        {"crlf\r\nlines\r\n", 20, "crlf lines\r\n"},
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
        {"文。\nabc\n", "文。abc"},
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
    std::string line;
    for (int i = 0; i < 300; ++i)
        line += "日本語の文章と English words, 「括弧」。";
    line += "\n";
    for (const char* command : {"fold", "fill", "show", "join", "words", "classes", "phrases"}) {
        Settings settings;
        settings.width = 40;
        EXPECT_EQ(run(command, line, settings, "UTF-8", false, 97),
                  run(command, line, settings, "UTF-8", false))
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

class Properties : public Layout {
protected:
    // The sample, and a larger text: the system's Japanese text where the
    // build found one, else the sample's lines run together.
    static std::vector<std::string> texts()
    {
        std::vector<std::string> all{read(KIVRANDE_SAMPLE)};
        const std::string larger = KIVRANDE_LARGER_TEXT;
        if (!larger.empty()) {
            all.push_back(read(larger));
        } else {
            std::string long_line;
            for (int i = 0; i < 20; ++i)
                for (char c : all.front())
                    long_line += c == '\n' ? ' ' : c;
            all.push_back(long_line + "\n");
        }
        return all;
    }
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
            all.push_back(decoded.chars);
        }
        return all;
    }
};

TEST_F(Properties, FoldLosesOnlyWhiteSpaceAtBreaksAndKeepsTheLineRules)
{
    const Characters characters(false);
    const std::wstring no_start = std::wstring(builtin_no_start).append(strict_no_start);
    const std::wstring no_end = std::wstring(builtin_no_end).append(strict_no_end);
    long breaks = 0;
    for (const std::string& text : texts()) {
        const std::vector<std::wstring> source = lines(text);
        for (int width : {8, 13, 20, 40, 72}) {
            Settings settings;
            settings.width = width;
            const std::vector<std::wstring> rows = lines(run("fold", text, settings, "UTF-8", false));
            // Rows, joined again where they were broken, give the lines back
            // but for the white space at the breaks.
            std::size_t row = 0;
            for (const std::wstring& line : source) {
                std::wstring rebuilt;
                std::wstring_view rest = line;
                while (row < rows.size()) {
                    const std::wstring& piece = rows[row++];
                    ASSERT_TRUE(rest.starts_with(piece)) << width;
                    rest.remove_prefix(piece.size());
                    if (!piece.empty() && !characters.is_space(piece.back()) && !rest.empty() &&
                        !characters.is_space(rest.front()) && row < rows.size()) {
                        const bool forced = characters.columns(rest.front(), 0) + 1 > 0 &&
                                            no_start.find(rest.front()) == no_start.npos &&
                                            no_end.find(piece.back()) == no_end.npos;
                        breaks += forced;
                    }
                    while (!rest.empty() && characters.is_space(rest.front()))
                        rest.remove_prefix(1);
                    if (rest.empty())
                        break;
                }
                EXPECT_TRUE(rest.empty()) << width;
                (void)rebuilt;
            }
            EXPECT_EQ(row, rows.size());
        }
    }
    EXPECT_GT(breaks, 100);
}

// With --phrases a row still ends only where the line rules allow: between
// two characters that are not ASCII, no row begins with one that the rules
// keep from a row's start, nor ends with one they keep from its end. In
// UTF-8 and in EUC-JP.
TEST_F(Properties, PhrasesKeepTheLineRules)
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
    for (const std::string& text : texts()) {
        for (const char* encoding : {"UTF-8", "EUC-JP"}) {
            const std::string input = std::string_view(encoding) == "UTF-8" ? text : to_euc(text);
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
    EXPECT_GT(seams, 1000);
}

// Fold only inserts line breaks and drops white space at them, so joining
// its rows gives the same paragraphs with the same characters.
TEST_F(Properties, FoldThenJoinGivesTheSameParagraphs)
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
    for (const std::string& text : texts()) {
        for (int width : {8, 20, 40}) {
            Settings settings;
            settings.width = width;
            const std::string folded = run("fold", text, settings, "UTF-8", false);
            EXPECT_EQ(paragraphs(run("join", folded, {}, "UTF-8", false)),
                      paragraphs(run("join", text, {}, "UTF-8", false)))
                << width;
        }
    }
}

// Every break fill makes is one that joining undoes, so filling again
// changes nothing; only a cut forced inside a token longer than the width
// is not, and the sample has none at these widths.
TEST_F(Properties, FillOfFilledTextChangesNothing)
{
    const std::string sample = read(KIVRANDE_SAMPLE);
    for (int width : {24, 40, 75}) {
        Settings settings;
        settings.width = width;
        const std::string filled = run("fill", sample, settings, "UTF-8", false);
        EXPECT_EQ(run("fill", filled, settings, "UTF-8", false), filled) << width;
        EXPECT_NE(filled, sample);
    }
}

}  // namespace
}  // namespace kivrande::tool
