// The scanners of Characters: where a row that has reached so many columns
// ends, where white space begins and ends, eight characters at a time where
// they can be. Inline, as the layout asks them of every row; characters.h
// includes this file after the class.
#pragma once

#include "characters.h"
#include "lanes.h"

namespace kivrande::tool {

inline std::size_t Characters::fit(std::wstring_view chars, std::size_t at, long long reached,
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
            const bool ascii = ascii_next && lanes::printable_ascii(text + at);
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
                const std::size_t past = ascii ? lanes::ascii_lane_past(text + at, room)
                                               : lanes::lane_past(block_flags, room);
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

inline long long Characters::row_columns(std::wstring_view text, long long at) const
{
    // Eight at once where none is a control, as fit counts them.
    const wchar_t* chars = text.data();
    const std::size_t size = text.size();
    long long reached = at;
    std::size_t i = 0;
    while (i < size) {
        if (i + 8 <= size) {
            std::uint64_t block_flags = 0;
            const int block = block_columns(chars + i, block_flags);
            if (block >= 0) {
                reached += block;
                i += 8;
                continue;
            }
        }
        for (const std::size_t stop = std::min(i + 8, size); i < stop; ++i) {
            const auto c = static_cast<std::uint32_t>(chars[i]);
            reached += c < 0x20u ? control_columns(chars, i, reached) : width(chars[i]);
        }
    }
    return reached - at;
}

inline std::size_t Characters::skip_space(std::wstring_view text, std::size_t at) const
{
    const std::size_t size = text.size();
    while (at < size && is_space(text[at])) {
        if (text[at] == L' ' && size - at >= 8)
            at += static_cast<std::size_t>(std::countr_one(lanes::space_lanes(text.data() + at)));
        else
            ++at;
    }
    return at;
}

inline long long Characters::indent_columns(std::wstring_view text) const
{
    std::size_t spaces = 0;
    if (plain_printable_ascii_)
        while (spaces < text.size() && text[spaces] == L' ')
            ++spaces;
    const auto at = static_cast<long long>(spaces);
    return at + columns(text.substr(spaces), at);
}

inline std::size_t Characters::find_space(std::wstring_view text, std::size_t at) const
{
    const wchar_t* chars = text.data();
    const std::size_t size = text.size();
    const std::int32_t ascii_words = plain_printable_ascii_ ? 0x7E - 0x20 : 0;
    while (at + 8 <= size) {
        const unsigned may = lanes::white_lanes(chars + at, ascii_words).may | 0x100u;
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

inline std::size_t Characters::find_space_but_single(std::wstring_view text,
                                                     std::size_t at) const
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
        const auto [may, spaces] = lanes::white_lanes(chars + at, ascii_words);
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
    const auto [may, spaces] = lanes::white_lanes(chars + base, ascii_words);
    const unsigned beside = (may << 1) | (before << first) | (may >> 1) | 0x80u;
    for (unsigned look = ((may & ~spaces) | (spaces & beside)) & (0xFFu << first); look != 0;
         look &= look - 1) {
        const std::size_t lane = base + static_cast<std::size_t>(std::countr_zero(look));
        if (is_space(chars[lane]) && !single_space(text, start, lane))
            return run_start(lane);
    }
    return size;
}

template <typename Stays>
std::size_t Characters::find_space_but_single_if(std::wstring_view text, std::size_t at,
                                                 const Stays& stays) const
{
    const wchar_t* chars = text.data();
    const std::size_t size = text.size();
    const std::size_t start = at;
    const std::int32_t ascii_words = plain_printable_ascii_ ? 0x7E - 0x20 : 0;
    // Without a branch: most of the spaces of mixed text are told so.
    const auto in_words = [](wchar_t before, wchar_t after) {
        const auto c1 = static_cast<std::uint32_t>(before), c2 = static_cast<std::uint32_t>(after);
        const auto alnum = [](std::uint32_t c) {
            return static_cast<unsigned>(c - 0x30u < 10u) | static_cast<unsigned>((c | 0x20u) - 0x61u < 26u);
        };
        const auto letter = [](std::uint32_t c) {
            return static_cast<unsigned>(c - 0x3041u < 0xBAu) | static_cast<unsigned>(c - 0x4E00u < 0x5200u);
        };
        return ((static_cast<unsigned>((c1 | c2) < 0x80u)) | (alnum(c1) & letter(c2)) |
                (letter(c1) & alnum(c2))) != 0;
    };
    // Not before an overstrike, which shows another character than its
    // first.
    const auto passed = [&](std::size_t space) {
        if (!single_space(text, start, space) || (space + 2 < size && chars[space + 2] == L'\b'))
            return false;
        const wchar_t before = chars[space - 1], after = chars[space + 1];
        return in_words(before, after) || stays(before, after);
    };
    // Where a space is not passed over, the run of white space begins with
    // it, and a space that ended the eight before may begin it.
    const auto run_start = [&](std::size_t space) {
        return space > start && chars[space - 1] == L' ' ? space - 1 : space;
    };
    // Bit 0: the character before chars[at] may be white space, or is not
    // to be looked at.
    unsigned before = 1;
    while (at + 8 <= size) {
        const auto [may, spaces] = lanes::white_lanes(chars + at, ascii_words);
        // Spaces whose neighbours cannot be white space, but for the last
        // one's after it, which the next eight tell of.
        const unsigned single = spaces & ~((may << 1) | before | (may >> 1));
        unsigned look = (may & ~spaces) | (spaces & ~single);
        for (unsigned bits = single; bits != 0; bits &= bits - 1) {
            const auto lane = static_cast<unsigned>(std::countr_zero(bits));
            const std::size_t space = at + lane;
            if (space == 0 || space + 2 >= size || chars[space + 2] == L'\b' ||
                !in_words(chars[space - 1], chars[space + 1]))
                look |= 1u << lane;
        }
        look &= 0xFFu;
        if (look == 0) {
            before = may >> 7;
            at += 8;
            continue;
        }
        at += static_cast<std::size_t>(std::countr_zero(look));
        if (is_space(chars[at]) && !passed(at))
            return run_start(at);
        ++at;
        before = 1;
    }
    for (; at < size; ++at)
        if (is_space(chars[at]) && !passed(at))
            return run_start(at);
    return size;
}

inline std::size_t Characters::trim_space(std::wstring_view text, std::size_t begin,
                                          std::size_t end) const
{
    while (end > begin && is_space(text[end - 1]))
        --end;
    return end;
}

inline long long Characters::control_columns(const wchar_t* text, std::size_t at,
                                             long long reached) const
{
    if (text[at] == L'\b' && at > 0)
        return -width(text[at - 1]);
    if (text[at] == L'\t')
        return tab_stop - reached % tab_stop;
    return width(text[at]);
}

inline int Characters::block_columns(const wchar_t* text, std::uint64_t& flags) const
{
    const lanes::Block block = lanes::load(text);
    const auto last = static_cast<std::int32_t>(character_flags::bmp_size - 1);
    if (!lanes::none_negative((block.low - 0x20) | (last - block.low) | (block.high - 0x20) |
                       (last - block.high)))
        return -1;
    std::uint64_t found = 0;
    for (unsigned k = 0; k < 8; ++k)
        found |= std::uint64_t{bmp_[static_cast<std::uint32_t>(text[k])]} << (8 * k);
    flags = found;
    return static_cast<int>(lanes::columns_through(found) >> 56);
}

inline bool Characters::single_space(std::wstring_view text, std::size_t start,
                                     std::size_t at) const
{
    return text[at] == L' ' && at > start && at + 1 < text.size() && !is_space(text[at - 1]) &&
           !is_space(text[at + 1]);
}

}  // namespace kivrande::tool
