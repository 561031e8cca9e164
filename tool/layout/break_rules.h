// Where a row may end between two characters of a line: the module's
// bindings, and the tool's own typography over them.
#pragma once

#include "break_memo.h"
#include "characters.h"
#include "rules.h"
#include "text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kivrande::tool {

// The rules a row's end keeps, in the order they apply (the tool's rule ids
// in docs/architecture.md): what the folder asks of each place it might
// end a row at. A place is asked about with the row it would end, which
// begins at text.chars[begin]; `row_last` is the row's last character that
// is not white space before the text at hand, where the row has any.
class BreakRules {
public:
    // `strict`: Japanese typesetting's rules over the module's lists, and
    // the ASCII ones (--lines strict).
    BreakRules(bool strict, const Rules& rules, const Characters& characters);

    // What a row that ends before text[at] does to the text, in the order
    // the cut policy takes them: the fewer the better.
    enum class Kind : std::uint8_t {
        none,             // the line rules keep the row from ending here (FOLD1 to FOLD11)
        opens_paragraph,  // the next row would begin as a list item or a quote (FOLD12, FOLD13)
        not_undone,       // joining the rows would put a space where the text had none (FOLD14, FOLD15)
        undone,           // joining the rows gives the text back, but white space it needs none of
    };

    // Which rule keeps a row from ending at a place, the first that does.
    enum class Refusal : std::uint8_t {
        none,
        white_space,    // FOLD1: the place is before white space
        word,           // FOLD2: inside a word of an alphabetic script
        cluster,        // FOLD3: inside a grapheme cluster or an overstrike
        inseparable,    // FOLD4: inside —— or ……
        opening_quote,  // FOLD5: after a quotation mark that opens
        line_rule,      // FOLD6, FOLD7, FOLD9, FOLD11: the line rules
        text_start,     // FOLD8: nothing of the row before the place
    };
    // Whether a row may end before text[at], and if not, why. Characters
    // around white space keep their line rules, so that a space cannot
    // carry a closing bracket to the start of a row.
    Refusal refusal(const Text& text, std::size_t begin, std::size_t at,
                    std::optional<wchar_t> row_last) const;
    bool allowed(const Text& text, std::size_t begin, std::size_t at,
                 std::optional<wchar_t> row_last) const
    {
        return refusal(text, begin, at, row_last) == Refusal::none;
    }
    // Of a pair the line rules keep together (Refusal::line_rule), whether
    // they keep `c` from a row's start, or from its end, whatever stands
    // beside it.
    bool kept_from_start(wchar_t c) const;
    bool kept_from_end(wchar_t c) const;
    // The kind of the break before text[at]: none where allowed() is false.
    Kind kind(const Text& text, std::size_t begin, std::size_t at,
              std::optional<wchar_t> row_last) const;
    // An allowed break that the seam undoes and that begins no row with
    // what reads as a list item or a quote prefix: Kind::undone.
    bool preferred(const Text& text, std::size_t begin, std::size_t at,
                   std::optional<wchar_t> row_last) const
    {
        return kind(text, begin, at, row_last) == Kind::undone;
    }

    // Whether a row may end between chars[at - 1] and chars[at] as far as
    // the characters go: not inside a cluster, nor on either side of a
    // backspace.
    bool may_part(std::wstring_view chars, std::size_t at) const
    {
        return chars[at] != L'\b' && chars[at - 1] != L'\b' && !joins_cluster(chars, at);
    }
    // The same of two characters apart from a text, whose cluster before
    // them is not known: an emoji sequence or a flag may be taken for more
    // than one.
    bool may_part(wchar_t c1, wchar_t c2) const
    {
        std::int32_t state = 0;
        return c1 != L'\b' && c2 != L'\b' && characters_.cluster_break(c1, c2, state);
    }
    // Two characters of one word of an alphabetic script (café, Москва),
    // which no row ends between, as none ends inside an ASCII word.
    bool within_word(wchar_t before, wchar_t after) const
    {
        return characters_.is_word(before) && characters_.is_word(after);
    }
    // The strict rules' ASCII part: no ")" "," "." and the like at a row's
    // start after a character that is not ASCII, no "(" at its end before
    // one; and what else they keep from a row's start that the module's
    // lists cannot hold.
    bool ascii_rule_holds(wchar_t c1, wchar_t c2) const;
    // Whether chars[at - 1] is a " or ' that opens a quotation, which goes
    // with the word after it.
    bool opens_word(std::wstring_view chars, std::size_t begin, std::size_t at) const;
    bool strict() const { return strict_; }

    // Forgets the clusters of the text before: each text the folder is fed
    // is asked about afresh, from the start of the row that it begins.
    void forget_clusters(std::size_t size);

private:
    Kind kind_here(const Text& text, std::size_t begin, std::size_t at,
                   std::optional<wchar_t> row_last) const;
    bool pair_decides(wchar_t before, wchar_t after) const;
    static bool spaced_pair_decides(wchar_t after);
    bool joins_cluster(std::wstring_view chars, std::size_t at) const
    {
        asked_ = std::max(asked_, at + 1);
        return characters_.joins_cluster(chars, at, joins_.data(), cluster_states_.data());
    }

    bool strict_;
    const Rules& rules_;
    const Characters& characters_;
    BreakMemo memo_;  // kind()'s answers for the pairs that decide it
    // Whether text.chars[i] goes on the grapheme cluster of chars[i - 1],
    // for the pairs asked about so far (Characters::joins_cluster). Found
    // only where asked, since most text has no character that joins one.
    mutable std::vector<std::uint8_t> joins_;
    mutable std::vector<std::int32_t> cluster_states_;
    mutable std::size_t asked_ = 0;  // joins_ is 0 from here on
};

// Where a URL or a path may break when nothing else lets its row end:
// after "/" or "-", before "?", "&", "#" or "=".
inline bool is_token_break(wchar_t before, wchar_t after)
{
    return before == L'/' || before == L'-' || after == L'?' || after == L'&' || after == L'#' ||
           after == L'=';
}

}  // namespace kivrande::tool
