// kivrande: the word rules of the kivrande module at work on text.

#include "characters.h"
#include "codec.h"
#include "commands.h"
#include "driver.h"
#include "layout.h"
#include "line_rules.h"
#include "messages.h"
#include "stream.h"

#include <kivrande/host.h>

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>
#include <wctype.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;
using namespace kivrande::tool;

namespace {

// A char array takes its initial value from a literal, so N_ has to leave the text as it is; _()
// looks up the translation where the line is printed.
const char usage_line[] = N_("usage: kivrande COMMAND [OPTION...] [FILE...]\n");

void report_usage_error(const std::string& message)
{
    // The message is passed as an argument to %s, not as the format, so a percent sign in
    // something the user typed is printed as it stands.
    std::fprintf(stderr, "kivrande: %s\n%s%s", message.c_str(), _(usage_line),
                 _("Try 'kivrande --help'.\n"));
}

std::string tool_help()
{
    std::string help = _(usage_line);
    help += _(
        "Applies the kivrande word rules to text: reads each FILE, or standard input\n"
        "when there is none or FILE is -, and writes standard output.\n"
        "\n"
        "Commands:\n");
    for (const CommandInfo& command : command_table()) {
        help += "  ";
        help += command.name;
        // Pads the name to ten columns: "fill" would get six spaces. The subtraction is unsigned,
        // so a command name must have at most ten characters; a longer one would ask for a string
        // of enormous length.
        help += std::string(10 - command.name.size(), ' ');
        help += command.summary;
        help += '\n';
    }
    help += fill_in(_(
        "\n"
        "Options, for every command:\n"
        "  -e, --encoding NAME      encoding of input and output, any that iconv knows\n"
        "                           (default: the locale's, UTF-8 in the C locale)\n"
        "      --lines strict|builtin  the line rules: the module's lists with what\n"
        "                           Japanese typesetting adds to them (default), or the\n"
        "                           module's own\n"
        "      --no-start CHARS     characters that may not begin a row, added\n"
        "      --no-end CHARS       characters that may not end a row, added\n"
        "      --ambiguous 1|2      columns of East Asian Ambiguous characters (default\n"
        "                           1 in UTF-8, 2 in other encodings)\n"
        "      --type N             the type passed to _wdbindf_ and _wddelim_ (default 0)\n"
        "      --module PATH        the module to load (default: beside the tool)\n"
        "      --locale NAME        the module's LC_CTYPE locale (default %s)\n"
        "  -h, --help               this help, or a command's with a COMMAND\n"
        "      --version            the version\n"
        "\n"
        "The module reads MB_CONSERVATIVE_EDIT, MC_FILLER and CTYPE_ITOL.<locale> /\n"
        "CTYPE_IEOL.<locale> from the environment, in its locale's encoding (EUC-JP)\n"
        "whatever -e says; the tool sets the last two for --lines strict only where\n"
        "they are unset. Exit status: 0 done, 1 bad input, an unreadable file, a\n"
        "failed write or no module or locale, 2 usage error. See kivrande(1).\n"),
        {KIVRANDE_LOCALE_NAME});
    return help;
}

// Thrown for a command line that cannot be carried out. It does not derive from std::exception, so
// only its own handler in main() takes it, which prints the usage and returns 2.
struct UsageError {
    std::string message;
};

// What parse() found, before it is held against the command. An optional left empty means the
// option was not given: check() needs that to refuse an option that the command does not take, and
// run() to choose a default that depends on the command or the encoding.
struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> module;
    std::string locale = KIVRANDE_LOCALE_NAME;
    int type = 0;
    std::optional<std::string> encoding;
    std::optional<int> width;
    std::optional<Format> format;
    LinePreset lines = LinePreset::strict;
    std::string no_start, no_end;
    std::optional<int> ambiguous;
    bool hang = false;
    bool help = false;
    bool version = false;
};

// std::from_chars takes no leading space or plus sign and reports a value too large for int. It
// stops at the first character it cannot use, so the end is compared too: "12x" reads as 12 with
// "x" left over, and is refused.
int parse_int(std::string_view option, std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        throw UsageError{fill_in(_("%s needs a number, not '%s'"), {option, text})};
    return value;
}

