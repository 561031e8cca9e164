// Where the folder ends a row, among the places the break rules allow: at
// the last one within the width, or an earlier one that joining undoes
// where the row stays full enough, or failing that past the width or at a
// forced cut; and how much of a row held too long goes out before its end
// is known. phrase_layout.cpp adds what --phrases prefers.
#include "folder.h"

#include "ascii.h"
#include "japanese.h"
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
    known_begin_ = need_more;
    if (held_row_end_ != need_more) {
        // The text held begins with a row that waited for the next.
        known_begin_ = begin;
        known_end_ = begin + held_row_end_;
        held_row_end_ = need_more;
    }
    for (;;) {
        if (!row_started_)
            start_row();
        if (plan_pending_) {
            plan_rows(text, begin, row_columns_);
            known_begin_ = need_more;  // the plan ends the rows
        }
        std::size_t cut = begin == known_begin_ ? known_end_ : row_end(text, begin, ends);
        known_begin_ = need_more;
        if (cut == need_more)
            return begin;
        // Only white space after the cut: unless more of the line comes, it
        // stays at the end of the line, as it was.
        std::size_t next = characters_.skip_space(text.chars, cut);
        if (next == text.size())
            return begin;
        // Each row is laid out with the next, whose end is kept for it.
        if (planned_end_.empty() && !row_written_) {
            const std::size_t paired = paired_end(text, begin, cut, next, ends);
            if (paired == need_more) {
                held_row_end_ = cut - begin;
                held_next_ = next - begin;
                return begin;
            }
            if (paired != cut) {
                cut = paired;
                next = characters_.skip_space(text.chars, cut);
            }
        }
        write(text, begin, cut);
        end_row(between);
        begin = next;
        if (!repeats_.empty() && repeats_.at() <= begin)
            repeats_.clear();  // dropped at the break
    }
}

// The end of the row from chars[begin], which ends at `cut` by itself,
// laid out with the row after it, which begins at `next`: need_more where
// the row waits for that row's end. The next row's end is kept in
// known_end_.
std::size_t Folder::paired_end(const Text& text, std::size_t begin, std::size_t cut,
                               std::size_t next, bool ends)
{
    known_begin_ = next;
    known_end_ = fresh_row_end(text, next, ends);
    if (known_end_ == need_more ? !waits(text, begin, ends)
                                : !may_be_loose(text.chars, known_end_, last_fit_))
        return cut;
    return balanced_end(text, begin, cut, next, ends);
}

// Where a row that begins at chars[begin] after the row at hand ends, with
// nothing of it written yet. Asked once a row, so kept in the loop of
// write_rows, as row_end is.
[[gnu::always_inline]] inline std::size_t Folder::fresh_row_end(const Text& text,
                                                                std::size_t begin, bool ends)
{
    const long long columns = row_columns_;
    const std::optional<wchar_t> last = row_last_;
    row_columns_ = prefixed_ ? rest_prefix_.columns : 0;
    row_last_.reset();
    const std::size_t end = row_end(text, begin, ends);
    row_columns_ = columns;
    row_last_ = last;
    return end;
}

// Whether a row whose text does not show the end of the row after it
// waits for more of the line: only what hold() keeps whole may, since past
// held_limit, or after a long run of white space, it writes the row on
// with what follows.
bool Folder::waits(const Text& text, std::size_t begin, bool ends) const
{
    return !ends && repeats_.empty() && text.size() - begin <= held_limit;
}

