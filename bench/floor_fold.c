// floor_fold -w COLUMNS [FILE...]: the least any fold of UTF-8 has to do,
// done as fast as this machine allows, to time the real folds against.
//
// It validates the input as UTF-8 and writes it back with a newline before
// each character that would take a row past COLUMNS columns, and nothing
// else: no line rules, no white space dropped, no grapheme clusters. A row
// counts 1 column for printable ASCII and for an East Asian Ambiguous
// character (as in a UTF-8 terminal), 2 for Wide and Fullwidth, 0 for
// controls and combining marks (utf8proc's widths); a tab goes to the next
// multiple of 8. Invalid UTF-8 ends it with status 1.
//
// Validation takes 32 bytes a step with AVX2 or 16 with SSSE3, whichever
// the processor has (asked once at start), else a byte at a time: the
// three nibble lookups of the previous byte and this one (byte shuffles)
// find every error of a two-byte window, and the bytes two and three back
// say where a continuation must be. Columns are counted 16 bytes a step
// while the bytes are printable ASCII, continuation bytes and the leads
// E3-E9 (U+3000-U+9FFF: kana, CJK punctuation, kanji), each such lead 2
// columns; the few narrow or zero-width characters of that range, a
// newline, a step that would pass the width and everything else go a
// character at a time through utf8proc's table.

#include <utf8proc.h>

#include <errno.h>
#include <fcntl.h>
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#if defined(__x86_64__)
#include <immintrin.h>
#define FLOOR_X86 1
#endif

enum {
    BLOCK = 1 << 18,         // bytes read at a time
    STEP = 32,               // the validator's unit: every path takes whole steps
    SLACK = 64,              // readable bytes past the data, for loads past its end
    OUT_BLOCK = 1 << 18,     // output written once it holds this much
};

static const char* file_name = "-";

static void fail(const char* what)
{
    fprintf(stderr, "floor_fold: %s: %s\n", file_name, what);
    exit(1);
}

// ---- output ------------------------------------------------------------

static uint8_t out[2 * BLOCK + OUT_BLOCK];
static size_t out_size;

static void flush(void)
{
    size_t at = 0;
    while (at < out_size) {
        const ssize_t wrote = write(1, out + at, out_size - at);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            file_name = "write error";
            fail(strerror(errno));
        }
        at += (size_t)wrote;
    }
    out_size = 0;
}

// The C library has no bounds-checked copies (C11's annex K); `out` is sized
// for the most a round writes.
static void put(const uint8_t* bytes, size_t size)
{
    memcpy(out + out_size, bytes, size);  // NOLINT(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling)
    out_size += size;
}

// ---- validation ----------------------------------------------------------

// What the previous byte and this one may not be, one bit per kind of error
// (a lead without its continuations, a continuation without its lead,
// overlong forms, surrogates, code points past U+10FFFF); the three tables'
// bits meet only where the pair is an error.
enum {
    TOO_SHORT = 1 << 0,
    TOO_LONG = 1 << 1,
    OVERLONG_3 = 1 << 2,
    TOO_LARGE = 1 << 3,
    SURROGATE = 1 << 4,
    OVERLONG_2 = 1 << 5,
    TOO_LARGE_1000 = 1 << 6,
    OVERLONG_4 = 1 << 6,
    TWO_CONTINUATIONS = 1 << 7,
    CARRY = TOO_SHORT | TOO_LONG | TWO_CONTINUATIONS,
};

// Indexed by the previous byte's high nibble.
static const int8_t first_high[16] = {
    TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG, TOO_LONG,
    (int8_t)TWO_CONTINUATIONS, (int8_t)TWO_CONTINUATIONS, (int8_t)TWO_CONTINUATIONS,
    (int8_t)TWO_CONTINUATIONS,
    TOO_SHORT | OVERLONG_2,
    TOO_SHORT,
    TOO_SHORT | OVERLONG_3 | SURROGATE,
    TOO_SHORT | TOO_LARGE | TOO_LARGE_1000 | OVERLONG_4,
};
// Indexed by the previous byte's low nibble.
static const int8_t first_low[16] = {
    (int8_t)(CARRY | OVERLONG_3 | OVERLONG_2 | OVERLONG_4),
    (int8_t)(CARRY | OVERLONG_2),
    (int8_t)CARRY,
    (int8_t)CARRY,
    (int8_t)(CARRY | TOO_LARGE),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000 | SURROGATE),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
    (int8_t)(CARRY | TOO_LARGE | TOO_LARGE_1000),
};
// Indexed by this byte's high nibble.
static const int8_t second_high[16] = {
    TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
    (int8_t)(TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | OVERLONG_3 | TOO_LARGE_1000 |
             OVERLONG_4),
    (int8_t)(TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | OVERLONG_3 | TOO_LARGE),
    (int8_t)(TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | SURROGATE | TOO_LARGE),
    (int8_t)(TOO_LONG | OVERLONG_2 | TWO_CONTINUATIONS | SURROGATE | TOO_LARGE),
    TOO_SHORT, TOO_SHORT, TOO_SHORT, TOO_SHORT,
};

