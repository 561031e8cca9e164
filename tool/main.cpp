// kivrande: the word rules of the kivrande module at work on text.

#include "commands.h"
#include "layout.h"
#include "text.h"

#include <kivrande/host.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace kivrande::tool;

namespace {

const char usage_line[] = "usage: kivrande COMMAND [OPTION...] [FILE...]\n";

const char tool_help[] =
    "usage: kivrande COMMAND [OPTION...] [FILE...]\n"
    "Applies the kivrande word rules to text: reads each FILE, or standard input\n"
    "when there is none or FILE is -, and writes standard output.\n"
    "\n"
    "Commands:\n"
    "  classes   one row per character: its word class, binding and delimiter\n"
    "  fold      break lines at most COLUMNS wide where the line rules allow\n"
    "  join      join the lines of each paragraph\n"
    "  words     one word per line\n"
    "  show      wrap lines at exactly COLUMNS, as a terminal does\n"
    "\n"
    "Options, for every command:\n"
    "  -e, --encoding euc-jp|utf-8  encoding of input and output (default euc-jp)\n"
    "      --type N                 the type passed to _wdbindf_ and _wddelim_ (default 0)\n"
    "      --module PATH            the module to load (default: beside the tool)\n"
    "      --locale NAME            the LC_CTYPE locale (default " KIVRANDE_LOCALE_NAME ")\n"
    "  -h, --help                   this help, or a command's with a COMMAND\n"
    "      --version                the version\n"
    "\n"
    "The module reads MB_CONSERVATIVE_EDIT, MC_FILLER and CTYPE_ITOL.<locale> /\n"
    "CTYPE_IEOL.<locale> from the environment, which the tool leaves as it is.\n"
    "Exit status: 0 done, 1 bad input, an unreadable file, a failed write or no\n"
    "module or locale, 2 usage error. See kivrande(1).\n";

struct CommandHelp {
    std::string_view name;
    const char* text;
};

const CommandHelp command_help[] = {
    {"classes",
     "usage: kivrande classes [--format text|json] [OPTION...] [FILE...]\n"
     "One row per character, tab-separated:\n"
     "  LINE:COLUMN  CHARACTER  U+XXXX  CLASS LABEL  BINDING  DELIMITER\n"
     "CLASS is _wdchkind_ of the character; BINDING is _wdbindf_ and DELIMITER\n"
     "_wddelim_ (quoted) of the character and the next one on its line; the last\n"
     "character of a line has none and shows - for both. Characters that would\n"
     "not show are written as \\t, \\r or \\uXXXX. COLUMN counts characters.\n"
     "  --format json  JSON Lines, keys line, column, character, code, class,\n"
     "                 label, binding, delimiter (null after a line's last character)\n"},
    {"fold",
     "usage: kivrande fold -w COLUMNS [OPTION...] [FILE...]\n"
     "Breaks each line into lines of at most COLUMNS display columns (wcwidth:\n"
     "kanji and kana take 2, a tab runs to the next multiple of 8). A break is\n"
     "allowed between two characters whose _wdbindf_ binding is below 6, and in\n"
     "white space, unless the characters on either side of the white space, not\n"
     "both ASCII, bind at 6, or it is a line's indentation. The last allowed break\n"
     "within the width is taken and the white space at it is dropped; where none\n"
     "is allowed, the line is cut at the width.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"},
    {"join",
     "usage: kivrande join [OPTION...] [FILE...]\n"
     "Joins the lines of each paragraph into one line; blank lines separate\n"
     "paragraphs and are kept. White space at the end of a line and at the start\n"
     "of the next is removed and _wddelim_ of the two characters that meet is put\n"
     "between them: a space beside English words, nothing inside Japanese text.\n"},
    {"words",
     "usage: kivrande words [OPTION...] [FILE...]\n"
     "Writes one word per line. A word is a maximal run of characters of the same\n"
     "word class (_wdchkind_); white space separates words and is not written.\n"
     "So \"kivrande\" and \"123\" are one word, \"ひらがな\" another, and the kanji\n"
     "and the hiragana of \"日本語です\" are two.\n"},
    {"show",
     "usage: kivrande show -w COLUMNS [OPTION...] [FILE...]\n"
     "Lays each line out as a terminal COLUMNS wide would: rows of exactly COLUMNS\n"
     "columns, no line rules. A multicolumn character that does not fit the rest\n"
     "of a row moves to the next row, and every column it leaves empty is written\n"
     "as the filler _mcfiller_ gives (MC_FILLER, default ~). Tabs become spaces.\n"
     "  -w, --width COLUMNS  the width, at least 1\n"},
};

struct UsageError {
    std::string message;
};

struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> module;
    std::string locale = KIVRANDE_LOCALE_NAME;
    int type = 0;
    Encoding encoding = Encoding::locale;
    std::optional<int> width;
    std::optional<Format> format;
    bool help = false;
    bool version = false;
};

