// The kivrande command as a user runs it: golden outputs in both encodings,
// every error with its message and exit status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <iconv.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#else
#define RUNNING_ON_VALGRIND 0
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
    std::string out;
    std::string err;
    int status = -1;
};

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A directory of its own for each test, removed at its end.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/kivrande-cli-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string& name, const std::string& contents)
    {
        fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    // Runs the tool with stdin from `input` and an environment without the
    // module's and the locale's variables but for those in `env`.
    Result run(std::vector<std::string> args, const std::string& input = "",
               std::vector<std::string> env = {}, const std::string& tool = KIVRANDE_TOOL,
               const fs::path& stdout_path = {})
    {
        const fs::path in = file("stdin", input);
        const fs::path out = stdout_path.empty() ? dir_ / "stdout" : stdout_path;
        const fs::path err = dir_ / "stderr";
        for (char** variable = environ; *variable != nullptr; ++variable) {
            const std::string_view entry = *variable;
            if (!entry.starts_with("LOCPATH=") && !entry.starts_with("MC_FILLER=") &&
                !entry.starts_with("MB_CONSERVATIVE_EDIT=") && !entry.starts_with("CTYPE_"))
                env.emplace_back(entry);
        }
        args.insert(args.begin(), tool);
        std::vector<char*> argv, envp;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (std::string& variable : env)
            envp.push_back(variable.data());
        envp.push_back(nullptr);

        const pid_t child = fork();
        if (child == 0) {
            const int in_fd = open(in.c_str(), O_RDONLY);
            const int out_fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err_fd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in_fd, 0);
            dup2(out_fd, 1);
            dup2(err_fd, 2);
            if (address_space_ > 0) {
                const rlimit limit{address_space_, address_space_};
                setrlimit(RLIMIT_AS, &limit);
            }
            execve(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        int status = 0;
        waitpid(child, &status, 0);
        Result result;
        result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (stdout_path.empty())
            result.out = slurp(out);
        result.err = slurp(err);
        return result;
    }

    fs::path dir_;
    rlim_t address_space_ = 0;  // the tool's limit, where not 0
};

std::string convert(const std::string& text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char* target = out.data();
    std::size_t target_left = out.size();
    const std::size_t done = iconv(cd, &in, &in_left, &target, &target_left);
    iconv_close(cd);
    EXPECT_NE(done, static_cast<std::size_t>(-1)) << text;
    out.resize(out.size() - target_left);
    return out;
}

std::string to_euc(const std::string& utf8) { return convert(utf8, "EUC-JP", "UTF-8"); }
std::string from_euc(const std::string& euc) { return convert(euc, "UTF-8", "EUC-JP"); }

std::string repeated(std::string_view text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += text;
    return out;
}

struct Golden {
    std::vector<std::string> args;
    std::string input;
    std::string output;
};

const Golden goldens[] = {
    {{"fold", "-w", "10"},
     "あいうえお。かきくけこ\nhello world foo\n\n「あいう」えお\n",
     "あいうえ\nお。かきく\nけこ\nhello\nworld foo\n\n「あいう」\nえお\n"},
    {{"fold", "--width=12"}, "日本語とEnglishの文章です。\nno newline at end",
     "日本語と\nEnglishの文\n章です。\nno newline\nat end"},
    {{"join"},
     "This is\n  a test,\nand 日本語の\n文章です。\n\n「かっこ」\nの後\nword\n",
     "This is a test, and 日本語の文章です。\n\n「かっこ」の後 word\n"},
    {{"words"}, "Hello, 世界です。\nｶﾀｶﾅ１２３ abc_1 コーヒー\n",
     "Hello\n,\n世界\nです\n。\nｶﾀｶﾅ\n１２３\nabc_1\nコーヒー\n"},
    {{"show", "-w", "5"}, "aあいうえお\nabcde\n", "aあい\nうえ~\nお\nabcde\n"},
    // Without -w, 80 columns, as fold(1) and a terminal have it.
    {{"fold"}, std::string(41, 'x') + " " + std::string(38, 'y') + " z\n",
     std::string(41, 'x') + " " + std::string(38, 'y') + "\nz\n"},
    {{"show"}, "a" + repeated("あ", 40) + "\n", "a" + repeated("あ", 39) + "~\nあ\n"},
    {{"classes"}, "aあ、\n\tｶ\n",
     "1:1\ta\tU+0061\t1 ASCII word\t4\t\" \"\n"
     "1:2\tあ\tU+3042\t3 hiragana\t6\t\"\"\n"
     "1:3\t、\tU+3001\t0 other\t-\t-\n"
     "2:1\t\\t\tU+0009\t0 other\t4\t\" \"\n"
     "2:2\tｶ\tU+FF76\t8 half-width katakana\t-\t-\n"},
    {{"classes", "--format", "json"}, "a「\n",
     "{\"line\":1,\"column\":1,\"character\":\"a\",\"code\":\"U+0061\",\"class\":1,"
     "\"label\":\"ASCII word\",\"binding\":4,\"delimiter\":\"\"}\n"
     "{\"line\":1,\"column\":2,\"character\":\"「\",\"code\":\"U+300C\",\"class\":0,"
     "\"label\":\"other\",\"binding\":null,\"delimiter\":null}\n"},
    {{"phrases"}, "今日は天気です\n\n  よろしく お願いします。\n",
     "今日は\n天気です\n\n\n  よろしく\n お願いします。\n\n"},
    // Each option reaches the command: without them, the first cue would
    // end its first line after bbb, and the second would need three lines.
    {{"subtitles", "-w", "10", "--max-lines", "3", "--shape", "bottom", "--format", "srt",
      "--max-cps", "30"},
     "1\n00:00:01,000 --> 00:00:02,000\naaaa bbb ccccc\n\n"
     "2\n00:00:02,000 --> 00:00:03,000\naaaa bbbb cccc dddd eeee ffff\n",
     "1\n00:00:01,000 --> 00:00:02,000\naaaa\nbbb ccccc\n\n"
     "2\n00:00:02,000 --> 00:00:03,000\naaaa bbbb\ncccc dddd\neeee ffff\n"},
};

TEST_F(Cli, GoldenOutputsInUtf8)
{
    for (const Golden& golden : goldens) {
        std::vector<std::string> args = golden.args;
        args.insert(args.end(), {"-e", "utf-8"});
        const Result result = run(args, golden.input);
        EXPECT_EQ(result.out, golden.output) << args[0];
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST_F(Cli, GoldenOutputsInEucJp)
{
    for (const Golden& golden : goldens) {
        std::vector<std::string> args = golden.args;
        args.insert(args.end(), {"-e", "EUC-JP", file("input", to_euc(golden.input))});
        const Result result = run(args);
        EXPECT_EQ(from_euc(result.out), golden.output) << args[0];
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.status, 0);
    }
}

// fill and fold write nothing that was not there, and a second pass, or
// join after fold, gives back what the first was given but for the seams:
// each case's input through its commands in turn.
TEST_F(Cli, SecondPassesGiveTheTextBack)
{
    using Commands = std::vector<std::vector<std::string>>;
    const std::vector<std::string> fill11 = {"fill", "-w", "11"}, fill20 = {"fill", "-w", "20"};
    struct Case {
        Commands commands;
        std::string input, output;
    } const cases[] = {
        // A ">" that no white space follows, or that does not begin the
        // line, is text, not a quote prefix.
        {{{"fill", "-w", "40"}},
         "  >(list) の形になります。 プロセス list は、その入力や出力が FIFO または\n",
         "  >(list) の形になります。プロセス list\n  は、その入力や出力が FIFO または\n"},
        {{{"fill", "-w", "20"}}, "       >      two words here\n       > and more\n",
         "       > two words\n       here > and\n       more\n"},
        // No row begins with what would read as a list item or a quote.
        {{fill11, fill11}, "abc def (x + y)\n    / d end\n", "abc def\n(x + y)\n    / d end\n"},
        {{{"fill", "-w", "9"}, {"fill", "-w", "9"}}, "if a < b > c then\n",
         "if a <\nb > c\nthen\n"},
        // After 、 fill writes no white space, the seam there, and a row may
        // end after it before an ASCII word.
        {{fill20, fill20}, "設定は、 ~/.abc、 ~/.profile にある。\n",
         "設定は、~/.abc、\n~/.profile にある。\n"},
        // A URL that fits a row is not cut.
        {{{"fold", "-w", "40"}}, "see the page at https://gnu.org/software/coreutils/ today\n",
         "see the page at\nhttps://gnu.org/software/coreutils/\ntoday\n"},
        {{{"fold", "-w", "40"}, {"join"}},
         "see the page at https://gnu.org/software/coreutils/ today\n",
         "see the page at https://gnu.org/software/coreutils/ today\n"},
        // Joined again, the white space after 、 is the seam's: none.
        {{{"fold", "-w", "16"}, {"join"}}, "設定は、 ~/.profile、「続き」と書く。\n",
         "設定は、~/.profile、「続き」と書く。\n"},
        // A token wider than a row runs past the width whole, and a marker
        // whose first word does not fit after it still marks the item.
        {{fill20, fill20}, "see https://www.gnu.org/software/coreutils/manual/ there\n",
         "see\nhttps://www.gnu.org/software/coreutils/manual/\nthere\n"},
        {{fill20, fill20}, "  (42) delay_blkio_ticks_total is the delay.\n",
         "  (42)\n       delay_blkio_ticks_total\n       is the delay.\n"},
        {{fill20, {"fill", "-w", "72"}}, "  (42) delay_blkio_ticks_total is the delay.\n",
         "  (42) delay_blkio_ticks_total is the delay.\n"},
        // A form feed is kept, and begins a paragraph.
        {{{"fill"}}, "end of page one\n\fstart of page two\n", "end of page one\n\fstart of page two\n"},
        {{{"join"}}, "end of page one\n\fstart of page two\n", "end of page one\n\fstart of page two\n"},
        {{{"fill", "-w", "20"}}, "a\fb c\n", "a\fb c\n"},
        // Whatever the line endings, and a byte order mark before them.
        {{fill11, fill11}, "one two three\r\nfour five\nsix\r\n\r\nseven eight nine\nten",
         "one two\r\nthree four\r\nfive six\r\n\r\nseven eight\nnine ten"},
        {{fill11, fill11}, "\xEF\xBB\xBF> one two three\r\n> four\n",
         "\xEF\xBB\xBF> one two\r\n> three\r\n> four\r\n"},
    };
    for (const Case& c : cases) {
        std::string text = c.input;
        for (std::vector<std::string> args : c.commands) {
            args.insert(args.end(), {"-e", "utf-8"});
            const Result result = run(args, text);
            EXPECT_EQ(result.status, 0) << args[0];
            text = result.out;
        }
        EXPECT_EQ(text, c.output) << c.input;
    }
}

// The sample folds to the same text in every encoding that holds it: EUC-JP
// as the build made it, Shift_JIS and ISO-2022-JP made here, ambiguous
// characters counted as in UTF-8 for all.
TEST_F(Cli, BundledSampleFoldsTheSameInEveryEncoding)
{
    const Result utf8 = run({"fold", "-w", "40", "--encoding", "utf-8", KIVRANDE_SAMPLE});
    EXPECT_EQ(utf8.status, 0);
    EXPECT_NE(utf8.out.find("「禁則」"), std::string::npos);
    const Result euc = run({"fold", "-w", "40", "-e", "euc-jp", "--ambiguous", "1",
                            KIVRANDE_SAMPLE_EUCJP});
    EXPECT_EQ(from_euc(euc.out), utf8.out);
    const std::string sample = slurp(KIVRANDE_SAMPLE);
    for (const char* encoding : {"CP932", "ISO-2022-JP-3"}) {
        const fs::path converted = file("sample", convert(sample, encoding, "UTF-8"));
        const Result folded = run({"fold", "-w", "40", "-e", encoding, "--ambiguous", "1",
                                   converted.string()});
        EXPECT_EQ(folded.status, 0) << encoding << folded.err;
        EXPECT_EQ(convert(folded.out, "UTF-8", encoding), utf8.out) << encoding;
    }
}

// The subtitle sample, in UTF-8 and in CP932 as the build made it, as the
// README shows it: the same lines in both, and laid out again it stays.
TEST_F(Cli, SubtitleSampleIsLaidOutTheSameInBothEncodings)
{
    const Result utf8 = run({"subtitles", "-e", "utf-8", KIVRANDE_SUBTITLE_SAMPLE});
    EXPECT_EQ(utf8.status, 0) << utf8.err;
    EXPECT_NE(utf8.out, slurp(KIVRANDE_SUBTITLE_SAMPLE));
    EXPECT_NE(utf8.out.find("この字幕は長すぎるので、\n二行に分けて表示します。\n"),
              std::string::npos);
    const Result cp932 = run({"subtitles", "-e", "CP932", KIVRANDE_SUBTITLE_SAMPLE_CP932});
    EXPECT_EQ(cp932.status, 0) << cp932.err;
    EXPECT_EQ(convert(cp932.out, "UTF-8", "CP932"), utf8.out);
    EXPECT_EQ(run({"subtitles", "-e", "utf-8"}, utf8.out).out, utf8.out);
}

// The phrases of text written for this project, as BudouX's own parser
// divides it (make_phrase_fixture.sh): a gap whose score is exactly 0 is no
// boundary, and every feature group counts.
TEST_F(Cli, PhrasesAreBudouXs)
{
    const Result result = run({"phrases", "-e", "utf-8", KIVRANDE_PHRASES_INPUT});
    EXPECT_EQ(result.out, slurp(KIVRANDE_PHRASES_EXPECTED));
    EXPECT_EQ(result.status, 0) << result.err;
}

// In a stateful encoding, what the tool writes in ASCII between characters
// comes after the escape back to ASCII.
TEST_F(Cli, AStatefulEncodingIsBackInAsciiForWhatTheToolWrites)
{
    const std::string text = "日本\tx語\n";
    const fs::path input = file("jis", convert(text, "ISO-2022-JP", "UTF-8"));
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"classes"}, {"show", "-w", "10"}, {"words"}, {"fold", "-w", "6"}}) {
        std::vector<std::string> all = args;
        all.insert(all.end(), {"-e", "ISO-2022-JP", input.string()});
        const Result jis = run(all);
        all[all.size() - 2] = "UTF-8";
        all.back() = file("utf8", text).string();
        EXPECT_EQ(convert(jis.out, "UTF-8", "ISO-2022-JP"), run(all).out) << args[0];
    }
}

