#include "break_rules.h"

#include "ascii.h"
#include "line_rules.h"
#include "paragraph.h"
#include "seam.h"

#include <kivrande/kivrande.h>

#include <algorithm>

namespace kivrande::tool {

namespace {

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

// A Hangul syllable: no list of the module's has it, nor of the tool's.
const wchar_t neutral = L'\uAC00';

bool is_ascii_alnum(wchar_t wc)
{
    return (wc >= L'a' && wc <= L'z') || (wc >= L'A' && wc <= L'Z') || (wc >= L'0' && wc <= L'9');
}

// Whether chars[at] is punctuation that begins a word rather than ends
// one: a path (/usr, ./configure), a dotfile's name (.profile), a format
// (%s); and `after_space`, a negation (!^From, !=, !-f), where a "!" that
// ends a sentence has none of these after it. After white space, or after
// text beyond ASCII, such a word may begin a row, as any word may; a "!"
// only after white space, since beside text it ends what it follows.
bool begins_word(std::wstring_view chars, std::size_t at, bool after_space)
{
    static constexpr std::wstring_view word_goes_on = L"/._~-$*%";
    // As the characters show: an overstrike is its last character.
    std::size_t last = at;
    while (last + 2 < chars.size() && chars[last + 1] == L'\b')
        last += 2;
    const wchar_t first = chars[last];
    const bool negation = after_space && first == L'!';
    if ((first != L'/' && first != L'.' && first != L'%' && !negation) || last + 1 >= chars.size())
        return false;
    const wchar_t next = shown_at(chars, last + 1);
    return is_ascii_alnum(next) || word_goes_on.find(next) != word_goes_on.npos ||
           (negation && (next == L'^' || next == L'='));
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

BreakRules::BreakRules(bool strict, const Rules& rules, const Characters& characters)
    : strict_(strict), rules_(rules), characters_(characters)
{
}

BreakRules::Refusal BreakRules::refusal(const Text& text, std::size_t begin, std::size_t at,
                                        std::optional<wchar_t> row_last) const
{
    const std::wstring_view chars = text.chars;
    if (characters_.is_space(chars[at]))  // FOLD1
        return Refusal::white_space;  // white space is broken after, where it ends
    const wchar_t after = shown_at(chars, at);
    const wchar_t before = chars[at - 1];
    if (!characters_.is_space(before)) {
        if (within_word(before, after))  // FOLD2
            return Refusal::word;
        if (!may_part(chars, at))  // FOLD3
            return Refusal::cluster;
        if (strict_ && inseparable(before, after))  // FOLD4
            return Refusal::inseparable;
        if (strict_ && opens_word(chars, begin, at))  // FOLD5
            return Refusal::opening_quote;
        if (ascii_rule_holds(before, after) && !(!is_ascii(before) && begins_word(chars, at, false)))  // FOLD6
            return Refusal::line_rule;
        if (rules_.binding(before, after) >= KIVRANDE_BIND_NEVER)  // FOLD7
            return Refusal::line_rule;
        return Refusal::none;
    }
    const std::size_t first = space_run_start(characters_, chars, begin, at);
    // Before the text at hand, the row may have more of its own.
    if (first == begin && !row_last)  // FOLD8
        return Refusal::text_start;
    const wchar_t c1 = first > begin ? chars[first - 1] : *row_last;
    // Even across white space, no ")" at a row's start and no "(" at its
    // end; but a word that begins with punctuation may (.fetchmailrc, /usr,
    // !^From).
    const bool ends_row = !is_ascii(c1) || ascii_no_end.find(c1) == ascii_no_end.npos;
    if (ascii_rule_holds(c1, after) && !(ends_row && begins_word(chars, at, true)))  // FOLD9
        return Refusal::line_rule;
    if (is_ascii(c1) && is_ascii(after))  // FOLD10
        return Refusal::none;
    if (rules_.binding(c1, after) >= KIVRANDE_BIND_NEVER)  // FOLD11
        return Refusal::line_rule;
    return Refusal::none;
}

// Asked beside a character that no line list can hold: one the module's
// EUC-JP lists have no form for, that is not ASCII and begins no word.
bool BreakRules::kept_from_start(wchar_t c) const
{
    return ascii_rule_holds(neutral, c) || rules_.binding(neutral, c) == KIVRANDE_BIND_NEVER;
}

bool BreakRules::kept_from_end(wchar_t c) const
{
    return ascii_rule_holds(c, neutral) || rules_.binding(c, neutral) == KIVRANDE_BIND_NEVER;
}

// Where the character before is no quotation mark, the one after begins no
// list marker, quote prefix nor, after text beyond ASCII, a word of
// punctuation (は/usr), and the two join no cluster, the kind of the break
// between them follows from the pair alone: kind() looks at nothing else
// of the text then.
bool BreakRules::pair_decides(wchar_t before, wchar_t after) const
{
    return before != L'"' && before != L'\'' && after != L'>' &&
           (is_ascii(before) || (after != L'/' && after != L'.' && after != L'%')) &&
           !may_begin_list_marker(after) && !characters_.may_join(before, after);
}

// So it does after white space, from the character before the white space,
// where the one after begins no list marker, quote prefix nor word of
// punctuation (.fetchmailrc, /usr, %s, !^From).
bool BreakRules::spaced_pair_decides(wchar_t after)
{
    return after != L'>' && after != L'/' && after != L'.' && after != L'%' && after != L'!' &&
           !may_begin_list_marker(after);
}

// The answers where the pair decides are remembered with it: they follow
// from the module and the line rules, the same for every row of a run.
BreakRules::Kind BreakRules::kind(const Text& text, std::size_t begin, std::size_t at,
                                  std::optional<wchar_t> row_last) const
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
                            : static_cast<BreakMemo::Answer>(
                                  BreakMemo::first_kind +
                                  static_cast<unsigned>(kind_here(text, begin, at, row_last)));
                memo_.remember(before, after, spaced, known);
            }
            if (known != BreakMemo::pair_does_not_decide)
                return static_cast<Kind>(known - BreakMemo::first_kind);
        }
    }
    return kind_here(text, begin, at, row_last);
}

