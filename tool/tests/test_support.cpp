/*
 * Runs one of the tool's commands inside the test process and returns what it wrote as a string.
 * Input and output pass through memory files, so the command works on real descriptors. run() does
 * the work, and folded() and expect() only prepare its settings and input. It dereferences the
 * module that SetUpTestSuite() loads, so the suite's setup has to succeed first.
 */
#include "test_support.h"

#include <sys/mman.h>
#include <unistd.h>

#include <clocale>

namespace kivrande::tool {

MemoryFile::MemoryFile(const std::string& contents) : fd_(memfd_create("layout", 0))
{
    // A constructor cannot use the ASSERT macros, which return from the function, so a failure
    // here is recorded and the test goes on.
    EXPECT_GE(fd_, 0);
    EXPECT_EQ(write(fd_, contents.data(), contents.size()), static_cast<ssize_t>(contents.size()));
    // Writing left the offset at the end; a reader of fd() would otherwise meet end of file at
    // once.
    lseek(fd_, 0, SEEK_SET);
}

MemoryFile::~MemoryFile() { close(fd_); }

std::string MemoryFile::contents() const
{
    // Seeking to the end gives the size but also leaves the descriptor's offset there; pread then
    // reads from byte 0 without moving it.
    std::string bytes(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
    EXPECT_EQ(pread(fd_, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
}

void Layout::SetUpTestSuite()
{
    ASSERT_NE(std::setlocale(LC_CTYPE, KIVRANDE_LOCALE_NAME), nullptr)
        << "run with LOCPATH set to the build's locale tree";
    set_line_rules({}, KIVRANDE_LOCALE_NAME);
    module_ = std::make_unique<kivrande::host::Module>(KIVRANDE_MODULE_PATH);
}

std::string Layout::run(const std::string& command, const std::string& input, Settings settings,
                        const std::string& encoding, bool bars, std::size_t window,
                        std::vector<std::string>* messages)
{
    Codec codec(encoding);
    const Characters characters(!codec.is_utf8());
    std::vector<std::uint8_t> widths(0x10000);
    characters.bmp_widths(widths);
    codec.take_widths(widths);
    const Rules rules(*module_, 0);
    MemoryFile in(input), out;
    {
        Output output(out.fd());
        Writer writer(output, codec);
        const Context context{rules, characters, writer};
        const CommandInfo* info = find_command(command);
        // A width of 0 stands for the command's own default; settings is a copy, so the caller's
        // stays 0.
        if (settings.width == 0)
            settings.width = info->default_width;
        const std::unique_ptr<Command> made = info->make(settings, context);
        // The result must be true just when no messages were asked for and the command either
        // writes text or left the output empty.
        const bool complete = run_file(
            in.fd(), "test", *made, codec, writer,
            [&](const std::string& message) {
                if (messages != nullptr)
                    messages->push_back(message);
            },
            window);
        // The check below reads the file itself, so buffered output has to reach it first.
        output.flush();
        // What a command that writes no text finds is a fault of the file.
        EXPECT_EQ(complete, messages == nullptr && (made->traits().writes_text || out.contents().empty()));
    }
    std::string result = out.contents();
    if (bars) {
        // Only one final newline goes: "a\nb\n" gives "a|b", while "a\n\n" gives "a|".
        if (!result.empty() && result.back() == '\n')
            result.pop_back();
        for (char& c : result)
            if (c == '\n')
                c = '|';
    }
    return result;
}

std::string Layout::folded(const std::string& line, int width, bool hang)
{
    Settings settings;
    settings.width = width;
    settings.hang = hang;
    return run("fold", line + "\n", settings);
}

void Layout::expect(const std::string& command, std::initializer_list<Case> cases, bool bars)
{
    for (const Case& c : cases) {
        Settings settings;
        settings.width = c.width;
        const std::string input = bars ? c.input + "\n" : c.input;
        EXPECT_EQ(run(command, input, settings, "UTF-8", bars), c.output)
            << c.input << " at " << c.width;
    }
}

std::vector<wchar_t> many_characters()
{
    // The upper bounds are exclusive: 95 + 254 + 62 + 64 characters and the last two make 477, or
    // 227,529 ordered pairs.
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

}  // namespace kivrande::tool