// The row from chars[begin] ends at `cut`; the next, which begins at
// `next`, ends at known_end_, and may be loose. Where it is, and is not the
// line's last, the row ends instead at the last earlier place that joining
// undoes (with --phrases, one that cuts no more of a phrase) where it stays
// more than three quarters full and the next is then not loose: the two
// rows are laid out together. A few such places are tried, each with a row
// after it, so a row costs a few rows' questions at most. need_more where
// the text does not show the next row's end yet and the row waits for it,
// so that the rows are the same however the line comes in.
std::size_t Folder::balanced_end(const Text& text, std::size_t begin, std::size_t cut,
                                 std::size_t next, bool ends)
{
    const std::wstring_view chars = text.chars;
    if (known_end_ == need_more)
        return need_more;
    if (characters_.skip_space(chars, known_end_) == chars.size())
        return cut;
    const long long next_columns = fresh_row_columns(chars, next, known_end_);
    if (!is_loose(next_columns))
        return cut;
    const int harm = options_.phrases ? phrases_.harm(chars, cut) : 0;
    // The columns of chars[begin, at), the white space before `at` too.
    const long long cut_columns = row_columns(chars, begin, cut);
    long long reached = cut_columns;
    // A row that begins earlier reaches the width earlier, so it mostly has
    // no more than what it takes from this one, the white space at the
    // break and what the next row had: places that give it too little to
    // be more than three quarters full are passed over. With --phrases,
    // which may end the next row well before the width, each is tried.
    const long long gained = next_columns + row_columns(chars, begin, next) - cut_columns;
    int tried = 0;
    for (std::size_t at = cut; at-- > begin + 1 && tried < balance_tries;) {
        reached = chars[at] == L'\t' ? row_columns(chars, begin, at)
                                     : reached - characters_.width(chars[at]);
        if (is_loose(reached))
            break;
        if ((!options_.phrases && is_loose(gained + cut_columns - reached)) ||
            characters_.is_space(chars[at]) || breaks_.within_word(chars[at - 1], shown_at(chars, at)) ||
            break_kind(text, begin, at) != BreakRules::Kind::undone ||
            (options_.phrases && phrases_.harm(chars, at) > harm))
            continue;
        const std::size_t end = characters_.trim_space(chars, begin, at);
        if (is_loose(row_columns(chars, begin, end)))
            break;
        ++tried;
        const std::size_t moved = characters_.skip_space(chars, end);
        const std::size_t moved_end = fresh_row_end(text, moved, ends);
        // With the line's end, the rest fits the next row: it is the last.
        if (moved_end == need_more && ends) {
            known_begin_ = moved;
            known_end_ = need_more;
            return end;
        }
        if (moved_end == need_more)
            return waits(text, begin, ends) ? need_more : cut;
        if (characters_.skip_space(chars, moved_end) == chars.size() ||
            !is_loose(fresh_row_columns(chars, moved, moved_end))) {
            known_begin_ = moved;
            known_end_ = moved_end;
            return end;
        }
    }
    return cut;
}

// The row reaches the width but for a column (where a wide character did
// not fit) and the characters from its end to `at`, the first past the
// width: it may be loose only where these could take a quarter of the
// width, at a column each in ASCII, two beyond it, a tab at its widest.
bool Folder::may_be_loose(std::wstring_view chars, std::size_t end, std::size_t at) const
{
    long long unused = 1;
    for (std::size_t i = end; i < at && unused * 4 < options_.width; ++i)
        unused += chars[i] == L'\t' ? tab_stop : is_ascii(chars[i]) ? 1 : 2;
    return unused * 4 >= options_.width;
}

long long Folder::fresh_row_columns(std::wstring_view chars, std::size_t begin, std::size_t end) const
{
    const long long start = prefixed_ ? rest_prefix_.columns : 0;
    const std::size_t last = characters_.trim_space(chars, begin, end);
    return start + characters_.columns(chars.substr(begin, last - begin), start);
}