int parse_int(std::string_view option, std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw UsageError{std::string(option) + " needs a number, not '" + std::string(text) + "'"};
    return value;
}

Encoding parse_encoding(std::string_view text)
{
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "euc-jp" || lower == "eucjp")
        return Encoding::locale;
    if (lower == "utf-8" || lower == "utf8")
        return Encoding::utf8;
    throw UsageError{"unknown encoding '" + std::string(text) + "' (euc-jp or utf-8)"};
}

Options parse(int argc, char** argv)
{
    Options options;
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            if (options.command.empty() && !only_files)
                options.command = arg;
            else
                options.files.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            only_files = true;
            continue;
        }
        std::string name(arg);
        std::optional<std::string> value;
        if (arg.starts_with("--")) {
            if (const auto equals = arg.find('='); equals != arg.npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            value = arg.substr(2);
        }
        const auto take_value = [&]() -> std::string {
            if (value)
                return *value;
            if (i + 1 >= argc)
                throw UsageError{"option " + name + " needs a value"};
            return argv[++i];
        };
        const auto no_value = [&] {
            if (value)
                throw UsageError{"option " + name + " takes no value"};
        };
        if (name == "-h" || name == "--help") {
            no_value();
            options.help = true;
        } else if (name == "--version") {
            no_value();
            options.version = true;
        } else if (name == "-e" || name == "--encoding") {
            options.encoding = parse_encoding(take_value());
        } else if (name == "-w" || name == "--width") {
            options.width = parse_int(name, take_value());
        } else if (name == "--type") {
            options.type = parse_int(name, take_value());
        } else if (name == "--module") {
            options.module = take_value();
        } else if (name == "--locale") {
            options.locale = take_value();
        } else if (name == "--format") {
            const std::string format = take_value();
            if (format != "text" && format != "json")
                throw UsageError{"unknown format '" + format + "' (text or json)"};
            options.format = format == "json" ? Format::json : Format::text;
        } else {
            throw UsageError{"unknown option " + name};
        }
    }
    return options;
}

const CommandHelp* find_command(std::string_view name)
{
    for (const CommandHelp& command : command_help)
        if (command.name == name)
            return &command;
    return nullptr;
}

void check(const Options& options)
{
    if (options.command.empty())
        throw UsageError{"no command given"};
    if (find_command(options.command) == nullptr)
        throw UsageError{"unknown command '" + options.command + "'"};
    const bool wide = options.command == "fold" || options.command == "show";
    if (wide && !options.width)
        throw UsageError{options.command + " needs -w COLUMNS"};
    if (wide && *options.width < 1)
        throw UsageError{"-w needs a width of at least 1"};
    if (!wide && options.width)
        throw UsageError{"-w is an option of fold and show"};
    if (options.format && options.command != "classes")
        throw UsageError{"--format is an option of classes"};
}

// The tool's own directory and where an installed tool keeps the module and
// the locale: beside it in the build tree, under the library directory of
// its prefix once installed.
std::vector<fs::path> own_directories()
{
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path bin = self.parent_path();
    return {bin, (bin / KIVRANDE_LIBDIR_FROM_BINDIR).lexically_normal()};
}

std::string list(const std::vector<fs::path>& paths)
{
    std::string text;
    for (std::size_t i = 0; i < paths.size(); ++i)
        text += (i == 0 ? "" : i + 1 == paths.size() ? " and " : ", ") + paths[i].string();
    return text;
}

