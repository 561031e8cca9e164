/*
 * Turns the command line into Options, checks them against the chosen command and makes them into
 * Settings. parse_options comes first and judges each argument by itself, since the command may
 * stand after its options. check_options then looks the command up and refuses what it does not
 * take, and settings_for fills in defaults, relying on that check having passed. Bad usage is
 * thrown as UsageError, whose message the caller hands to report_usage_error for stderr. The help
 * and version texts are returned as strings for the caller to write.
 */
#include "options.h"

#include "messages.h"
#include "row_check.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <tuple>
#include <utility>
#include <string_view>

namespace kivrande::tool {

namespace {

const char usage_line[] = N_("usage: kivrande COMMAND [OPTION...] [FILE...]\n");
// The year of LICENSE's copyright line.
const char copyright_year[] = "2026";

// A number of at least `least` that an int holds. One out of range is said to
// be, with the bound it passes, apart from a text that is no number.
int parse_int(std::string_view option, std::string_view text,
              int least = std::numeric_limits<int>::min())
{
    // Stays 0 when from_chars finds the number out of range, so the range checks below must not
    // rely on it then.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars moves end past all the digits even when the number is too large, so 99999999999
    // gets through here to the range checks, while 12x stops at the x and is refused. A leading
    // space or plus sign is refused too, as from_chars skips neither.
    if (text.empty() || end != text.data() + text.size())
        throw UsageError{fill_in(_("%s needs a number, not '%s'"), {option, text})};
    const bool out_of_range = error == std::errc::result_out_of_range;
    // An out-of-range text is sorted by its sign. With a least of 1, both 0 and -99999999999 are
    // told the lower bound, while 99999999999 falls through to the upper one.
    if (out_of_range ? text.starts_with('-') : value < least)
        throw UsageError{fill_in(_("%s must be at least %s"), {option, std::to_string(least)})};
    if (out_of_range)
        throw UsageError{fill_in(_("%s must be at most %s"),
                                 {option, std::to_string(std::numeric_limits<int>::max())})};
    return value;
}

// The rules of check that `list` names, separated by commas, as bits.
std::uint32_t parse_rules(std::string_view list)
{
    std::uint32_t rules = 0;
    for (;;) {
        const std::size_t comma = list.find(',');
        // Without a comma the length is npos and the name is all that is left. A list ending in a
        // comma gives an empty name in the last round, which is looked up like the others.
        const std::string_view name = list.substr(0, comma);
        const std::optional<RowRule> rule = rule_named(name);
        if (!rule) {
            // The names are gathered for the message by casting 0 to row_rule_count - 1 to
            // RowRule, so the rules must be numbered from 0 without gaps.
            std::string names;
            for (std::size_t i = 0; i < row_rule_count; ++i)
                names += std::string(i == 0 ? "" : ", ") + std::string(rule_name(static_cast<RowRule>(i)));
            throw UsageError{fill_in(_("unknown rule '%s' (%s)"), {name, names})};
        }
        // The rule's number is its bit: rule 2 sets 4. A name given twice sets the same bit again.
        // Numbers must stay below 32 to fit the mask.
        rules |= std::uint32_t{1} << static_cast<unsigned>(*rule);
        // Must return before the prefix is removed: npos + 1 wraps to 0, which would remove
        // nothing and repeat the same name for ever.
        if (comma == list.npos)
            return rules;
        list.remove_prefix(comma + 1);
    }
}

// A number of characters a second: a decimal number above 0.
double parse_rate(std::string_view option, std::string_view text)
{
    double value = 0;
    // The fixed format takes no exponent, so 1e3 stops at the e and is refused below, while 12.5
    // is read whole.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value,
                                              std::chars_format::fixed);
    if (text.empty() || end != text.data() + text.size() || error != std::errc{})
        throw UsageError{fill_in(_("%s needs a number, not '%s'"), {option, text})};
    // Written as a negation so that a NaN, which from_chars reads from the text nan, is refused as
    // well; value <= 0 would let it pass.
    if (!(value > 0))
        throw UsageError{fill_in(_("%s must be more than 0"), {option})};
    return value;
}

}  // namespace

void report_usage_error(const std::string& message, const std::string& command)
{
    const std::string hint = command.empty() ? std::string(_("Try 'kivrande --help'.\n"))
                                             : fill_in(_("Try 'kivrande %s --help'.\n"), {command});
    // usage_line and the hint bring their own newlines, so the format adds one after the message
    // alone.
    std::fprintf(stderr, "kivrande: %s\n%s%s", message.c_str(), _(usage_line), hint.c_str());
}

