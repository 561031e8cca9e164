/*
 * Measures the list marker a line may open with, and records what a paragraph's first line implies
 * for the rows written from it. The marker length decides whether begin() treats the paragraph as
 * an item, whose later rows are padded to stand under its text, or as plain text, whose later rows
 * repeat its indentation. Prefix storage carries over between paragraphs, so take() must leave
 * text and columns in agreement.
 */
#include "paragraph.h"

namespace kivrande::tool {

std::size_t list_marker_length(std::wstring_view text, const Characters& characters)
{
    const auto spaces_after = [&](std::size_t at) { return characters.skip_space(text, at); };
    if (text.empty())
        return 0;
    const wchar_t first = text[0];
    if (!may_begin_list_marker(first))
        return 0;
    // Bullets that need a space after them.
    if ((first == L'-' || first == L'*' || first == L'+') &&
        (text.size() == 1 || characters.is_space(text[1])))
        return spaces_after(1);
    // Bullets and numbers that stand by themselves.
    if (first == L'・' || first == L'•' || first == L'●' || first == L'○' || first == L'◆' ||
        first == L'◇' || first == L'■' || first == L'□' || first == L'※' ||
        (first >= L'①' && first <= L'⑳') || (first >= L'㉑' && first <= L'㉟') ||
        (first >= L'㊱' && first <= L'㊿') || (first >= L'❶' && first <= L'❿'))
        return spaces_after(1);
    // 1. 1) (1) （1） １．
    const auto is_digit = [](wchar_t wc) {
        return (wc >= L'0' && wc <= L'9') || (wc >= L'０' && wc <= L'９');
    };
    std::size_t at = 0;
    const bool open = first == L'(' || first == L'（';
    if (open)
        ++at;
    const std::size_t digits = at;
    // At most three digits are read, so in "2024." the fourth stands where the closing mark should
    // be and the result is 0.
    while (at < text.size() && at - digits < 3 && is_digit(text[at]))
        ++at;
    if (at == digits || at >= text.size())
        return 0;
    const wchar_t close = text[at];
    if (open ? (close == L')' || close == L'）')
             : (close == L'.' || close == L')' || close == L'．' || close == L'）')) {
        const bool full_width = close == L'）' || close == L'．';
        if (full_width)
            return spaces_after(at + 1);
        // An ASCII mark needs white space or the text's end after it, which keeps "1.5" from being
        // a marker.
        if (at + 1 == text.size() || characters.is_space(text[at + 1]))
            return spaces_after(at + 1);
    }
    return 0;
}

void RowPrefix::take(const Text& from, std::size_t end, const Characters& characters)
{
    // Returning early leaves columns as it is, still right because it was measured from the same
    // characters.
    if (std::wstring_view(text.chars) == std::wstring_view(from.chars).substr(0, end) &&
        text.bytes == from.slice(0, end))
        return;
    text.clear();
    text.append(from, 0, end);
    columns = characters.columns(text.chars);
}

void ParagraphShape::begin(const Text& text, const LineStart& start, const Characters& characters)
{
    const std::wstring_view chars = text.chars;
    const std::wstring_view quote = chars.substr(0, start.quote_end);
    const std::wstring_view indentation =
        chars.substr(start.quote_end, start.indent_end - start.quote_end);
    // Stays 0 until add() is called for this same line, which also sets the indent that
    // continues() compares with.
    lines_ = 0;
    // Assigned only where they change, as from one paragraph to the next
    // they mostly do not: an assignment costs more than the test.
    if (quote != quote_)
        quote_ = quote;
    item_ = start.marker > 0;
    if (indentation != first_indentation_)
        first_indentation_ = indentation;
    if (!keeps_prefixes_)
        return;
    first_prefix_.take(text, start.indent_end, characters);
    if (item_) {
        // An item's later rows line up under its text.
        rest_prefix_.take(text, start.quote_end, characters);
        // Counted in columns, not characters: for "> - item" the text starts at column 4 and the
        // quote prefix takes 2, so two spaces are appended.
        const long long under = characters.columns(chars.substr(0, start.indent_end + start.marker));
        const auto pad = static_cast<std::size_t>(under - rest_prefix_.columns);
        rest_prefix_.text.append(std::wstring(pad, L' '), std::string(pad, ' '));
        rest_prefix_.columns = under;
    } else {
        // A paragraph's first-line indent (字下げ) is not its rows'.
        std::size_t end = start.indent_end;
        // Only ideographic spaces at the end of the indentation go, and never any of the quote
        // prefix; a second line's own prefix replaces this in add().
        while (end > start.quote_end && chars[end - 1] == L'\u3000')
            --end;
        rest_prefix_.take(text, end, characters);
    }
}

}  // namespace kivrande::tool