// Where the row ends: where the plan has it, or at the last break within
// the width (past a hanging mark where one hangs; with --phrases, at an end
// of a phrase before it where the row stays full enough; else before it,
// where joining would undo the break and it would not, as long as the row
// stays full enough), or where nothing lets it end within the width, past
// the width or at a forced cut. Asked once a row, so kept in the loop of
// write_rows, which alone asks it, as though it were written there.
[[gnu::always_inline]] inline std::size_t Folder::row_end(const Text& text, std::size_t begin,
                                                          bool ends) const
{
    using Kind = BreakRules::Kind;
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    const std::size_t at = fit(text, begin, row_columns_);
    last_fit_ = at;
    if (at == size)
        return need_more;
    // Whether a row may end at the width depends on what follows it:
    // a list marker is a few characters long.
    if (!ends && size - at < marker_lookahead)
        return need_more;

    std::size_t last = begin;
    Kind kind = Kind::none;  // of the break at `last`
    // Only a mark right after the row's text hangs, not one after white
    // space, which has passed the width already.
    if (options_.hang && at > begin && is_hanging(chars[at]) &&
        !characters_.is_space(chars[at - 1]) && !break_allowed(text, begin, at)) {
        const std::size_t after = characters_.skip_space(text.chars, at + 1);
        if (after == size)
            return need_more;
        kind = break_kind(text, begin, after);
        if (kind >= Kind::not_undone)
            last = after;
    }
    if (last == begin && !planned_end_.empty()) {
        const std::size_t planned = planned_break(text, begin, at);
        if (planned != need_more)
            return characters_.trim_space(text.chars, begin, planned);
    }
    if (last == begin)
        last = last_break(text, begin, at, Kind::not_undone, &kind);
    if (last == begin)
        return options_.run_past ? run_past(text, begin, at, ends) : forced_cut(text, begin, at);
    if (options_.phrases) {
        last = prefer_phrase(text, begin, last, kind);
    } else {
        if (kind != Kind::undone)
            last = prefer_undone(text, begin, last);
        last = keep_katakana_word(text, begin, last);  // FOLD16
    }
    if (!options_.run_past && is_ascii(chars[last]))
        if (const std::size_t in_token = token_start_cut(text, begin, last, at); in_token != 0)
            return in_token;
    return characters_.trim_space(text.chars, begin, last);
}

void Folder::take_rows(const Text& text, long long rest_columns)
{
    reset();
    prefixed_ = true;
    rest_prefix_.columns = rest_columns;
    breaks_.forget_clusters(text.size());
}

void Folder::take_phrases(const Text& text, bool whole, long long first_columns)
{
    read_phrases(text, whole);
    if (plan_pending_)
        plan_rows(text, 0, first_columns);
}

