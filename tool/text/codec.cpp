#include "codec.h"

#include "euc_jp.h"

#include "messages.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace kivrande::tool {

namespace {

const iconv_t no_conversion = reinterpret_cast<iconv_t>(-1);
const std::size_t iconv_failed = static_cast<std::size_t>(-1);

// More bytes than any character of a stateless encoding takes: past them, a
// sequence iconv still calls incomplete is taken as a bad one.
const std::size_t max_sequence = 8;

std::string normalized(std::string_view name)
{
    std::string key;
    for (char c : name) {
        if (c == '-' || c == '_')
            continue;
        key += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    return key;
}

// The lengths glibc's converters give, from the first byte of a character;
// a sequence they refuse is caught by the converter itself.
std::size_t euc_jp_length(unsigned char lead)
{
    if (lead == 0x8E)
        return 2;  // half-width katakana
    if (lead == 0x8F)
        return 3;  // JIS X 0212
    return lead < 0xA0 ? 1 : 2;
}

std::size_t shift_jis_length(unsigned char lead)
{
    return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

// Three bytes of UTF-8 whose lead puts no bound on the second byte beyond
// that of any continuation byte (kana, kanji and most of the BMP): the
// character they stand for, or -1. The form is 1110xxxx 10xxxxxx 10xxxxxx
// with xxxx neither 0 (whose second byte must be A0 or more) nor D (whose
// must be 9F or less); tested with one branch, since most of Japanese text
// passes through here.
std::int32_t common_three_bytes(const unsigned char* bytes)
{
    const std::uint32_t form = std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[2];
    const std::uint32_t lead_bits = form >> 16 & 0x0Fu;
    if (((form & 0xF0C0C0u) ^ 0xE08080u) != 0 || ((0xDFFEu >> lead_bits) & 1u) == 0)
        return -1;
    return static_cast<std::int32_t>(lead_bits << 12 | (form >> 2 & 0x0FC0u) | (form & 0x3Fu));
}

// Two such forms in bytes[0, 6), where eight bytes can be read: their
// characters, tested at once where the processor stores the low byte first;
// false where they are not both such forms, or the processor does not.
bool two_common_three_bytes(const unsigned char* bytes, wchar_t& first, wchar_t& second)
{
    if constexpr (std::endian::native != std::endian::little)
        return false;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    // The leads' low four bits, at bits 0 and 24, neither 0 nor D: 15
    // added to each carries into bit 4 or 28 where it is not 0, and so it
    // does once D is taken out by exclusive or.
    const std::uint64_t leads = word & 0x0F00000Fu;
    const std::uint64_t carries = (leads + 0x0F00000Fu) & ((leads ^ 0x0D00000Du) + 0x0F00000Fu);
    if ((word & 0xC0C0F0C0C0F0u) != 0x8080E08080E0u || (carries & 0x10000010u) != 0x10000010u)
        return false;
    first = static_cast<wchar_t>((word & 0x0Fu) << 12 | (word >> 2 & 0x0FC0u) | (word >> 16 & 0x3Fu));
    second = static_cast<wchar_t>((word >> 12 & 0xF000u) | (word >> 26 & 0x0FC0u) | (word >> 40 & 0x3Fu));
    return true;
}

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

// Whether the bytes of a word are all A1 to FE, each a bit 7 in the result
// where it is not: with the high bit taken off, those are 21 to 7E, and a
// byte outside them borrows into its high bit when 21 is taken from each,
// or carries into it when 1 is added; a borrow or carry between bytes comes
// only from such a byte.
template <typename Word>
Word outside_jis_x0208_bytes(Word word)
{
    constexpr Word each_byte = static_cast<Word>(0x0101010101010101u);
    const Word low = word ^ (0x80 * each_byte);
    return ((low - 0x21 * each_byte) | (low + each_byte)) & (0x80 * each_byte);
}

// Where code k of the four two-byte codes of JIS X 0208 in `word`, read
// from memory, whose bytes are all A1 to FE, is in the tables.
std::size_t jis_x0208_index_in(std::uint64_t word, const unsigned char* bytes, std::size_t k)
{
    if constexpr (std::endian::native == std::endian::little)
        return word >> (16 * k) & 0x7F7Fu;
    else
        return euc_jp::jis_x0208_index(bytes[2 * k], bytes[2 * k + 1]);
}

// The character of that code in `table`.
std::uint16_t jis_x0208_in(const std::uint16_t* table, std::uint64_t word, const unsigned char* bytes,
                           std::size_t k)
{
    return table[jis_x0208_index_in(word, bytes, k)];
}

// Whether bytes[0, 8) are four two-byte codes of JIS X 0208 that the
// charmap lists, asked of the small table only.
bool four_listed_jis_x0208(const unsigned char* bytes)
{
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    if (outside_jis_x0208_bytes(word) != 0)
        return false;
    bool listed = true;
    for (std::size_t k = 0; k < 4; ++k)
        listed &= euc_jp::jis_x0208_listed_index(jis_x0208_index_in(word, bytes, k));
    return listed;
}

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
        if (outside_jis_x0208_bytes(word) != 0)
            break;
        const unsigned char* codes = bytes + at;
        const std::uint16_t c0 = jis_x0208_in(table, word, codes, 0),
                            c1 = jis_x0208_in(table, word, codes, 1),
                            c2 = jis_x0208_in(table, word, codes, 2),
                            c3 = jis_x0208_in(table, word, codes, 3);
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

// Whether a byte of `word` is a control of ASCII, below 20 or 7F: one
// below 20 borrows into its high bit when 20 is taken from each byte, and
// 7F, made 0 by an exclusive or with 7F, when 1 is taken; a borrow between
// bytes comes only from such a byte.
std::uint64_t ascii_controls(std::uint64_t word)
{
    constexpr std::uint64_t each_byte = 0x0101010101010101u;
    const std::uint64_t delete_off = word ^ (0x7F * each_byte);
    return (((word - 0x20 * each_byte) & ~word) | ((delete_off - each_byte) & ~delete_off)) &
           (0x80 * each_byte);
}

// The run of ASCII that begins bytes[0, size), where size is at least 8, as
// most text has them between its other characters; says how long it is.
// Eight bytes at a time: all eight are written as characters and offsets,
// and where not all are ASCII, only those before the first that is not are
// taken, so that a short run costs no loop. `chars` and `offsets` have room
// for `size`. Where a byte of the words it reads is a control, `controls`
// has a bit set: the bytes past the run are the input's too.
std::size_t ascii_run(const unsigned char* bytes, std::size_t size, std::size_t offset,
                      wchar_t* chars, std::uint32_t* offsets, std::uint64_t& controls)
{
    for (std::size_t at = 0;; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + at, sizeof word);
        controls |= ascii_controls(word);
#if defined(__SSE2__)
        // Widened by the processor's own unpacking: the compiler makes
        // byte-by-byte moves of the same written as vector extensions.
        const __m128i zero = _mm_setzero_si128();
        const __m128i halves =
            _mm_unpacklo_epi8(_mm_cvtsi64_si128(static_cast<long long>(word)), zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + at), _mm_unpacklo_epi16(halves, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(chars + at + 4),
                         _mm_unpackhi_epi16(halves, zero));
#else
        for (std::size_t k = 0; k < 8; ++k)
            chars[at + k] = static_cast<wchar_t>(bytes[at + k]);
#endif
        using Lanes = std::uint32_t __attribute__((vector_size(16)));
        const auto first = static_cast<std::uint32_t>(offset + at);
        const Lanes low = Lanes{0, 1, 2, 3} + first, high = Lanes{4, 5, 6, 7} + first;
        std::memcpy(offsets + at, &low, sizeof low);
        std::memcpy(offsets + at + 4, &high, sizeof high);
        const std::uint64_t high_bits = word & 0x8080808080808080u;
        if (high_bits == 0 && size - at >= 16)
            continue;
        // The byte first in memory is the word's lowest where the processor
        // stores the low byte first, and its highest otherwise. The high
        // bits below the first that is set are added up rather than the
        // first one counted to: where the processor has no instruction that
        // counts the zeros of 0, the count needs a test of the word first, a
        // branch, and how long the runs of ASCII in Japanese text are is not
        // to be guessed.
        if constexpr (std::endian::native == std::endian::little) {
            const std::uint64_t before = (high_bits - 1) & ~high_bits & 0x8080808080808080u;
            return at + static_cast<std::size_t>(((before >> 7) * 0x0101010101010101u) >> 56);
        } else {
            return at + static_cast<std::size_t>(std::countl_zero(high_bits)) / 8;
        }
    }
}

bool is_euc_jp_family(const std::string& key)
{
    return key == "EUCJP" || key == "EUCJPMS" || key == "EUCJISX0213" || key == "UJIS";
}

bool is_shift_jis_family(const std::string& key)
{
    return key == "SHIFTJIS" || key == "SJIS" || key == "CP932" || key == "WINDOWS31J" ||
           key == "MSKANJI" || key == "IBM943" || key == "SHIFTJISX0213";
}

// Runs the whole of `in` through `cd` into wide characters appended to
// `out`; stops at the first error and says where.
struct Run {
    std::size_t consumed = 0;
    int error = 0;  // errno of the failure, 0 when all of it converted
};

Run run_to_wide(iconv_t cd, std::string_view in, Chars& out)
{
    char* source = const_cast<char*>(in.data());
    std::size_t source_left = in.size();
    Run run;
    // Room for a character per byte, and more where a sequence stands for
    // more characters than it has bytes.
    for (std::size_t room = in.size() + 1;; room *= 2) {
        const std::size_t filled = out.size();
        out.resize(filled + room);
        char* target = reinterpret_cast<char*>(out.data() + filled);
        std::size_t target_left = room * sizeof(wchar_t);
        const std::size_t done = iconv(cd, &source, &source_left, &target, &target_left);
        run.error = done == iconv_failed ? errno : 0;
        out.resize(out.size() - target_left / sizeof(wchar_t));
        if (run.error != E2BIG)
            break;
    }
    run.consumed = in.size() - source_left;
    return run;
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

Codec::Codec(const std::string& name) : name_(name)
{
    const std::string key = normalized(name);
    decoder_ = iconv_open("WCHAR_T", name.c_str());
    encoder_ = iconv_open(name.c_str(), "WCHAR_T");
    prober_ = iconv_open(name.c_str(), "WCHAR_T");
    if (decoder_ == no_conversion || encoder_ == no_conversion || prober_ == no_conversion) {
        close();
        throw std::invalid_argument(
            fill_in(_("unknown encoding '%s' (iconv --list names those there are)"), {name}));
    }
    if (key == "UTF8") {
        kind_ = Kind::utf8;
    } else if (is_euc_jp_family(key) || is_shift_jis_family(key)) {
        kind_ = Kind::lead_bytes;
        const auto length = is_euc_jp_family(key) ? euc_jp_length : shift_jis_length;
        for (unsigned lead = 0; lead < lead_length_.size(); ++lead)
            lead_length_[lead] = static_cast<std::uint8_t>(length(static_cast<unsigned char>(lead)));
        // Not its relatives: EUC-JP-MS and EUC-JISX0213 read other codes.
        euc_jp_table_ = key == "EUCJP" || key == "UJIS";
    }
    // UTF-8 by its definition; EUC-JP where its charmap says so. Shift_JIS
    // reads 5C and 7E as the yen sign and the overline.
    printable_ascii_as_itself_ = kind_ == Kind::utf8;
    if (euc_jp_table_) {
        jis_x0208_ = euc_jp::jis_x0208;
        printable_ascii_as_itself_ = true;
        for (int byte = 0x20; byte < 0x7F; ++byte)
            printable_ascii_as_itself_ = printable_ascii_as_itself_ && euc_jp::single_byte[byte] == byte;
    }

    // Lines are found by their 0A bytes and written back with them.
    std::string ascii;
    if (!encode(L"\n\r\t A~", ascii) || ascii != "\n\r\t A~") {
        close();
        throw std::invalid_argument(fill_in(
            _("encoding '%s' does not write ASCII as ASCII, so its lines cannot be found"), {name}));
    }
    for (const wchar_t* probe : {L"\u3042", L"\u00E9", L"\u0416", L"\u4E00"}) {
        std::string bytes;
        if (!encode(probe, bytes))
            continue;
        const std::size_t before = bytes.size();
        end_row(bytes);
        if (bytes.size() > before)
            kind_ = Kind::stateful;
        break;
    }
}

Codec::~Codec() { close(); }

void Codec::close()
{
    if (decoder_ != no_conversion)
        iconv_close(decoder_);
    if (encoder_ != no_conversion)
        iconv_close(encoder_);
    if (prober_ != no_conversion)
        iconv_close(prober_);
    decoder_ = encoder_ = prober_ = no_conversion;
}

void Codec::take_widths(std::span<const std::uint8_t> bmp_widths)
{
    const auto width = [bmp_widths](std::uint16_t c) -> int {
        return c < bmp_widths.size() ? bmp_widths[c] : 0;
    };
    knows_widths_ = printable_ascii_as_itself_ && (kind_ == Kind::utf8 || euc_jp_table_);
    for (std::uint16_t c = 0x20; c < 0x7F; ++c)
        knows_widths_ = knows_widths_ && width(c) == 1;
    if (!knows_widths_ || !euc_jp_table_)
        return;
    two_column_jis_x0208_ = std::make_unique<std::uint16_t[]>(std::size(euc_jp::jis_x0208));
    for (unsigned first = 0xA1; first <= 0xFE; ++first) {
        for (unsigned second = 0xA1; second <= 0xFE; ++second) {
            const std::size_t index = euc_jp::jis_x0208_index(first, second);
            const std::uint16_t c = euc_jp::jis_x0208[index];
            if (c != 0 && width(c) == 2)
                two_column_jis_x0208_[index] = c;
        }
    }
    jis_x0208_ = two_column_jis_x0208_.get();
}

void Codec::reset_input() { iconv(decoder_, nullptr, nullptr, nullptr, nullptr); }

Codec::Decoded Codec::decode(std::string_view input, bool more, Text& text)
{
    const std::size_t before = text.size();
    Decoded result;
    switch (kind_) {
    case Kind::utf8:
        result = decode_utf8(input, more, text);
        break;
    case Kind::lead_bytes:
        result = euc_jp_table_ ? decode_euc_jp(input, more, text) : decode_in_bulk(input, more, text);
        break;
    case Kind::per_character:
        result = decode_each(input, more, text);
        break;
    case Kind::stateful:
        result = decode_stateful(input, more, text);
        break;
    }
    // All of the input is taken but the start of a character that more input
    // completes, so that a reader that gives that again with more after it
    // always gets further.
    const std::size_t waiting = input.size() - result.consumed;
    if (!result.error && waiting > 0 && (!more || waiting >= max_sequence))
        result.error = DecodeError{result.consumed, 1, text.size() - before, false};
    return result;
}

Codec::Plain Codec::plainness(std::string_view input) const
{
    if (!printable_ascii_as_itself_)
        return Plain::no;
    bool beyond_ascii = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    for (std::size_t at = 0; at < size;) {
        // Eight bytes at once: one below 20 borrows into its high bit when
        // 20 is taken from each, one from 7F on carries into it or has it
        // when 1 is added; a borrow or carry between bytes comes only from
        // such a byte. The last few are looked at as the last eight of the
        // line, with some looked at before.
        if (size >= 8) {
            const std::size_t from = std::min(at, size - 8);
            std::uint64_t word;
            std::memcpy(&word, bytes + from, sizeof word);
            if ((((word - 0x2020202020202020u) | (word + 0x0101010101010101u)) &
                 0x8080808080808080u) == 0) {
                at = from + 8;
                continue;
            }
        }
        if (bytes[at] - 0x20u < 0x5Fu) {
            ++at;
            continue;
        }
        // Past printable ASCII, a line reads plainly only in the forms of
        // more bytes.
        beyond_ascii = true;
        if (kind_ == Kind::utf8) {
            wchar_t first = 0, second = 0;
            if (size - at >= 8 && two_common_three_bytes(bytes + at, first, second)) {
                at += 6;
                continue;
            }
            if (at + 3 > size || common_three_bytes(bytes + at) < 0)
                return Plain::no;
            at += 3;
        } else {
            if (size - at >= 8 && four_listed_jis_x0208(bytes + at)) {
                at += 8;
                continue;
            }
            if (at + 2 > size || !euc_jp::jis_x0208_listed_at(bytes[at], bytes[at + 1]))
                return Plain::no;
            at += 2;
        }
    }
    return beyond_ascii ? Plain::beyond_ascii : Plain::ascii;
}

// Well-formed UTF-8 as Unicode defines it: no overlong forms, no surrogates,
// nothing past U+10FFFF. A bad sequence is as long as its longest prefix
// that could still begin a character.
Codec::Decoded Codec::decode_utf8(std::string_view input, bool more, Text& text) const
{
    const std::size_t base_chars = text.chars.size();
    const std::size_t base_bytes = text.bytes.size();
    text.bytes.append(input);
    text.chars.resize(base_chars + input.size());
    text.offsets.resize(base_chars + input.size() + 1);
    wchar_t* chars = text.chars.data() + base_chars;
    std::uint32_t* offsets = text.offsets.data() + base_chars;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    std::size_t at = 0, count = 0;
    Decoded result;
    bool plain = knows_widths_;  // printable ASCII only
    std::uint64_t controls = 0;
    while (at < size) {
        const unsigned char lead = bytes[at];
        if (lead < 0x80) {
            if (at + 8 <= size) {
                const std::size_t run = ascii_run(bytes + at, size - at, base_bytes + at, chars + count,
                                                  offsets + count, controls);
                at += run;
                count += run;
                continue;
            }
            plain &= lead - 0x20u < 0x5Fu;
            chars[count] = static_cast<wchar_t>(lead);
            offsets[count++] = static_cast<std::uint32_t>(base_bytes + at);
            ++at;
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
    text.bytes.resize(base_bytes + result.consumed);
    text.chars.resize(base_chars + count);
    text.offsets.resize(base_chars + count + 1);
    text.offsets.back() = static_cast<std::uint32_t>(text.bytes.size());
    text.columns_are_bytes = text.columns_are_bytes && plain && controls == 0;
    return result;
}

// One iconv call for the whole input, the offsets from the lead bytes.
// Where the two disagree, or the input does not convert, it goes one
// character at a time, which finds the place of the error.
Codec::Decoded Codec::decode_in_bulk(std::string_view input, bool more, Text& text)
{
    text.columns_are_bytes = false;
    const std::size_t base_chars = text.chars.size();
    const std::size_t base_bytes = text.bytes.size();
    const Run run = run_to_wide(decoder_, input, text.chars);
    if (run.error == 0 || (run.error == EINVAL && more)) {
        const std::size_t count = text.chars.size() - base_chars;
        text.offsets.resize(base_chars + count + 1);
        std::uint32_t* offsets = text.offsets.data() + base_chars;
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
        std::size_t at = 0, i = 0;
        while (i < count && at < run.consumed) {
            // Eight ASCII bytes at once, which most text has between its
            // wide characters.
            if (at + 8 <= run.consumed && i + 8 <= count) {
                std::uint64_t word;
                std::memcpy(&word, bytes + at, sizeof word);
                if ((word & 0x8080808080808080u) == 0) {
                    for (int k = 0; k < 8; ++k)
                        offsets[i++] = static_cast<std::uint32_t>(base_bytes + at++);
                    continue;
                }
            }
            offsets[i++] = static_cast<std::uint32_t>(base_bytes + at);
            at += lead_length_[bytes[at]];
        }
        if (i == count && at == run.consumed) {
            text.bytes.append(input.substr(0, run.consumed));
            offsets[count] = static_cast<std::uint32_t>(text.bytes.size());
            return {run.consumed, std::nullopt};
        }
    }
    reset_input();
    text.chars.resize(base_chars);
    text.offsets.resize(base_chars + 1);
    return decode_each(input, more, text);
}

// Each character and its length at once from the charmap's table. A code
// the charmap does not list, and a bad byte, send the whole input to iconv,
// which decides what it is and where an error is.
Codec::Decoded Codec::decode_euc_jp(std::string_view input, bool more, Text& text)
{
    const std::size_t base_chars = text.chars.size();
    const std::size_t base_bytes = text.bytes.size();
    text.chars.resize(base_chars + input.size());
    text.offsets.resize(base_chars + input.size() + 1);
    wchar_t* chars = text.chars.data() + base_chars;
    std::uint32_t* offsets = text.offsets.data() + base_chars;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    std::size_t at = 0, count = 0;
    // Printable ASCII and the codes of the table only, as long as it is
    // the table of those that take two columns.
    bool plain = knows_widths_;
    std::uint64_t controls = 0;
    while (at < size) {
        if (bytes[at] < 0x80) {
            if (at + 8 <= size) {
                const std::size_t run = ascii_run(bytes + at, size - at, base_bytes + at, chars + count,
                                                  offsets + count, controls);
                at += run;
                count += run;
                continue;
            }
            plain &= bytes[at] - 0x20u < 0x5Fu;
            chars[count] = static_cast<wchar_t>(bytes[at]);
            offsets[count++] = static_cast<std::uint32_t>(base_bytes + at);
            ++at;
            continue;
        }
        // Runs of two-byte codes of JIS X 0208, the most of Japanese text.
        const std::size_t run = jis_x0208_run(jis_x0208_, bytes + at, size - at, chars + count,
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
        text.chars.resize(base_chars);
        text.offsets.resize(base_chars + 1);
        return decode_in_bulk(input, more, text);
    }
    text.bytes.append(input.substr(0, at));
    text.chars.resize(base_chars + count);
    text.offsets.resize(base_chars + count + 1);
    text.offsets.back() = static_cast<std::uint32_t>(text.bytes.size());
    text.columns_are_bytes = text.columns_are_bytes && plain && controls == 0;
    return {at, std::nullopt};
}

// One character at a time: iconv is given a byte more of the input until
// it takes them, so that each character's bytes are known. Its output has
// room for several characters, since some sequences stand for two (JIS X
// 0213's combined pairs): given room for one, glibc hands the second back
// on every later call without taking a byte of input.
Codec::Decoded Codec::decode_each(std::string_view input, bool more, Text& text)
{
    text.columns_are_bytes = false;
    Decoded result;
    std::size_t at = 0;
    std::size_t decoded = 0;
    while (at < input.size()) {
        const std::size_t left = input.size() - at;
        wchar_t out[8];
        std::size_t produced = 0;
        std::size_t used = 0;
        std::size_t length = 0;
        int error = EINVAL;
        while (error == EINVAL && used == 0 && length < std::min(left, max_sequence)) {
            ++length;
            char* source = const_cast<char*>(input.data() + at);
            std::size_t source_left = length;
            char* target = reinterpret_cast<char*>(out);
            std::size_t target_left = sizeof out;
            error = iconv(decoder_, &source, &source_left, &target, &target_left) == iconv_failed
                        ? errno
                        : 0;
            used = length - source_left;
            produced = std::size(out) - target_left / sizeof(wchar_t);
            if (used > 0 && produced == 0) {
                // A converter that holds a character back to see whether
                // a combining one follows gives it up here.
                iconv(decoder_, nullptr, nullptr, &target, &target_left);
                produced = std::size(out) - target_left / sizeof(wchar_t);
            }
        }
        if (used == 0 || produced == 0) {
            reset_input();
            const bool incomplete = error == EINVAL && length == left;
            if (incomplete && more)
                break;
            result.error = DecodeError{at, incomplete ? left : length, decoded, incomplete};
            break;
        }
        text.append(std::wstring_view(out, produced), input.substr(at, used));
        decoded += produced;
        at += used;
    }
    result.consumed = at;
    return result;
}

Codec::Decoded Codec::decode_stateful(std::string_view input, bool more, Text& text)
{
    text.columns_are_bytes = false;
    const std::size_t base_chars = text.chars.size();
    const Run run = run_to_wide(decoder_, input, text.chars);
    const std::size_t count = text.chars.size() - base_chars;
    // Rows of a stateful encoding are encoded afresh, so the offsets only
    // keep the sizes right.
    text.bytes.append(input.substr(0, run.consumed));
    text.offsets.resize(base_chars + count + 1, static_cast<std::uint32_t>(text.bytes.size()));
    Decoded result{run.consumed, std::nullopt};
    if (run.error != 0 && !(run.error == EINVAL && more)) {
        const bool incomplete = run.error == EINVAL;
        result.error = DecodeError{run.consumed,
                                   incomplete ? input.size() - run.consumed : 1, count, incomplete};
        reset_input();
    }
    return result;
}

bool Codec::encode(std::wstring_view chars, std::string& out)
{
    if (kind_ == Kind::utf8) {
        for (wchar_t wc : chars)
            if (!is_scalar_value(wc))
                return false;
        for (wchar_t wc : chars)
            append_utf8(static_cast<char32_t>(wc), out);
        return true;
    }
    return convert(encoder_, chars, out, false);
}

// Tried again with more room where it ran out, since iconv counts the
// approximated characters only of a call that converts all it is given.
bool Codec::convert(iconv_t converter, std::wstring_view chars, std::string& out, bool apart)
{
    const std::size_t start = out.size();
    for (std::size_t room = chars.size() * 8 + 16;; room *= 2) {
        out.resize(start + room);
        char* source = reinterpret_cast<char*>(const_cast<wchar_t*>(chars.data()));
        std::size_t source_left = chars.size() * sizeof(wchar_t);
        char* target = out.data() + start;
        std::size_t target_left = room;
        std::size_t done = iconv(converter, &source, &source_left, &target, &target_left);
        if (done == 0 && apart)
            done = iconv(converter, nullptr, nullptr, &target, &target_left);
        if (done == 0) {
            out.resize(out.size() - target_left);
            return true;
        }
        const bool full = done == iconv_failed && errno == E2BIG;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (!full) {
            // A failure (iconv_failed), or characters iconv only approximated.
            out.resize(start);
            return false;
        }
    }
}

void Codec::end_row(std::string& out)
{
    if (kind_ == Kind::utf8)
        return;
    char reset[16];
    char* target = reset;
    std::size_t target_left = sizeof reset;
    iconv(encoder_, nullptr, nullptr, &target, &target_left);
    out.append(reset, sizeof reset - target_left);
}

bool Codec::encode_apart(std::wstring_view chars, std::string& out)
{
    if (kind_ == Kind::utf8)
        return encode(chars, out);
    return convert(prober_, chars, out, true);
}

std::optional<std::size_t> Codec::probe(std::wstring_view chars)
{
    if (kind_ == Kind::utf8) {
        std::string bytes;
        return encode(chars, bytes) ? std::optional(bytes.size()) : std::nullopt;
    }
    // Asked once per character of a table, so without an allocation: room
    // for the few characters it is asked about, in any state.
    char buffer[96];
    char* source = reinterpret_cast<char*>(const_cast<wchar_t*>(chars.data()));
    std::size_t source_left = chars.size() * sizeof(wchar_t);
    char* target = buffer;
    std::size_t target_left = sizeof buffer;
    std::size_t done = iconv(prober_, &source, &source_left, &target, &target_left);
    if (done == 0)
        done = iconv(prober_, nullptr, nullptr, &target, &target_left);
    if (done != 0) {
        iconv(prober_, nullptr, nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return sizeof buffer - target_left;
}

bool Codec::writes_alone(wchar_t wc)
{
    const auto c = static_cast<std::uint32_t>(wc);
    if (c >= 0x10000) {
        const auto [known, added] = alone_beyond_bmp_.try_emplace(wc, false);
        if (added)
            known->second = probe(std::wstring_view(&wc, 1)).has_value();
        return known->second;
    }
    if (alone_.empty())
        alone_.assign(0x10000, -1);
    if (alone_[c] < 0)
        alone_[c] = probe(std::wstring_view(&wc, 1)) ? 1 : 0;
    return alone_[c] != 0;
}

std::size_t Codec::first_unwritable(std::wstring_view chars, std::size_t from, bool with_base)
{
    std::size_t base = from > 0 ? from - 1 : 0;
    for (std::size_t i = from; i < chars.size(); ++i) {
        // Written as text, the escape byte would begin an escape sequence
        // with what follows it, or leave the stream one that cannot be
        // read: it has no form, alone or after any base.
        if (chars[i] == L'\x1B')
            return i;
        if (writes_alone(chars[i])) {
            base = i;
            continue;
        }
        const std::size_t run = i + 1 - base;
        if (!with_base || i == 0 || run > 8 || !probe(chars.substr(base, run)))
            return i;
    }
    return std::wstring_view::npos;
}

std::vector<wchar_t> Codec::written_in_one_byte(std::span<const wchar_t> chars)
{
    std::vector<wchar_t> found;
    std::copy_if(chars.begin(), chars.end(), std::back_inserter(found),
                 [this](wchar_t wc) { return writes_in_one_byte(wc); });
    return found;
}

bool Codec::writes_in_one_byte(wchar_t wc)
{
    const std::optional<std::size_t> one = probe(std::wstring_view(&wc, 1));
    if (!one || kind_ != Kind::stateful)
        return one == 1;
    // The escape into the character's set comes with the first of two only.
    const wchar_t pair[] = {wc, wc};
    const std::optional<std::size_t> two = probe(std::wstring_view(pair, 2));
    return two && *two - *one == 1;
}

void ShiftState::follow(std::string_view bytes)
{
    for (const char c : bytes) {
        if (!escape_.empty()) {
            escape_ += c;
            if (c >= 0x30 && c <= 0x7E)
                take_escape();
            else if (c < 0x20 || c > 0x2F || escape_.size() > 4)
                escape_.clear();  // not an escape sequence
        } else if (c == '\x1B') {
            escape_ = c;
        } else if (c == '\x0E') {
            shifted_out_ = true;
        } else if (c == '\x0F') {
            shifted_out_ = false;
        }
    }
}

// ESC, intermediate bytes, a final byte. The intermediates say which of G0
// to G3 is designated: ( ) * + for sets of 94 characters, , - . / for sets
// of 96, after a $ for sets of two bytes, where a $ alone designates G0.
void ShiftState::take_escape()
{
    std::string_view intermediates = std::string_view(escape_).substr(1, escape_.size() - 2);
    const bool multibyte = intermediates.starts_with('$');
    if (multibyte)
        intermediates.remove_prefix(1);
    int slot = -1;
    if (intermediates.empty()) {
        if (multibyte)
            slot = 0;
    } else {
        const std::string_view slots = "()*+,-./";
        const std::size_t found = slots.find(intermediates[0]);
        if (found != slots.npos && intermediates.size() == 1)
            slot = static_cast<int>(found % 4);
    }
    if (slot >= 0)
        designations_[static_cast<std::size_t>(slot)] = escape_;
    escape_.clear();
}

std::string ShiftState::escapes() const
{
    std::string text;
    for (std::size_t slot = 0; slot < designations_.size(); ++slot)
        if (slot > 0 || designations_[slot] != ascii)
            text += designations_[slot];
    if (shifted_out_)
        text += '\x0E';
    return text;
}

std::string ShiftState::to_initial() const
{
    std::string text;
    if (shifted_out_)
        text += '\x0F';
    if (!designations_[0].empty() && designations_[0] != ascii)
        text += ascii;
    return text;
}

std::optional<std::string> encoding_that_reads(std::string_view bytes, const std::string& current)
{
    const std::string mine = normalized(current);
    for (const char* candidate : {"UTF-8", "EUC-JP", "SHIFT_JIS", "CP932", "ISO-2022-JP"}) {
        if (normalized(candidate) == mine)
            continue;
        if (std::string_view(candidate) == "ISO-2022-JP" && bytes.find('\x1B') == bytes.npos)
            continue;
        const iconv_t cd = iconv_open("WCHAR_T", candidate);
        if (cd == no_conversion)
            continue;
        Chars wide;
        const Run run = run_to_wide(cd, bytes, wide);
        iconv_close(cd);
        // Stray bytes read as something in most encodings; kana or kanji
        // make it likely that this one is meant.
        const bool japanese = std::any_of(wide.begin(), wide.end(), [](wchar_t wc) {
            return wc >= L'\u3040' && wc <= L'\u9FFF';
        });
        if (run.error == 0 && run.consumed == bytes.size() && japanese)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace kivrande::tool