BreakRules::Kind BreakRules::kind_here(const Text& text, std::size_t begin, std::size_t at,
                                       std::optional<wchar_t> row_last) const
{
    if (!allowed(text, begin, at, row_last))
        return Kind::none;
    const std::wstring_view chars = text.chars;
    // Filled again, a row that begins with a list marker or a quote prefix
    // would start a paragraph.
    if (list_marker_length(chars.substr(at), characters_) > 0)  // FOLD12
        return Kind::opens_paragraph;
    if (quote_prefix_length(chars.substr(at), characters_) > 0)  // FOLD13
        return Kind::opens_paragraph;
    const std::size_t first = space_run_start(characters_, chars, begin, at);
    const bool taken_space = first < at;
    const wchar_t c1 = first > begin ? chars[first - 1] : *row_last;
    const wchar_t after = shown_at(chars, at);
    if ((*seam(rules_, characters_, c1, after) == L' ') == taken_space)  // FOLD14
        return Kind::undone;
    // The seam leaves out white space that Japanese text needs none of
    // (after 、, between two kana): it was the source's layout, not text.
    if (taken_space && !(is_ascii(c1) && is_ascii(after)))  // FOLD15
        return Kind::undone;
    return Kind::not_undone;
}

bool BreakRules::ascii_rule_holds(wchar_t c1, wchar_t c2) const
{
    // Asked about every pair a row may end at: each list is looked in only
    // for characters of its range.
    if (!strict_)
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

// A quotation mark opens one after white space, or after Japanese text
// where the row has an even number of the mark before it (an odd one
// closes).
bool BreakRules::opens_word(std::wstring_view chars, std::size_t begin, std::size_t at) const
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

// The rows of a line begin where a cluster does, so a text fed begins one.
// The states are read only where the answers are known, so only grow.
void BreakRules::forget_clusters(std::size_t size)
{
    // Only what was asked about is cleared, as most text asks about nothing.
    std::fill_n(joins_.begin(), std::min(asked_, joins_.size()), 0);
    asked_ = 0;
    if (joins_.size() < size) {
        joins_.resize(size);
        cluster_states_.resize(size);
    }
}

}  // namespace kivrande::tool
