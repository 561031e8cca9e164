// kivrande: the word rules of the kivrande module at work on text.

#include "character_widths.h"
#include "codec.h"
#include "commands.h"
#include "driver.h"
#include "line_reader.h"
#include "line_rule_variables.h"
#include "messages.h"
#include "options.h"
#include "output.h"
#include "rules.h"
#include "setup.h"
#include "writer.h"

#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

using namespace kivrande::tool;

namespace {

Output standard_output(STDOUT_FILENO);

void report(const std::string& message)
{
    standard_output.flush_quietly();
    std::fprintf(stderr, "kivrande: %s\n", message.c_str());
}

// The user's characters, in the encoding of the input.
std::wstring decode_option(Codec& codec, const std::string& option, const std::string& value)
{
    Text text;
    if (codec.decode(value, false, text).error)
        throw UsageError{fill_in(_("%s needs characters in %s"), {option, codec.name()})};
    codec.reset_input();
    return std::wstring(text.chars);
}

// The user's locale says the default encoding and the language of the
// messages, the system's among them; nothing else the tool does reads a
// locale, so the other categories, each a file to load, stay "C". Where the
// system lacks the locale of either, both stay "C", lest messages be
// translated into characters the encoding cannot write. The module's own
// locale is set for LC_CTYPE once options are read.
void set_user_locale()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr || std::setlocale(LC_MESSAGES, "") == nullptr) {
        std::setlocale(LC_CTYPE, "C");
        std::setlocale(LC_MESSAGES, "C");
    }
}

int run(const Options& options, const CommandInfo& info)
{
    Codec codec(options.encoding.value_or(locale_encoding()));
    LineRules line_rules;
    line_rules.preset = options.lines;
    line_rules.no_start = decode_option(codec, "--no-start", options.no_start);
    line_rules.no_end = decode_option(codec, "--no-end", options.no_end);

    const ConfiguredModule configured(options.module, options.locale, line_rules);

    const std::unique_ptr<const Characters> characters =
        widths_for(codec, options.ambiguous.value_or(codec.is_utf8() ? 1 : 2) == 2);
    const Rules rules(configured.module(), options.type);
    Writer writer(standard_output, codec);
    const Context context{rules, *characters, writer};
    const std::unique_ptr<Command> command = info.make(settings_for(options, info), context);

    std::vector<std::string> files = options.files;
    if (files.empty())
        files.emplace_back("-");
    int status = 0;
    for (std::size_t index = 0; index < files.size(); ++index) {
        const std::string& file = files[index];
        const bool standard_input = file == "-";
        const std::string name = standard_input ? std::string(_("(standard input)")) : file;
        const int fd = standard_input ? STDIN_FILENO : open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            report(name + ": " + error_text(errno));
            status = 1;
            continue;
        }
        if (!run_file(fd, name, *command, codec, writer, report, LineReader::default_window,
                      index + 1 < files.size()))
            status = 1;
        if (!standard_input)
            close(fd);
    }
    command->end_input(report);
    standard_output.flush();
    return status;
}

}  // namespace

int main(int argc, char** argv)
{
    set_user_locale();
    keep_user_locale();
    bind_messages(nl_langinfo(CODESET));
    Options options;
    // The help a usage error points to: the command's, where one is given.
    const auto help_topic = [&options] {
        return find_command(options.command) != nullptr ? options.command : std::string();
    };
    try {
        parse_options(argc, argv, options);
        if (options.version) {
            standard_output.write(version_text());
            standard_output.flush();
            return 0;
        }
        if (options.help) {
            const CommandInfo* info = find_command(options.command);
            if (!options.command.empty() && info == nullptr)
                throw UsageError{fill_in(_("unknown command '%s'"), {options.command})};
            standard_output.write(info != nullptr ? std::string(_(info->help))
                                                  : tool_help(default_module()));
            standard_output.flush();
            return 0;
        }
        return run(options, check_options(options));
    } catch (const UsageError& error) {
        report_usage_error(error.message, help_topic());
        return 2;
    } catch (const std::invalid_argument& error) {
        // An encoding iconv does not know, or one the tool cannot read.
        report_usage_error(error.what(), help_topic());
        return 2;
    } catch (const std::bad_alloc&) {
        report(_("out of memory"));
        return 1;
    } catch (const std::exception& error) {
        report(error.what());
        return 1;
    }
}