// Characters that have no EUC-JP form are ordinary characters and pass
// through whole; under a UTF-8 locale the tool reads UTF-8 without -e.
TEST_F(Cli, EveryCharacterPassesThrough)
{
    const std::string line = "ダッシュ—と•や①、€¥\u00A0😀한국어𠮷‾ tag\xF3\xA0\x80\x81\n";
    const Result result = run({"fold", "-w", "72"}, line, {"LANG=C.UTF-8", "LC_ALL=C.UTF-8"});
    EXPECT_EQ(result.out, line);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(run({"words", "-e", "utf-8"}, "€100 한국어\n").out, "€\n100\n한국어\n");
}

// Each option of the line rules changes where fold breaks: strict adds ゝ and,
// after a character that is not ASCII, ")" to what may not begin a row;
// additions of the user's go with either preset.
TEST_F(Cli, LineRuleOptionsMoveTheBreaks)
{
    struct Case {
        std::vector<std::string> options;
        std::string input, rows;
    } const cases[] = {
        {{}, "あいうえおゝ", "あいうえ|おゝ"},
        {{"--lines", "builtin"}, "あいうえおゝ", "あいうえお|ゝ"},
        // Before the space, as "お|)" would come back from join with one.
        {{}, "あいうえお )", "あいうえ|お )"},
        {{"--lines", "builtin"}, "あいうえお )", "あいうえお|)"},
        {{}, "あいうえおか", "あいうえお|か"},
        {{"--no-start", "か"}, "あいうえおか", "あいうえ|おか"},
        {{"--lines", "builtin", "--no-start", "か"}, "あいうえおか", "あいうえ|おか"},
        {{"--lines", "builtin", "--no-start", "か"}, "あいうえお。", "あいうえ|お。"},
        {{}, "あいうえかお", "あいうえか|お"},
        {{"--no-end", "か"}, "あいうえかお", "あいうえ|かお"},
        {{"--lines", "builtin", "--no-end", "か"}, "あいうえかお", "あいうえ|かお"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"fold", "-w", "10", "-e", "utf-8"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Result result = run(args, c.input + "\n");
        std::string rows = result.out;
        std::replace(rows.begin(), rows.end(), '\n', '|');
        EXPECT_EQ(rows, c.rows + "|") << ::testing::PrintToString(c.options) << ' ' << c.input;
        EXPECT_EQ(result.status, 0) << result.err;
    }
}

// The module holds 127 characters of a line list: the tool refuses more
// rather than let the module drop the rest.
TEST_F(Cli, ALineListLongerThanTheModuleHoldsIsRefused)
{
    // ぁ to ん, then ァ on: 128 kana of EUC-JP, three bytes each in UTF-8.
    std::string kana;
    for (char32_t c = U'ぁ'; kana.size() < std::size_t{128} * 3; c = c == U'ん' ? U'ァ' : c + 1) {
        kana += static_cast<char>(0xE0 | (c >> 12));
        kana += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        kana += static_cast<char>(0x80 | (c & 0x3F));
    }
    const std::string first_127 = kana.substr(0, kana.size() - 3);
    for (const char* option : {"--no-start", "--no-end"}) {
        const std::vector<std::string> empty_lists{"CTYPE_ITOL.ja_JP.eucJP=",
                                                   "CTYPE_IEOL.ja_JP.eucJP="};
        const Result held = run({"fold", "-w", "4", "-e", "utf-8", option, first_127}, "x\n",
                                empty_lists);
        EXPECT_EQ(held.status, 0) << option << held.err;
        const Result refused =
            run({"fold", "-w", "4", "-e", "utf-8", option, kana}, "x\n", empty_lists);
        EXPECT_EQ(refused.status, 1) << option;
        EXPECT_NE(refused.err.find("128"), std::string::npos) << refused.err;
        EXPECT_EQ(refused.out, "");
    }
}

// ○ is East Asian Ambiguous: one column in UTF-8, two in the legacy
// encodings, unless --ambiguous says otherwise.
TEST_F(Cli, AmbiguousCharactersTakeTheColumnsOfTheEncodingOrOfTheOption)
{
    struct Case {
        const char* encoding;
        std::vector<std::string> options;
        std::string rows;
    } const cases[] = {
        {"UTF-8", {}, "○○○○|"},
        {"UTF-8", {"--ambiguous", "2"}, "○○|○○|"},
        {"UTF-8", {"--ambiguous", "1"}, "○○○○|"},
        {"EUC-JP", {}, "○○|○○|"},
        {"EUC-JP", {"--ambiguous", "1"}, "○○○○|"},
        {"SHIFT_JIS", {}, "○○|○○|"},
        {"SHIFT_JIS", {"--ambiguous", "2"}, "○○|○○|"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"fold", "show"}) {
            std::vector<std::string> args{command, "-w", "4", "-e", c.encoding};
            args.insert(args.end(), c.options.begin(), c.options.end());
            const Result result = run(args, convert("○○○○\n", c.encoding, "UTF-8"));
            std::string rows = convert(result.out, "UTF-8", c.encoding);
            std::replace(rows.begin(), rows.end(), '\n', '|');
            EXPECT_EQ(rows, c.rows) << command << ' ' << c.encoding << ' '
                                    << ::testing::PrintToString(c.options);
        }
    }
    // An ambiguous character that the encoding writes in one byte takes
    // one column: Shift_JIS's 7E is the overline.
    const Result overline =
        run({"fold", "-w", "4", "-e", "SHIFT_JIS"}, convert("‾‾‾‾‾‾\n", "SHIFT_JIS", "UTF-8"));
    EXPECT_EQ(convert(overline.out, "UTF-8", "SHIFT_JIS"), "‾‾‾‾\n‾‾\n");
}