// Goes through the arguments once, options and words in any order: the first word is the command
// and later ones are files. It checks the form of each option alone; whether the option suits the
// command is left to check().
Options parse(int argc, char** argv)
{
    Options options;
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone "-" is a word, not an option, which lets it stand for standard input among the
        // files. The test for an empty argument has to come before arg[0] is read. After "--" each
        // word is a file, even where no command has been given yet, and check() then reports the
        // lack of one.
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
        // Splits off a value written in the same argument: "--type=3" gives "--type" and "3", and
        // "-w72" gives "-w" and "72". A short option has no equals sign to skip, so "-w=72" gives
        // "=72", which parse_int() refuses.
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
        // Takes the attached value, even an empty one, or else the next argument, whatever it
        // looks like: in "-e -w" the encoding is "-w". Moving `i` keeps the loop from reading that
        // argument again, so a branch may call this just once.
        const auto take_value = [&]() -> std::string {
            if (value)
                return *value;
            if (i + 1 >= argc)
                throw UsageError{fill_in(_("option %s needs a value"), {name})};
            return argv[++i];
        };
        // Flags refuse an attached value, which also means that short options cannot be joined:
        // "-hw" is read as -h with the value "w" and ends here.
        const auto no_value = [&] {
            if (value)
                throw UsageError{fill_in(_("option %s takes no value"), {name})};
        };
        if (name == "-h" || name == "--help") {
            no_value();
            options.help = true;
        } else if (name == "--version") {
            no_value();
            options.version = true;
        } else if (name == "--hang") {
            no_value();
            options.hang = true;
        } else if (name == "-e" || name == "--encoding") {
            options.encoding = take_value();
        } else if (name == "-w" || name == "--width") {
            // Any int passes here, negative ones too; check() refuses a width below 1.
            options.width = parse_int(name, take_value());
        } else if (name == "--type") {
            options.type = parse_int(name, take_value());
        } else if (name == "--module") {
            options.module = take_value();
        } else if (name == "--locale") {
            options.locale = take_value();
        } else if (name == "--no-start") {
            // Characters add up when the option is repeated, here and for --no-end, where most
            // other options keep the last value given.
            options.no_start += take_value();
        } else if (name == "--no-end") {
            options.no_end += take_value();
        } else if (name == "--lines") {
            const std::string preset = take_value();
            if (preset != "strict" && preset != "builtin")
                throw UsageError{fill_in(_("unknown line rules '%s' (strict or builtin)"), {preset})};
            options.lines = preset == "strict" ? LinePreset::strict : LinePreset::builtin;
        } else if (name == "--ambiguous") {
            const int columns = parse_int(name, take_value());
            if (columns != 1 && columns != 2)
                throw UsageError{_("--ambiguous takes 1 or 2")};
            options.ambiguous = columns;
        } else if (name == "--format") {
            const std::string format = take_value();
            if (format != "text" && format != "json")
                throw UsageError{fill_in(_("unknown format '%s' (text or json)"), {format})};
            options.format = format == "json" ? Format::json : Format::text;
        } else {
            throw UsageError{fill_in(_("unknown option %s"), {name})};
        }
    }
    return options;
}

// Holds the options against the command and returns its entry in the command table. The command is
// looked up first because the later tests read what it takes. main() answers --version and --help
// before this, so they work without a command or a width.
const CommandInfo& check(const Options& options)
{
    if (options.command.empty())
        throw UsageError{_("no command given")};
    const CommandInfo* command = find_command(options.command);
    if (command == nullptr)
        throw UsageError{fill_in(_("unknown command '%s'"), {options.command})};
    using Width = CommandInfo::Width;
    if (command->width == Width::required && !options.width)
        throw UsageError{fill_in(_("%s needs -w COLUMNS"), {options.command})};
    if (command->width == Width::none && options.width)
        throw UsageError{fill_in(_("-w is not an option of %s"), {options.command})};
    if (options.width && *options.width < 1)
        throw UsageError{_("-w needs a width of at least 1")};
    if (options.format && !command->takes_format)
        throw UsageError{fill_in(_("--format is not an option of %s"), {options.command})};
    // An empty name counts as given, so value_or() in run() would pass it on to the codec instead
    // of falling back on the locale's encoding.
    if (options.encoding && options.encoding->empty())
        throw UsageError{_("-e needs the name of an encoding")};
    if (options.hang && !command->takes_hang)
        throw UsageError{fill_in(_("--hang is not an option of %s"), {options.command})};
    return *command;
}

