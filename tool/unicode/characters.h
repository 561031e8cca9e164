// What the layout needs to know of a character beyond the module's rules:
// its display width, whether it is white space, whether it belongs inside a
// word of an alphabetic script, and whether a cluster goes on across it.
// The answers come from utf8proc (widths, categories, grapheme clusters)
// and ICU (East Asian Width, for ambiguous characters), through tables the
// build makes (character_flags.h); only whether a cluster goes on between
// two characters that may join one is asked of utf8proc as the text has them.
#pragma once

#include "character_flags.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kivrande::tool {

constexpr int tab_stop = 8;

class Characters {
public:
    // `ambiguous_wide`: East Asian Ambiguous characters (α, ○, →, ※) take
    // two columns, as in a terminal set up for a legacy CJK encoding, but
    // those of `one_column`, which the encoding writes in a single byte
    // (Shift_JIS's U+203E), and such a terminal shows in one; of them, only
    // those of ambiguous_characters() count.
    explicit Characters(bool ambiguous_wide, std::span<const wchar_t> one_column = {});
    // The table may be its own, which a copy would point into.
    Characters(const Characters&) = delete;
    Characters& operator=(const Characters&) = delete;

    // The characters of the Basic Multilingual Plane that take two columns
    // where the ambiguous take two and one where they take one, but the
    // private-use ones: the legacy encodings have those only in
    // user-defined areas of two bytes or more.
    static std::vector<wchar_t> ambiguous_characters();
    // Writes the columns of each character of the Basic Multilingual Plane
    // at widths[c], as far as `widths` reaches.
    void bmp_widths(std::span<std::uint8_t> widths) const;