TEST_F(Cli, WhiteSpaceIsKeptButAtBreaks)
{
    struct Case {
        std::vector<std::string> args;
        std::string input, output;
    } const cases[] = {
        {{"fold", "-w", "12"}, "\t\tnested item one\n\t\tnested item two\n",
         "\t\tnested item\none\n\t\tnested item\ntwo\n"},
        {{"fold", "-w", "3"}, "abc \r\n", "abc \r\n"},
        {{"fold", "-w", "5"}, "one two three\r\n", "one\r\ntwo\r\nthree\r\n"},
        {{"fold", "-w", "10"}, std::string(1000, ' ') + "\n", std::string(1000, ' ') + "\n"},
        {{"join"}, "\t\tnested item\none\n\t\tnested item\ntwo\n",
         "\t\tnested item one nested item two\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-e", "utf-8"});
        const Result result = run(args, c.input);
        EXPECT_EQ(result.out, c.output) << c.input;
        EXPECT_EQ(result.status, 0);
    }
}

// A line that fits the width goes out as it came in, ending and all,
// whether it is known to fit by its bytes or by its columns; a column
// wider, or with a tab, it folds.
TEST_F(Cli, LinesThatFitStandAsRead)
{
    const std::string input = "abcde\r\nab cd\nabc def\na\tb c\nxyz";
    for (const char* encoding : {"utf-8", "EUC-JP", "SHIFT_JIS"}) {
        const Result result = run({"fold", "-w", "5", "-e", encoding}, input);
        EXPECT_EQ(result.out, "abcde\r\nab cd\nabc\ndef\na\nb c\nxyz") << encoding;
        EXPECT_EQ(result.status, 0);
        // Tabs that take it past the width, after eight bytes and among them.
        EXPECT_EQ(run({"fold", "-w", "20", "-e", encoding}, "abcdefghij\tkl\tmn\n").out,
                  "abcdefghij\tkl\nmn\n")
            << encoding;
        // A tab before the last eight bytes, which are all printable.
        EXPECT_EQ(run({"fold", "-w", "12", "-e", encoding}, "ab\tcdefghij\n").out, "ab\ncdefghij\n")
            << encoding;
        const std::string japanese = convert("あいう\nあいうえ\n", encoding, "UTF-8");
        EXPECT_EQ(run({"fold", "-w", "6", "-e", encoding}, japanese).out,
                  convert("あいう\nあいう\nえ\n", encoding, "UTF-8"))
            << encoding;
    }
}

