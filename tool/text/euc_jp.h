// EUC-JP as glibc's charmap has it (make_euc_jp_table.py writes the tables
// at build time from the charmap the system's locales are compiled from),
// for the codes it lists; what it does not list is left to iconv.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kivrande::tool::euc_jp {

constexpr std::size_t row = 94;  // the bytes A1-FE
extern const std::int32_t single_byte[256];  // -1: none
// Indexed by jis_x0208_index; 0: none.
extern const std::uint16_t jis_x0208[0x8000];
// The same codes, a bit each, where the table has a character: small enough
// to stay in the processor's first cache while text is only checked.
extern const std::uint64_t jis_x0208_listed[0x8000 / 64];
extern const std::uint16_t half_width_kana[row];
extern const std::uint16_t jis_x0212[row * row];

enum class Found {
    character,
    not_listed,  // a code the charmap does not list, or no code at all
    cut,         // the bytes end inside what could still be a code
};

// Where the code `first` `second` of JIS X 0208 is in its table: the two
// bytes with their high bits off, the first byte low, as a 16-bit load of
// the code has them, masked, where the processor stores the low byte first.
inline std::size_t jis_x0208_index(unsigned first, unsigned second)
{
    return (first & 0x7Fu) | (second & 0x7Fu) << 8;
}

// The character of the two-byte code of JIS X 0208 `first` `second` in
// `table`, laid out as jis_x0208 is; 0 where the bytes are no such code or
// the table does not have it. Looked up at index 0, which is no code, where
// they are none, so that whether they are costs no branch.
inline std::uint16_t jis_x0208_at(const std::uint16_t* table, unsigned first, unsigned second)
{
    const bool listed_range = (first - 0xA1u < row) & (second - 0xA1u < row);
    const std::size_t none_mask = std::size_t{0} - std::size_t{listed_range};
    return table[jis_x0208_index(first, second) & none_mask];
}

// Whether the code at `index` of the table, one of the two-byte codes of
// JIS X 0208, is one that the charmap lists.
inline bool jis_x0208_listed_index(std::size_t index)
{
    return (jis_x0208_listed[index / 64] >> (index % 64) & 1u) != 0;
}

// Whether the bytes `first` `second` are a two-byte code of JIS X 0208
// that the charmap lists.
inline bool jis_x0208_listed_at(unsigned first, unsigned second)
{
    const bool listed_range = (first - 0xA1u < row) & (second - 0xA1u < row);
    return listed_range & jis_x0208_listed_index(jis_x0208_index(first, second));
}

// Whether the bytes of a word are all A1 to FE, each a bit 7 in the result
// where it is not: with the high bit taken off, those are 21 to 7E, and a
// byte outside them borrows into its high bit when 21 is taken from each,
// or carries into it when 1 is added; a borrow or carry between bytes comes
// only from such a byte.
template <typename Word>
inline Word outside_jis_x0208_bytes(Word word)
{
    constexpr Word each_byte = static_cast<Word>(0x0101010101010101u);
    const Word low = word ^ (0x80 * each_byte);
    return ((low - 0x21 * each_byte) | (low + each_byte)) & (0x80 * each_byte);
}

// Where code k of the four two-byte codes of JIS X 0208 in `word`, read
// from memory, whose bytes are all A1 to FE, is in the tables.
inline std::size_t jis_x0208_index_in(std::uint64_t word, const unsigned char* bytes, std::size_t k)
{
    if constexpr (std::endian::native == std::endian::little)
        return word >> (16 * k) & 0x7F7Fu;
    else
        return jis_x0208_index(bytes[2 * k], bytes[2 * k + 1]);
}

// The character of that code in `table`.
inline std::uint16_t jis_x0208_in(const std::uint16_t* table, std::uint64_t word,
                                  const unsigned char* bytes, std::size_t k)
{
    return table[jis_x0208_index_in(word, bytes, k)];
}

// Whether bytes[0, 8) are four two-byte codes of JIS X 0208 that the
// charmap lists, asked of the small table only.
inline bool four_listed_jis_x0208(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if (outside_jis_x0208_bytes(word) != 0)
        return false;
    bool listed = true;
    for (std::size_t k = 0; k < 4; ++k)
        listed &= jis_x0208_listed_index(jis_x0208_index_in(word, bytes, k));
    return listed;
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
        value = jis_x0208[jis_x0208_index(lead, bytes[1])];
    }
    if (value == 0)
        return Found::not_listed;
    character = static_cast<wchar_t>(value);
    return Found::character;
}

}  // namespace kivrande::tool::euc_jp
