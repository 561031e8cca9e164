// The blanks of a message filled in, for the host layer's messages and the
// tool's alike: one formatter, a header of the build that is not installed.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande {

// A translated pattern with its blanks filled: "%s" takes the next value,
// "%N$s" the Nth (a translation may need another order), "%%" is "%".
// What is no such blank, or names a value there is not, is kept as written.
inline std::string fill_in(const char* pattern, std::initializer_list<std::string_view> values)
{
    const std::vector<std::string_view> value(values);
    std::string text;
    std::size_t next = 0;
    for (const char* at = pattern; *at != '\0'; ++at) {
        if (*at != '%') {
            text += *at;
            continue;
        }
        const char* spec = at + 1;
        if (*spec == '%') {
            text += '%';
            at = spec;
            continue;
        }
        std::size_t position = 0;
        const char* digits = spec;
        while (*digits >= '0' && *digits <= '9')
            position = position * 10 + static_cast<std::size_t>(*digits++ - '0');
        std::size_t index = next;
        if (digits != spec && *digits == '$' && position >= 1) {
            index = position - 1;
            spec = digits + 1;
        }
        if (*spec != 's' || index >= value.size()) {
            text += *at;
            continue;
        }
        text += value[index];
        next = index + 1;
        at = spec;
    }
    return text;
}

}  // namespace kivrande
