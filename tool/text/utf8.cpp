#include "utf8.h"

#include "ascii_run.h"
#include "decode_room.h"

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace kivrande::tool {

namespace {

#if defined(__x86_64__) || defined(__i386__)
// Whether the processor shuffles the bytes of a vector (SSSE3), asked once:
// where it does, common three-byte forms go four at a time.
const bool shuffles_bytes = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();

// The run of groups of four common three-byte forms (common_three_bytes)
// that begins bytes[0, size), decoded into `chars` with the offsets from
// `offset` on; says how many characters it has, a multiple of four. Each
// group's twelve bytes are tested and decoded in one vector, sixteen bytes
// of which are read.
__attribute__((target("ssse3"))) std::size_t four_common_three_bytes(
    const unsigned char* bytes, std::size_t size, wchar_t* chars, std::uint32_t* offsets,
    std::uint32_t offset)
{
    alignas(16) static constexpr unsigned char form_bits[16] = {
        0xF0, 0xC0, 0xC0, 0xF0, 0xC0, 0xC0, 0xF0, 0xC0, 0xC0, 0xF0, 0xC0, 0xC0, 0, 0, 0, 0};
    alignas(16) static constexpr unsigned char form[16] = {
        0xE0, 0x80, 0x80, 0xE0, 0x80, 0x80, 0xE0, 0x80, 0x80, 0xE0, 0x80, 0x80, 0, 0, 0, 0};
    // Lane k of four: the bytes of form k from its last to its lead, then 0.
    alignas(16) static constexpr unsigned char lanes_of_forms[16] = {
        2, 1, 0, 0x80, 5, 4, 3, 0x80, 8, 7, 6, 0x80, 11, 10, 9, 0x80};
    const auto vector = [](const unsigned char* at) {
        return _mm_load_si128(reinterpret_cast<const __m128i*>(at));
    };
    const __m128i lead_e0 = _mm_set1_epi8(static_cast<char>(0xE0));
    const __m128i lead_ed = _mm_set1_epi8(static_cast<char>(0xED));
    constexpr int all_twelve = 0x0FFF, leads = 0x0249;  // bytes 0, 3, 6, 9
    using Lanes = std::uint32_t __attribute__((vector_size(16)));
    std::size_t count = 0, at = 0;
    for (; size - at >= 16; at += 12, count += 4) {
        const __m128i read = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
        const int shaped =
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(read, vector(form_bits)), vector(form)));
        const int bounded = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(read, lead_e0), _mm_cmpeq_epi8(read, lead_ed)));
        if ((shaped & all_twelve) != all_twelve || (bounded & leads) != 0)
            break;
        const auto parts = std::bit_cast<Lanes>(_mm_shuffle_epi8(read, vector(lanes_of_forms)));
        const Lanes values = (parts & 0x3Fu) | (parts >> 2 & 0x0FC0u) | (parts >> 4 & 0xF000u);
        std::memcpy(chars + count, &values, sizeof values);
        const Lanes starts = Lanes{0, 3, 6, 9} + (offset + static_cast<std::uint32_t>(at));
        std::memcpy(offsets + count, &starts, sizeof starts);
    }
    return count;
}
#endif

// The run of common three-byte forms that begins bytes[0, size), decoded
// into `chars` with the offsets from `offset` on; says how many characters
// it has. Four at a time where the processor shuffles bytes, then two at a
// time where eight bytes can be read, then one at a time. Where there was
// room for a pair, one form at most is left, whether the run's length is
// odd or even: it is taken without a branch, written in any case and
// counted only where it is one.
std::size_t common_three_byte_run(const unsigned char* bytes, std::size_t size, wchar_t* chars,
                                  std::uint32_t* offsets, std::uint32_t offset)
{
    std::size_t count = 0, at = 0;
#if defined(__x86_64__) || defined(__i386__)
    if (shuffles_bytes) {
        count = four_common_three_bytes(bytes, size, chars, offsets, offset);
        at = 3 * count;
    }
#endif
    for (; size - at >= 8 && two_common_three_bytes(bytes + at, chars[count], chars[count + 1]);
         at += 6, count += 2) {
        offsets[count] = offset + static_cast<std::uint32_t>(at);
        offsets[count + 1] = offset + static_cast<std::uint32_t>(at + 3);
    }
    while (size - at >= 3) {
        const std::int32_t value = common_three_bytes(bytes + at);
        chars[count] = static_cast<wchar_t>(value);
        offsets[count] = offset + static_cast<std::uint32_t>(at);
        const auto taken = static_cast<std::size_t>(value > 0);
        const bool room_for_pair = size - at >= 8;
        count += taken;
        at += taken * 3;
        if ((taken == 0) | room_for_pair)
            break;
    }
    return count;
}

void append_utf8(char32_t c, std::string& out)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool is_scalar_value(wchar_t wc)
{
    const auto c = static_cast<std::uint32_t>(wc);
    return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF);
}

}  // namespace

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates,
// nothing past U+10FFFF. A bad sequence is as long as its longest prefix
// that could still begin a character.
Decoded decode_utf8(std::string_view input, bool more, Text& text, bool known_widths)
{
    DecodeRoom room(text, input);
    const auto [bytes, size, chars, offsets, base_bytes] = room.view();
    std::size_t at = 0, count = 0;
    Decoded result;
    bool plain = known_widths;  // printable ASCII only
    std::uint64_t controls = 0;
    while (at < size) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            take_ascii(bytes, size, base_bytes, chars, offsets, at, count, plain, controls);
            continue;
        }
        plain = false;
        if (lead >= 0xE1) {
            const std::size_t run = common_three_byte_run(bytes + at, size - at, chars + count,
                                                          offsets + count,
                                                          static_cast<std::uint32_t>(base_bytes + at));
            if (run > 0) {
                count += run;
                at += 3 * run;
                continue;
            }
        }
        std::size_t length;
        char32_t value;
        unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, value = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, value = lead & 0x0Fu;
            if (lead == 0xE0)
                low = 0xA0;
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, value = lead & 0x07u;
            if (lead == 0xF0)
                low = 0x90;
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            result.error = DecodeError{at, 1, count, false};
            break;
        }
        std::size_t good = 1;
        for (; good < length && at + good < size; ++good) {
            const unsigned char byte = bytes[at + good];
            if (byte < (good == 1 ? low : 0x80) || byte > (good == 1 ? high : 0xBF))
                break;
            value = value << 6 | (byte & 0x3Fu);
        }
        if (good < length) {
            if (at + good == size && more)
                break;  // the rest of it comes with the next input
            result.error = DecodeError{at, good, count, at + good == size};
            break;
        }
        chars[count] = static_cast<wchar_t>(value);
        offsets[count++] = static_cast<std::uint32_t>(base_bytes + at);
        at += length;
    }
    result.consumed = result.error ? result.error->offset : at;
    room.keep(input.substr(0, result.consumed), count, plain && controls == 0);
    return result;
}

bool encode_utf8(std::wstring_view chars, std::string& out)
{
    for (wchar_t wc : chars)
        if (!is_scalar_value(wc))
            return false;
    for (wchar_t wc : chars)
        append_utf8(static_cast<char32_t>(wc), out);
    return true;
}

}  // namespace kivrande::tool