TEST_F(Cli, ManyTabsFoldWithoutOverflow)
{
    const std::string line = std::string(1 << 20, '\t') + "x\n";
    const Result result = run({"fold", "-w", "40", "-e", "utf-8"}, line);
    EXPECT_EQ(result.out, line);
    EXPECT_EQ(result.status, 0);
}

// A line that does not decode is reported, with a hint where its bytes read
// in another encoding, and written as it was read; the lines after it are
// laid out as usual, and the status is 1 at the end.
TEST_F(Cli, BadInputIsReportedAndItsLineWrittenAsRead)
{
    const std::string euc_line = to_euc("日本語の文");
    struct Case {
        std::string input;
        const char* encoding;
        std::string bad_line;
        std::string message;
    } const cases[] = {
        {"ok\na\xC3(b\nnext\n", "utf-8", "a\xC3(b", ":2:2: invalid UTF-8 byte sequence C3\n"},
        {"ok\n\xF0\x9F\x98", "utf-8", "\xF0\x9F\x98",
         ":2:1: incomplete UTF-8 character F0 9F 98 at end of line\n"},
        {"ok\n" + euc_line + "\nnext\n", "utf-8", euc_line,
         ":2:1: invalid UTF-8 byte sequence C6 (the file looks like EUC-JP: try -e EUC-JP)\n"},
        {"ok\n\xA4\xA2\xFF\nnext\n", "euc-jp", "\xA4\xA2\xFF",
         ":2:2: invalid EUC-JP byte sequence FF\n"},
        {"\xA4\x41\n", "euc-jp", "\xA4\x41", ":1:1: invalid EUC-JP byte sequence A4 41\n"},
    };
    for (const Case& c : cases) {
        for (const char* command : {"words", "fold", "join", "fill", "show", "classes", "phrases"}) {
            std::vector<std::string> args{command, "-e", c.encoding};
            if (std::string_view(command) == "fold" || std::string_view(command) == "show")
                args.insert(args.end(), {"-w", "40"});
            const Result result = run(args, c.input);
            EXPECT_EQ(result.err, "kivrande: (standard input)" + c.message) << command;
            EXPECT_EQ(result.status, 1);
            EXPECT_NE(result.out.find(c.bad_line), std::string::npos) << command << c.message;
            if (c.input.find("next") != std::string::npos && std::string_view(command) != "classes") {
                EXPECT_NE(result.out.find("next"), std::string::npos) << command;
            }
        }
    }
}