// The encoding of the user's locale, where it has one of its own.
std::string locale_encoding()
{
    // The answer is copied, since a later setlocale() may overwrite what the pointer shows. It
    // follows the LC_CTYPE of the moment, so it has to be asked before set_module_locale() changes
    // that. The name compared below is what glibc calls the ASCII of the C locale.
    const std::string codeset = nl_langinfo(CODESET);
    return codeset == "ANSI_X3.4-1968" ? "UTF-8" : codeset;
}

// The tool's own directory and where an installed tool keeps the module and
// the locale: beside it in the build tree, under the library directory of
// its prefix once installed.
std::vector<fs::path> own_directories()
{
    // With the link unreadable the list is empty: find_module() then fails unless --module was
    // given, and set_module_locale() is left with the system's locales.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const fs::path bin = self.parent_path();
    // The tool's own directory comes first, so what lies beside the tool is found ahead of an
    // installed copy. The path is tidied as text alone, without a look at the disk.
    return {bin, (bin / KIVRANDE_LIBDIR_FROM_BINDIR).lexically_normal()};
}

// The build tree keeps the message catalogs with the module's locale, in
// locale/ beside the tool; an installed tool finds them under its prefix.
void bind_messages(const char* user_codeset)
{
    // Messages are written in the user's encoding, not in that of the
    // module's locale, which becomes LC_CTYPE later.
    bind_textdomain_codeset("kivrande", user_codeset);
    // A failure here is not reported: the domain is still selected below, and gettext looks in its
    // default directory or leaves the messages untranslated.
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path bin = self.parent_path();
        const fs::path build_tree = bin / "locale";
        const fs::path catalogs = fs::is_directory(build_tree)
                                      ? build_tree
                                      : (bin / KIVRANDE_LOCALEDIR_FROM_BINDIR).lexically_normal();
        bindtextdomain("kivrande", catalogs.c_str());
    }
    textdomain("kivrande");
}

std::string list(const std::vector<std::string>& items)
{
    std::string text;
    // One item stands alone, two become "a and b", three "a, b and c": the word goes before the
    // last item and the comma before those between. An empty list gives an empty text.
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? _(" and ") : _(", ")) + items[i];
    return text;
}

// A --module is always a path, never a name for the dynamic linker to search.
std::string find_module(const Options& options)
{
    // The path is returned without a look at whether it exists. A bare "m.so" becomes "./m.so",
    // because dlopen() searches the library path for a name without a slash.
    if (options.module) {
        const fs::path given = *options.module;
        return given.has_parent_path() ? given.string() : (fs::path(".") / given).string();
    }
    std::vector<std::string> looked;
    for (const fs::path& directory : own_directories()) {
        fs::path candidate = directory / "kivrande.so";
        if (fs::exists(candidate))
            return candidate.string();
        looked.push_back(candidate.string());
    }
    throw std::runtime_error(
        fill_in(_("module not found: looked for %s (use --module PATH)"), {list(looked)}));
}

// The longest LC_CTYPE name for which the module still reads its line lists.
constexpr std::size_t locale_name_max = 255;

