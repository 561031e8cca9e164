// run_file: lines in windows, lines that stand as read, and lines written
// as read after a fault, through every command.
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kivrande::tool {
namespace {

using Driver = Layout;

TEST_F(Driver, ALineLongerThanTheWindowComesOutAsAShortOneDoes)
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
TEST_F(Driver, ALongRowWithNoBreakComesOutWhole)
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
        // The row before a token wider than the width is its own, though
        // the token's row has no end in sight.
        {"fill", std::string(60, 'a') + " " + std::string(50, 'b') + " " + std::string(200000, 'c') + " d\n",
         std::string(60, 'a') + "\n" + std::string(50, 'b') + "\n" + std::string(200000, 'c') + "\nd\n"},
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
TEST_F(Driver, ALineWithNoBreakIsHeldInBoundedPart)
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
TEST_F(Driver, ABadByteInALongLineIsPlacedInTheWholeLine)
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

// Lines that fit go out as read, several at once: in order with the rows
// of the lines between them, and whole where the reader's window moves on.
TEST_F(Driver, LinesThatFitComeOutInOrderAcrossWindows)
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

// A line that goes out as it was read after the reader's first windows of
// it: what every command held of it goes out first, and what was before it
// ends as it would have.
TEST_F(Driver, ALongLineThatGoesOutAsReadKeepsWhatWasHeld)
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
TEST_F(Driver, ALongLineThatGoesOutAsReadKeepsItsShiftState)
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

}  // namespace
}  // namespace kivrande::tool
