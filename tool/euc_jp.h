// EUC-JP as glibc's charmap has it (make_euc_jp_table.py writes the tables
// at build time from the charmap the system's locales are compiled from),
// for the codes it lists; what it does not list is left to iconv.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kivrande::tool::euc_jp {

constexpr std::size_t row = 94;  // the bytes A1-FE
extern const std::int32_t single_byte[256];  // -1: none
extern const std::uint16_t jis_x0208[row * row];  // 0: none
extern const std::uint16_t half_width_kana[row];
extern const std::uint16_t jis_x0212[row * row];

enum class Found {
    character,
    not_listed,  // a code the charmap does not list, or no code at all
    cut,         // the bytes end inside what could still be a code
};

// The character of the two-byte code of JIS X 0208 `first` `second`; 0
// where the bytes are no such code or the charmap does not list it.
inline std::uint16_t jis_x0208_at(unsigned first, unsigned second)
{
    const unsigned row_index = first - 0xA1u, cell = second - 0xA1u;
    return row_index < row && cell < row ? jis_x0208[row_index * row + cell] : 0;
}

// The character of the code that begins `bytes`, and its length in bytes.
inline Found next(const unsigned char* bytes, std::size_t size, wchar_t& character,
                  std::size_t& length)
{
    const unsigned lead = bytes[0];
    const auto in_row = [](unsigned byte) { return byte >= 0xA1 && byte <= 0xFE; };
    if (lead < 0x80 || (lead != 0x8E && lead != 0x8F && !in_row(lead))) {
        if (single_byte[lead] < 0)
            return Found::not_listed;
        character = static_cast<wchar_t>(single_byte[lead]);
        length = 1;
        return Found::character;
    }
    length = lead == 0x8F ? 3 : 2;
    if (size < length) {
        for (std::size_t i = 1; i < size; ++i)
            if (!in_row(bytes[i]))
                return Found::not_listed;
        return Found::cut;
    }
    std::uint16_t value;
    if (lead == 0x8F) {
        if (!in_row(bytes[1]) || !in_row(bytes[2]))
            return Found::not_listed;
        value = jis_x0212[(bytes[1] - 0xA1u) * row + bytes[2] - 0xA1u];
    } else if (!in_row(bytes[1])) {
        return Found::not_listed;
    } else if (lead == 0x8E) {
        value = half_width_kana[bytes[1] - 0xA1u];
    } else {
        value = jis_x0208[(lead - 0xA1u) * row + bytes[1] - 0xA1u];
    }
    if (value == 0)
        return Found::not_listed;
    character = static_cast<wchar_t>(value);
    return Found::character;
}

}  // namespace kivrande::tool::euc_jp
