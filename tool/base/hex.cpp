/*
 * Writes numbers as upper-case hex digits into a caller's buffer, the base on which the byte-list
 * and code-point texts are built.
 */
#include "hex.h"

namespace kivrande::tool {

char* write_hex(char* out, std::uint32_t value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    int length = 1;
    // The bound of 8 keeps the shift below 32 bits; 0x3042 with two digits asked still gets four.
    while (length < 8 && (length < digits || (value >> (4 * length)) != 0))
        ++length;
    for (int i = length - 1; i >= 0; --i)
        *out++ = hex[(value >> (4 * i)) & 0xF];
    return out;
}

std::string hex_bytes(std::string_view bytes)
{
    std::string text;
    for (char c : bytes) {
        if (!text.empty())
            text += ' ';
        char digits[8];
        text.append(digits, write_hex(digits, static_cast<unsigned char>(c), 2));
    }
    return text;
}

std::string code_point(wchar_t wc)
{
    char text[10] = "U+";
    return std::string(text, write_hex(text + 2, static_cast<std::uint32_t>(wc), 4));
}

}  // namespace kivrande::tool
