// The blanks of a message filled in, for the host layer's messages and the
// tool's alike: one formatter, a header of the build that is not installed.
#pragma once

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace kivrande {

// A translated pattern with its blanks filled, appended to `text`: "%s"
// takes the next value, "%N$s" the Nth (a translation may need another
// order), "%%" is "%". What is no such blank, or names a value there is
// not, is kept as written.
inline void append_filled_in(std::string& text, const char* pattern,
                             std::initializer_list<std::string_view> values)
{
    const std::string_view* const value = values.begin();
    std::size_t next = 0;
    for (const char* at = pattern; *at != '\0'; ++at) {
        if (*at != '%') {
            // What runs up to the next blank goes on at once.
            const char* const percent = std::strchr(at, '%');
            if (percent == nullptr) {
                text.append(at);
                break;
            }
            text.append(at, static_cast<std::size_t>(percent - at));
            at = percent;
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
        if (*spec != 's' || index >= values.size()) {
            text += *at;
            continue;
        }
        text += value[index];
        next = index + 1;
        at = spec;
    }
}

// The same, as a string of its own.
inline std::string fill_in(const char* pattern, std::initializer_list<std::string_view> values)
{
    std::string text;
    append_filled_in(text, pattern, values);
    return text;
}

}  // namespace kivrande
