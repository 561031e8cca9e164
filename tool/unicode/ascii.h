// Whether a character is ASCII, which the tool's rules of layout often ask
// first.
#pragma once

#include <cstdint>

namespace kivrande::tool {

inline bool is_ascii(wchar_t wc) { return static_cast<std::uint32_t>(wc) < 0x80; }

}  // namespace kivrande::tool
