#include "layout.h"

#include "ascii.h"
#include "line_rules.h"
#include "seam.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string_view>

namespace kivrande::tool {

namespace {

const std::size_t need_more = std::numeric_limits<std::size_t>::max();
// Enough characters for any list marker: "(123) ".
const std::size_t marker_lookahead = 8;

// What stays unwritten of a row held too long with no break near its end:
// enough to see the pairs at its edge.
const std::size_t held_tail = 64;

// Where a URL or a path may break when nothing else fits: after "/" or
// "-", before "?", "&", "#" or "=".
bool is_token_break(wchar_t before, wchar_t after)
{
    return before == L'/' || before == L'-' || after == L'?' || after == L'&' || after == L'#' ||
           after == L'=';
}

// A list of ASCII characters as a set, since one is looked in for every
// pair a row may end at.
class AsciiSet {
public:
    explicit AsciiSet(std::wstring_view list)
    {
        for (const wchar_t wc : list)
            bits_[static_cast<std::uint32_t>(wc) >> 6] |= std::uint64_t{1} << (wc & 63);
    }
    // For `c` below 0x80.
    bool has(std::uint32_t c) const { return (bits_[c >> 6] >> (c & 63) & 1) != 0; }

private:
    std::uint64_t bits_[2] = {};
};

bool is_ascii_alnum(wchar_t wc)
{
    return (wc >= L'a' && wc <= L'z') || (wc >= L'A' && wc <= L'Z') || (wc >= L'0' && wc <= L'9');
}

// Where the run of white space that ends before chars[at] begins.
std::size_t space_run_start(const Characters& characters, std::wstring_view chars,
                            std::size_t begin, std::size_t at)
{
    while (at > begin && characters.is_space(chars[at - 1]))
        --at;
    return at;
}

}  // namespace

// Whether a row may end between chars[at - 1] and chars[at] as far as the
// characters go: not inside a cluster, nor on either side of a backspace.
bool Folder::parts(std::wstring_view chars, std::size_t at) const
{
    return chars[at] != L'\b' && chars[at - 1] != L'\b' && !joins_cluster(chars, at);
}

bool Folder::ascii_rule_holds(wchar_t c1, wchar_t c2) const
{
    // Asked about every pair a row may end at: each list is looked in only
    // for characters of its range.
    if (!options_.strict)
        return false;
    static const AsciiSet no_start(ascii_no_start), no_end(ascii_no_end);
    const auto a = static_cast<std::uint32_t>(c1), b = static_cast<std::uint32_t>(c2);
    if (is_ascii(c1) && no_end.has(a))
        return true;
    if (is_ascii(c2))
        return no_start.has(b);
    // Two characters: looked through in place rather than by a call.
    return b >= 0x30A0 && std::find(tool_no_start.begin(), tool_no_start.end(), c2) != tool_no_start.end();
}

Folder::Folder(const FoldOptions& options, const Rules& rules, const Characters& characters,
               Writer& writer)
    : options_(options), rules_(rules), characters_(characters), writer_(writer)
{
}

// Kept from the paragraph before, which reset() leaves as they are: most
// paragraphs have the prefixes of the one before (none, mostly), which
// then cost no copy; others are copied into the storage those had.
void Folder::set_prefixes(const RowPrefix& first, const RowPrefix& rest)
{
    prefixed_ = true;
    const auto same = [](const RowPrefix& a, const RowPrefix& b) {
        return a.columns == b.columns && a.text.chars == b.text.chars &&
               a.text.bytes == b.text.bytes && a.text.offsets == b.text.offsets;
    };
    if (!same(first_prefix_, first))
        first_prefix_ = first;
    if (!same(rest_prefix_, rest))
        rest_prefix_ = rest;
}

void Folder::reset()
{
    prefixed_ = false;
    line_start_ = first_row_ = true;
    row_started_ = false;
    row_columns_ = 0;
    row_written_ = false;
    row_last_.reset();
    repeats_.clear();
    planned_end_.clear();
    plan_pending_ = false;
}

void Folder::abandon_line()
{
    repeats_.write(writer_);
    reset();
}

// Whether a row may end before text[at]. Characters around white space keep
// their line rules, so that a space cannot carry a closing bracket to the
// start of a row.
bool Folder::break_allowed(const Text& text, std::size_t begin, std::size_t at) const
{
    const std::wstring_view chars = text.chars;
    if (characters_.is_space(chars[at]))
        return false;  // white space is broken after, where it ends
    const wchar_t after = shown_at(chars, at);
    const wchar_t before = chars[at - 1];
    if (!characters_.is_space(before)) {
        if (within_word(before, after))
            return false;
        if (!parts(chars, at))
            return false;
        if (options_.strict && (inseparable(before, after) || opens_word(chars, begin, at)))
            return false;
        return !ascii_rule_holds(before, after) &&
               rules_.binding(before, after) < KIVRANDE_BIND_NEVER;
    }
    const std::size_t first = space_run_start(characters_, chars, begin, at);
    // Before the text at hand, the row may have more of its own.
    if (first == begin && !row_last_)
        return false;
    const wchar_t c1 = first > begin ? chars[first - 1] : *row_last_;
    // Even across white space, no ")" at a row's start and no "(" at its
    // end; but a dotfile's name (.fetchmailrc) may begin a row.
    if (ascii_rule_holds(c1, after) && !(after == L'.' && at + 1 < chars.size() &&
                                         is_ascii_alnum(chars[at + 1])))
        return false;
    return (is_ascii(c1) && is_ascii(after)) || rules_.binding(c1, after) < KIVRANDE_BIND_NEVER;
}

// Where the character before is no quotation mark, the one after begins no
// list marker nor quote prefix, and the two join no cluster, whether the row
// may end between them by preference follows from the pair alone:
// break_preferred looks at nothing else of the text then.
bool Folder::pair_decides(wchar_t before, wchar_t after) const
{
    return before != L'"' && before != L'\'' && after != L'>' && !may_begin_list_marker(after) &&
           !characters_.may_join(before, after);
}

// So it does after white space, from the character before the white space,
// where the one after begins no list marker, quote prefix nor dotfile's
// name.
bool Folder::spaced_pair_decides(wchar_t after)
{
    return after != L'>' && after != L'.' && !may_begin_list_marker(after);
}

// The answers where the pair decides are remembered with it: they follow
// from the module and the line rules, the same for every row of a run.
bool Folder::break_preferred(const Text& text, std::size_t begin, std::size_t at) const
{
    const std::wstring_view chars = text.chars;
    // shown_at(chars, at) is chars[at] unless a backspace follows it; a
    // place at the text's start depends on the row before it.
    if (at > begin && (at + 2 >= chars.size() || chars[at + 1] != L'\b')) {
        const std::size_t first = space_run_start(characters_, chars, begin, at);
        if (first > begin) {
            const bool spaced = first < at;
            const wchar_t before = chars[first - 1], after = chars[at];
            BreakMemo::Answer known = memo_.answer(before, after, spaced);
            if (known == BreakMemo::unknown) {
                known = !(spaced ? spaced_pair_decides(after) : pair_decides(before, after))
                            ? BreakMemo::pair_does_not_decide
                        : break_preferred_here(text, begin, at) ? BreakMemo::preferred_break
                                                                 : BreakMemo::no_preferred_break;
                memo_.remember(before, after, spaced, known);
            }
            if (known != BreakMemo::pair_does_not_decide)
                return known == BreakMemo::preferred_break;
        }
    }
    return break_preferred_here(text, begin, at);
}

bool Folder::break_preferred_here(const Text& text, std::size_t begin, std::size_t at) const
{
    if (!break_allowed(text, begin, at))
        return false;
    const std::wstring_view chars = text.chars;
    // Filled again, a row that begins with a list marker or a quote prefix
    // would start a paragraph.
    if (list_marker_length(chars.substr(at), characters_) > 0)
        return false;
    if (quote_prefix_length(chars.substr(at), characters_) > 0)
        return false;
    const std::size_t first = space_run_start(characters_, chars, begin, at);
    const bool taken_space = first < at;
    const wchar_t c1 = first > begin ? chars[first - 1] : *row_last_;
    return (*seam(rules_, c1, shown_at(chars, at)) == L' ') == taken_space;
}

// Searched backwards from the width, so that the module is asked about a
// few pairs per row rather than about every one.
std::size_t Folder::last_break(const Text& text, std::size_t begin, std::size_t at,
                               bool preferred) const
{
    const std::wstring_view chars = text.chars;
    for (; at > begin; --at) {
        // Most of a Latin row's end is a word, passed over at once.
        if (within_word(chars[at - 1], shown_at(chars, at)))
            continue;
        if (preferred ? break_preferred(text, begin, at) : break_allowed(text, begin, at))
            break;
    }
    return at;
}

// Whether chars[at - 1] is a " or ' that opens a quotation, which goes with
// the word after it: after white space, or after Japanese text where the
// row has an even number of the mark before it (an odd one closes).
bool Folder::opens_word(std::wstring_view chars, std::size_t begin, std::size_t at) const
{
    const wchar_t quote = chars[at - 1], after = chars[at];
    if ((quote != L'"' && quote != L'\'') || characters_.is_space(after) ||
        (is_ascii(after) && !is_ascii_alnum(after)))
        return false;
    if (at < 2 || characters_.is_space(chars[at - 2]))
        return true;
    const wchar_t lead = chars[at - 2];
    if (is_ascii(lead) || characters_.is_word(lead))
        return false;  // it's, l'été: inside a word
    return std::count(chars.begin() + static_cast<std::ptrdiff_t>(begin),
                      chars.begin() + static_cast<std::ptrdiff_t>(at - 1), quote) % 2 == 0;
}

bool Folder::is_hanging(wchar_t wc) const
{
    return wc == L'、' || wc == L'。' || wc == L'，' || wc == L'．' || wc == L'､' || wc == L'｡';
}

namespace {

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
            !characters_.is_space(chars[s - 1]) && parts(chars, s) &&
            !(options_.strict && kept_together(chars[s - 1], chars[s])))
            return s;
    // At the width, but not inside a cluster, and where it can be, not
    // before ")" or "、" nor after "(" or "「".
    std::size_t cut = at;
    while (cut > begin + 1 && !parts(chars, cut))
        --cut;
    const auto keeps = [&](std::size_t back, bool all) {
        const wchar_t c1 = chars[back - 1], c2 = chars[back];
        if (!parts(chars, back))
            return true;
        if (!all)
            return options_.strict && inseparable(c1, c2);
        return ascii_rule_holds(c1, c2) ||
               (options_.strict && (kept_together(c1, c2) || opens_word(chars, begin, back)));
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
    if (cut > begin + 1 || (cut == begin + 1 && parts(chars, cut)))
        return std::max(characters_.trim_space(text.chars, begin, cut), begin + 1);
    // Not even one cluster fits: it stands on a row of its own.
    cut = begin + 1;
    while (cut < chars.size() && !parts(chars, cut))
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

void Folder::start_row()
{
    row_started_ = true;
    row_columns_ = 0;
    if (!prefixed_)
        return;
    const RowPrefix& prefix = first_row_ ? first_prefix_ : rest_prefix_;
    if (prefix.text.size() > 0)
        writer_.slice(prefix.text, 0, prefix.text.size());
    row_columns_ = prefix.columns;
}

void Folder::end_row(Ending ending)
{
    writer_.end_row(ending);
    row_started_ = false;
    row_columns_ = 0;
    row_written_ = false;
    row_last_.reset();
    first_row_ = false;
}

// The rows of a line begin where a cluster does, so a text fed begins one.
// The states are read only where the answers are known, so only grow.
void Folder::forget_clusters(std::size_t size)
{
    // Only what was asked about is cleared, as most text asks about nothing.
    std::fill_n(joins_.begin(), std::min(asked_, joins_.size()), 0);
    asked_ = 0;
    if (joins_.size() < size) {
        joins_.resize(size);
        cluster_states_.resize(size);
    }
}

void Folder::write(const Text& text, std::size_t begin, std::size_t end)
{
    repeats_.write_once(writer_, text, begin, end);
}

void Folder::write_part(const Text& text, std::size_t begin, std::size_t end)
{
    const bool with_repeats = !repeats_.empty() && repeats_.at() > begin && repeats_.at() <= end;
    row_columns_ += characters_.columns(std::wstring_view(text.chars).substr(begin, end - begin),
                                        row_columns_) +
                    (with_repeats ? repeats_.columns(characters_) : 0);
    write(text, begin, end);
    const std::size_t last = characters_.trim_space(text.chars, begin, end);
    if (last > begin)
        row_last_ = text.chars[last - 1];
    row_written_ = true;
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
                if (parts(text.chars, back)) {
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

std::size_t Folder::feed(Text& text, bool ends, Ending ending, Ending between)
{
    forget_clusters(text.size());
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    std::size_t begin = 0;
    const auto finish_line = [&](std::size_t from) {
        write(text, from, size);
        repeats_.clear();
        end_row(ending);
        line_start_ = true;
        first_row_ = true;
        return size;
    };
    if (line_start_ && !prefixed_) {
        // The line's indentation stays with what it indents, and a line of
        // white space alone stays as it was.
        if (!row_started_)
            start_row();
        begin = characters_.skip_space(chars, 0);
        row_columns_ += characters_.columns(chars.substr(0, begin), row_columns_);
        writer_.slice(text, 0, begin);
        if (begin == size) {
            if (ends)
                return finish_line(size);
            return size;
        }
    }
    line_start_ = false;
    if (options_.phrases)
        read_phrases(text, ends);
    for (;;) {
        if (!row_started_)
            start_row();
        if (plan_pending_)
            plan_rows(text, begin, row_columns_);
        const std::size_t at = fit(text, begin, row_columns_);
        if (at == size)
            return ends ? finish_line(begin) : hold(text, begin);
        // Whether a row may end at the width depends on what follows it:
        // a list marker is a few characters long.
        if (!ends && size - at < marker_lookahead)
            return hold(text, begin);

        std::size_t cut = need_more;
        // Only a mark right after the row's text hangs, not one after white
        // space, which has passed the width already.
        if (options_.hang && at > begin && is_hanging(chars[at]) &&
            !characters_.is_space(chars[at - 1]) && !break_allowed(text, begin, at)) {
            const std::size_t after = characters_.skip_space(text.chars, at + 1);
            if (after == size)
                return ends ? finish_line(begin) : hold(text, begin);
            if (break_preferred(text, begin, after))
                cut = at + 1;
        }
        if (cut == need_more && !planned_end_.empty()) {
            const std::size_t planned = planned_break(text, begin, at);
            if (planned != need_more)
                cut = characters_.trim_space(text.chars, begin, planned);
        }
        if (cut == need_more) {
            std::size_t last = last_break(text, begin, at, true);
            if (last > begin) {
                if (options_.phrases)
                    last = prefer_phrase(text, begin, last);
                cut = characters_.trim_space(text.chars, begin, last);
            } else {
                cut = options_.run_past ? run_past(text, begin, at, ends) : forced_cut(text, begin, at);
                if (cut == need_more)
                    return ends ? finish_line(begin) : hold(text, begin);
            }
        }
        const std::size_t next = characters_.skip_space(text.chars, cut);
        if (next == size) {
            // Only white space after the cut: unless more of the line comes,
            // it stays at the end of the line, as it was.
            return ends ? finish_line(begin) : hold(text, begin);
        }
        write(text, begin, cut);
        end_row(between);
        begin = next;
        if (!repeats_.empty() && repeats_.at() <= begin)
            repeats_.clear();  // dropped at the break
    }
}

}  // namespace kivrande::tool