std::string find_module(const Options& options)
{
    if (options.module)
        return *options.module;
    std::vector<fs::path> looked;
    for (const fs::path& directory : own_directories()) {
        fs::path candidate = directory / "kivrande.so";
        if (fs::exists(candidate))
            return candidate.string();
        looked.push_back(candidate);
    }
    throw std::runtime_error("module not found: looked for " + list(looked) +
                             " (use --module PATH)");
}

// Leaves a LOCPATH of the user's alone; otherwise points it at the locale
// tree beside the tool where that holds the locale.
void set_locale(const Options& options)
{
    std::vector<fs::path> looked;
    const char* user_path = std::getenv("LOCPATH");
    if (user_path == nullptr) {
        for (const fs::path& directory : own_directories()) {
            const fs::path tree = directory / "locale";
            if (fs::exists(tree / options.locale)) {
                setenv("LOCPATH", tree.c_str(), 1);
                break;
            }
            looked.push_back(tree);
        }
    }
    if (std::setlocale(LC_CTYPE, options.locale.c_str()) != nullptr)
        return;
    std::string where;
    if (user_path != nullptr)
        where = "in LOCPATH=" + std::string(user_path);
    else if (const char* ours = std::getenv("LOCPATH"))
        where = "from " + std::string(ours);
    else
        where = "in " + list(looked) + " or the system's locales";
    throw std::runtime_error("cannot load locale " + options.locale + " " + where +
                             " (use --locale NAME or LOCPATH)");
}

void report(const std::string& message)
{
    flush_out_quietly();
    std::fprintf(stderr, "kivrande: %s\n", message.c_str());
}

// False when the file could not be read to its end; a failed write throws.
bool process(const std::string& file, Codec& codec, Command& command)
{
    const bool standard_input = file == "-";
    const std::string name = standard_input ? "(standard input)" : file;
    std::FILE* stream = standard_input ? stdin : std::fopen(file.c_str(), "rb");
    if (stream == nullptr) {
        report(name + ": " + std::strerror(errno));
        return false;
    }
    bool complete = true;
    {
        LineReader reader(stream, name);
        try {
            std::string bytes;
            Line line;
            while (reader.next(bytes)) {
                codec.decode(bytes, reader.place(), line);
                command.line(line, reader.place(), reader.had_newline());
            }
        } catch (const InputError& error) {
            command.end_of_file();
            report(error.what());
            complete = false;
        } catch (const ReadError& error) {
            command.end_of_file();
            report(error.what());
            complete = false;
        }
        if (complete)
            command.end_of_file();
    }
    if (!standard_input)
        std::fclose(stream);
    return complete;
}

int run(const Options& options)
{
    set_locale(options);
    kivrande::host::Module module(find_module(options));
    Codec codec(options.encoding);
    const Rules rules{module, options.type};
    Settings settings;
    settings.width = options.width.value_or(0);
    settings.format = options.format.value_or(Format::text);
    const std::unique_ptr<Command> command =
        make_command(options.command, settings, rules, codec);

    std::vector<std::string> files = options.files;
    if (files.empty())
        files.emplace_back("-");
    int status = 0;
    for (const std::string& file : files)
        if (!process(file, codec, *command))
            status = 1;
    flush_out();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    Options options;
    try {
        options = parse(argc, argv);
        if (options.version) {
            write_out("kivrande " KIVRANDE_VERSION "\n");
            flush_out();
            return 0;
        }
        if (options.help) {
            const CommandHelp* command = find_command(options.command);
            if (!options.command.empty() && command == nullptr)
                throw UsageError{"unknown command '" + options.command + "'"};
            write_out(command != nullptr ? command->text : tool_help);
            flush_out();
            return 0;
        }
        check(options);
    } catch (const UsageError& error) {
        std::fprintf(stderr, "kivrande: %s\n%sTry 'kivrande --help'.\n",
                     error.message.c_str(), usage_line);
        return 2;
    } catch (const std::exception& error) {
        report(error.what());
        return 1;
    }
    try {
        return run(options);
    } catch (const std::exception& error) {
        report(error.what());
        return 1;
    }
}
