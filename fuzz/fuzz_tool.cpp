// Arbitrary bytes, or text made of characters that trouble a layout, through
// every command of the tool in every Japanese encoding iconv has, the way the
// command runs a file: read in windows, decoded, laid out, written (here to
// a memory file that the target reads back). The output must keep every
// character that is not white space, in order, and the bytes of every line
// that did not decode.
//
// Input: a byte choosing the command; one with the encoding (bits 0-1 and
// 5-7), the type (bit 2, type 2 or 0), hanging punctuation (bit 3) and
// phrases (bit 4); one with the width; one with the reader's window (bits
// 0-5) and whether the rest is text as it is (bit 7 clear) or indexes into
// the alphabet below, one character a byte, which is then written in the
// encoding.

#include "harness.h"

#include "character_widths.h"
#include "commands.h"
#include "driver.h"
#include "rules.h"

#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace kivrande::fuzz;
namespace tool = kivrande::tool;

namespace {

// Every family of Japanese encodings iconv has that writes ASCII as ASCII;
// the first four as the seeds of the corpus were made for.
const std::array<const char*, 12> encodings = {
    "UTF-8",          "EUC-JP",         "SHIFT_JIS",     "ISO-2022-JP",
    "EUC-JP-MS",      "EUC-JISX0213",   "CP932",         "SHIFT_JISX0213",
    "ISO-2022-JP-2",  "ISO-2022-JP-3",  "IBM943",        "IBM932"};

// What a layout has to get right: white space and controls of every kind,
// quote and list markers, the punctuation the line rules are about, URL
// punctuation, kana in the pairs JIS X 0213 has for them with a combining
// mark, characters of one byte in one encoding and two in another, clusters
// that must stay whole, and characters that only some of the encodings have.
using namespace std::string_view_literals;
const std::wstring_view alphabet[] = {
    L"\n"sv, L"\n"sv, L"\n"sv, L" "sv, L" "sv, L" "sv, L"  "sv, L"\t"sv, L"\r"sv, L"\f"sv,
    L"\v"sv, L"\0"sv, L"\x01"sv, L"\x1B"sv, L"\x7F"sv, L"\u00A0"sv, L"\u3000"sv, L"\u200B"sv,
    L"\u200D"sv, L"a"sv, L"b"sv, L"x"sv, L"y"sv, L"Z"sv, L"0"sv, L"1"sv, L"9"sv, L"_"sv, L"word"sv,
    L">"sv, L">"sv, L"> "sv, L"-"sv, L"*"sv, L"+"sv, L"."sv, L")"sv, L"("sv, L"/"sv, L":"sv,
    L"?"sv, L"&"sv, L"#"sv, L"="sv, L"~"sv, L"\\"sv, L"\""sv, L"'"sv, L"https://"sv,
    L"あ"sv, L"い"sv, L"か"sv, L"き"sv, L"ア"sv, L"カ"sv, L"ｱ"sv, L"ｶﾞ"sv, L"漢"sv, L"字"sv,
    L"語"sv, L"、"sv, L"。"sv, L"，"sv, L"．"sv, L"「"sv, L"」"sv, L"『"sv, L"』"sv, L"（"sv,
    L"）"sv, L"・"sv, L"ー"sv, L"①"sv, L"か\u309A"sv, L"セ\u309A"sv, L"\u309A"sv,
    L"e\u0301"sv, L"\u0301"sv, L"\u203E"sv, L"\u00A5"sv, L"α"sv, L"Ω"sv, L"○"sv, L"→"sv,
    L"※"sv, L"é"sv, L"丂"sv, L"髙"sv, L"𠮷"sv, L"👩"sv, L"👩\u200D👧"sv, L"🇯🇵"sv,
};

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

// The characters of `indices` in the alphabet, written in the encoding, but
// for those it lacks.
std::string text_of(std::string_view indices, tool::Codec& codec)
{
    std::wstring chars;
    for (const char index : indices) {
        const std::wstring_view unit =
            alphabet[static_cast<unsigned char>(index) % std::size(alphabet)];
        std::string alone;
        if (codec.encode_apart(unit, alone))
            chars += unit;
    }
    std::string bytes;
    codec.encode_apart(chars, bytes);
    return bytes;
}

// The characters of `bytes` that are not white space, nor `filler` or
// `prefix`, with each byte of a sequence that does not decode in place as a
// value past Unicode's: what a line that was written as it was read keeps.
std::wstring visible(std::string_view bytes, const std::string& encoding,
                     const tool::Characters& characters, wchar_t filler, wchar_t prefix)
{
    tool::Codec codec(encoding);
    std::wstring kept;
    while (true) {
        tool::Text text;
        const tool::Codec::Decoded decoded = codec.decode(bytes, false, text);
        for (const wchar_t wc : text.chars)
            if (!characters.is_space(wc) && wc != filler && wc != prefix && wc != L'\n')
                kept += wc;
        if (!decoded.error)
            return kept;
        for (const char c : bytes.substr(decoded.error->offset, decoded.error->length))
            kept += static_cast<wchar_t>(0x110000 + static_cast<unsigned char>(c));
        bytes.remove_prefix(decoded.error->offset + decoded.error->length);
        codec.reset_input();
    }
}

// The table of widths for an encoding, made once, as the tool makes it; each
// codec of the encoding is given its widths.
const tool::Characters& characters_for(tool::Codec& codec)
{
    struct Made {
        std::unique_ptr<const tool::Characters> characters;
        std::vector<std::uint8_t> widths = std::vector<std::uint8_t>(0x10000);
    };
    static std::map<std::string, Made> made;
    Made& known = made[codec.name()];
    if (!known.characters) {
        known.characters = tool::widths_for(codec, !codec.is_utf8());
        known.characters->bmp_widths(known.widths);
    } else {
        codec.take_widths(known.widths);
    }
    return *known.characters;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare_environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 5)
        return 0;
    const std::span<const tool::CommandInfo> commands = tool::command_table();
    const tool::CommandInfo& info = commands[data[0] % commands.size()];
    const unsigned encoding_index = (data[1] & 3u) | (static_cast<unsigned>(data[1] >> 5) << 2);
    const std::string encoding = encodings[encoding_index % encodings.size()];
    // Built once: the module's answers are fixed for a run.
    static const tool::Rules type_0(module(), 0), type_2(module(), 2);
    const tool::Rules& rules = (data[1] & 4) != 0 ? type_2 : type_0;
    tool::Settings settings;
    settings.width = 1 + data[2] % 40;
    settings.hang = (data[1] & 8) != 0;
    settings.phrases = (data[1] & 16) != 0;
    const std::size_t window = 8 + data[3] % 64;
    const bool from_alphabet = (data[3] & 0x80) != 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 4), size - 4);

    tool::Codec codec(encoding);
    const std::string input = from_alphabet ? text_of(rest, codec) : std::string(rest);
    const tool::Characters& characters = characters_for(codec);
    // What the command writes for `text`, or nothing where it refuses to
    // start (a filler the encoding lacks, refused before any input is read).
    struct Run {
        bool complete = false;
        bool refusals_only = true;  // every message refused a line fill could not lay out
        bool writes_text = true;    // the command writes the text, not what it finds in it
        std::string written;
    };
    const auto run = [&](const std::string& text) -> std::optional<Run> {
        const int in = memory_file(text);
        const int out = memory_file("");
        std::optional<Run> result;
        {
            tool::Output output(out);
            tool::Writer writer(output, codec);
            const tool::Context context{rules, characters, writer};
            std::unique_ptr<tool::Command> command;
            try {
                command = info.make(settings, context);
            } catch (const std::runtime_error&) {
            }
            if (command) {
                result.emplace();
                Run& made = *result;
                made.writes_text = command->traits().writes_text;
                made.complete = tool::run_file(
                    in, "input", *command, codec, writer,
                    [&made, &info](const std::string& message) {
                        // What a command says of the form of what it read,
                        // not of its decoding: fill's refusals, and what
                        // subtitles finds, which the alphabet seldom makes
                        // a subtitle file.
                        made.refusals_only =
                            made.refusals_only &&
                            (message.ends_with("quote prefix and indentation too long to hold") ||
                             (info.name == "subtitles" &&
                              (message.find(":CUE ") != std::string::npos ||
                               message.ends_with("written as read"))));
                    },
                    window);
                output.flush();
            }
        }
        if (result)
            result->written = contents(out);
        close(in);
        close(out);
        return result;
    };
    const std::optional<Run> once = run(input);
    if (!once)
        return 0;
    const bool complete = once->complete;
    const std::string& written = once->written;
    // A last line without an ending changes only the end of the output: with
    // the ending of the line before it added, the output is the same but for
    // the ending after it. words and classes end each record in a newline
    // whatever the input has, and only a line written as read in its own.
    if (!input.empty() && input.back() != '\n' && input.back() != '\r') {
        const std::size_t newline = input.rfind('\n');
        const std::string ending =
            newline != std::string::npos && newline > 0 && input[newline - 1] == '\r' ? "\r\n" : "\n";
        const std::optional<Run> ended = run(input + ending);
        check(ended.has_value() && ended->complete == complete, "an ending changes no fault");
        std::string_view with_ending = ended->written;
        // What check finds does not depend on how the last line ends.
        if (!once->writes_text) {
            check(with_ending == written, "a last line without an ending changes no finding");
            return 0;
        }
        if (info.name != "words" && info.name != "classes") {
            check(with_ending.ends_with('\n'), "a line that ends ends its last row");
            with_ending.remove_suffix(with_ending.ends_with("\r\n") ? 2 : 1);
        } else if (with_ending.size() == written.size() + ending.size()) {
            with_ending.remove_suffix(ending.size());
        }
        check(with_ending == written,
              "a last line without an ending changes nothing but the output's end");
    }
    // Text written in the encoding decodes, and a stateless encoding writes
    // each of its characters as it was read; in a stateful one a character
    // written apart from its base may have no form (words, classes).
    check(complete || once->refusals_only || !from_alphabet || codec.stateful(),
          "text made of the alphabet is read whole");
    if (info.name == "classes" || !once->writes_text || (!complete && codec.stateful()))
        return 0;
    // show adds its filler, fill repeats a quote prefix on every row.
    // The filler as it reads back: in glibc's Shift_JIS, "~" is written as
    // the byte that reads as U+203E.
    wchar_t filler = L' ';
    if (info.name == "show") {
        const wchar_t written_filler = rules.filler();
        std::string bytes;
        tool::Text back;
        if (tool::Codec(encoding).encode_apart(std::wstring_view(&written_filler, 1), bytes) &&
            !tool::Codec(encoding).decode(bytes, false, back).error && back.size() == 1)
            filler = back.chars[0];
    }
    const wchar_t prefix = info.name == "fill" ? L'>' : L' ';
    check(visible(written, encoding, characters, filler, prefix) ==
              visible(input, encoding, characters, filler, prefix),
          "the output keeps every character that is not white space, and every byte that does "
          "not decode, in order");
    return 0;
}
