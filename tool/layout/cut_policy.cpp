// Where the folder ends a row, among the places the break rules allow: at
// the last preferred one within the width, or failing that past the width
// or at a forced cut; and how much of a row held too long goes out before
// its end is known. phrase_layout.cpp adds what --phrases prefers.
#include "folder.h"

#include "line_rules.h"
#include "seam.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string_view>

namespace kivrande::tool {

namespace {

// Enough characters for any list marker: "(123) ".
const std::size_t marker_lookahead = 8;

// What stays unwritten of a row held too long with no break near its end:
// enough to see the pairs at its edge.
const std::size_t held_tail = 64;

// How many bytes of bytes[from, to] have their high bit set: eight at a
// time, the last few from a word of which those past `to` are shifted out
// where the text has the bytes to load it, one at a time otherwise.
std::size_t high_bytes(std::string_view bytes, std::size_t from, std::size_t to)
{
    constexpr std::uint64_t high_bits = 0x8080808080808080u;
    const auto counted = [](std::uint64_t word) {
        return static_cast<std::size_t>((((word & high_bits) >> 7) * 0x0101010101010101u) >> 56);
    };
    std::size_t count = 0, at = from;
    for (; at + 8 <= to + 1; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        count += counted(word);
    }
    const std::size_t left = to + 1 - at;
    if (left > 0 && std::endian::native == std::endian::little && at + 8 <= bytes.size()) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + at, sizeof word);
        return count + counted(word << (8 * (8 - left)));
    }
    for (; at <= to; ++at)
        count += std::size_t{static_cast<unsigned char>(bytes[at])} >> 7;
    return count;
}

}  // namespace

std::size_t Folder::write_rows(const Text& text, std::size_t begin, bool ends, Ending between)
{
    for (;;) {
        if (!row_started_)
            start_row();
        if (plan_pending_) {
            plan_pending_ = false;
            phrases_.plan(text, begin, row_columns_, prefixed_ ? rest_prefix_.columns : 0, breaks_,
                          row_last_);
        }
        const std::size_t cut = row_end(text, begin, ends);
        if (cut == need_more)
            return begin;
        // Only white space after the cut: unless more of the line comes, it
        // stays at the end of the line, as it was.
        const std::size_t next = characters_.skip_space(text.chars, cut);
        if (next == text.size())
            return begin;
        write(text, begin, cut);
        end_row(between);
        begin = next;
        if (!repeats_.empty() && repeats_.at() <= begin)
            repeats_.clear();  // dropped at the break
    }
}

// Where the row ends: past a hanging mark, where a preferred break lets it
// end within the width (preferred_end), or where nothing does, past the
// width or at a forced cut. Asked once a
// row, so kept in the loop of write_rows, which alone asks it, as though it
// were written there.
[[gnu::always_inline]] inline std::size_t Folder::row_end(const Text& text, std::size_t begin,
                                                          bool ends) const
{
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    const std::size_t at = fit(text, begin, row_columns_);
    if (at == size)
        return need_more;
    // Whether a row may end at the width depends on what follows it:
    // a list marker is a few characters long.
    if (!ends && size - at < marker_lookahead)
        return need_more;

    std::size_t cut = need_more;
    // Only a mark right after the row's text hangs, not one after white
    // space, which has passed the width already.
    if (options_.hang && at > begin && is_hanging(chars[at]) &&
        !characters_.is_space(chars[at - 1]) && !break_allowed(text, begin, at)) {
        const std::size_t after = characters_.skip_space(text.chars, at + 1);
        if (after == size)
            return need_more;
        if (break_preferred(text, begin, after))
            cut = at + 1;
    }
    if (cut == need_more) {
        const std::size_t end = preferred_end(text, begin, at, row_columns_, breaks_,
                                              options_.phrases ? &phrases_ : nullptr, row_last_);
        if (end > begin)
            cut = characters_.trim_space(text.chars, begin, end);
        else
            cut = options_.run_past ? run_past(text, begin, at, ends) : forced_cut(text, begin, at);
    }
    return cut;
}

bool Folder::is_hanging(wchar_t wc)
{
    return wc == L'、' || wc == L'。' || wc == L'，' || wc == L'．' || wc == L'､' || wc == L'｡';
}

std::size_t Folder::hold(Text& text, std::size_t begin)
{
    repeats_.take(text, begin, characters_);
    const std::size_t size = text.size();
    std::size_t end = begin;
    // Repeats wait only at the end of what is left, so that what follows
    // them is never held: where the row goes on past them, they are on it.
    if (!repeats_.empty() && repeats_.at() < size)
        end = repeats_.at();
    if (size - end > held_limit) {
        // The row ends at its last break within the width or after it, so
        // what comes before a break is on it for certain. With no break
        // near the end, the row takes all but its last few characters, as
        // where they fit it would; a cluster stays whole where it can.
        const std::size_t reach = size - held_limit / 2;
        std::size_t last = size - 1;
        while (last > reach && !break_preferred(text, begin, last))
            --last;
        if (last > reach) {
            end = std::max(end, characters_.trim_space(text.chars, begin, last));
        } else {
            end = size - held_tail;
            for (std::size_t back = end; back > end - held_tail; --back) {
                if (breaks_.may_part(text.chars, back)) {
                    end = back;
                    break;
                }
            }
        }
    }
    if (end > begin)
        write_part(text, begin, end);
    if (!repeats_.empty())
        repeats_.shift(end);
    return end;
}