std::string tool_help(const std::string& default_module)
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
        // Pads the name to ten columns: a name of four bytes gets six spaces. The subtraction is
        // unsigned, so a name longer than ten bytes would wrap to a huge count, and one of exactly
        // ten would touch its summary.
        help += std::string(10 - command.name.size(), ' ');
        help += _(command.summary);
        help += '\n';
    }
    // Lists what every command takes; an option that check_options may refuse, such as -w, does
    // not belong here. The two %s are the module's path and the locale's name, in that order.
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
        "      --type N             the type for _wdbindf_ and _wddelim_ (default 0)\n"
        "      --module PATH        the module to load, by default\n"
        "                           %s\n"
        "      --locale NAME        the module's LC_CTYPE locale (default %s)\n"
        "  -h, --help               this help, or a command's with a COMMAND\n"
        "      --version            the version\n"
        "\n"
        "The module reads MB_CONSERVATIVE_EDIT, MC_FILLER and CTYPE_ITOL.<locale> /\n"
        "CTYPE_IEOL.<locale> from the environment, in its locale's encoding (EUC-JP)\n"
        "whatever -e says; the tool sets the last two for --lines strict only where\n"
        "they are unset. Exit status: 0 done, 1 bad input, an unreadable file, a\n"
        "failed write or no module or locale, 2 usage error. See kivrande(1).\n"),
        {default_module, KIVRANDE_LOCALE_NAME});
    return help;
}

std::string version_text()
{
    // KIVRANDE_VERSION has to be a string literal, as it is joined to its neighbours at compile
    // time. The year is filled in afterwards, which keeps it out of the text to translate.
    return "kivrande " KIVRANDE_VERSION "\n" +
           fill_in(_("Copyright (C) %s The kivrande developers.\n"), {copyright_year}) +
           _("License: MIT <https://opensource.org/licenses/MIT>.\n"
             "This is free software: you are free to change and redistribute it.\n"
             "There is NO WARRANTY, to the extent permitted by law.\n");
}

void parse_options(int argc, char** argv, Options& options)
{
    bool only_files = false;
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        // A lone - is an operand, not an option. The test for an empty argument must come before
        // arg[0] is read.
        if (only_files || arg == "-" || arg.empty() || arg[0] != '-') {
            // An operand becomes the command while none is set, but after -- each one is a file,
            // so a command has to stand before the --.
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
            // Splits at the first equals sign: --no-start=a=b has the value a=b. With nothing
            // after the sign the value is empty but still counts as given.
            if (const auto equals = arg.find('='); equals != arg.npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
            }
        } else if (arg.size() > 2) {
            // -w72 becomes -w and 72. Short options cannot be bundled, since whatever follows the
            // letter is its value, and an equals sign there would be part of it.
            name = arg.substr(0, 2);
            value = arg.substr(2);
        }
        // Without an attached value this takes the next argument and moves the loop past it, so
        // each option must call it no more than once. That argument is taken even if it starts
        // with a dash: -w -5 reaches parse_int as -5.
        const auto take_value = [&]() -> std::string {
            if (value)
                return *value;
            if (i + 1 >= argc)
                throw UsageError{fill_in(_("option %s needs a value"), {name})};
            return argv[++i];
        };
        const auto no_value = [&] {
            if (value)
                throw UsageError{fill_in(_("option %s takes no value"), {name})};
        };
        if (name == "-h" || name == "--help") {
            no_value();
            // Parsing goes on, so the command may follow --help, and a bad option after it is
            // still an error.
            options.help = true;
        } else if (name == "--version") {
            no_value();
            options.version = true;
        } else if (name == "--hang") {
            no_value();
            options.hang = true;
        } else if (name == "--phrases") {
            no_value();
            options.phrases = true;
        } else if (name == "-e" || name == "--encoding") {
            options.encoding = take_value();
        } else if (name == "-w" || name == "--width") {
            options.width = parse_int(name, take_value(), 1);
        } else if (name == "--type") {
            options.type = parse_int(name, take_value());
        } else if (name == "--module") {
            options.module = take_value();
        } else if (name == "--locale") {
            options.locale = take_value();
        } else if (name == "--no-start") {
            // Repeated --no-start and --no-end add up, where a repeated option with a single value
            // keeps the last one.
            options.no_start += take_value();
        } else if (name == "--no-end") {
            options.no_end += take_value();
        } else if (name == "--lines") {
            const std::string preset = take_value();
            // Refused before the conversion, so that the conditional below may take whatever is
            // not strict as builtin. --ambiguous, --column-unit and --shape follow the same
            // pattern.
            if (preset != "strict" && preset != "builtin")
                throw UsageError{fill_in(_("unknown line rules '%s' (strict or builtin)"), {preset})};
            options.lines = preset == "strict" ? LinePreset::strict : LinePreset::builtin;
        } else if (name == "--ambiguous") {
            const std::string columns = take_value();
            if (columns != "1" && columns != "2")
                throw UsageError{_("--ambiguous takes 1 or 2")};
            options.ambiguous = columns == "1" ? 1 : 2;
        } else if (name == "--select") {
            // A second --select replaces the first; rules are combined within one list.
            options.rules = parse_rules(take_value());
        } else if (name == "--column-unit") {
            const std::string unit = take_value();
            if (unit != "byte" && unit != "character" && unit != "display")
                throw UsageError{
                    fill_in(_("unknown column unit '%s' (byte, character or display)"), {unit})};
            options.column_unit = unit == "byte"        ? ColumnUnit::byte
                                  : unit == "character" ? ColumnUnit::character
                                                        : ColumnUnit::display;
        } else if (name == "--format") {
            options.format = take_value();
        } else if (name == "--max-lines") {
            options.max_lines = parse_int(name, take_value(), 1);
        } else if (name == "--shape") {
            const std::string shape = take_value();
            if (shape != "balanced" && shape != "bottom")
                throw UsageError{fill_in(_("unknown shape '%s' (balanced or bottom)"), {shape})};
            options.shape = shape == "bottom" ? CueShape::bottom : CueShape::balanced;
        } else if (name == "--max-cps") {
            options.max_cps = parse_rate(name, take_value());
        } else {
            throw UsageError{fill_in(_("unknown option %s"), {name})};
        }
    }
}