// Leaves a LOCPATH of the user's alone; otherwise (an empty one counts as
// none, as glibc takes it) points it at the locale tree beside the tool.
void set_module_locale(const Options& options)
{
    // Counted in bytes: 255 passes and 256 is refused. The test comes before the environment or
    // the locale is touched.
    if (options.locale.size() > locale_name_max)
        throw std::runtime_error(fill_in(_("locale name is %s bytes long; the module reads its"
                                           " settings only for names of at most %s"),
                                         {std::to_string(options.locale.size()),
                                          std::to_string(locale_name_max)}));
    std::vector<std::string> looked;
    const char* given = std::getenv("LOCPATH");
    // Where this is true LOCPATH is left unchanged below, which keeps the pointer in `given` good
    // for the error message.
    const bool user_path = given != nullptr && *given != '\0';
    if (!user_path) {
        // Removes an empty value too, so that further down a LOCPATH that is set can only be a
        // tree chosen here, and the message can tell the two cases apart.
        unsetenv("LOCPATH");
        for (const fs::path& directory : own_directories()) {
            const fs::path tree = directory / "locale";
            // A tree counts only if it holds the locale asked for. With none, LOCPATH stays unset
            // and glibc searches the system's locales, which it would not do with a LOCPATH that
            // pointed elsewhere.
            if (fs::exists(tree / options.locale)) {
                setenv("LOCPATH", tree.c_str(), 1);
                break;
            }
            looked.push_back(tree.string());
        }
    }
    // Has to follow the setenv() above, as glibc reads LOCPATH during this call. LC_CTYPE alone
    // changes; the other categories stay the user's.
    if (std::setlocale(LC_CTYPE, options.locale.c_str()) == nullptr) {
        const char* const ours = std::getenv("LOCPATH");
        throw std::runtime_error(
            user_path ? fill_in(_("cannot load locale %s in LOCPATH=%s"
                                  " (use --locale NAME or LOCPATH)"), {options.locale, given})
            : ours != nullptr
                ? fill_in(_("cannot load locale %s from %s (use --locale NAME or LOCPATH)"),
                          {options.locale, ours})
                : fill_in(_("cannot load locale %s in %s or the system's locales"
                            " (use --locale NAME or LOCPATH)"), {options.locale, list(looked)}));
    }
    // wctype() asks the LC_CTYPE in force and returns 0 for a class it lacks, so this belongs
    // after setlocale(). The loop goes through the whole list, to name each missing class in one
    // message.
    static const char* const class_names[] = {
        "vdc", "jisx0208", "jspecial", "jalpha", "jdigit", "jhira", "jkata",
        "jgreek", "jrussian", "line", "jisx0201r", "jisx0212", "udc"};
    std::vector<std::string> missing;
    for (const char* name : class_names)
        if (wctype(name) == 0)
            missing.emplace_back(name);
    if (!missing.empty())
        throw std::runtime_error(fill_in(
            _("locale %s does not define the character classes the module asks for (%s); use"
              " --locale with a locale built from locale/, such as %s"),
            {options.locale, list(missing), KIVRANDE_LOCALE_NAME}));
}

// Shared by run(), report() and main(). Being global, it outlives run(), so the handlers in main()
// can still flush it through report() after an exception has left run().
Output standard_output(STDOUT_FILENO);

void report(const std::string& message)
{
    // Output held so far goes out ahead of the message, so the two appear in the order they arose
    // where both streams reach one terminal.
    standard_output.flush_quietly();
    std::fprintf(stderr, "kivrande: %s\n", message.c_str());
}

// The user's characters, in the encoding of the input.
std::wstring decode_option(Codec& codec, const std::string& option, const std::string& value)
{
    Text text;
    if (codec.decode(value, false, text).error)
        throw UsageError{fill_in(_("%s needs characters in %s"), {option, codec.name()})};
    // The same codec goes on to decode the next option and then the files, so no input state may
    // be carried over from this value.
    codec.reset_input();
    return text.chars;
}