// The first character from `begin` on that does not fit a row that has
// `reached` columns already.
std::size_t Folder::fit(const Text& text, std::size_t begin, long long reached) const
{
    const long long room = options_.width - reached;
    const std::size_t size = text.size();
    if (text.columns_are_bytes && room > 0) {
        // The row ends at the first character that begins past the room's
        // last byte, unless that is white space. Each character is a byte
        // of ASCII or a two-byte code, in runs that only the room's end can
        // cut, so of the high bytes up to it every other one begins one.
        const std::size_t first = text.offsets[begin];
        const std::size_t last = first + static_cast<std::size_t>(room);
        if (last >= text.bytes.size())
            return size;
        const std::size_t high = high_bytes(text.bytes, first, last);
        const std::size_t past = begin + (last - first + 1 - high) + (high + 1) / 2 - 1;
        if (past == size || !characters_.is_space(text.chars[past]))
            return past;
        reached += static_cast<long long>(text.offsets[past] - first);
        begin = past;
    }
    return characters_.fit(text.chars, begin, reached, options_.width);
}

// No preferred break lets the row end within the width. A row that its
// indentation or prefix has already filled takes what follows up to the
// next break, as if it had the width to itself. Otherwise the row ends at
// the last break the rules allow, though joining the rows would not give
// its white space back; a URL or path that does not fit a row by itself
// breaks where such tokens do, and anything else at the width, never inside
// a cluster.
std::size_t Folder::forced_cut(const Text& text, std::size_t begin, std::size_t at) const
{
    const std::wstring_view chars = text.chars;
    if (at == begin && row_written_)
        return begin;
    if (at == begin && row_columns_ > 0) {
        const std::size_t end = fit(text, begin, 0);
        if (end == chars.size())
            return need_more;
        for (const bool preferred : {true, false}) {
            const std::size_t last = last_break(text, begin, end, preferred);
            if (last > begin)
                return characters_.trim_space(chars, begin, last);
        }
        at = end;
    }
    const std::size_t last = last_break(text, begin, at, false);
    if (last > begin)
        return characters_.trim_space(chars, begin, last);
    // Inside the token: a "?" after white space is a character the rules
    // keep from a row's start, not a place in a URL.
    for (std::size_t s = at; s > begin + 1; --s)
        if (is_token_break(chars[s - 1], chars[s]) && !characters_.is_space(chars[s]) &&
            !characters_.is_space(chars[s - 1]) && breaks_.may_part(chars, s) &&
            !(breaks_.strict() && kept_together(chars[s - 1], chars[s])))
            return s;
    // At the width, but not inside a cluster, and where it can be, not
    // before ")" or "、" nor after "(" or "「".
    std::size_t cut = at;
    while (cut > begin + 1 && !breaks_.may_part(chars, cut))
        --cut;
    const auto keeps = [&](std::size_t back, bool all) {
        const wchar_t c1 = chars[back - 1], c2 = chars[back];
        if (!breaks_.may_part(chars, back))
            return true;
        if (!all)
            return breaks_.strict() && inseparable(c1, c2);
        return breaks_.ascii_rule_holds(c1, c2) ||
               (breaks_.strict() && (kept_together(c1, c2) || breaks_.opens_word(chars, begin, back)));
    };
    // Failing every rule, at least not inside —— or …….
    const std::size_t at_width = cut;
    for (const bool all : {true, false}) {
        if (at_width <= begin)
            break;
        std::size_t back = at_width;
        while (back > begin + 1 && keeps(back, all))
            --back;
        if (back > begin && !keeps(back, all)) {
            cut = back;
            break;
        }
    }
    if (cut > begin + 1 || (cut == begin + 1 && breaks_.may_part(chars, cut)))
        return std::max(characters_.trim_space(text.chars, begin, cut), begin + 1);
    // Not even one cluster fits: it stands on a row of its own.
    cut = begin + 1;
    while (cut < chars.size() && !breaks_.may_part(chars, cut))
        ++cut;
    return cut == chars.size() ? need_more : cut;
}

// A row that its indentation or prefix has already filled takes what
// follows up to its last preferred break within the width, as if it had
// the width to itself, as forced_cut has it.
std::size_t Folder::run_past(const Text& text, std::size_t begin, std::size_t at, bool ends) const
{
    const std::wstring_view chars = text.chars;
    if (at == begin && row_columns_ > 0 && !row_written_) {
        const std::size_t end = fit(text, begin, 0);
        if (end == chars.size())
            return need_more;
        const std::size_t last = last_break(text, begin, end, true);
        if (last > begin)
            return characters_.trim_space(chars, begin, last);
        at = end;
    }
    // Whether a row may end before a character depends on what follows it,
    // a list marker being a few characters long.
    const std::size_t limit = ends ? chars.size() : chars.size() - std::min(chars.size(), marker_lookahead);
    for (std::size_t next = std::max(at, begin) + 1; next < limit; ++next)
        if (break_preferred(text, begin, next))
            return characters_.trim_space(chars, begin, next);
    return need_more;
}

}  // namespace kivrande::tool