TEST_F(Cli, JoinEndsTheParagraphBeforeALineThatDoesNotDecode)
{
    const Result result = run({"join", "-e", "utf-8"}, "one\ntwo\n\xFF\nthree\nfour\n");
    EXPECT_EQ(result.out, "one two\n\xFF\nthree four\n");
    EXPECT_EQ(result.err, "kivrande: (standard input):3:1: invalid UTF-8 byte sequence FF\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(Cli, UnreadableFilesAreReportedAndTheOthersProcessed)
{
    const fs::path good = file("good", to_euc("あい\n"));
    const std::string missing = (dir_ / "missing").string();
    const Result result =
        run({"words", "-e", "euc-jp", missing, dir_.string(), good.string(), "-"}, to_euc("う\n"));
    EXPECT_EQ(from_euc(result.out), "あい\nう\n");
    EXPECT_EQ(result.err, "kivrande: " + missing + ": No such file or directory\n" +
                              "kivrande: " + dir_.string() + ": Is a directory\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(Cli, AFailedWriteIsAnError)
{
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"fold", "-w", "5", "-e", "utf-8"}, {"--version"}, {"--help"}}) {
        const Result result = run(args, "abc def\n", {}, KIVRANDE_TOOL, "/dev/full");
        EXPECT_EQ(result.err, "kivrande: write error: No space left on device\n") << args[0];
        EXPECT_EQ(result.status, 1);
    }
    // Writes that failed before a message on bad input still count.
    const Result result =
        run({"words", "-e", "euc-jp"}, "ok\n\xFF\n", {}, KIVRANDE_TOOL, "/dev/full");
    EXPECT_EQ(result.err, "kivrande: (standard input):2:1: invalid EUC-JP byte sequence FF\n"
                          "kivrande: write error: No space left on device\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(Cli, UsageErrorsGiveAShortUsageAndStatus2)
{
    // The message, and the help the hint names: the command's, where one was
    // given before the fault, else the tool's.
    struct Case {
        std::vector<std::string> args;
        std::string topic, message;
    };
    const std::vector<Case> cases = {
        {{}, "", "no command given"},
        {{"fold", "-w", "0"}, "fold", "-w must be at least 1"},
        {{"fold", "-w", "ten"}, "fold", "-w needs a number, not 'ten'"},
        {{"show", "-w"}, "show", "option -w needs a value"},
        {{"words", "-w", "5"}, "words", "-w is not an option of words"},
        {{"words", "--format", "json"}, "words", "--format is not an option of words"},
        {{"classes", "--format", "xml"}, "classes", "unknown format 'xml' (text or json)"},
        {{"words", "--encoding", "no-such-encoding"}, "words",
         "unknown encoding 'no-such-encoding' (iconv --list names those there are)"},
        // An encoding is named as iconv lists it, however it was spelt.
        {{"words", "--encoding", "utf-16"}, "words",
         "encoding 'UTF-16' does not write ASCII as ASCII, so its lines cannot be found"},
        {{"fold", "-e", "euc-jp", "--no-start", "\xFF"}, "fold",
         "--no-start needs characters in EUC-JP"},
        {{"words", "--lines", "loose"}, "words", "unknown line rules 'loose' (strict or builtin)"},
        {{"words", "--ambiguous", "3"}, "words", "--ambiguous takes 1 or 2"},
        {{"words", "--hang"}, "words", "--hang is not an option of words"},
        {{"show", "--phrases"}, "show", "--phrases is not an option of show"},
        {{"fill", "--format", "json"}, "fill", "--format is not an option of fill"},
        {{"subtitles", "--format", "json"}, "subtitles", "unknown format 'json' (srt or vtt)"},
        {{"classes", "--format", "srt"}, "classes", "unknown format 'srt' (text or json)"},
        {{"subtitles", "--max-lines", "0"}, "subtitles", "--max-lines must be at least 1"},
        {{"subtitles", "--shape", "top"}, "subtitles", "unknown shape 'top' (balanced or bottom)"},
        {{"subtitles", "--max-cps", "0"}, "subtitles", "--max-cps must be more than 0"},
        {{"subtitles", "--max-cps", "fast"}, "subtitles", "--max-cps needs a number, not 'fast'"},
        {{"fold", "--shape", "bottom"}, "fold", "--shape is not an option of fold"},
        {{"fill", "--max-lines", "2"}, "fill", "--max-lines is not an option of fill"},
        {{"join", "--max-cps", "17"}, "join", "--max-cps is not an option of join"},
        {{"words", "--type", "x"}, "words", "--type needs a number, not 'x'"},
        {{"words", "--bogus"}, "words", "unknown option --bogus"},
        {{"words", "--help=yes"}, "words", "option --help takes no value"},
        {{"--bogus", "words"}, "", "unknown option --bogus"},
        {{"check", "--select", "width,nope"}, "check",
         "unknown rule 'nope' (width, start, end, split, loose, space)"},
        {{"check", "--column-unit", "bytes"}, "check",
         "unknown column unit 'bytes' (byte, character or display)"},
        {{"check", "--hang"}, "check", "--hang is not an option of check"},
        {{"fold", "--select", "width"}, "fold", "--select is not an option of fold"},
        {{"words", "--column-unit", "byte"}, "words", "--column-unit is not an option of words"},
        {{"frobnicate"}, "", "unknown command 'frobnicate'"},
        {{"frobnicate", "--help"}, "", "unknown command 'frobnicate'"},
        {{"frobnicate", "--bogus"}, "", "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.args);
        EXPECT_EQ(result.status, 2) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.out, "");
        const std::string help = c.topic.empty() ? "kivrande --help" : "kivrande " + c.topic + " --help";
        EXPECT_EQ(result.err, "kivrande: " + c.message +
                                  "\nusage: kivrande COMMAND [OPTION...] [FILE...]\nTry '" + help +
                                  "'.\n")
            << ::testing::PrintToString(c.args);
    }
}

// check writes its findings and nothing else, a line each with the file's
// name, and their counts at the end on standard error; the status says
// whether it found any. A byte order mark takes no column, and a line that
// does not decode is reported as every command reports it.
TEST_F(Cli, CheckReportsEachFindingWithItsPlaceAndCountsThem)
{
    const fs::path faults = file("faults.txt", "\xEF\xBB\xBF日本語の文\n。です \n");
    const fs::path clean = file("clean.txt", "日本語の文\n");
    Result result = run({"check", "-w", "10", clean.string(), faults.string(), "-"}, "\xFF\nok\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              faults.string() + ":2:1: start: row begins with '。', which the line rules keep "
                                "from a row's start\n" +
              faults.string() + ":2:10: space: white space at the row's end\n");
    EXPECT_EQ(result.err, "kivrande: (standard input):1:1: invalid UTF-8 byte sequence FF\n"
                          "kivrande: 2 findings: width 0, start 1, end 0, split 0, loose 0, space 1\n");
    result = run({"check", "--select", "loose,width", clean.string()});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kivrande: 0 findings: width 0, loose 0\n");
    // Where the line lists leave nothing between two letters, rows that
    // part them split a word.
    result = run({"check", "--no-start", "b", "--select", "split"}, "ab\ncd\n");
    EXPECT_EQ(result.out, "(standard input):1:2: split: break inside the word 'abcd'\n");
}

// What a line or a setting cannot be written in names the encoding as
// iconv lists it, however it was spelt.
TEST_F(Cli, EncodingsAreNamedInUpperCaseInEveryMessage)
{
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::vector<std::string> env;
        std::string message;
    } const cases[] = {
        {{"show", "-e", "shift_jis"}, "x\n", {"MC_FILLER=\x8F\xB0\xA1"},
         "kivrande: MC_FILLER gives U+4E02, which cannot be written in SHIFT_JIS\n"},
        {{"words", "-e", "iso-2022-jp"}, "x\x1B\x1B$B!!\x1B(B\n", {},
         "kivrande: (standard input):1:2: U+001B cannot be written in ISO-2022-JP\n"},
        {{"words", "-e", "euc-jp"}, "\xFF\n", {},
         "kivrande: (standard input):1:1: invalid EUC-JP byte sequence FF\n"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.args, c.input, c.env);
        EXPECT_EQ(result.err, c.message) << ::testing::PrintToString(c.args);
        EXPECT_EQ(result.status, 1) << ::testing::PrintToString(c.args);
    }
}

TEST_F(Cli, HelpForTheToolAndEveryCommandAndTheVersion)
{
    Result result = run({"--help"});
    EXPECT_TRUE(result.out.starts_with("usage: kivrande COMMAND")) << result.out;
    EXPECT_EQ(result.status, 0);
    for (const char* command : {"classes", "fold", "fill", "join", "words", "show", "phrases"}) {
        result = run({command, "--help"});
        EXPECT_TRUE(result.out.starts_with(std::string("usage: kivrande ") + command)) << result.out;
        EXPECT_EQ(result.status, 0);
    }
    result = run({"--version"});
    EXPECT_EQ(result.out, "kivrande " KIVRANDE_VERSION "\n"
                          "Copyright (C) 2026 The kivrande developers.\n"
                          "License: MIT <https://opensource.org/licenses/MIT>.\n"
                          "This is free software: you are free to change and redistribute it.\n"
                          "There is NO WARRANTY, to the extent permitted by law.\n");
    EXPECT_EQ(result.status, 0);
}

TEST_F(Cli, AModuleOrLocaleThatCannotBeHadIsOneLine)
{
    const std::string nowhere = (dir_ / "nowhere").string();
    // The loader would wait for a writer to a FIFO for ever.
    const std::string fifo = (dir_ / "fifo.so").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::string message;
    } const cases[] = {
        {{"words", "--module", nowhere + ".so"}, {},
         "kivrande: cannot load module " + nowhere + ".so: No such file or directory\n"},
        {{"words", "--locale", "xx_XX.bogus"}, {}, "kivrande: cannot load locale xx_XX.bogus in "},
        {{"words"}, {"LOCPATH=" + nowhere},
         "kivrande: cannot load locale ja_JP.eucJP in LOCPATH=" + nowhere +
             " (use --locale NAME or LOCPATH)\n"},
        // A locale without the Japanese classes would leave every class empty.
        {{"words", "--locale", "C.UTF-8"}, {},
         "kivrande: locale C.UTF-8 does not define the character classes the module asks for"
         " (vdc, jisx0208, jspecial, jalpha, jdigit, jhira, jkata, jgreek, jrussian, line,"
         " jisx0201r, jisx0212 and udc); use --locale with a locale built from locale/, such as"
         " ja_JP.eucJP\n"},
        {{"words", "--locale", std::string(256, 'x')}, {}, "kivrande: locale name is 256 bytes long"},
        // A module name is a path, never one for the dynamic linker to search.
        {{"words", "--module", "libc.so.6"}, {}, "kivrande: cannot load module ./libc.so.6: "},
        {{"words", "--module", fifo}, {}, "kivrande: cannot load module " + fifo + ": not a regular file\n"},
        {{"words", "--module", dir_.string()}, {},
         "kivrande: cannot load module " + dir_.string() + ": not a regular file\n"},
        {{"words", "--module", "/dev/null"}, {}, "kivrande: cannot load module /dev/null: not a regular file\n"},
        // A shared library the build linked, which is no module.
        {{"words", "--module", KIVRANDE_NOT_A_MODULE}, {},
         "kivrande: module " KIVRANDE_NOT_A_MODULE " lacks the entry points _wdchkind_,"
         " _wdbindf_, _wddelim_ and _mcfiller_\n"},
    };
    for (const Case& c : cases) {
        const Result result = run(c.args, "", c.env);
        EXPECT_TRUE(result.err.starts_with(c.message)) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_EQ(result.status, 1);
    }
}

TEST_F(Cli, WithoutAModuleBesideItTheToolSaysWhereItLooked)
{
    const fs::path lonely = dir_ / "kivrande";
    fs::copy_file(KIVRANDE_TOOL, lonely);
    const std::string installed =
        (dir_ / KIVRANDE_LIBDIR_FROM_BINDIR / "kivrande.so").lexically_normal().string();
    const Result result = run({"words", "--locale", "C"}, "", {}, lonely.string());
    EXPECT_EQ(result.err, "kivrande: module not found: looked for " + (dir_ / "kivrande.so").string() +
                              " and " + installed + " (use --module PATH)\n");
    EXPECT_EQ(result.status, 1);
    // The help names where an installed tool loads it from; in the build
    // tree, the module beside the tool.
    EXPECT_NE(run({"--help"}, "", {}, lonely.string()).out.find("\n                           " +
                                                                 installed + "\n"),
              std::string::npos);
    const std::string beside = (fs::path(KIVRANDE_TOOL).parent_path() / "kivrande.so").string();
    EXPECT_NE(run({"--help"}).out.find("\n                           " + beside + "\n"),
              std::string::npos);
}

TEST_F(Cli, TheModulesEnvironmentReachesIt)
{
    EXPECT_EQ(run({"show", "-w", "3", "-e", "utf-8"}, "aあい\n", {"MC_FILLER=*"}).out, "aあ\nい\n");
    EXPECT_EQ(run({"show", "-w", "3", "-e", "utf-8"}, "あaい\n", {"MC_FILLER=*"}).out, "あa\nい\n");
    EXPECT_EQ(run({"show", "-w", "4", "-e", "utf-8"}, "aあい\n", {"MC_FILLER=*"}).out, "aあ*\nい\n");
    // Conservative editing answers requests of type 2 alone.
    const std::string lines = "日本\n語\n";
    EXPECT_EQ(run({"join", "-e", "utf-8"}, lines, {"MB_CONSERVATIVE_EDIT="}).out, "日本語\n");
    EXPECT_EQ(run({"join", "-e", "utf-8", "--type", "2"}, lines, {"MB_CONSERVATIVE_EDIT="}).out,
              "日本 語\n");
    EXPECT_EQ(run({"join", "-e", "utf-8", "--type", "2"}, lines).out, "日本語\n");
    // An empty line-start list lets 。 begin a row.
    EXPECT_EQ(run({"fold", "-w", "10", "-e", "utf-8"}, "あいうえお。\n",
                  {"CTYPE_ITOL.ja_JP.eucJP="})
                  .out,
              "あいうえお\n。\n");
}

std::string to_sjis(const std::string& utf8) { return convert(utf8, "SHIFT_JIS", "UTF-8"); }

// Input that is legal but unusual, or hostile: what each command must write,
// byte for byte, with its status and its message.
TEST_F(Cli, UnusualInputCostsNothingElse)
{
    const std::string jis3 = convert("か゚x\nmore\n", "ISO-2022-JP-3", "UTF-8");
    const std::string jis3_first = jis3.substr(0, jis3.find('\n') + 1);
    const std::string usage = "\nusage: kivrande COMMAND [OPTION...] [FILE...]\n";
    const std::string bare = file("bare", "one two\nthree four five").string();
    const std::string next = file("next", "six seven\neight\n").string();
    const std::string mark_alone = file("mark", "\xEF\xBB\xBF").string();
    // Quote prefixes and indentation longer than the reader's window.
    const std::string deep_quotes =
        repeated("> ", 140000) + "aaa bbb ccc ddd\n" + repeated("> ", 140000) + "eee fff\n";
    const std::string deep_indent = "x\n" + std::string(300000, ' ') + "abc def\ny z\n";
    const std::string long_blank = std::string(300000, ' ') + "\na b\n";
    const std::string bom = "\xEF\xBB\xBF";
    struct Case {
        std::vector<std::string> args;
        std::string input;
        std::vector<std::string> env;
        std::string output;
        int status;
        std::string message;  // what standard error begins with
    } const cases[] = {
        // A combined pair of JIS X 0213: two characters from one sequence.
        {{"fold", "-w", "5", "-e", "EUC-JISX0213"}, "\xA4\xF7x\n", {}, "\xA4\xF7x\n", 0, ""},
        {{"join", "-e", "SHIFT_JISX0213"}, "\x82\xF5x\n", {}, "\x82\xF5x\n", 0, ""},
        // Its mark has no form of its own in ISO-2022-JP-3: words would write
        // it alone, so the line goes out as it was read. fold keeps the pair.
        {{"words", "-e", "ISO-2022-JP-3"}, jis3, {}, jis3_first + "more\n", 1,
         "kivrande: (standard input):1:2: U+309A cannot be written in ISO-2022-JP-3\n"},
        {{"fold", "-w", "5", "-e", "ISO-2022-JP-3"}, jis3, {}, jis3, 0, ""},
        // An escape byte that is text has no form of its own there: written
        // before a line's end, it would read as a broken escape sequence.
        {{"words", "-e", "ISO-2022-JP"}, "\x1B$B!\"\x1B(B\x1B\x1B$B!!\x1B(B\n", {},
         "\x1B$B!\"\x1B(B\x1B\x1B$B!!\x1B(B\n", 1,
         "kivrande: (standard input):1:2: U+001B cannot be written in ISO-2022-JP\n"},
        // Nor after a base, as a mark may be written with one.
        {{"fill", "-e", "ISO-2022-JP"}, "\x1B$B!\"\x1B(B\x1B\x1B$B!!\x1B(B\n", {},
         "\x1B$B!\"\x1B(B\x1B\x1B$B!!\x1B(B\n", 1,
         "kivrande: (standard input):1:2: U+001B cannot be written in ISO-2022-JP\n"},
        // A seam between lines of a paragraph leaves the row in the state
        // of the indentation before it.
        {{"fill", "-e", "ISO-2022-JP"}, convert("　b\nc\nd\n", "ISO-2022-JP", "UTF-8"), {},
         convert("　b c d\n", "ISO-2022-JP", "UTF-8"), 0, ""},
        {{"show", "-w", "3", "-e", "SHIFT_JIS"}, to_sjis("abあcd\nsecond line\n"),
         {"MC_FILLER=\x8F\xB0\xA1"}, "", 1,
         "kivrande: MC_FILLER gives U+4E02, which cannot be written in SHIFT_JIS\n"},
        // The bad line was read in JIS X 0208, and goes out in it.
        {{"fold", "-w", "80", "-e", "ISO-2022-JP"}, "\x1B$B$\"\n$$\x80\n", {},
         "\x1B$B$\"\x1B(B\n\x1B$B$$\x80\x1B(B\n", 1,
         "kivrande: (standard input):2:2: invalid ISO-2022-JP byte sequence 80\n"},
        {{"classes", "--format", "json", "-e", "utf-8"}, "ab\nc\xFF" "d\ne\n", {},
         "{\"line\":1,\"column\":1,\"character\":\"a\",\"code\":\"U+0061\",\"class\":1,"
         "\"label\":\"ASCII word\",\"binding\":6,\"delimiter\":\" \"}\n"
         "{\"line\":1,\"column\":2,\"character\":\"b\",\"code\":\"U+0062\",\"class\":1,"
         "\"label\":\"ASCII word\",\"binding\":null,\"delimiter\":null}\n"
         "{\"line\":2,\"column\":2,\"error\":\"invalid UTF-8 byte sequence FF\","
         "\"bytes\":\"63 FF 64\"}\n"
         "{\"line\":3,\"column\":1,\"character\":\"e\",\"code\":\"U+0065\",\"class\":1,"
         "\"label\":\"ASCII word\",\"binding\":null,\"delimiter\":null}\n",
         1, "kivrande: (standard input):2:2: invalid UTF-8 byte sequence FF\n"},
        // Shift_JIS's 5C, in 表 and as ¥, would read in JSON as a backslash.
        {{"classes", "--format", "json", "-e", "SHIFT_JIS"}, "\x95\x5C\x5C\n", {},
         "{\"line\":1,\"column\":1,\"character\":\"\\u8868\",\"code\":\"U+8868\",\"class\":5,"
         "\"label\":\"kanji\",\"binding\":4,\"delimiter\":\"\"}\n"
         "{\"line\":1,\"column\":2,\"character\":\"\\u00A5\",\"code\":\"U+00A5\",\"class\":0,"
         "\"label\":\"other\",\"binding\":null,\"delimiter\":null}\n",
         0, ""},
        // A tab stops at the last column; the character after it fits there.
        {{"show", "-w", "10", "-e", "utf-8"}, "abcdefgh\tX\n", {}, "abcdefgh X\n", 0, ""},
        // Shift_JIS writes U+203E in one byte, α in two.
        {{"fold", "-w", "10", "-e", "SHIFT_JIS"}, "~~~~~~~~~~\n", {}, "~~~~~~~~~~\n", 0, ""},
        {{"fold", "-w", "10", "-e", "SHIFT_JIS"}, to_sjis("αααααα\n"), {},
         to_sjis("ααααα\nα\n"), 0, ""},
        {{"fold", "-w", "10", "-e", ""}, "x\n", {}, "", 2,
         "kivrande: -e needs the name of an encoding" + usage},
        // A number out of range is told from one that is no number, with the
        // bound it passes; the largest and the smallest that an int holds are
        // taken.
        {{"fold", "-w", "2147483648"}, "x\n", {}, "", 2,
         "kivrande: -w must be at most 2147483647" + usage},
        {{"fold", "--width=99999999999999999999"}, "x\n", {}, "", 2,
         "kivrande: --width must be at most 2147483647" + usage},
        {{"fold", "-w", "2147483648x"}, "x\n", {}, "", 2,
         "kivrande: -w needs a number, not '2147483648x'" + usage},
        {{"fold", "-w", "-99999999999"}, "x\n", {}, "", 2, "kivrande: -w must be at least 1" + usage},
        {{"fold", "-w", "0"}, "x\n", {}, "", 2, "kivrande: -w must be at least 1" + usage},
        {{"fold", "-w", "2147483647", "-e", "utf-8"}, "あい う\n", {}, "あい う\n", 0, ""},
        {{"join", "--type", "2147483648"}, "x\n", {}, "", 2,
         "kivrande: --type must be at most 2147483647" + usage},
        {{"join", "--type", "-2147483649"}, "x\n", {}, "", 2,
         "kivrande: --type must be at least -2147483648" + usage},
        {{"join", "--type", "-2147483648", "-e", "utf-8"}, "日本\n語\n", {}, "日本語\n", 0, ""},
        {{"fold", "--ambiguous", "10000000000"}, "x\n", {}, "", 2,
         "kivrande: --ambiguous takes 1 or 2" + usage},
        {{"fold", "-w", "10", "-e", "utf-8", "--module", KIVRANDE_SHIM_MODULE}, "x\n", {}, "", 1,
         "kivrande: module " KIVRANDE_SHIM_MODULE " lacks the entry points _wdchkind_, _wdbindf_,"
         " _wddelim_ and _mcfiller_\n"},
        // A last line without a newline: only its last row goes out without
        // one, and a file that ends so ends its rows before the next file's.
        {{"fill", "-w", "10", "-e", "utf-8"}, "one two\nthree four five", {},
         "one two\nthree four\nfive", 0, ""},
        {{"fill", "-w", "10", "-e", "utf-8"}, "one two\r\nthree four five", {},
         "one two\r\nthree four\r\nfive", 0, ""},
        {{"fill", "-w", "10", "-e", "utf-8"}, "> one two\n> three four five", {},
         "> one two\n> three\n> four\n> five", 0, ""},
        {{"fill", "-w", "10", "-e", "utf-8"}, "- one two\n  three four five", {},
         "- one two\n  three\n  four\n  five", 0, ""},
        {{"fill", "-w", "10", "-e", "utf-8"}, "日本語の文章です。\n続きの文章です。ここまで", {},
         "日本語の文\n章です。続\nきの文章で\nす。ここま\nで", 0, ""},
        {{"fill", "-w", "10", "--phrases", "-e", "utf-8"},
         "日本語の文章です。\n続きの文章です。ここまで", {},
         "日本語の\n文章です。\n続きの文章\nです。ここ\nまで", 0, ""},
        {{"fill", "-w", "10", "--hang", "-e", "utf-8"}, "あいうえお。かきくけこ\nさしすせ", {},
         "あいうえお。\nかきくけこ\nさしすせ", 0, ""},
        {{"fill", "-w", "10", "-e", "utf-8", bare, next}, "", {},
         "one two\nthree four\nfive\nsix seven\neight\n", 0, ""},
        {{"fold", "-w", "10", "-e", "utf-8", bare, next}, "", {},
         "one two\nthree four\nfive\nsix seven\neight\n", 0, ""},
        {{"join", "-e", "utf-8"}, "a\nb\n\nc\r\nd", {}, "a b\n\nc d", 0, ""},
        {{"show", "-w", "3", "-e", "utf-8"}, "ab\ncdefg", {}, "ab\ncde\nfg", 0, ""},
        {{"phrases", "-e", "utf-8"}, "今日は天気です\n明日は晴れ", {},
         "今日は\n天気です\n\n明日は\n晴れ\n", 0, ""},
        // words and classes write records, each ending in a newline.
        {{"words", "-e", "utf-8"}, "a b\r\nc d", {}, "a\nb\nc\nd\n", 0, ""},
        // Every row of a paragraph ends as its first line does.
        {{"fill", "-w", "4", "-e", "utf-8"}, "aaa bbb ccc\nddd\r\neee\n", {},
         "aaa\nbbb\nccc\nddd\neee\n", 0, ""},
        {{"fill", "-w", "4", "-e", "utf-8"}, "aaa\r\nbbb ccc\nddd\n\nx\ny\r\n", {},
         "aaa\r\nbbb\r\nccc\r\nddd\r\n\nx y\n", 0, ""},
        {{"join", "-e", "utf-8"}, "a\r\nb\nc\n\nd\ne\r\n", {}, "a b c\r\n\nd e\n", 0, ""},
        // A prefix that every row could not repeat leaves the line as it was
        // read; a blank line of any length is a blank line.
        {{"fill", "-w", "10", "-e", "utf-8"}, deep_quotes, {}, deep_quotes, 1,
         "kivrande: (standard input):1:1: quote prefix and indentation too long to hold\n"
         "kivrande: (standard input):2:1: quote prefix and indentation too long to hold\n"},
        {{"fill", "-w", "10", "-e", "utf-8"}, deep_indent, {}, deep_indent, 1,
         "kivrande: (standard input):2:1: quote prefix and indentation too long to hold\n"},
        {{"fill", "-w", "10", "-e", "utf-8"}, long_blank, {}, long_blank, 0, ""},
        // A byte order mark goes out first, as read, and hides no quote
        // prefix, list item, indentation or blank line.
        {{"fill", "-w", "12", "-e", "utf-8"}, bom + "> quoted text here that is long\n> more\n", {},
         bom + "> quoted\n> text here\n> that is\n> long more\n", 0, ""},
        {{"fill", "-w", "8", "-e", "utf-8"}, bom + "- one two three\n", {},
         bom + "- one\n  two\n  three\n", 0, ""},
        {{"fold", "-w", "5", "-e", "utf-8"}, bom + "      abc def", {}, bom + "      abc\ndef", 0, ""},
        {{"join", "-e", "utf-8"}, bom + "\nabc\ndef\n", {}, bom + "\nabc def\n", 0, ""},
        {{"words", "-e", "utf-8"}, bom + "ab cd\n", {}, bom + "ab\ncd\n", 0, ""},
        {{"fill", "-w", "10", "-e", "GB18030"}, "\x84\x31\x95\x33> quoted text here\n", {},
         "\x84\x31\x95\x33> quoted\n> text\n> here\n", 0, ""},
        {{"fill", "-e", "utf-8"}, bom, {}, bom, 0, ""},
        {{"fill", "-e", "utf-8", mark_alone, next}, "", {}, bom + "six seven eight\n", 0, ""},
        // The table lists it as the character it is.
        {{"classes", "-e", "utf-8"}, bom + "a\n", {},
         "1:1\t\\uFEFF\tU+FEFF\t0 other\t4\t\" \"\n1:2\ta\tU+0061\t1 ASCII word\t-\t-\n", 0, ""},
    };
    for (const Case& c : cases) {
        const Result result = run(c.args, c.input, c.env);
        const std::string what = ::testing::PrintToString(c.args);
        EXPECT_EQ(result.out, c.output) << what;
        EXPECT_EQ(result.status, c.status) << what;
        EXPECT_TRUE(result.err.starts_with(c.message)) << what << result.err;
        if (c.message.empty()) {
            EXPECT_EQ(result.err, "") << what;
        }
    }
}

// The hint beside a line that does not decode names another encoding only
// where the file's lines so far make it likely: not against lines that
// decoded with characters beyond ASCII, as long as they are more than those
// that did not, and never for a character cut at a line's end.
TEST_F(Cli, AnEncodingIsHintedOnlyWhereTheLinesBeforeAgree)
{
    const std::string hint = " (the file looks like SHIFT_JIS: try -e SHIFT_JIS)\n";
    // Short enough for fold to write as they were read, without decoding.
    const std::string good = repeated("日本語の行です。\n", 3000);
    const std::string stray = "abc\xE3\x81x\n";  // reads in Shift_JIS
    const std::string bad_stray = "4: invalid UTF-8 byte sequence E3 81";
    struct Case {
        std::string input;
        const char* encoding;
        std::string messages;  // each after "kivrande: (standard input):"
    } const cases[] = {
        {"title\n" + to_sjis("日本語の文です。\n次の行もそうです。\n"), "utf-8",
         "2:1: invalid UTF-8 byte sequence 93" + hint + "3:1: invalid UTF-8 byte sequence 8E" + hint},
        {good + stray, "utf-8", "3001:" + bad_stray + "\n"},
        {to_euc(good) + "日本語\n", "euc-jp", "3001:1: invalid EUC-JP byte sequence E6 97\n"},
        // What a file cut short or split ends in.
        {"abc\xE3\x81\n", "utf-8", "1:4: incomplete UTF-8 character E3 81 at end of line\n"},
        // Two lines for UTF-8, then the lines against it outnumber them.
        {repeated("日本\n", 2) + repeated(stray, 3), "utf-8",
         "3:" + bad_stray + "\n4:" + bad_stray + "\n5:" + bad_stray + hint},
    };
    for (const Case& c : cases) {
        std::string expected;
        for (std::size_t at = 0; at < c.messages.size();) {
            const std::size_t end = c.messages.find('\n', at) + 1;
            expected += "kivrande: (standard input):" + c.messages.substr(at, end - at);
            at = end;
        }
        // fold writes the short lines as read, words decodes them.
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"fold", "-w", "80"}, std::vector<std::string>{"words"}}) {
            std::vector<std::string> with_encoding = args;
            with_encoding.insert(with_encoding.end(), {"-e", c.encoding});
            const Result result = run(with_encoding, c.input);
            EXPECT_EQ(result.err, expected) << args[0] << " " << c.messages;
            EXPECT_EQ(result.status, 1);
        }
    }
}

