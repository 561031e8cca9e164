// Arbitrary bytes through every subcommand of the tool, in both encodings,
// the way the command runs them: lines read from a stream, decoded, handed
// to the subcommand, its output written to standard output (here a memory
// file that the target reads back). The output must keep every character
// of the lines before the first bad one, or the tool must report an error.
//
// Input: a byte choosing the subcommand, one with the encoding (bit 0) and
// the type (bit 1, type 2 or 0), one with the width, then the text.

#include "harness.h"

#include "commands.h"
#include "layout.h"
#include "text.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace kivrande::fuzz;
namespace tool = kivrande::tool;

namespace {

struct Subcommand {
    const char* name;
    tool::Format format;
};

const Subcommand subcommands[] = {
    {"classes", tool::Format::text}, {"classes", tool::Format::json},
    {"fold", tool::Format::text},    {"join", tool::Format::text},
    {"words", tool::Format::text},   {"show", tool::Format::text},
};

int output_fd = -1;

void require(bool holds, const char* what)
{
    if (!holds) {
        std::perror(what);
        std::abort();
    }
}

void rewind_output()
{
    require(std::fflush(stdout) == 0, "fuzz: flush");
    require(ftruncate(output_fd, 0) == 0, "fuzz: ftruncate");
    require(std::fseek(stdout, 0, SEEK_SET) == 0, "fuzz: fseek");
}

std::string written_output()
{
    tool::flush_out();
    std::string bytes(static_cast<std::size_t>(lseek(output_fd, 0, SEEK_END)), '\0');
    require(pread(output_fd, bytes.data(), bytes.size(), 0) ==
                static_cast<ssize_t>(bytes.size()),
            "fuzz: pread");
    return bytes;
}

std::wstring without(std::wstring_view text, wchar_t filler)
{
    std::wstring kept;
    for (wchar_t wc : text)
        if (!tool::is_space(wc) && wc != filler)
            kept += wc;
    return kept;
}

std::vector<std::string> lines_of(std::string_view bytes)
{
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t end = std::min(bytes.find('\n'), bytes.size());
        lines.emplace_back(bytes.substr(0, end));
        bytes.remove_prefix(std::min(end + 1, bytes.size()));
    }
    return lines;
}

int nonzero_columns(std::wstring_view text)
{
    return static_cast<int>(std::count_if(text.begin(), text.end(),
                                          [](wchar_t wc) { return tool::columns(wc, 0) > 0; }));
}

// What the output must show of the lines that were decoded.
void check_output(const Subcommand& subcommand, int width, const tool::Rules& rules,
                  tool::Codec& codec, const std::wstring& input, std::size_t characters,
                  const std::string& output)
{
    const std::vector<std::string> lines = lines_of(output);
    if (std::string_view(subcommand.name) == "classes") {
        check(static_cast<std::size_t>(std::count(output.begin(), output.end(), '\n')) ==
                  characters,
              "classes writes one row for each character");
        return;
    }
    const bool show = std::string_view(subcommand.name) == "show";
    const wchar_t filler = show ? rules.module.mcfiller() : L' ';
    std::wstring shown;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        tool::Line decoded_row;
        codec.decode(lines[i], {"output", static_cast<long>(i + 1)}, decoded_row);
        const std::wstring& row = decoded_row.text;
        shown += without(row, filler);
        if (std::string_view(subcommand.name) == "words") {
            check(!row.empty() && without(row, L' ').size() == row.size(),
                  "a word is not empty and holds no white space");
            for (wchar_t wc : row)
                check(rules.word_class(wc) == rules.word_class(row[0]),
                      "a word's characters are of one class", row[0], wc);
        }
        // A character wider than the width takes a row of its own, and more
        // columns than the width.
        if (show || std::string_view(subcommand.name) == "fold")
            check(tool::columns(row) <= width || nonzero_columns(row) <= 1,
                  "a row fits the width or holds one character");
    }
    check(shown == without(input, filler), "the output keeps every character, in order");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare_environment();
    output_fd = memfd_create("fuzz_tool-stdout", 0);
    require(output_fd >= 0, "fuzz: memfd_create");
    require(dup2(output_fd, STDOUT_FILENO) == STDOUT_FILENO, "fuzz: dup2");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const Subcommand& subcommand = subcommands[data[0] % std::size(subcommands)];
    const auto encoding = (data[1] & 1) != 0 ? tool::Encoding::utf8 : tool::Encoding::locale;
    const tool::Rules rules{module(), (data[1] & 2) != 0 ? 2 : 0};
    const int width = 1 + data[2] % 40;
    std::string text(reinterpret_cast<const char*>(data + 3), size - 3);

    rewind_output();
    tool::Codec codec(encoding);
    const tool::Settings settings{width, subcommand.format};
    std::unique_ptr<tool::Command> command =
        tool::make_command(subcommand.name, settings, rules, codec);
    check(command != nullptr, "every subcommand exists");

    std::FILE* stream = fmemopen(text.data(), text.size(), "r");
    require(stream != nullptr, "fuzz: fmemopen");
    tool::LineReader reader(stream, "input");
    std::wstring decoded;  // every character handed to the subcommand
    std::size_t characters = 0;
    try {
        std::string line;
        while (reader.next(line)) {
            tool::Line wide;
            try {
                codec.decode(line, reader.place(), wide);
            } catch (const tool::InputError&) {
                break;  // the tool stops the file here and reports where
            }
            command->line(wide, reader.place(), reader.had_newline());
            decoded += wide.text;
            decoded += L'\n';
            characters += wide.text.size();
        }
        command->end_of_file();
    } catch (const std::runtime_error&) {
        // A character the output encoding lacks: reported, not written.
        std::fclose(stream);
        return 0;
    }
    std::fclose(stream);
    check_output(subcommand, width, rules, codec, decoded, characters, written_output());
    return 0;
}
