// The breaks fold and fill prefer with --phrases: between two phrases of
// Japanese text rather than inside one. Only the choice among the places
// the line rules allow changes; text without kana (English, Chinese) is
// laid out as without the option. The folder asks it where a row ends, and
// the check what a row's end costs and where fill would end the row.
#pragma once

#include "break_rules.h"
#include "characters.h"
#include "phrases.h"
#include "text.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kivrande::tool {

class PhraseLayout {
public:
    static constexpr std::size_t no_break = std::numeric_limits<std::size_t>::max();
    // What a row's end costs the text (break_harm).
    static constexpr int cuts_a_phrase = 1, splits_word = 2;

    PhraseLayout(const Characters& characters, long long width)
        : characters_(characters), width_(width)
    {
    }

    // Takes `chars` as the text whose rows are to end, forgetting any plan:
    // whether it is Japanese (has kana), and where `whole` (a paragraph that
    // is planned at once) the phrases of all of it, which are otherwise
    // found at each gap asked about.
    void read(std::wstring_view chars, bool whole);
    bool japanese() const { return japanese_; }

    // Whether a row that ends before chars[at] cuts a phrase of Japanese text.
    bool cuts_phrase(std::wstring_view chars, std::size_t at) const;
    // How much a row that ends before chars[at] costs the text: 0 between two
    // phrases, cuts_a_phrase inside one, splits_word between two katakana or
    // two kanji, inside a word.
    int break_harm(std::wstring_view chars, std::size_t at) const;
    // Whether a row that ends before chars[at] splits a katakana or kanji word.
    bool splits(std::wstring_view chars, std::size_t at) const;

    // `last` is the last place within the width where the row that begins
    // at text.chars[begin], `row_columns` columns in, may end by preference
    // (`breaks`, asked with `row_last`); says where it ends instead, as
    // full as it stays but cutting less.
    std::size_t prefer(const Text& text, std::size_t begin, std::size_t last, long long row_columns,
                       const BreakRules& breaks, std::optional<wchar_t> row_last) const;

    // Plans the rows of the whole text read, the first beginning at
    // text.chars[first] with `first_columns` taken, each after it with
    // `rest_columns`.
    void plan(const Text& text, std::size_t first, long long first_columns, long long rest_columns,
              const BreakRules& breaks, std::optional<wchar_t> row_last);
    bool planned() const { return !planned_end_.empty(); }
    // Where the planned row that begins at chars[begin] ends (the next row's
    // first character), or no_break where the plan has no row from there.
    std::size_t planned_end(std::size_t begin) const
    {
        return begin < planned_end_.size() ? planned_end_[begin] : no_break;
    }
    // The planned end of the row that begins at text.chars[begin], where
    // the row can still end there within text.chars[at]; no_break otherwise.
    std::size_t planned_break(const Text& text, std::size_t begin, std::size_t at,
                              const BreakRules& breaks, std::optional<wchar_t> row_last) const
    {
        const std::size_t end = planned_end(begin);
        if (end == no_break || end <= begin || end > at || end >= text.size() ||
            !breaks.preferred(text, begin, end, row_last))
            return no_break;
        return end;
    }
    void forget_plan() { planned_end_.clear(); }

private:
    const Characters& characters_;
    long long width_;
    std::shared_ptr<const PhraseModel> model_;  // made for the first Japanese text
    bool japanese_ = false;  // the text read has kana: it is Japanese
    std::vector<std::uint8_t> phrase_starts_;  // per character of the text read, where whole
    // Per character where a row may begin: where the planned row from it
    // ends, or no_break.
    std::vector<std::size_t> planned_end_;
};

// Where a row that begins at text.chars[begin], `row_columns` columns in,
// and whose first character past the width is text.chars[at], ends by
// preference: where the plan of its paragraph ends it, else at the last
// place the rules prefer, which `phrases` (with --phrases) moves to one
// that cuts less; `begin` where no such place lets it end within the
// width. The folder's rows end here while they can, and the check asks
// where fill would end a row.
inline std::size_t preferred_end(const Text& text, std::size_t begin, std::size_t at,
                                 long long row_columns, const BreakRules& breaks,
                                 const PhraseLayout* phrases, std::optional<wchar_t> row_last)
{
    if (phrases != nullptr && phrases->planned()) {
        const std::size_t planned = phrases->planned_break(text, begin, at, breaks, row_last);
        if (planned != PhraseLayout::no_break)
            return planned;
    }
    const std::size_t last = breaks.last(text, begin, at, true, row_last);
    if (last > begin && phrases != nullptr)
        return phrases->prefer(text, begin, last, row_columns, breaks, row_last);
    return last;
}

}  // namespace kivrande::tool
