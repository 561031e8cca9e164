#include "setup.h"

#include "ascii_case.h"
#include "messages.h"

#include <kivrande/kivrande.h>

#include <fcntl.h>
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
#include <tuple>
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

// The loader would wait for ever on a FIFO and open a device for what it
// is: only a regular file is given it. Its type is asked before it is
// opened, and again of what opened, without waiting for a writer or
// becoming the controlling terminal, for a file replaced in between; one
// replaced after that, before the loader opens it by its path, is not seen.
void refuse_unloadable(const std::string& path)
{
    const auto not_regular = [&path] {
        return std::runtime_error(fill_in(_("cannot load module %s: not a regular file"), {path}));
    };
    struct stat status {};
    if (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
        throw not_regular();
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error(fill_in(_("cannot load module %s: %s"), {path, error_text(errno)}));
    const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    close(fd);
    if (!regular)
        throw not_regular();
}

// A --module is always a path, never a name for the dynamic linker to search.
std::string find_module(const std::optional<std::string>& module_path)
{
    if (module_path) {
        const std::string& given = *module_path;
        std::string path = given.find('/') != std::string::npos ? given : "./" + given;
        refuse_unloadable(path);
        return path;
    }
    if (std::string path = default_module(); exists(path))
        return path;
    throw std::runtime_error(fill_in(_("module not found: looked for %s (use --module PATH)"),
                                     {list(module_candidates())}));
}

// The parts of a locale name, language[_territory][.codeset][@modifier],
// with the codeset as glibc compares it: its letters and digits alone, in
// lower case, so that EUC-JP, eucJP and eucjp are one.
auto locale_name_parts(std::string_view name)
{
    const std::size_t at = std::min(name.find('@'), name.size());
    const std::string_view modifier = name.substr(at);
    name = name.substr(0, at);
    const std::size_t dot = std::min(name.find('.'), name.size());
    std::string codeset;
    for (const char c : name.substr(dot)) {
        const char lower = ascii_lower(c);
        if ((lower >= 'a' && lower <= 'z') || (lower >= '0' && lower <= '9'))
            codeset += lower;
    }
    return std::tuple(name.substr(0, dot), std::move(codeset), modifier);
}

// The name the module's locale is set by: the tool's own locale under the
// name its tree has, however the user spelt it, so that glibc finds it
// there rather than a locale of the system's by another spelling, and the
// module reads its variables under the one name they are documented by.
std::string module_locale_name(const std::string& given)
{
    return locale_name_parts(given) == locale_name_parts(KIVRANDE_LOCALE_NAME)
               ? std::string(KIVRANDE_LOCALE_NAME)
               : given;
}

// Leaves a LOCPATH of the user's alone; otherwise (an empty one counts as
// none, as glibc takes it) points it at the locale tree beside the tool.
void set_module_locale(const std::string& locale_name)
{
    if (locale_name.size() > KIVRANDE_LOCALE_NAME_MAX)
        throw std::runtime_error(fill_in(_("locale name is %s bytes long; the module reads its"
                                           " settings only for names of at most %s"),
                                         {std::to_string(locale_name.size()),
                                          std::to_string(KIVRANDE_LOCALE_NAME_MAX)}));
    const std::string name = module_locale_name(locale_name);
    std::vector<std::string> looked;
    const char* given = std::getenv("LOCPATH");
    const bool user_path = given != nullptr && *given != '\0';
    if (!user_path) {
        unsetenv("LOCPATH");
        for (const std::string& directory : own_directories()) {
            std::string tree = in_directory(directory, "locale");
            if (exists(in_directory(tree, name))) {
                setenv("LOCPATH", tree.c_str(), 1);
                break;
            }
            looked.push_back(std::move(tree));
        }
    }
    // glibc takes a setlocale to the name LC_CTYPE already has as done,
    // loading nothing: the user's locale of the system's, of the same name
    // as the module's, would stay.
    std::setlocale(LC_CTYPE, "C");
    if (std::setlocale(LC_CTYPE, name.c_str()) == nullptr) {
        const char* const ours = std::getenv("LOCPATH");
        throw std::runtime_error(
            user_path ? fill_in(_("cannot load locale %s in LOCPATH=%s"
                                  " (use --locale NAME or LOCPATH)"), {name, given})
            : ours != nullptr
                ? fill_in(_("cannot load locale %s from %s (use --locale NAME or LOCPATH)"),
                          {name, ours})
                : fill_in(_("cannot load locale %s in %s or the system's locales"
                            " (use --locale NAME or LOCPATH)"), {name, list(looked)}));
    }
    static const char* const class_names[] = {KIVRANDE_CTYPE_CLASSES};
    std::vector<std::string> missing;
    for (const char* class_name : class_names)
        if (wctype(class_name) == 0)
            missing.emplace_back(class_name);
    if (!missing.empty())
        throw std::runtime_error(fill_in(
            _("locale %s does not define the character classes the module asks for (%s); use"
              " --locale with a locale built from locale/, such as %s"),
            {name, list(missing), KIVRANDE_LOCALE_NAME}));
}

// The loader's reason for a module it cannot load is one of the system's
// texts; the module is not called while it loads.
kivrande::host::Module load(const std::string& path)
{
    const InUserLocale user;
    return kivrande::host::Module(path);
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

std::string ConfiguredModule::prepare(const std::optional<std::string>& module_path,
                                      const std::string& locale_name, const LineRules& line_rules)
{
    std::string path = find_module(module_path);
    set_module_locale(locale_name);
    set_line_rules(line_rules, std::setlocale(LC_CTYPE, nullptr));
    return path;
}

ConfiguredModule::ConfiguredModule(const std::optional<std::string>& module_path,
                                   const std::string& locale_name, const LineRules& line_rules)
    : module_(load(prepare(module_path, locale_name, line_rules)))
{
    if (const std::vector<std::string> missing = module_.missing_entry_points(); !missing.empty())
        throw std::runtime_error(fill_in(ngettext("module %s lacks the entry point %s",
                                                  "module %s lacks the entry points %s",
                                                  missing.size()),
                                         {module_.path(), list(missing)}));
}

}  // namespace kivrande::tool
