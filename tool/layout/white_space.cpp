#include "white_space.h"

namespace kivrande::tool {

void append_squeezed(Text& paragraph, Text& text, std::size_t from, const Characters& characters,
                     bool spaces_as_read)
{
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    // A space goes before the next word: the paragraph, or the text
    // taken since `from`, ends in a character that is not white space.
    bool word_before = paragraph.size() > 0 && !characters.is_space(paragraph.chars.back());
    std::size_t stretch = from;  // chars[stretch, at) go on as they were read
    std::size_t at = from;
    while (at < size) {
        const std::size_t word = at;
        at = spaces_as_read ? characters.find_space_but_single(chars, at)
                            : characters.find_space(chars, at);
        if (at > word) {
            word_before = true;
            if (at == size)
                break;
            // The space between two words, as it mostly is: it stays.
            if (at + 1 < size && !characters.is_space(chars[at + 1]) &&
                text.slice(at, at + 1) == " ") {
                ++at;
                continue;
            }
        }
        std::size_t end = at + 1;
        while (end < size && characters.is_space(chars[end]))
            ++end;
        // A run after a word that begins with a space read as the byte
        // " " keeps that space, which is what the run becomes, and only
        // the rest of the run is cut out.
        const bool space_kept = word_before && text.slice(at, at + 1) == " ";
        if (!space_kept || end > at + 1) {
            paragraph.append(text, stretch, space_kept ? at + 1 : at);
            if (word_before && !space_kept)
                paragraph.append(L" ", " ");
            stretch = end;
        }
        word_before = false;
        at = end;
    }
    // A line that goes on whole, with nothing held before it (as a
    // paragraph's first line mostly does), is not copied: the paragraph
    // takes its storage, and the line's reader the paragraph's, empty.
    if (stretch == 0 && paragraph.size() == 0 && paragraph.bytes.empty())
        paragraph.swap(text);
    else
        paragraph.append(text, stretch, size);
}

}  // namespace kivrande::tool
