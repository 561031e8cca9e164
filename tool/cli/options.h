// The command line: what the user asked for, read and checked before anything
// runs, and the tool's --help.
#pragma once

#include "commands.h"
#include "line_rules.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kivrande::tool {

struct UsageError {
    std::string message;
};

struct Options {
    std::string command;
    std::vector<std::string> files;
    std::optional<std::string> module;
    std::string locale = KIVRANDE_LOCALE_NAME;
    int type = 0;
    std::optional<std::string> encoding;
    std::optional<int> width;
    std::optional<std::string> format;  // as given: what it names depends on the command
    LinePreset lines = LinePreset::strict;
    std::string no_start, no_end;
    std::optional<int> ambiguous;
    bool hang = false;
    bool phrases = false;
    std::optional<std::uint32_t> rules;  // --select: a bit for each rule of check
    std::optional<ColumnUnit> column_unit;
    std::optional<int> max_lines;
    std::optional<CueShape> shape;
    std::optional<double> max_cps;
    bool help = false;
    bool version = false;
};

// Reads the arguments into `options`; throws UsageError for one it does not
// take, with what came before it read (the command, for the usage hint).
void parse_options(int argc, char** argv, Options& options);
// The command the options name, once they suit it; throws UsageError.
const CommandInfo& check_options(const Options& options);
// What the command is made with: the options, checked, and the command's
// defaults for what they leave out.
Settings settings_for(const Options& options, const CommandInfo& command);

// The tool's --help, which names the module it loads by default.
std::string tool_help(const std::string& default_module);
// --version: the version, the copyright and the licence.
std::string version_text();
// The message, the usage line and where to read more: the help of
// `command`, or the tool's where it is empty.
void report_usage_error(const std::string& message, const std::string& command);

}  // namespace kivrande::tool
