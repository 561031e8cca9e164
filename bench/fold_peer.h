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
#include <string_view>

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

}  // namespace fold_peer
