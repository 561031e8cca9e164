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
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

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
    // Columns of `text` from column `at` as fit counts them: a backspace
    // takes back the column of the character it strikes over.
    long long row_columns(std::wstring_view text, long long at = 0) const;
    // The first of chars[at, size) that would take a row that has `reached`
    // columns past `columns`. White space may pass the width: it goes
    // at the break. A backspace takes back the column of the character it
    // strikes over.
    std::size_t fit(std::wstring_view chars, std::size_t at, long long reached,
                    long long columns) const;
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
    std::size_t skip_space(std::wstring_view text, std::size_t at) const;
    // columns(text), where text begins with spaces, as indentation mostly
    // does, by their number.
    long long indent_columns(std::wstring_view text) const;
    // The first position from `at` on that is white space. Eight at a
    // time, by their values: printable ASCII other than the space, and what
    // comes after the last white space character, is not; the table answers
    // for the first of the eight that may be, and the search goes on after
    // it. A Latin word and the space after it mostly take one step, and
    // Japanese text, with few spaces, goes on eight at a time.
    std::size_t find_space(std::wstring_view text, std::size_t at) const;
    // As find_space, but passing over each space (U+0020) that stands
    // between two characters that are not white space, the first of them
    // at `at` or after it: where words go one space apart, as they mostly
    // do, a line takes a single search. Eight at a time, where no space of
    // the eight has a neighbour that may be white space, and none of the
    // others may be; else the first that may is looked at on its own. A
    // space that ends the eight is told from what begins the next eight,
    // and the last eight of the text are looked at together, the lanes
    // before `at` left out, so that how many there are costs no guess.
    std::size_t find_space_but_single(std::wstring_view text, std::size_t at) const;
    // As find_space_but_single, but passing over only a single space
    // between two ASCII characters, between an ASCII letter or digit and a
    // kana or kanji either way round (U+3041 to U+30FA, U+4E00 to U+9FFF),
    // and where `stays(before, after)` holds of the characters on either
    // side: the others are found. The first three are told eight at a time
    // where a single space stands among the eight, from the characters on
    // either side, `stays` asked of the rest.
    template <typename Stays>
    std::size_t find_space_but_single_if(std::wstring_view text, std::size_t at,
                                         const Stays& stays) const;
    // Where the white space that ends text[begin, end) begins.
    std::size_t trim_space(std::wstring_view text, std::size_t begin, std::size_t end) const;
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
    long long control_columns(const wchar_t* text, std::size_t at, long long reached) const;
    // Columns of text[0, 8) where none of them is a control, whose columns
    // depend on where it stands, or outside the Basic Multilingual Plane,
    // with the table's flags of text[k] in byte k of `flags`; else -1.
    int block_columns(const wchar_t* text, std::uint64_t& flags) const;
    // Whether text[at], white space, is a space between two characters that
    // are not, the first of them at `start` or after it.
    bool single_space(std::wstring_view text, std::size_t start, std::size_t at) const;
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

// The definitions of the scanners, inline, as the layout asks them of
// every row.
#include "character_scans.h"
