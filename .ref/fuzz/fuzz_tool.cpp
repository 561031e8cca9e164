// Arbitrary bytes through every command of the tool, the way the command
// runs a file: read in windows, decoded, laid out, written (here to a memory
// file that the target reads back). Where every line decodes, the output
// must keep every character that is not white space, in order.
//
// Input: a byte choosing the command, one with the encoding (bits 0-1), the
// type (bit 2, type 2 or 0), hanging punctuation (bit 3) and phrases (bit
// 4), one with the width, one with the reader's window, then the text.

#include "harness.h"

#include "commands.h"
#include "driver.h"
#include "rules.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>

using namespace kivrande::fuzz;
namespace tool = kivrande::tool;

namespace {

int memory_file(std::string_view contents)
{
    const int fd = memfd_create("fuzz_tool", 0);
    check(fd >= 0, "fuzz: memfd_create");
    check(write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size()),
          "fuzz: write");
    lseek(fd, 0, SEEK_SET);
    return fd;
}

std::string contents(int fd)
{
    std::string bytes(static_cast<std::size_t>(lseek(fd, 0, SEEK_END)), '\0');
    check(pread(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()),
          "fuzz: pread");
    return bytes;
}

// The characters of `bytes` that are not white space nor `filler`.
std::wstring visible(std::string_view bytes, const std::string& encoding,
                     const tool::Characters& characters, wchar_t filler, wchar_t prefix)
{
    tool::Codec codec(encoding);
    tool::Text text;
    codec.decode(bytes, false, text);
    std::wstring kept;
    for (wchar_t wc : text.chars)
        if (!characters.is_space(wc) && wc != filler && wc != prefix && wc != L'\n')
            kept += wc;
    return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare_environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::array<const char*, 4> encodings = {"UTF-8", "EUC-JP", "SHIFT_JIS",
                                                         "ISO-2022-JP"};
    if (size < 5)
        return 0;
    const std::span<const tool::CommandInfo> commands = tool::command_table();
    const tool::CommandInfo& info = commands[data[0] % commands.size()];
    const std::string encoding = encodings[data[1] & 3];
    // Built once: the module's answers and the character table are fixed
    // for a run.
    static const tool::Rules type_0(module(), 0), type_2(module(), 2);
    static const tool::Characters narrow(false), wide(true);
    const tool::Rules& rules = (data[1] & 4) != 0 ? type_2 : type_0;
    tool::Settings settings;
    settings.width = 1 + data[2] % 40;
    settings.hang = (data[1] & 8) != 0;
    settings.phrases = (data[1] & 16) != 0;
    const std::size_t window = 8 + data[3] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data + 4), size - 4);

    tool::Codec codec(encoding);
    const tool::Characters& characters = codec.is_utf8() ? narrow : wide;
    const int in = memory_file(input);
    const int out = memory_file("");
    bool complete = false;
    {
        tool::Output output(out);
        tool::Writer writer(output, codec);
        const tool::Context context{rules, characters, writer};
        const std::unique_ptr<tool::Command> command = info.make(settings, context);
        try {
            complete = tool::run_file(in, "input", *command, writer, [](const std::string&) {},
                                      window);
            output.flush();
        } catch (const std::runtime_error&) {
            // A filler the encoding lacks: reported, not written.
            close(in);
            close(out);
            return 0;
        }
    }
    const std::string written = contents(out);
    close(in);
    close(out);
    if (!complete || info.name == "classes")
        return 0;
    // show adds its filler, fill repeats a quote prefix on every row.
    // The filler as it reads back: in glibc's Shift_JIS, "~" is written as
    // the byte that reads as U+203E.
    wchar_t filler = L' ';
    if (info.name == "show") {
        const wchar_t written_filler = rules.filler();
        std::string bytes;
        tool::Text back;
        if (codec.encode(std::wstring_view(&written_filler, 1), bytes) &&
            !tool::Codec(encoding).decode(bytes, false, back).error && back.size() == 1)
            filler = back.chars[0];
    }
    const wchar_t prefix = info.name == "fill" ? L'>' : L' ';
    check(visible(written, encoding, characters, filler, prefix) ==
              visible(input, encoding, characters, filler, prefix),
          "the output keeps every character that is not white space, in order");
    return 0;
}