std::size_t Folder::row_end_at(const Text& text, std::size_t begin, long long columns, bool ends)
{
    row_columns_ = columns;
    const std::size_t cut = row_end(text, begin, ends);
    if (cut == need_more || !planned_end_.empty())
        return cut;
    const std::size_t next = characters_.skip_space(text.chars, cut);
    return next == text.size() ? cut : paired_end(text, begin, cut, next, ends);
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
    if (end > begin) {
        write_part(text, begin, end);
        held_row_end_ = need_more;
    }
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

// Searched backwards from the width, so that the module is asked about a
// few pairs per row rather than about every one.
std::size_t Folder::last_break(const Text& text, std::size_t begin, std::size_t at,
                               BreakRules::Kind least, BreakRules::Kind* found) const
{
    const std::wstring_view chars = text.chars;
    for (; at > begin; --at) {
        // Most of a Latin row's end is a word, passed over at once.
        if (breaks_.within_word(chars[at - 1], shown_at(chars, at)))
            continue;
        const BreakRules::Kind kind = break_kind(text, begin, at);
        if (kind >= least) {
            if (found != nullptr)
                *found = kind;
            break;
        }
    }
    return at;
}

std::size_t Folder::prefer_undone(const Text& text, std::size_t begin, std::size_t last) const
{
    using Kind = BreakRules::Kind;
    const std::wstring_view chars = text.chars;
    // The columns of chars[begin, at), the white space before `at` too, so
    // never fewer than the row ending there has.
    long long reached = row_columns(chars, begin, last);
    for (std::size_t at = last - 1; at > begin; --at) {
        reached = chars[at] == L'\t' ? row_columns(chars, begin, at)
                                     : reached - characters_.width(chars[at]);
        if (!full_enough(reached))
            break;
        if (characters_.is_space(chars[at]) || breaks_.within_word(chars[at - 1], shown_at(chars, at)) ||
            break_kind(text, begin, at) != Kind::undone)
            continue;
        const std::size_t end = characters_.trim_space(chars, begin, at);
        if (end != at && !full_enough(row_columns(chars, begin, end)))
            break;
        // Where the next row could not take what follows `last` either, a
        // row ends there anyway: passed over here, it would end the next
        // row, and filled again the seam there would move this row's end.
        return options_.keeps_seams && breaks_anyway(text, at, last) ? last : at;
    }
    return last;
}

// A row that would end inside a katakana word ends before the word
// instead, at a place that joining undoes, where it stays more than three
// quarters full: a katakana word is a word, as a Latin one is.
std::size_t Folder::keep_katakana_word(const Text& text, std::size_t begin, std::size_t last) const
{
    const std::wstring_view chars = text.chars;
    if (!is_katakana(chars[last - 1]) || !is_katakana(chars[last]))
        return last;
    const auto loose = [&](long long columns) { return columns * 4 <= 3LL * options_.width; };
    long long reached = row_columns(chars, begin, last);
    for (std::size_t at = last - 1; at > begin; --at) {
        reached = chars[at] == L'\t' ? row_columns(chars, begin, at)
                                     : reached - characters_.width(chars[at]);
        if (loose(reached))
            break;
        if ((is_katakana(chars[at - 1]) && is_katakana(chars[at])) || characters_.is_space(chars[at]) ||
            breaks_.within_word(chars[at - 1], shown_at(chars, at)) ||
            break_kind(text, begin, at) != BreakRules::Kind::undone)
            continue;
        const std::size_t end = characters_.trim_space(chars, begin, at);
        return end != at && loose(row_columns(chars, begin, end)) ? last : at;
    }
    return last;
}

// Whether a row that begins after `from` (its white space dropped) could
// not end between `last` and the first break after it, nor take it whole:
// a stretch too wide for it follows `last`. The text's end counts as a
// break.
bool Folder::breaks_anyway(const Text& text, std::size_t from, std::size_t last) const
{
    const std::wstring_view chars = text.chars;
    const std::size_t start = characters_.skip_space(chars, from);
    const long long room = options_.width - (prefixed_ ? rest_prefix_.columns : 0);
    long long columns = characters_.columns(chars.substr(start, last - start));
    for (std::size_t at = last; at < chars.size(); ++at) {
        if (at > last && !characters_.is_space(chars[at]) &&
            !breaks_.within_word(chars[at - 1], shown_at(chars, at)) &&
            breaks_.kind(text, start, at, row_last_) >= BreakRules::Kind::not_undone)
            return false;
        columns += characters_.columns(chars[at], columns);
        if (columns > room && !characters_.is_space(chars[at]))
            return true;
    }
    return false;
}

// No break lets the row end within the width but where the row after it
// would read as a list item or a quote. A row that its indentation or
// prefix has already filled takes what follows up to the next break, as if
// it had the width to itself. Otherwise the row ends at the last break the
// rules allow, though the next row begins as a list item would; a URL or
// path that does not fit a row by itself breaks where such tokens do, and
// anything else at the width, never inside a cluster.
std::size_t Folder::forced_cut(const Text& text, std::size_t begin, std::size_t at) const
{
    const std::wstring_view chars = text.chars;
    if (at == begin && row_written_)
        return begin;
    if (at == begin && row_columns_ > 0) {
        const std::size_t end = fit(text, begin, 0);
        if (end == chars.size())
            return need_more;
        for (const BreakRules::Kind least : {BreakRules::Kind::not_undone, BreakRules::Kind::opens_paragraph}) {
            const std::size_t last = last_break(text, begin, end, least);
            if (last > begin)
                return characters_.trim_space(chars, begin, last);
        }
        at = end;
    }
    const std::size_t last = last_break(text, begin, at, BreakRules::Kind::opens_paragraph);
    if (last > begin)
        return characters_.trim_space(chars, begin, last);
    if (const std::size_t in_token = token_break(chars, begin + 1, at, false); in_token != 0)
        return in_token;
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
        // At white space the next row begins after it: a space carries no
        // "、" nor "」" to a row's start, as none comes there without one.
        if (characters_.is_space(c1) || characters_.is_space(c2)) {
            const std::size_t after = characters_.skip_space(chars, back);
            return after < chars.size() && !is_ascii(chars[after]) &&
                   breaks_.kept_from_start(chars[after]) &&
                   breaks_.refusal(text, begin, after, row_last_) == BreakRules::Refusal::line_rule;
        }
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

// Inside a token: a "?" after white space is a character the rules keep
// from a row's start, not a place in a URL.
std::size_t Folder::token_break(std::wstring_view chars, std::size_t after, std::size_t at,
                                bool ascii_rules) const
{
    for (std::size_t s = at; s > after; --s)
        if (is_token_break(chars[s - 1], chars[s]) && !characters_.is_space(chars[s]) &&
            !characters_.is_space(chars[s - 1]) && breaks_.may_part(chars, s) &&
            !(breaks_.strict() && kept_together(chars[s - 1], chars[s])) &&
            !(ascii_rules && breaks_.ascii_rule_holds(chars[s - 1], chars[s])))
            return s;
    return 0;
}

// A token that does not fit a row by itself is cut wherever it begins, so
// it begins on the row before it rather than leave that row loose, cut
// where the strict rules' ASCII part holds too (not before "?" or ".").
std::size_t Folder::token_start_cut(const Text& text, std::size_t begin, std::size_t last,
                                    std::size_t at) const
{
    const std::wstring_view chars = text.chars;
    // The row reaches the width but for a character, so it is left loose
    // only where a quarter of the width lies between its end and the width:
    // the token's characters up to the width, a column each, and the white
    // space before them, mostly one space, make that up.
    if (static_cast<long long>(at - last) * 4 + 12 < options_.width)
        return 0;
    long long between = 0;
    for (std::size_t back = characters_.trim_space(chars, begin, last); back < at; ++back)
        between += chars[back] == L'\t' ? tab_stop : characters_.width(chars[back]);
    if (full_enough(options_.width - 2 - between))
        return 0;
    // The token ends where white space or text beyond ASCII begins.
    long long columns = 0;
    for (std::size_t past = last; past < chars.size() && is_ascii(chars[past]) &&
                                  !characters_.is_space(chars[past]) && columns <= options_.width;
         ++past)
        columns += characters_.width(chars[past]);
    if (columns <= options_.width ||
        full_enough(row_columns(chars, begin, characters_.trim_space(chars, begin, last))))
        return 0;
    // Not after the token's first character alone.
    return token_break(chars, last + 1, at, true);
}

// A row with no break within the width takes what follows up to the first
// break after it: a token wider than the width stands alone on its row. A
// row that its indentation or prefix has already filled takes what follows
// up to its last break within the width, as if it had the width to itself,
// as forced_cut has it.
std::size_t Folder::run_past(const Text& text, std::size_t begin, std::size_t at, bool ends) const
{
    const std::wstring_view chars = text.chars;
    if (at == begin && row_columns_ > 0 && !row_written_) {
        const std::size_t end = fit(text, begin, 0);
        if (end == chars.size())
            return need_more;
        const std::size_t last = last_break(text, begin, end, BreakRules::Kind::not_undone);
        if (last > begin)
            return characters_.trim_space(chars, begin, last);
        at = end;
    }
    // Whether a row may end before a character depends on what follows it,
    // a list marker being a few characters long.
    const std::size_t limit = ends ? chars.size() : chars.size() - std::min(chars.size(), marker_lookahead);
    for (std::size_t next = std::max(at, begin) + 1; next < limit; ++next)
        if (break_kind(text, begin, next) >= BreakRules::Kind::not_undone)
            return characters_.trim_space(chars, begin, next);
    return need_more;
}

}  // namespace kivrande::tool