// A bad byte after the reader's first window of a line: what every command
// held of the line goes out before the rest of it.
TEST_F(Cli, ALongLineWithABadByteKeepsEveryCharacter)
{
    std::string line;
    for (int i = 0; i < 87382; ++i)
        line += "あ";
    line += "\xFF\n";
    for (const char* command : {"fold", "fill", "join", "words", "show", "classes"}) {
        std::vector<std::string> args{command, "-e", "utf-8"};
        if (std::string_view(command) == "fold" || std::string_view(command) == "show")
            args.insert(args.end(), {"-w", "40"});
        const Result result = run(args, line);
        long kept = 0;
        for (std::size_t at = result.out.find("あ"); at != std::string::npos;
             at = result.out.find("あ", at + 1))
            ++kept;
        EXPECT_EQ(kept, 87382) << command;
        EXPECT_EQ(result.err, "kivrande: (standard input):1:87383: invalid UTF-8 byte sequence FF\n")
            << command;
        EXPECT_EQ(result.status, 1);
    }
}

// Out of memory before any input is read is said in words, at whatever
// limit the tool first fails under; below it the dynamic loader fails first.
TEST_F(Cli, OutOfMemoryAtStartIsSaidInWords)
{
#if KIVRANDE_TOOL_SANITIZED
    GTEST_SKIP() << "a sanitizer's runtime needs more address space than is given here";
#else
    if (RUNNING_ON_VALGRIND)
        GTEST_SKIP() << "valgrind, which runs the tool too, needs more address space than is given here";
    const fs::path input = file("input", "abc def\n");
    bool said = false;
    for (rlim_t kibibytes = 64 << 10; kibibytes >= 1024 && !said; kibibytes -= 256) {
        address_space_ = kibibytes << 10;
        const Result result = run({"fold", "-w", "10", "-e", "utf-8", input.string()});
        if (result.status == 0)
            continue;
        EXPECT_EQ(result.err.find("bad_alloc"), std::string::npos) << result.err;
        said = result.err == "kivrande: out of memory\n";
    }
    EXPECT_TRUE(said);
#endif
}

}  // namespace
