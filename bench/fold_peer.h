// What the fold peers share, so that they differ only in where they may
// break: how they fail, write and read, and the columns of a character
// (East Asian Wide, Fullwidth and Ambiguous count 2, as in a Japanese
// context).
#pragma once

#include <unicode/uchar.h>

#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

namespace fold_peer {

// The peer's name, for its messages.
extern const char* const program;

[[noreturn]] inline void fail(const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.c_str());
    std::exit(1);
}

inline void write(const void* data, size_t size)
{
    if (std::fwrite(data, 1, size, stdout) != size)
        fail(std::string("write error: ") + std::strerror(errno));
}

inline int columns_of(UChar32 c)
{
    switch (u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH)) {
    case U_EA_WIDE:
    case U_EA_FULLWIDTH:
    case U_EA_AMBIGUOUS:
        return 2;
    default:
        return 1;
    }
}

// Calls fold(line, name, number) for each line of `in`, without its newline.
template <class Fold>
void fold_stream(Fold& fold, std::FILE* in, const std::string& name)
{
    char* line = nullptr;
    size_t capacity = 0;
    long number = 0;
    for (ssize_t got; (got = getline(&line, &capacity, in)) >= 0;) {
        size_t length = static_cast<size_t>(got);
        if (length > 0 && line[length - 1] == '\n')
            --length;
        fold.fold(std::string_view(line, length), name, ++number);
    }
    const bool failed = std::ferror(in) != 0;
    std::free(line);
    if (failed)
        fail(name + ": read error");
}

struct Options {
    int width = 0;
    std::string encoding = "euc-jp";
    std::string locale;  // empty for a peer that takes no -l
    std::vector<std::string> files;
};

// -w COLUMNS (or -wCOLUMNS), -e utf-8|euc-jp, -l LOCALE for a peer that has
// a default `locale`, and files (standard input where there are none);
// `usage` and status 2 for anything else.
inline Options parse_options(int argc, char** argv, const char* usage, std::string locale = {})
{
    Options options;
    options.locale = std::move(locale);
    const auto refuse = [usage] {
        std::fputs(usage, stderr);
        std::exit(2);
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-w" && i + 1 < argc)
            options.width = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
        else if (arg.rfind("-w", 0) == 0 && arg.size() > 2)
            options.width = static_cast<int>(std::strtol(arg.c_str() + 2, nullptr, 10));
        else if (arg == "-e" && i + 1 < argc)
            options.encoding = argv[++i];
        else if (arg == "-l" && i + 1 < argc && !options.locale.empty())
            options.locale = argv[++i];
        else if (arg.rfind('-', 0) == 0 && arg != "-")
            refuse();
        else
            options.files.push_back(arg);
    }
    if (options.width <= 0 || (options.encoding != "utf-8" && options.encoding != "euc-jp"))
        refuse();
    if (options.files.empty())
        options.files.emplace_back("-");
    return options;
}

}  // namespace fold_peer