    // Columns, 0 to 2; a tab is the caller's, since it depends on where it is.
    int width(wchar_t wc) const { return flags(wc) & width_mask; }
    // Columns of wc starting at column `at`.
    long long columns(wchar_t wc, long long at) const
    {
        return wc == L'\t' ? tab_stop - at % tab_stop : width(wc);
    }
    // Columns of `text` starting at column `at`.
    long long columns(std::wstring_view text, long long at = 0) const
    {
        long long end = at;
        for (wchar_t wc : text)
            end += columns(wc, end);
        return end - at;
    }
    // The first of chars[at, size) that would take a row that has `reached`
    // columns past `columns`. White space may pass the width: it goes
    // at the break. A backspace takes back the column of the character it
    // strikes over.
    std::size_t fit(std::wstring_view chars, std::size_t at, long long reached,
                    long long columns) const
    {
        const wchar_t* text = chars.data();
        const std::size_t size = chars.size();
        const std::uint8_t* bmp = bmp_;
        const bool plain_ascii = plain_printable_ascii_;
        // Eight at once where they fit: printable ASCII, as most of a Latin
        // text goes, by their values alone, and other characters whose
        // columns the table gives by theirs. Else the next eight one at a
        // time, in a loop of its own, so that text that goes from ASCII to
        // Japanese and back often costs the processor few guesses that fail.
        // A block is tried as printable ASCII first where it is the first
        // or follows one that took eight columns, as in Latin text; after
        // one of wide characters, as in Japanese text, the table is asked
        // at once.
        bool ascii_next = plain_ascii;
        while (at < size) {
            if (at + 8 <= size) {
                const bool ascii = ascii_next && printable_ascii(text + at);
                std::uint64_t block_flags = 0;
                const int block = ascii ? 8 : block_columns(text + at, block_flags);
                ascii_next = plain_ascii && block == 8;
                if (block >= 0 && reached + block <= columns) {
                    at += 8;
                    reached += block;
                    continue;
                }
                if (block >= 0) {
                    // Where the row ends inside the block, found without a
                    // loop whose end the processor cannot guess: the first
                    // lane past the room that is not white space, or 8.
                    const long long room = columns - reached;
                    const std::size_t past = ascii ? ascii_lane_past(text + at, room)
                                                   : lane_past(block_flags, room);
                    if (past < 8)
                        return at + past;
                    at += 8;
                    reached += block;
                    continue;
                }
            }
            const std::size_t stop = std::min(at + 8, size);
            for (; at < stop; ++at) {
                const auto c = static_cast<std::uint32_t>(text[at]);
                const std::uint8_t found = c < character_flags::bmp_size ? bmp[c] : look_up(text[at]);
                const long long need =
                    c < 0x20u ? control_columns(text, at, reached) : found & width_mask;
                if (reached + need > columns && (found & space_bit) == 0)
                    return at;
                reached += need;
            }
        }
        return at;
    }
    // White space where a line may break: not the no-break spaces.
    // Past the last white space character the answer is known without the
    // table, and the table's entry after it stands for all of them, so
    // that it takes no branch.
    bool is_space(wchar_t wc) const
    {
        const auto c = std::min(static_cast<std::uint32_t>(wc), character_flags::last_space + 1);
        return (bmp_[c] & space_bit) != 0;
    }
    // The first position from `at` on that is not white space. Spaces, as
    // indentation mostly is, go eight at a time, so that how many there are
    // costs no guess.
    std::size_t skip_space(std::wstring_view text, std::size_t at) const
    {
        const std::size_t size = text.size();
        while (at < size && is_space(text[at])) {
            if (text[at] == L' ' && size - at >= 8)
                at += static_cast<std::size_t>(std::countr_one(space_lanes(text.data() + at)));
            else
                ++at;
        }
        return at;
    }
    // columns(text), where text begins with spaces, as indentation mostly
    // does, by their number.
    long long indent_columns(std::wstring_view text) const
    {
        std::size_t spaces = 0;
        if (plain_printable_ascii_)
            while (spaces < text.size() && text[spaces] == L' ')
                ++spaces;
        const auto at = static_cast<long long>(spaces);
        return at + columns(text.substr(spaces), at);
    }
    // The first position from `at` on that is white space. Eight at a
    // time, by their values: printable ASCII other than the space, and what
    // comes after the last white space character, is not; the table answers
    // for the first of the eight that may be, and the search goes on after
    // it. A Latin word and the space after it mostly take one step, and
    // Japanese text, with few spaces, goes on eight at a time.
    std::size_t find_space(std::wstring_view text, std::size_t at) const
    {
        const wchar_t* chars = text.data();
        const std::size_t size = text.size();
        const std::int32_t ascii_words = plain_printable_ascii_ ? 0x7E - 0x20 : 0;
        while (at + 8 <= size) {
            const unsigned may = white_lanes(chars + at, ascii_words).may | 0x100u;
            const auto lane = static_cast<unsigned>(std::countr_zero(may));
            at += lane;
            if (lane == 8)
                continue;
            if (is_space(chars[at]))
                return at;
            ++at;
        }
        while (at < size && !is_space(chars[at]))
            ++at;
        return at;
    }
    // As find_space, but passing over each space (U+0020) that stands
    // between two characters that are not white space, the first of them
    // at `at` or after it: where words go one space apart, as they mostly
    // do, a line takes a single search. Eight at a time, where no space of
    // the eight has a neighbour that may be white space, and none of the
    // others may be; else the first that may is looked at on its own. A
    // space that ends the eight is told from what begins the next eight,
    // and the last eight of the text are looked at together, the lanes
    // before `at` left out, so that how many there are costs no guess.
    std::size_t find_space_but_single(std::wstring_view text, std::size_t at) const
    {
        const wchar_t* chars = text.data();
        const std::size_t size = text.size();
        const std::size_t start = at;
        const std::int32_t ascii_words = plain_printable_ascii_ ? 0x7E - 0x20 : 0;
        // Where a space is not single, the run of white space begins with
        // it, and a space that ended the eight before may begin it.
        const auto run_start = [&](std::size_t space) {
            return space > start && chars[space - 1] == L' ' ? space - 1 : space;
        };
        // Bit 0: the character before chars[at] may be white space, or is
        // not to be looked at.
        unsigned before = 1;
        while (at + 8 <= size) {
            const auto [may, spaces] = white_lanes(chars + at, ascii_words);
            const unsigned look = (may & ~spaces) | (spaces & ((may << 1) | before | (may >> 1)));
            if (look == 0) {
                before = may >> 7;
                at += 8;
                continue;
            }
            at += static_cast<std::size_t>(std::countr_zero(look));
            if (is_space(chars[at]) && !single_space(text, start, at))
                return run_start(at);
            ++at;
            before = 1;
        }
        if (at == size)
            return run_start(at);
        if (size < 8) {
            for (; at < size; ++at)
                if (is_space(chars[at]) && !single_space(text, start, at))
                    return at;
            return at;
        }
        const std::size_t base = size - 8;
        const auto first = static_cast<unsigned>(at - base);
        const auto [may, spaces] = white_lanes(chars + base, ascii_words);
        const unsigned beside = (may << 1) | (before << first) | (may >> 1) | 0x80u;
        for (unsigned look = ((may & ~spaces) | (spaces & beside)) & (0xFFu << first); look != 0;
             look &= look - 1) {
            const std::size_t lane = base + static_cast<std::size_t>(std::countr_zero(look));
            if (is_space(chars[lane]) && !single_space(text, start, lane))
                return run_start(lane);
        }
        return size;
    }
    // Where the white space that ends text[begin, end) begins.
    std::size_t trim_space(std::wstring_view text, std::size_t begin, std::size_t end) const
    {
        while (end > begin && is_space(text[end - 1]))
            --end;
        return end;
    }
    // A letter, digit or mark that is neither East Asian Wide nor Fullwidth:
    // two of them in a row are one word of an alphabetic script.
    bool is_word(wchar_t wc) const { return (flags(wc) & word_bit) != 0; }
    // Whether a grapheme cluster may end between c1 and c2, the next pair of
    // a run whose pairs are asked about in order: `state`, 0 at the run's
    // start, carries what emoji sequences and flags need to know of the
    // characters before.
    bool cluster_break(wchar_t c1, wchar_t c2, std::int32_t& state) const
    {
        // Between two characters that join no cluster, as most do, it may,
        // and a cluster's end starts the state afresh.
        if (((flags(c1) | flags(c2)) & cluster_bit) == 0) {
            state = 0;
            return true;
        }
        return cluster_break_slow(c1, c2, state);
    }
    // Whether chars[i] and chars[i - 1] may be parts of one cluster at all:
    // where neither may join one, as with most pairs, a cluster ends there
    // and the state of the pairs after it starts afresh.
    bool may_join(wchar_t c1, wchar_t c2) const
    {
        return ((flags(c1) | flags(c2)) & cluster_bit) != 0;
    }
    // Whether chars[at] goes on the grapheme cluster of chars[at - 1], with
    // the answers for the run of pairs that may join before it remembered:
    // known[i] is 0 where pair i is not asked about yet, 1 where a cluster
    // ends there and 2 where it goes on, with the state after it in
    // states[i]. Each pair is asked about once, however the pairs of a text
    // are looked at, and only those in runs that may join clusters.
    bool joins_cluster(std::wstring_view chars, std::size_t at, std::uint8_t* known,
                       std::int32_t* states) const
    {
        if (!may_join(chars[at - 1], chars[at]))
            return false;
        if (known[at] == 0) {
            std::size_t from = at;
            while (from > 1 && known[from - 1] == 0 && may_join(chars[from - 2], chars[from - 1]))
                --from;
            std::int32_t state = from > 1 && known[from - 1] != 0 ? states[from - 1] : 0;
            for (std::size_t i = from; i <= at; ++i) {
                known[i] = cluster_break_slow(chars[i - 1], chars[i], state) ? 1 : 2;
                states[i] = state;
            }
        }
        return known[at] == 2;
    }
    // Whether wc shows as itself: neither a control, a format character,
    // a separator other than a space, nor unassigned.
    bool is_visible(wchar_t wc) const { return (flags(wc) & visible_bit) != 0; }

private:
    static constexpr std::uint8_t width_mask = character_flags::width_mask;
    static constexpr std::uint8_t space_bit = character_flags::space_bit;
    static constexpr std::uint8_t word_bit = character_flags::word_bit;
    static constexpr std::uint8_t cluster_bit = character_flags::cluster_bit;
    static constexpr std::uint8_t visible_bit = character_flags::visible_bit;