// Sets everything up in an order that matters, then runs the command on each file. The encoding
// and the user's characters are settled while LC_CTYPE is still the user's; the module's locale
// and line rules follow, before the first use of the rules. Returns 0, or 1 if a file failed;
// other failures leave as exceptions for main() to turn into an exit status.
int run(const Options& options, const CommandInfo& info)
{
    Codec codec(options.encoding.value_or(locale_encoding()));
    LineRules line_rules;
    line_rules.preset = options.lines;
    line_rules.no_start = decode_option(codec, "--no-start", options.no_start);
    line_rules.no_end = decode_option(codec, "--no-end", options.no_end);

    // Loading runs nothing of the module: the locale and its variables only
    // have to be in place before its first call.
    kivrande::host::Module module(find_module(options));
    // Checked right after loading, so that an unsuitable module is reported by its path and what
    // it lacks, before the locale or the environment is changed for it.
    if (const std::vector<std::string> missing = module.missing_entry_points(); !missing.empty())
        throw std::runtime_error(fill_in(ngettext("module %s lacks the entry point %s",
                                                  "module %s lacks the entry points %s",
                                                  missing.size()),
                                         {module.path(), list(missing)}));
    set_module_locale(options);
    // setlocale() with a null name changes nothing and returns the name now in force, which is the
    // module's locale only because set_module_locale() has run.
    set_line_rules(line_rules, std::setlocale(LC_CTYPE, nullptr));

    // Without --ambiguous the value is 1 in UTF-8 and 2 elsewhere, and comparing it with 2 gives
    // the flag: EUC-JP alone gives true, with --ambiguous 1 false. The lambda refers to `codec`,
    // which therefore has to be declared earlier and so destroyed later.
    const Characters characters(options.ambiguous.value_or(codec.is_utf8() ? 1 : 2) == 2,
                                [&codec](wchar_t wc) { return codec.writes_in_one_byte(wc); });
    const Rules rules(module, options.type);
    Writer writer(standard_output, codec);
    Settings settings;
    settings.width = options.width.value_or(info.default_width);
    settings.format = options.format.value_or(Format::text);
    settings.hang = options.hang;
    settings.strict = options.lines == LinePreset::strict;
    const Context context{rules, characters, writer};
    // Declared after all that the context refers to, so the command is destroyed before any of it.
    const std::unique_ptr<Command> command = info.make(settings, context);

    std::vector<std::string> files = options.files;
    if (files.empty())
        files.emplace_back("-");
    int status = 0;
    for (const std::string& file : files) {
        // Just the exact name "-" means standard input; a file so called can be given as "./-".
        // With no files at all, the "-" added above leads here as well.
        const bool standard_input = file == "-";
        const std::string name = standard_input ? std::string(_("(standard input)")) : file;
        const int fd = standard_input ? STDIN_FILENO : open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            report(name + ": " + error_text(errno));
            // A file that cannot be opened does not end the run: the rest are still processed, and
            // the status stays 1 whatever they return.
            status = 1;
            continue;
        }
        if (!run_file(fd, name, *command, writer, report))
            status = 1;
        // Standard input is left open, as "-" may come more than once in the list; a later one
        // reads whatever is left.
        if (!standard_input)
            close(fd);
    }
    // Done here, inside the try block of main(), so that an exception from the last write still
    // decides the exit status.
    standard_output.flush();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    // The user's locale says the default encoding; the module's own locale
    // is set for LC_CTYPE once options are read.
    std::setlocale(LC_ALL, "");
    // Belongs between setting the user's locale and run(), which replaces LC_CTYPE with the
    // module's.
    keep_user_locale();
    bind_messages(nl_langinfo(CODESET));
    try {
        const Options options = parse(argc, argv);
        // --version wins over --help, and both over the checks on the command. parse() has
        // finished by then, so an unknown option beside them is still a usage error.
        if (options.version) {
            standard_output.write("kivrande " KIVRANDE_VERSION "\n");
            standard_output.flush();
            return 0;
        }
        if (options.help) {
            // With a command the help is that command's, and any files given are ignored; an
            // unknown command is an error rather than a reason to show the general help.
            const CommandInfo* info = find_command(options.command);
            if (!options.command.empty() && info == nullptr)
                throw UsageError{fill_in(_("unknown command '%s'"), {options.command})};
            standard_output.write(info != nullptr ? std::string(info->help) : tool_help());
            standard_output.flush();
            return 0;
        }
        // check() finishes before run() starts, so a misused option is reported before the module
        // is loaded or a file opened.
        return run(options, check(options));
    } catch (const UsageError& error) {
        report_usage_error(error.message);
        return 2;
    } catch (const std::invalid_argument& error) {
        // An encoding iconv does not know, or one the tool cannot read.
        report_usage_error(error.what());
        return 2;
    } catch (const std::bad_alloc&) {
        report(_("out of memory"));
        return 1;
    } catch (const std::exception& error) {
        // Has to stay the last handler: std::invalid_argument and std::bad_alloc derive from
        // std::exception, and placed earlier this one would take both, so that an unknown encoding
        // would return 1 instead of 2.
        report(error.what());
        return 1;
    }
}