// The validator's state between steps: the step before (for the pairs and
// the leads two and three back) and whether an error was seen.
static uint8_t previous_step[STEP];
static bool invalid;
// The byte-at-a-time validator's state: continuations still wanted, and the
// range the next one must lie in.
static int wanted;
static uint8_t next_low = 0x80, next_high = 0xBF;

static void validate_bytes(const uint8_t* p, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        const uint8_t b = p[i];
        if (wanted > 0) {
            if (b < next_low || b > next_high) {
                invalid = true;
                return;
            }
            --wanted;
            next_low = 0x80;
            next_high = 0xBF;
            continue;
        }
        if (b < 0x80)
            continue;
        if (b < 0xC2 || b > 0xF4) {
            invalid = true;
            return;
        }
        wanted = b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        next_low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
        next_high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
    }
}

#if FLOOR_X86
__attribute__((target("ssse3"))) static void validate_ssse3(const uint8_t* p, size_t size)
{
    const __m128i high_1 = _mm_loadu_si128((const __m128i*)first_high);
    const __m128i low_1 = _mm_loadu_si128((const __m128i*)first_low);
    const __m128i high_2 = _mm_loadu_si128((const __m128i*)second_high);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    __m128i before = _mm_loadu_si128((const __m128i*)(previous_step + 16));
    __m128i error = _mm_setzero_si128();
    for (size_t at = 0; at < size; at += 16) {
        const __m128i input = _mm_loadu_si128((const __m128i*)(p + at));
        const __m128i prev1 = _mm_alignr_epi8(input, before, 15);
        const __m128i special =
            _mm_and_si128(_mm_and_si128(_mm_shuffle_epi8(high_1, _mm_and_si128(
                                                                     _mm_srli_epi16(prev1, 4),
                                                                     nibble)),
                                        _mm_shuffle_epi8(low_1, _mm_and_si128(prev1, nibble))),
                          _mm_shuffle_epi8(high_2,
                                           _mm_and_si128(_mm_srli_epi16(input, 4), nibble)));
        const __m128i prev2 = _mm_alignr_epi8(input, before, 14);
        const __m128i prev3 = _mm_alignr_epi8(input, before, 13);
        const __m128i must_continue =
            _mm_and_si128(_mm_or_si128(_mm_subs_epu8(prev2, _mm_set1_epi8(0xE0 - 0x80)),
                                       _mm_subs_epu8(prev3, _mm_set1_epi8(0xF0 - 0x80))),
                          _mm_set1_epi8((char)0x80));
        error = _mm_or_si128(error, _mm_xor_si128(must_continue, special));
        before = input;
    }
    _mm_storeu_si128((__m128i*)(previous_step + 16), before);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) != 0xFFFF)
        invalid = true;
}

// The 32 bytes `n` bytes back from `input`'s end: the previous step's last
// `n`, then `input`'s first 32 - n.
#define PREVIOUS(input, before, n) \
    _mm256_alignr_epi8((input), _mm256_permute2x128_si256((before), (input), 0x21), 16 - (n))

__attribute__((target("avx2"))) static void validate_avx2(const uint8_t* p, size_t size)
{
    const __m256i high_1 = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)first_high));
    const __m256i low_1 = _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)first_low));
    const __m256i high_2 =
        _mm256_broadcastsi128_si256(_mm_loadu_si128((const __m128i*)second_high));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    __m256i before = _mm256_loadu_si256((const __m256i*)previous_step);
    __m256i error = _mm256_setzero_si256();
    for (size_t at = 0; at < size; at += 32) {
        const __m256i input = _mm256_loadu_si256((const __m256i*)(p + at));
        const __m256i prev1 = PREVIOUS(input, before, 1);
        const __m256i special = _mm256_and_si256(
            _mm256_and_si256(
                _mm256_shuffle_epi8(high_1, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble)),
                _mm256_shuffle_epi8(low_1, _mm256_and_si256(prev1, nibble))),
            _mm256_shuffle_epi8(high_2, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble)));
        const __m256i prev2 = PREVIOUS(input, before, 2);
        const __m256i prev3 = PREVIOUS(input, before, 3);
        const __m256i must_continue = _mm256_and_si256(
            _mm256_or_si256(_mm256_subs_epu8(prev2, _mm256_set1_epi8(0xE0 - 0x80)),
                            _mm256_subs_epu8(prev3, _mm256_set1_epi8(0xF0 - 0x80))),
            _mm256_set1_epi8((char)0x80));
        error = _mm256_or_si256(error, _mm256_xor_si256(must_continue, special));
        before = input;
    }
    _mm256_storeu_si256((__m256i*)previous_step, before);
    if (!_mm256_testz_si256(error, error))
        invalid = true;
}
#endif