    static bool cluster_break_slow(wchar_t c1, wchar_t c2, std::int32_t& state);

    // Columns of the control text[at] at column `reached`: a tab's to the
    // next tab stop, a backspace's taken back from what it strikes over.
    long long control_columns(const wchar_t* text, std::size_t at, long long reached) const
    {
        if (text[at] == L'\b' && at > 0)
            return -width(text[at - 1]);
        if (text[at] == L'\t')
            return tab_stop - reached % tab_stop;
        return width(text[at]);
    }
    // Eight characters in two vectors of four lanes, which the compiler
    // lowers to plain integers where there are none.
    using Lanes = std::int32_t __attribute__((vector_size(16)));
    using Unsigned = std::uint32_t __attribute__((vector_size(16)));
    struct Block {
        Lanes low, high;  // text[0, 4) and text[4, 8)
    };
    static Block load(const wchar_t* text)
    {
        static_assert(sizeof(wchar_t) == sizeof(std::int32_t));
        Block block;
        std::memcpy(&block.low, text, sizeof block.low);
        std::memcpy(&block.high, text + 4, sizeof block.high);
        return block;
    }
    // Whether no lane is negative.
    static bool none_negative(Lanes lanes)
    {
        std::uint64_t halves[2];
        std::memcpy(halves, &lanes, sizeof halves);
        return ((halves[0] | halves[1]) & 0x8000000080000000u) == 0;
    }
    // Bit k set where lane k of the eight is not 0.
    static unsigned lane_bits(Lanes low, Lanes high)
    {
        return or_lanes((low & Lanes{1, 2, 4, 8}) | (high & Lanes{16, 32, 64, 128}));
    }
    // Bit k set where lane k of the first eight is not 0, bit 8 + k where
    // lane k of the second is not: both in one gathering.
    static unsigned lane_bits(Lanes first_low, Lanes first_high, Lanes second_low,
                              Lanes second_high)
    {
        return or_lanes((first_low & Lanes{1, 2, 4, 8}) | (first_high & Lanes{16, 32, 64, 128}) |
                        (second_low & Lanes{0x100, 0x200, 0x400, 0x800}) |
                        (second_high & Lanes{0x1000, 0x2000, 0x4000, 0x8000}));
    }
    static unsigned or_lanes(Lanes bits)
    {
        std::uint64_t halves[2];
        std::memcpy(halves, &bits, sizeof halves);
        const std::uint64_t pairs = halves[0] | halves[1];
        return static_cast<unsigned>(pairs | (pairs >> 32));
    }
    // Whether text[0, 8) are all printable ASCII: a lane is negative where
    // its character is outside U+0020 to U+007E.
    static bool printable_ascii(const wchar_t* text)
    {
        const Block block = load(text);
        return none_negative((block.low - 0x20) | (0x7E - block.low) | (block.high - 0x20) |
                             (0x7E - block.high));
    }
    static constexpr std::uint64_t each_byte = 0x0101010101010101u;
    // Columns of text[0, 8) where none of them is a control, whose columns
    // depend on where it stands, or outside the Basic Multilingual Plane,
    // with the table's flags of text[k] in byte k of `flags`; else -1.
    int block_columns(const wchar_t* text, std::uint64_t& flags) const
    {
        const Block block = load(text);
        const auto last = static_cast<std::int32_t>(character_flags::bmp_size - 1);
        if (!none_negative((block.low - 0x20) | (last - block.low) | (block.high - 0x20) |
                           (last - block.high)))
            return -1;
        std::uint64_t found = 0;
        for (unsigned k = 0; k < 8; ++k)
            found |= std::uint64_t{bmp_[static_cast<std::uint32_t>(text[k])]} << (8 * k);
        flags = found;
        return static_cast<int>(columns_through(found) >> 56);
    }
    // Byte k: the columns of lanes 0 to k of a block's flags, at most 24.
    static std::uint64_t columns_through(std::uint64_t flags)
    {
        return (flags & (width_mask * each_byte)) * each_byte;
    }
    // The first lane of a block, by its flags, that is not white space and
    // does not fit in the `room` columns left with the lanes before it; 8
    // where none. Bit 7 of byte k stands for lane k: each byte's sum stays
    // below 0x100, so nothing carries into the next.
    static std::size_t lane_past(std::uint64_t flags, long long room)
    {
        const auto bias = static_cast<std::uint64_t>(0x7F - std::clamp(room, -1LL, 24LL));
        const std::uint64_t past = (columns_through(flags) + bias * each_byte) & (0x80 * each_byte);
        const std::uint64_t spaces = (flags & (space_bit * each_byte)) << (7 - std::countr_zero(space_bit));
        return static_cast<std::size_t>(std::countr_zero(past & ~spaces)) / 8;
    }
    // As lane_past, for eight characters of printable ASCII, a column each.
    static std::size_t ascii_lane_past(const wchar_t* text, long long room)
    {
        const unsigned past = ~space_lanes(text) & (0xFFu << std::max(room, 0LL)) & 0xFFu;
        return static_cast<std::size_t>(std::countr_zero(past | 0x100u));
    }
    // Bit k set where text[k] of text[0, 8) is U+0020.
    static unsigned space_lanes(const wchar_t* text)
    {
        const Block block = load(text);
        return lane_bits(block.low == 0x20, block.high == 0x20);
    }
    // Lanes not 0 but where the character is one of the first `ascii_words`
    // characters after the space or comes after the last white space
    // character: where it may be white space.
    static Lanes may_space(Lanes lanes, std::int32_t ascii_words)
    {
        // U+0021 moved to the smallest value, so that one signed comparison
        // finds the run after it.
        const Lanes biased =
            std::bit_cast<Lanes>(std::bit_cast<Unsigned>(lanes) + (0x80000000u - 0x21));
        const std::int32_t ascii_end = std::numeric_limits<std::int32_t>::min() + ascii_words;
        const auto last_space = static_cast<std::int32_t>(character_flags::last_space);
        return ~((biased < ascii_end) | (lanes > last_space));
    }
    // Of text[0, 8), bit k set where text[k] may be white space, as
    // may_space has it, and where it is U+0020.
    struct WhiteLanes {
        unsigned may, spaces;
    };
    static WhiteLanes white_lanes(const wchar_t* text, std::int32_t ascii_words)
    {
#if defined(__SSE2__)
        // In halves of lanes, by the processor's own narrowing and
        // gathering of sign bits, which vector extensions do not reach:
        // what narrows with saturation keeps its answer, since no value
        // past 0x7FFF may be white space and any below 0 may.
        static_assert(character_flags::last_space <= 0x7FFF);
        __m128i low, high;
        std::memcpy(&low, text, sizeof low);
        std::memcpy(&high, text + 4, sizeof high);
        const __m128i narrow = _mm_packs_epi32(low, high);
        using Halves = std::uint16_t __attribute__((vector_size(16)));
        const auto biased =
            std::bit_cast<__m128i>(std::bit_cast<Halves>(narrow) + std::uint16_t{0x8000 - 0x21});
        const __m128i ascii_word = _mm_cmplt_epi16(
            biased, _mm_set1_epi16(static_cast<std::int16_t>(-0x8000 + ascii_words)));
        const __m128i past = _mm_cmpgt_epi16(
            narrow, _mm_set1_epi16(static_cast<std::int16_t>(character_flags::last_space)));
        const __m128i spaces = _mm_cmpeq_epi16(narrow, _mm_set1_epi16(0x20));
        const auto lanes = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_packs_epi16(_mm_or_si128(ascii_word, past), spaces)));
        return {~lanes & 0xFFu, lanes >> 8};
#else
        const Block block = load(text);
        const unsigned lanes = lane_bits(may_space(block.low, ascii_words),
                                         may_space(block.high, ascii_words), block.low == 0x20,
                                         block.high == 0x20);
        return {lanes & 0xFFu, lanes >> 8};
#endif
    }
    // Whether text[at], white space, is a space between two characters that
    // are not, the first of them at `start` or after it.
    bool single_space(std::wstring_view text, std::size_t start, std::size_t at) const
    {
        return text[at] == L' ' && at > start && at + 1 < text.size() && !is_space(text[at - 1]) &&
               !is_space(text[at + 1]);
    }
    std::uint8_t flags(wchar_t wc) const
    {
        const auto c = static_cast<std::uint32_t>(wc);
        return c < character_flags::bmp_size ? bmp_[c] : look_up(wc);
    }
    std::uint8_t look_up(wchar_t wc) const;

    bool ambiguous_wide_;
    // U+0020 to U+007E take a column each, and only U+0020 is white space.
    bool plain_printable_ascii_ = true;
    const std::uint8_t* bmp_;
    std::vector<std::uint8_t> own_bmp_;  // the table with the one-byte characters narrow
};

}  // namespace kivrande::tool
