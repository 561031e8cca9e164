// Bytes and characters written as hex, for messages and the classes table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kivrande::tool {

// `value` in upper-case hex, at least `digits` of them, written at `out`
// (room for 8); returns where they end.
char* write_hex(char* out, std::uint32_t value, int digits);
// "E6 97".
std::string hex_bytes(std::string_view bytes);
// "U+3042".
std::string code_point(wchar_t wc);

}  // namespace kivrande::tool
