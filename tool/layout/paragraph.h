// Paragraphs as fill sees them: where a line begins one (its quote prefix,
// its indentation, a list item's marker), which lines go on one, and what
// each of its rows begins with. The folder asks the same of a row's start,
// which must not read as a paragraph's when the text is filled again.
#pragma once

#include "characters.h"
#include "text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kivrande::tool {

// The quote prefix that begins `text`: runs of ">", each followed by white
// space or by the text's end, and a space after each; 0 where there is
// none. ">(list)", "a > b" and an indented ">" are text.
inline std::size_t quote_prefix_length(std::wstring_view text, const Characters& characters)
{
    std::size_t at = 0;
    for (;;) {
        std::size_t run = at;
        while (run < text.size() && text[run] == L'>')
            ++run;
        if (run == at || (run < text.size() && !characters.is_space(text[run])))
            return at;
        at = run < text.size() && text[run] == L' ' ? run + 1 : run;
    }
}

// A list item's marker at the start of `text` (after its indentation):
// "- ", "1. ", "(1) ", "・", "（1）", "①" and the like, with the white space
// after it, or at the end of the text, as a filled item's first row is
// where its first word does not fit after it; 0 where there is none.
std::size_t list_marker_length(std::wstring_view text, const Characters& characters);
// Whether a list marker may begin with wc; list_marker_length is 0 where not.
inline bool may_begin_list_marker(wchar_t wc)
{
    // Asked before most characters of a text, which no marker begins with:
    // letters, kana and kanji go at once, by one test whether the text
    // begins in ASCII or not. Those list_marker_length looks at are ( * +
    // - and the digits, U+2000 to U+2FFF, ・, U+3250 to U+32BF and （ to ９.
    const auto c = static_cast<std::uint32_t>(wc);
    constexpr std::uint64_t ascii_starts = (std::uint64_t{1} << '(') | (std::uint64_t{1} << '*') |
                                           (std::uint64_t{1} << '+') | (std::uint64_t{1} << '-') |
                                           (std::uint64_t{0x3FF} << '0');
    return (c < 0x40 && ((ascii_starts >> (c & 63)) & 1) != 0) | (c - 0x2000 < 0x1000) |
           (c == L'・') | (c - 0x3250 < 0x70) | (c - 0xFF08 < 0x12);
}

// The start of a line as fill sees it: a quote prefix ("> ", ">> "), the
// indentation after it, and whether a list item or a page begins there.
struct LineStart {
    std::size_t quote_end = 0;   // chars[0, quote_end) is the quote prefix
    std::size_t indent_end = 0;  // chars[quote_end, indent_end) the indentation
    std::size_t marker = 0;      // the list marker's length, 0 for none
    bool blank = false;
    bool form_feed = false;      // the text begins with a form feed
};

inline LineStart line_start(std::wstring_view chars, const Characters& characters)
{
    LineStart start;
    start.quote_end = quote_prefix_length(chars, characters);
    const std::size_t at = characters.skip_space(chars, start.quote_end);
    start.indent_end = at;
    start.blank = at == chars.size();
    start.form_feed = !start.blank && chars[at] == L'\f';
    // Most lines begin with what begins no marker, told without a call.
    start.marker =
        !start.blank && may_begin_list_marker(chars[at]) ? list_marker_length(chars.substr(at), characters) : 0;
    return start;
}

// What every row of a filled paragraph begins with: a quote prefix and
// indentation, as read.
struct RowPrefix {
    Text text;
    long long columns = 0;

    // text[0, end), in the storage the prefix already has, so that a line
    // costs no allocation for it; and not copied again where it is the
    // same, as the paragraphs of a text mostly are.
    void take(const Text& from, std::size_t end, const Characters& characters);
};

// Which lines go on a paragraph, from the quote prefix and indentation of
// its lines so far, and the prefixes of its rows: the first row's, and the
// others', which the second line sets where it goes on the paragraph.
class ParagraphShape {
public:
    // `keeps_prefixes`: the prefixes of its rows are kept, for a command
    // that writes the rows; one that only reads the paragraph's lines needs
    // none.
    explicit ParagraphShape(bool keeps_prefixes = true) : keeps_prefixes_(keeps_prefixes) {}

    // The paragraph begins with the line `text`, which begins as `start`.
    void begin(const Text& text, const LineStart& start, const Characters& characters);
    // Whether the line `chars`, which begins as `start`, `indent` columns
    // deep, goes on the paragraph rather than beginning one.
    bool continues(std::wstring_view chars, const LineStart& start, long long indent) const;
    // The line `text`, `indent` columns deep, goes on the paragraph.
    void add(const Text& text, const LineStart& start, long long indent,
             const Characters& characters);
    int lines() const { return lines_; }
    const RowPrefix& first_prefix() const { return first_prefix_; }
    const RowPrefix& rest_prefix() const { return rest_prefix_; }

private:
    bool keeps_prefixes_;
    std::wstring quote_;
    std::wstring first_indentation_;
    bool item_ = false;         // the paragraph is a list item
    int lines_ = 0;
    long long rest_indent_ = 0;  // of its latest line, in columns
    RowPrefix first_prefix_, rest_prefix_;
};

// A line goes on the paragraph where it has its quote prefix and is
// indented as the one before it, and begins neither a list item nor a page;
// the second line may also be indented deeper under a list item (its
// hanging indent), or less by the ideographic spaces of a first-line
// indent (字下げ).
inline bool ParagraphShape::continues(std::wstring_view chars, const LineStart& start,
                               long long indent) const
{
    if (start.marker > 0 || start.form_feed || chars.substr(0, start.quote_end) != quote_)
        return false;
    if (lines_ > 1)
        return indent == rest_indent_;
    if (indent == rest_indent_)
        return true;
    if (item_)
        return indent > rest_indent_;
    const std::wstring_view indentation =
        chars.substr(start.quote_end, start.indent_end - start.quote_end);
    const std::wstring_view first = first_indentation_;
    return first.size() > indentation.size() && first.starts_with(indentation) &&
           first.substr(indentation.size()).find_first_not_of(L'\u3000') == first.npos;
}

inline void ParagraphShape::add(const Text& text, const LineStart& start, long long indent,
                         const Characters& characters)
{
    if (lines_ == 1 && keeps_prefixes_)
        rest_prefix_.take(text, start.indent_end, characters);
    rest_indent_ = indent;
    ++lines_;
}

}  // namespace kivrande::tool
