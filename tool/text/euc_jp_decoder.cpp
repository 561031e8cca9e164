#include "euc_jp_decoder.h"

#include "ascii_run.h"
#include "decode_room.h"
#include "euc_jp.h"

namespace kivrande::tool {

namespace {

// The run of listed two-byte codes of JIS X 0208 that begins bytes[0, size)
// of EUC-JP, decoded into `chars` with the offsets from `offset` on; says
// how many characters it has. Four codes at a time, tested at once; then
// the pair and the one code that may be left, each written in any case and
// counted only where it is there, so that how long the run is costs the
// processor a guess at its end and no more.
std::size_t jis_x0208_run(const std::uint16_t* table, const unsigned char* bytes, std::size_t size,
                          wchar_t* chars, std::uint32_t* offsets, std::uint32_t offset)
{
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    std::size_t count = 0, at = 0;
    for (; size - at >= 8; at += 8, count += 4) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        if (euc_jp::outside_jis_x0208_bytes(word) != 0)
            break;
        const unsigned char* codes = bytes + at;
        const std::uint16_t c0 = euc_jp::jis_x0208_in(table, word, codes, 0),
                            c1 = euc_jp::jis_x0208_in(table, word, codes, 1),
                            c2 = euc_jp::jis_x0208_in(table, word, codes, 2),
                            c3 = euc_jp::jis_x0208_in(table, word, codes, 3);
        if ((c0 == 0) | (c1 == 0) | (c2 == 0) | (c3 == 0))
            break;
        chars[count] = static_cast<wchar_t>(c0);
        chars[count + 1] = static_cast<wchar_t>(c1);
        chars[count + 2] = static_cast<wchar_t>(c2);
        chars[count + 3] = static_cast<wchar_t>(c3);
        const Lanes lanes = Lanes{0, 2, 4, 6} + (offset + static_cast<std::uint32_t>(at));
        std::memcpy(offsets + count, &lanes, sizeof lanes);
    }
    if (size - at >= 4) {
        const std::uint16_t first = euc_jp::jis_x0208_at(table, bytes[at], bytes[at + 1]);
        const std::uint16_t second = euc_jp::jis_x0208_at(table, bytes[at + 2], bytes[at + 3]);
        chars[count] = static_cast<wchar_t>(first);
        chars[count + 1] = static_cast<wchar_t>(second);
        offsets[count] = offset + static_cast<std::uint32_t>(at);
        offsets[count + 1] = offset + static_cast<std::uint32_t>(at + 2);
        const auto pair = static_cast<std::size_t>((first != 0) & (second != 0));
        count += 2 * pair;
        at += 4 * pair;
    }
    if (size - at >= 2) {
        const std::uint16_t code = euc_jp::jis_x0208_at(table, bytes[at], bytes[at + 1]);
        chars[count] = static_cast<wchar_t>(code);
        offsets[count] = offset + static_cast<std::uint32_t>(at);
        count += static_cast<std::size_t>(code != 0);
    }
    return count;
}

}  // namespace

std::optional<Decoded> decode_euc_jp(std::string_view input, bool more, Text& text,
                                     const std::uint16_t* jis_x0208, bool known_widths)
{
    DecodeRoom room(text, input);
    const auto [bytes, size, chars, offsets, base_bytes] = room.view();
    std::size_t at = 0, count = 0;
    // Printable ASCII and the codes of the table only, as long as it is
    // the table of those that take two columns.
    bool plain = known_widths;
    std::uint64_t controls = 0;
    while (at < size) {
        if (bytes[at] < 0x80) {
            take_ascii(bytes, size, base_bytes, chars, offsets, at, count, plain, controls);
            continue;
        }
        // Runs of two-byte codes of JIS X 0208, the most of Japanese text.
        const std::size_t run = jis_x0208_run(jis_x0208, bytes + at, size - at, chars + count,
                                              offsets + count, static_cast<std::uint32_t>(base_bytes + at));
        if (run > 0) {
            count += run;
            at += 2 * run;
            continue;
        }
        wchar_t character = 0;
        std::size_t length = 0;
        const euc_jp::Found found = euc_jp::next(bytes + at, size - at, character, length);
        if (found == euc_jp::Found::character) {
            plain = false;
            chars[count] = character;
            offsets[count++] = static_cast<std::uint32_t>(base_bytes + at);
            at += length;
            continue;
        }
        if (found == euc_jp::Found::cut && more)
            break;  // the rest of it comes with the next input
        room.give_back();
        return std::nullopt;
    }
    room.keep(input.substr(0, at), count, plain && controls == 0);
    return Decoded{at, std::nullopt};
}

// One character at a time: iconv is given a byte more of the input until
// it takes them, so that each character's bytes are known. Its output has
// room for several characters, since some sequences stand for two (JIS X
// 0213's combined pairs): given room for one, glibc hands the second back

std::unique_ptr<std::uint16_t[]> two_column_jis_x0208(std::span<const std::uint8_t> bmp_widths)
{
    auto table = std::make_unique<std::uint16_t[]>(std::size(euc_jp::jis_x0208));
    for (unsigned first = 0xA1; first <= 0xFE; ++first) {
        for (unsigned second = 0xA1; second <= 0xFE; ++second) {
            const std::size_t index = euc_jp::jis_x0208_index(first, second);
            const std::uint16_t c = euc_jp::jis_x0208[index];
            if (c != 0 && c < bmp_widths.size() && bmp_widths[c] == 2)
                table[index] = c;
        }
    }
    return table;
}

}  // namespace kivrande::tool
