#include "setup.h"

#include "messages.h"

#include <kivrande/kivrande.h>

#include <langinfo.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wctype.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace kivrande::tool {

namespace {

// The paths here are plain strings, with POSIX calls on them: std::filesystem
// would bring libstdc++'s locales and streams into the tool, data that the
// dynamic loader relocates at every start.

// `name` in `directory`, an absolute name standing for itself.
std::string in_directory(const std::string& directory, std::string_view name)
{
    if (name.starts_with('/') || directory.empty())
        return std::string(name);
    return directory + (directory.ends_with('/') ? "" : "/") + std::string(name);
}

// `relative` taken from the absolute directory `directory`, its ".." parts
// taking back parts of `directory` as written, without asking the file
// system.
std::string from_directory(std::string directory, std::string_view relative)
{
    while (!relative.empty()) {
        const std::size_t end = std::min(relative.find('/'), relative.size());
        const std::string_view part = relative.substr(0, end);
        relative.remove_prefix(std::min(end + 1, relative.size()));
        if (part == "..")
            directory.erase(std::max<std::size_t>(directory.rfind('/'), 1));
        else if (!part.empty() && part != ".")
            directory = in_directory(directory, part);
    }
    return directory;
}

bool exists(const std::string& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0;
}

// The directory the tool runs from, read once; empty where the system does
// not say.
const std::string& tool_directory()
{
    static const std::string directory = [] {
        std::array<char, PATH_MAX> self{};
        const ssize_t length = readlink("/proc/self/exe", self.data(), self.size());
        if (length <= 0 || static_cast<std::size_t>(length) == self.size())
            return std::string();
        const std::string_view path(self.data(), static_cast<std::size_t>(length));
        return std::string(path.substr(0, std::max<std::size_t>(path.rfind('/'), 1)));
    }();
    return directory;
}

// The tool's own directory and where an installed tool keeps the module and
// the locale: beside it in the build tree, under the library directory of
// its prefix once installed.
std::vector<std::string> own_directories()
{
    const std::string& bin = tool_directory();
    if (bin.empty())
        return {};
    return {bin, from_directory(bin, KIVRANDE_LIBDIR_FROM_BINDIR)};
}

// kivrande.so in each of those directories, in the order they are looked in.
std::vector<std::string> module_candidates()
{
    std::vector<std::string> candidates;
    for (const std::string& directory : own_directories())
        candidates.push_back(in_directory(directory, "kivrande.so"));
    return candidates;
}

std::string list(const std::vector<std::string>& items)
{
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? _(" and ") : _(", ")) + items[i];
    return text;
}

// A --module is always a path, never a name for the dynamic linker to search.
std::string find_module(const Options& options)
{
    if (options.module) {
        const std::string& given = *options.module;
        std::string path = given.find('/') != std::string::npos ? given : "./" + given;
        // The loader's own text for a missing file is in English only.
        if (access(path.c_str(), R_OK) != 0)
            throw std::runtime_error(
                fill_in(_("cannot load module %s: %s"), {path, error_text(errno)}));
        return path;
    }
    if (std::string path = default_module(); exists(path))
        return path;
    throw std::runtime_error(fill_in(_("module not found: looked for %s (use --module PATH)"),
                                     {list(module_candidates())}));
}

// Leaves a LOCPATH of the user's alone; otherwise (an empty one counts as
// none, as glibc takes it) points it at the locale tree beside the tool.
void set_module_locale(const Options& options)
{
    if (options.locale.size() > KIVRANDE_LOCALE_NAME_MAX)
        throw std::runtime_error(fill_in(_("locale name is %s bytes long; the module reads its"
                                           " settings only for names of at most %s"),
                                         {std::to_string(options.locale.size()),
                                          std::to_string(KIVRANDE_LOCALE_NAME_MAX)}));
    std::vector<std::string> looked;
    const char* given = std::getenv("LOCPATH");
    const bool user_path = given != nullptr && *given != '\0';
    if (!user_path) {
        unsetenv("LOCPATH");
        for (const std::string& directory : own_directories()) {
            std::string tree = in_directory(directory, "locale");
            if (exists(in_directory(tree, options.locale))) {
                setenv("LOCPATH", tree.c_str(), 1);
                break;
            }
            looked.push_back(std::move(tree));
        }
    }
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
    static const char* const class_names[] = {KIVRANDE_CTYPE_CLASSES};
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

}  // namespace

std::string default_module()
{
    const std::vector<std::string> candidates = module_candidates();
    for (const std::string& candidate : candidates)
        if (exists(candidate))
            return candidate;
    return candidates.empty() ? in_directory(KIVRANDE_LIBDIR_FROM_BINDIR, "kivrande.so")
                              : candidates.back();
}

std::string locale_encoding()
{
    const std::string codeset = nl_langinfo(CODESET);
    return codeset == "ANSI_X3.4-1968" ? "UTF-8" : codeset;
}

// The build tree keeps the message catalogs with the module's locale, in
// locale/ beside the tool; an installed tool finds them under its prefix.
void bind_messages(const char* user_codeset)
{
    // Messages are written in the user's encoding, not in that of the
    // module's locale, which becomes LC_CTYPE later.
    bind_textdomain_codeset("kivrande", user_codeset);
    if (const std::string& bin = tool_directory(); !bin.empty()) {
        const std::string build_tree = in_directory(bin, "locale");
        struct stat status {};
        const std::string catalogs = stat(build_tree.c_str(), &status) == 0 && S_ISDIR(status.st_mode)
                                         ? build_tree
                                         : from_directory(bin, KIVRANDE_LOCALEDIR_FROM_BINDIR);
        bindtextdomain("kivrande", catalogs.c_str());
    }
    textdomain("kivrande");
}

std::string ConfiguredModule::prepare(const Options& options, const LineRules& line_rules)
{
    std::string path = find_module(options);
    set_module_locale(options);
    set_line_rules(line_rules, std::setlocale(LC_CTYPE, nullptr));
    return path;
}

ConfiguredModule::ConfiguredModule(const Options& options, const LineRules& line_rules)
    : module_(prepare(options, line_rules))
{
    if (const std::vector<std::string> missing = module_.missing_entry_points(); !missing.empty())
        throw std::runtime_error(fill_in(ngettext("module %s lacks the entry point %s",
                                                  "module %s lacks the entry points %s",
                                                  missing.size()),
                                         {module_.path(), list(missing)}));
}

}  // namespace kivrande::tool