static void (*validate_steps)(const uint8_t*, size_t) = validate_bytes;

static void choose_validator(void)
{
#if FLOOR_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2"))
        validate_steps = validate_avx2;
    else if (__builtin_cpu_supports("ssse3"))
        validate_steps = validate_ssse3;
#endif
    const char* forced = getenv("FLOOR_FOLD_VALIDATOR");  // for the check of each path
    if (forced != NULL && strcmp(forced, "scalar") == 0)
        validate_steps = validate_bytes;
#if FLOOR_X86
    else if (forced != NULL && strcmp(forced, "ssse3") == 0)
        validate_steps = validate_ssse3;
#endif
}

// ---- columns ---------------------------------------------------------------

static int width;
static int column;          // columns taken on the row being written
static size_t copied_from;  // where the bytes not yet in `out` begin

// The character at p, of `length` bytes, that starts at its own first byte;
// its columns where it is on the row.
static int columns_of(const uint8_t* p, int length)
{
    const uint8_t b = p[0];
    if (length == 1) {
        if (b == '\t')
            return 8 - column % 8;
        return b >= 0x20 && b < 0x7F ? 1 : 0;
    }
    if (length == 3 && b >= 0xE5 && b <= 0xE9)
        return 2;  // U+5000-U+9FFF, kanji only
    utf8proc_int32_t c;
    if (length == 2)
        c = ((b & 0x1F) << 6) | (p[1] & 0x3F);
    else if (length == 3)
        c = ((b & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    else
        c = ((b & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    return utf8proc_charwidth(c);
}

static int length_of(uint8_t lead)
{
    return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

// Lays out the characters whose first byte lies in [at, end) (the
// continuations of one begun before are skipped), a character at a time;
// where the last one ends.
static size_t exactly(const uint8_t* data, size_t at, size_t end)
{
    while (at < end && (data[at] & 0xC0) == 0x80)
        ++at;
    while (at < end) {
        const uint8_t b = data[at];
        if (b == '\n') {
            column = 0;
            ++at;
            continue;
        }
        const int length = length_of(b);
        const int columns = columns_of(data + at, length);
        if (column + columns > width && column > 0) {
            put(data + copied_from, at - copied_from);
            put((const uint8_t*)"\n", 1);
            copied_from = at;
            column = 0;
        }
        column += b == '\t' ? 8 - column % 8 : columns;
        at += (size_t)length;
    }
    return at;
}

#if FLOOR_X86
// (x - low) < count, unsigned, in every byte: 0xFF where it is.
static inline __m128i in_range(__m128i x, int low, int count)
{
    const __m128i offset = _mm_sub_epi8(x, _mm_set1_epi8((char)low));
    return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8((char)(count - 1))), offset);
}

static inline __m128i equal(__m128i x, int value)
{
    return _mm_cmpeq_epi8(x, _mm_set1_epi8((char)value));
}

// The lead bytes of the characters of U+3000-U+9FFF that may not take 2
// columns: U+302A-U+302D, U+303F, U+3040, U+3097-U+309A, and all of
// U+3100-U+327F and U+4DC0-U+4DFF, where a few narrow ones lie among many
// wide, all of them rare in text. `next1` and `next2` are the bytes one
// and two after `x`'s.
static inline __m128i narrow_leads(__m128i x, __m128i next1, __m128i next2)
{
    const __m128i e3 = equal(x, 0xE3);
    const __m128i symbols = _mm_and_si128(
        equal(next1, 0x80), _mm_or_si128(in_range(next2, 0xAA, 4), equal(next2, 0xBF)));
    const __m128i hiragana = _mm_or_si128(_mm_and_si128(equal(next1, 0x81), equal(next2, 0x80)),
                                          _mm_and_si128(equal(next1, 0x82),
                                                        in_range(next2, 0x97, 4)));
    const __m128i rare = in_range(next1, 0x84, 6);  // U+3100-U+327F
    const __m128i e3_narrow = _mm_and_si128(e3, _mm_or_si128(_mm_or_si128(symbols, hiragana), rare));
    const __m128i e4_narrow = _mm_and_si128(equal(x, 0xE4), equal(next1, 0xB7));
    return _mm_or_si128(e3_narrow, e4_narrow);
}

// Lays out [at, end) of validated text, 16 bytes a step where the step
// needs no break and holds only bytes of the common kinds; where it ends.
static size_t lay_out(const uint8_t* data, size_t at, size_t end)
{
    while (at + 16 <= end) {
        const __m128i x = _mm_loadu_si128((const __m128i*)(data + at));
        const __m128i ascii = in_range(x, 0x20, 0x5F);
        const __m128i lead = in_range(x, 0xE3, 7);
        const __m128i continuation = in_range(x, 0x80, 0x40);
        const int common = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(ascii, lead), continuation));
        const __m128i narrow = narrow_leads(x, _mm_loadu_si128((const __m128i*)(data + at + 1)),
                                            _mm_loadu_si128((const __m128i*)(data + at + 2)));
        const int columns = __builtin_popcount((unsigned)_mm_movemask_epi8(ascii)) +
                            2 * __builtin_popcount((unsigned)_mm_movemask_epi8(lead));
        if (common == 0xFFFF && _mm_movemask_epi8(narrow) == 0 && column + columns <= width) {
            column += columns;
            at += 16;
        } else {
            at = exactly(data, at, at + 16);
        }
    }
    return exactly(data, at, end);
}
#else
static size_t lay_out(const uint8_t* data, size_t at, size_t end)
{
    return exactly(data, at, end);
}
#endif

// ---- the stream ------------------------------------------------------------

static uint8_t data[BLOCK + STEP + SLACK];

// The bytes before `end` that begin a character not yet whole there.
static size_t unfinished(const uint8_t* bytes, size_t end)
{
    for (size_t back = 1; back <= 3 && back <= end; ++back) {
        const uint8_t b = bytes[end - back];
        if (b < 0x80)
            return 0;
        if (b >= 0xC0)
            return (size_t)length_of(b) > back ? back : 0;
    }
    return 0;
}

static void fold_file(int fd)
{
    size_t held = 0;       // bytes in `data`
    size_t validated = 0;  // of them, those validated
    for (;;) {
        const ssize_t got = read(fd, data + held, BLOCK - held);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            fail(strerror(errno));
        }
        const bool at_end = got == 0;
        held += (size_t)got;
        size_t ready = validated + (held - validated) / STEP * STEP;
        if (at_end && ready < held) {
            // The last step, padded with ASCII, so that a sequence cut short
            // at the end is an error.
            memset(data + held, 0, STEP);  // NOLINT(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling)
            ready += STEP;
        }
        validate_steps(data + validated, ready - validated);
        if (at_end) {
            static const uint8_t zeros[STEP];
            validate_steps(zeros, STEP);
        }
        if (invalid)
            fail("invalid UTF-8");
        validated = ready;
        const size_t usable = at_end ? held : ready - unfinished(data, ready);
        copied_from = 0;
        const size_t laid_out = lay_out(data, 0, usable);
        put(data + copied_from, laid_out - copied_from);
        if (out_size >= OUT_BLOCK)
            flush();
        if (at_end)
            return;
        memmove(data, data + laid_out, held - laid_out);  // NOLINT(clang-analyzer-security.insecureAPI.DeprecatedOrUnsafeBufferHandling)
        held -= laid_out;
        validated -= laid_out;
    }
}

int main(int argc, char** argv)
{
    int first = 1;
    if (argc >= 3 && strcmp(argv[1], "-w") == 0) {
        char* end = NULL;
        const long columns = strtol(argv[2], &end, 10);
        if (*end == '\0' && columns > 0 && columns <= 1 << 20)
            width = (int)columns;
        first = 3;
    }
    if (width <= 0) {
        fputs("usage: floor_fold -w COLUMNS [FILE...]\n", stderr);
        return 2;
    }
    choose_validator();
    if (first == argc) {
        fold_file(0);
    } else {
        for (int i = first; i < argc; ++i) {
            file_name = argv[i];
            const int fd = strcmp(argv[i], "-") == 0 ? 0 : open(argv[i], O_RDONLY);
            if (fd < 0)
                fail(strerror(errno));
            fold_file(fd);
            if (fd != 0)
                close(fd);
        }
    }
    flush();
    return 0;
}
