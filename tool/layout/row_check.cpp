#include "row_check.h"

#include "japanese.h"
#include "seam.h"

#include <algorithm>
#include <array>

namespace kivrande::tool {

namespace {

constexpr std::array<std::string_view, row_rule_count> rule_names = {
    "width", "start", "end", "split", "loose", "space"};

// What a message quotes of a word or a phrase on either side of a break.
constexpr std::size_t quoted_side = 24;

bool is_ascii_graphic(wchar_t wc) { return wc > L' ' && wc < 0x7F; }

bool is_ascii_alnum(wchar_t wc)
{
    return (wc >= L'a' && wc <= L'z') || (wc >= L'A' && wc <= L'Z') || (wc >= L'0' && wc <= L'9');
}

// Whether a break between `before` and `after`, the runs of ASCII on
// either side of it, is one inside a URL or a path that its rows broke,
// where fold breaks one (is_token_break), rather than at a space that the
// seam gives back: the text before it begins as a URL ("scheme://") or a
// path ("/", "~/", "./") does, and what follows goes on as a name does (a
// letter, digit, "." or "_" first, and a letter or digit in it); a query
// or a fragment only after a URL's path.
bool breaks_url_or_path(std::wstring_view before, std::wstring_view after)
{
    if (before.size() < 2 || after.empty())
        return false;
    std::size_t scheme = 0;
    while (scheme < before.size() &&
           (is_ascii_alnum(before[scheme]) || before[scheme] == L'+' || before[scheme] == L'.' ||
            before[scheme] == L'-'))
        ++scheme;
    const bool url = scheme > 0 && before.substr(scheme).starts_with(L"://");
    // A path has a name after where it begins: "//" or "/*" is none.
    std::wstring_view rest = before;
    for (const std::wstring_view start : {L"../", L"./", L"~/", L"/"})
        if (rest.starts_with(start)) {
            rest.remove_prefix(start.size());
            break;
        }
    const bool path = rest.size() < before.size() &&
                      std::find_if(rest.begin(), rest.end(), is_ascii_alnum) != rest.end();
    const wchar_t last = before.back(), first = after.front();
    if (first == L'?' || first == L'&' || first == L'#' || first == L'=')
        return url && before.find(L'/', scheme + 3) != before.npos;
    const bool goes_on = (is_ascii_alnum(first) || first == L'.' || first == L'_') &&
                         std::find_if(after.begin(), after.end(), is_ascii_alnum) != after.end();
    return goes_on && (url || path) && (last == L'/' || last == L'-');
}

}  // namespace

std::string_view rule_name(RowRule rule) { return rule_names[static_cast<std::size_t>(rule)]; }

std::optional<RowRule> rule_named(std::string_view name)
{
    for (std::size_t i = 0; i < rule_names.size(); ++i)
        if (rule_names[i] == name)
            return static_cast<RowRule>(i);
    return std::nullopt;
}

RowCheck::RowCheck(int width, bool strict, bool phrases, const Rules& rules,
                   const Characters& characters, Writer& writer)
    : width_(width),
      phrases_on_(phrases),
      characters_(characters),
      fill_(fill_options(width, false, strict, phrases), rules, characters, writer)
{
}

bool RowCheck::judge(const Text& paragraph, const RowBreak& place, std::vector<BreakFault>& faults)
{
    faults.clear();
    const std::wstring_view chars = paragraph.chars;
    const std::size_t begin = place.begin, end = place.end, next = place.next;
    if (!place.text_ends && chars.size() - next < lookahead)
        return false;
    const wchar_t last = chars[end - 1], first = shown_at(chars, next);
    // The seam put a space between the rows.
    const bool spaced = next > end;
    const auto add = [&](RowRule rule, BreakFault::Kind kind, std::size_t at, std::wstring text) {
        faults.push_back({rule, kind, at, std::move(text)});
    };
    const auto starts = [&] {
        add(RowRule::start, BreakFault::Kind::kept_from_start, next, std::wstring(1, first));
    };
    const auto ends = [&] {
        add(RowRule::end, BreakFault::Kind::kept_from_end, end - 1, std::wstring(1, last));
    };
    using Refusal = BreakRules::Refusal;
    Refusal refusal = breaks().refusal(paragraph, begin, next, std::nullopt);
    switch (refusal) {  // CHECK1
    case Refusal::word:  // CHECK2
        add(RowRule::split, BreakFault::Kind::word, end - 1,
            around(chars, place, &RowCheck::is_word));
        break;
    case Refusal::cluster:
    case Refusal::inseparable:
        starts();
        break;
    case Refusal::opening_quote:
        ends();
        break;
    case Refusal::line_rule:
        if (breaks().kept_from_start(first))
            starts();
        else
            ends();
        break;
    case Refusal::none:
        // A seam's space hides a cluster that the rows part.
        if (spaced && !breaks().may_part(last, first)) {  // CHECK3
            starts();
            refusal = Refusal::cluster;
        }
        break;
    case Refusal::white_space:
    case Refusal::text_start:
        break;
    }

    // A URL or path broken where fold breaks one that does not fit a row,
    // though it fits a row of its own.
    if (spaced && is_ascii_graphic(last) && is_ascii_graphic(first) &&  // CHECK5
        is_token_break(last, first)) {
        std::size_t from = end, to = next;
        while (from > begin && is_ascii_graphic(chars[from - 1]))
            --from;
        while (to < chars.size() && is_ascii_graphic(chars[to]))
            ++to;
        if (to == chars.size() && !place.text_ends) {
            faults.clear();
            return false;
        }
        const std::wstring_view before = chars.substr(from, end - from),
                                after = chars.substr(next, to - next);
        if (breaks_url_or_path(before, after) &&
            characters_.columns(before) + characters_.columns(after) + place.next_columns <= width_) {
            std::wstring token(before);
            token.append(after);
            add(RowRule::split, BreakFault::Kind::token, end - 1, std::move(token));
        }
    }

    if (!place.whole)
        return true;
    const std::size_t past = past_width(paragraph, begin, place.columns, end);
    if (past < end) {  // CHECK6
        add(RowRule::width, BreakFault::Kind::too_wide, past, {});
        return true;
    }
    if (refusal != Refusal::none)
        return true;
    if (phrases_on_ ? judge_phrases(paragraph, place, faults) : judge_plain(paragraph, place, faults))
        return true;
    faults.clear();
    return false;
}

std::size_t RowCheck::fill_end(const Text& paragraph, const RowBreak& place)
{
    const std::size_t end = fill_.row_end_at(paragraph, place.begin, place.columns, place.text_ends);
    if (end == Folder::need_more && place.text_ends)
        return paragraph.size();
    return end;
}

// The row could take more where fill would end it past where the next
// row begins.
bool RowCheck::judge_plain(const Text& paragraph, const RowBreak& place,
                           std::vector<BreakFault>& faults)
{
    const std::wstring_view chars = paragraph.chars;
    const std::size_t end = place.end, next = place.next;
    // Most rows that fit leave no room for what begins the next one, which
    // tells without asking where fill ends them.
    if (past_width(paragraph, place.begin, place.columns, next + 1) <= next)
        return true;
    const std::size_t fill = fill_end(paragraph, place);
    if (fill == Folder::need_more)
        return false;
    if (fill <= next)  // CHECK7
        return true;
    faults.push_back({RowRule::loose, BreakFault::Kind::could_take, end - 1,
                      std::wstring(chars.substr(next, std::min(fill - next, 2 * quoted_side)))});
    if (next == end && is_katakana(chars[end - 1]) && is_katakana(chars[next]))
        faults.push_back({RowRule::split, BreakFault::Kind::katakana_word, end - 1,
                          around(chars, place, &RowCheck::is_katakana_letter)});
    return true;
}

// With --phrases fill ends a row where its plan of the paragraph does, or,
// past what it holds whole, where what a break costs the phrases moves the
// last place within the width: a break that cuts more than fill's is a
// split.
bool RowCheck::judge_phrases(const Text& paragraph, const RowBreak& place,
                             std::vector<BreakFault>& faults)
{
    const std::wstring_view chars = paragraph.chars;
    const std::size_t begin = place.begin, end = place.end, next = place.next;
    const std::size_t fill = fill_end(paragraph, place);
    if (fill == Folder::need_more)
        return false;
    if (fill > next) {  // CHECK8
        faults.push_back({RowRule::loose, BreakFault::Kind::could_take, end - 1,
                          std::wstring(chars.substr(next, std::min(fill - next, 2 * quoted_side)))});
    }
    const PhraseBreaks& phrases = this->phrases();
    const int harm = phrases.harm(chars, next);
    if (fill == next || harm == PhraseBreaks::between_phrases ||
        (fill < chars.size() && phrases.harm(chars, fill) >= harm))
        return true;
    if (harm == PhraseBreaks::splits_word) {
        const bool katakana = is_katakana(chars[next]);
        faults.push_back(
            {RowRule::split, katakana ? BreakFault::Kind::katakana_word : BreakFault::Kind::kanji_word,
             end - 1,
             around(chars, place,
                    katakana ? &RowCheck::is_katakana_letter : &RowCheck::is_kanji_letter)});
        return true;
    }
    // The phrase runs back to where one begins, and on to where the next does.
    const auto cuts_phrase = [&](std::size_t at) {
        return phrases.harm(chars, at) != PhraseBreaks::between_phrases;
    };
    std::size_t from = end - 1, to = next + 1;
    while (from > begin && end - from < quoted_side && cuts_phrase(from))
        --from;
    while (to < chars.size() && to - next < quoted_side && cuts_phrase(to))
        ++to;
    std::wstring phrase(chars.substr(from, end - from));
    phrase.append(chars.substr(next, to - next));
    faults.push_back({RowRule::split, BreakFault::Kind::phrase, end - 1, std::move(phrase)});
    return true;
}

// The run of characters that `joins` on either side of the break, as much
// of it as a message quotes.
std::wstring RowCheck::around(std::wstring_view chars, const RowBreak& place,
                              bool (RowCheck::*joins)(wchar_t) const) const
{
    std::size_t from = place.end, to = place.next;
    while (from > place.begin && place.end - from < quoted_side && (this->*joins)(chars[from - 1]))
        --from;
    while (to < chars.size() && to - place.next < quoted_side && (this->*joins)(chars[to]))
        ++to;
    std::wstring word(chars.substr(from, place.end - from));
    word.append(chars.substr(place.next, to - place.next));
    return word;
}

bool RowCheck::is_katakana_letter(wchar_t wc) const { return is_katakana(wc); }

bool RowCheck::is_kanji_letter(wchar_t wc) const { return is_kanji(wc); }

}  // namespace kivrande::tool
