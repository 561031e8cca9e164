// How a line ended, which the rows made of it end in too.
#pragma once

#include <string_view>

namespace kivrande::tool {

// How a line ended: a CRLF line gets CRLF after each of its rows.
enum class Ending { none, lf, crlf };

inline std::string_view bytes_of(Ending ending)
{
    switch (ending) {
    case Ending::lf:
        return "\n";
    case Ending::crlf:
        return "\r\n";
    case Ending::none:
        break;
    }
    return "";
}

}  // namespace kivrande::tool
