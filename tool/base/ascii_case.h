// The case of ASCII letters, for names the tool compares or prints (of
// encodings, of locales' codesets), never for the user's text.
#pragma once

#include <string>
#include <string_view>

namespace kivrande::tool {

constexpr char ascii_upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string ascii_upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        c = ascii_upper(c);
    return upper;
}

}  // namespace kivrande::tool