const CommandInfo& check_options(const Options& options)
{
    if (options.command.empty())
        throw UsageError{_("no command given")};
    // Comes before the other checks, which read the command's fields through this pointer.
    const CommandInfo* command = find_command(options.command);
    if (command == nullptr)
        throw UsageError{fill_in(_("unknown command '%s'"), {options.command})};
    using Width = CommandInfo::Width;
    if (command->width == Width::none && options.width)
        throw UsageError{fill_in(_("-w is not an option of %s"), {options.command})};
    using Formats = CommandInfo::Formats;
    if (options.format && command->formats == Formats::none)
        throw UsageError{fill_in(_("--format is not an option of %s"), {options.command})};
    // The same name can suit one command and not another: json passes here, but is refused below
    // for a command whose formats are subtitles.
    if (options.format && command->formats == Formats::output && *options.format != "text" &&
        *options.format != "json")
        throw UsageError{fill_in(_("unknown format '%s' (text or json)"), {*options.format})};
    if (options.format && command->formats == Formats::subtitles && *options.format != "srt" &&
        *options.format != "vtt")
        throw UsageError{fill_in(_("unknown format '%s' (srt or vtt)"), {*options.format})};
    // An empty name is still a value, so the caller's value_or would not put the locale's encoding
    // in its place.
    if (options.encoding && options.encoding->empty())
        throw UsageError{_("-e needs the name of an encoding")};
    if (options.hang && !command->takes_hang)
        throw UsageError{fill_in(_("--hang is not an option of %s"), {options.command})};
    if (options.phrases && !command->takes_phrases)
        throw UsageError{fill_in(_("--phrases is not an option of %s"), {options.command})};
    // One row for each option: whether it was given, its name, whether the command takes it. Being
    // given is what counts, so even a value equal to the default is refused. The first misfit in
    // row order is reported.
    const std::tuple<bool, const char*, bool> command_options[] = {
        {options.rules.has_value(), "--select", command->takes_rules},
        {options.column_unit.has_value(), "--column-unit", command->takes_rules},
        {options.max_lines.has_value(), "--max-lines", command->takes_cue_options},
        {options.shape.has_value(), "--shape", command->takes_cue_options},
        {options.max_cps.has_value(), "--max-cps", command->takes_cue_options},
    };
    for (const auto& [given, name, taken] : command_options)
        if (given && !taken)
            throw UsageError{fill_in(_("%s is not an option of %s"), {name, options.command})};
    return *command;
}

Settings settings_for(const Options& options, const CommandInfo& command)
{
    Settings settings;
    settings.width = options.width.value_or(command.default_width);
    // An optional without a value equals no string, so a missing --format gives text, as srt and
    // vtt do; those two are told apart below.
    settings.format = options.format == "json" ? Format::json : Format::text;
    if (options.format == "srt")
        settings.subtitle_format = SubtitleFormat::subrip;
    else if (options.format == "vtt")
        settings.subtitle_format = SubtitleFormat::webvtt;
    settings.hang = options.hang;
    settings.phrases = options.phrases;
    settings.strict = options.lines == LinePreset::strict;
    // Here the fallback is the value Settings starts with, whereas the width's comes from the
    // command.
    settings.max_lines = options.max_lines.value_or(settings.max_lines);
    settings.shape = options.shape.value_or(settings.shape);
    // Handed on as an optional, with no default put in: a limit that was not given stays unset.
    settings.max_cps = options.max_cps;
    settings.rules = options.rules.value_or(settings.rules);
    settings.column_unit = options.column_unit.value_or(settings.column_unit);
    return settings;
}

}  // namespace kivrande::tool
