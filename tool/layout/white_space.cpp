#include "white_space.h"

#include "ascii.h"
#include "seam.h"

#include <algorithm>
#include <cstring>

namespace kivrande::tool {

namespace {

// Up to this many characters, a text is looked at one by one for white
// space before it is searched for runs to squeeze.
constexpr std::size_t few = 8;

// The module's delimiter between two ASCII characters is nothing only
// where one of them is in its line lists, the first in the line-start
// list or the second in the line-end list (DELIM2): where no ASCII
// character is nothing beside "a" on either side, none is beside any. A
// few hundred questions, not one for each of some fourteen thousand pairs.
bool every_ascii_seam_is_a_space(const Rules& rules, const Characters& characters)
{
    for (wchar_t c = 0; c < 0x80; ++c)
        if (!characters.is_space(c) && (*seam(rules, characters, c, L'a') != L' ' ||
                                        *seam(rules, characters, L'a', c) != L' '))
            return false;
    return true;
}

}  // namespace

SpaceSqueezer::SpaceSqueezer(const Rules& rules, const Characters& characters, bool spaces_as_read,
                             bool bytes_apart)
    : rules_(rules),
      characters_(characters),
      spaces_as_read_(spaces_as_read),
      bytes_apart_(bytes_apart),
      dropped_(14)
{
}

// Asked once, where a line of ASCII alone first comes.
bool SpaceSqueezer::settle_ascii_spaced() const
{
    ascii_spaced_ = every_ascii_seam_is_a_space(rules_, characters_);
    return *ascii_spaced_;
}

// Between two ASCII characters, as most white space of most text stands,
// the answer is known for all of them.
bool SpaceSqueezer::drops(wchar_t before, wchar_t after) const
{
    if (is_ascii(before) && is_ascii(after) && ascii_spaced())
        return false;
    // A letter or digit of ASCII and a kana or kanji: JOIN4, without a look
    // in the cache, as most white space of Japanese technical text stands.
    const auto alnum = [](wchar_t wc) {
        return (wc >= L'0' && wc <= L'9') || (wc >= L'A' && wc <= L'Z') || (wc >= L'a' && wc <= L'z');
    };
    const auto letter = [](wchar_t wc) {
        return (wc >= L'\u3041' && wc <= L'\u30FA') || (wc >= L'\u4E00' && wc <= L'\u9FFF');
    };
    if ((alnum(before) && letter(after)) || (letter(before) && alnum(after)))
        return false;
    std::uint64_t* const pair = dropped_.find(before, after);
    const unsigned known = pair != nullptr ? PairSlots::field(*pair, 0, answer_bits) : 0;
    if (known != 0)
        return known == 2;
    const bool drop = *seam(rules_, characters_, before, after) == 0;
    if (pair != nullptr)
        PairSlots::set_field(*pair, 0, answer_bits, drop ? 2 : 1);
    return drop;
}

// The paragraph ends in a run of white space, one space, where the text
// before ended; its first character that is not white space is chars[first].
void SpaceSqueezer::settle_end(Text& paragraph, std::wstring_view chars, std::size_t first) const
{
    if (paragraph.size() == 0 || first == chars.size() || !characters_.is_space(paragraph.chars.back()))
        return;
    const std::size_t end = characters_.trim_space(paragraph.chars, 0, paragraph.size());
    if (end > 0 && drops(paragraph.chars[end - 1], shown_at(chars, first)))
        paragraph.truncate(end);
}

namespace {

// Where the kept stretches of a text and its spaces go: on the end of the
// paragraph, or, where the paragraph is empty and takes the text's
// storage, down over what the text drops, in place, so that a line with
// white space to drop is not copied for it.
class Kept {
public:
    Kept(Text& paragraph, Text& text, bool bytes_apart)
        : paragraph_(paragraph),
          text_(text),
          in_place_(bytes_apart && paragraph.size() == 0 && paragraph.bytes.empty())
    {
    }
    // text[begin, end) goes on, its bytes as they were read.
    void stretch(std::size_t begin, std::size_t end)
    {
        if (!in_place_) {
            paragraph_.append(text_, begin, end);
            return;
        }
        const std::uint32_t from = text_.offsets[begin], to = text_.offsets[end];
        if (begin != chars_ || from != bytes_) {
            std::memmove(text_.bytes.data() + bytes_, text_.bytes.data() + from, to - from);
            std::memmove(text_.chars.data() + chars_, text_.chars.data() + begin,
                         (end - begin) * sizeof(wchar_t));
            // Moved, then shifted where they are, in a loop without overlap.
            std::uint32_t* const offsets = text_.offsets.data() + chars_;
            std::memmove(offsets, text_.offsets.data() + begin, (end - begin) * sizeof *offsets);
            const std::uint32_t shift = from - bytes_;
            for (std::size_t i = 0; i < end - begin; ++i)
                offsets[i] -= shift;
        }
        chars_ += end - begin;
        bytes_ += to - from;
        text_.offsets[chars_] = bytes_;
    }
    // A space, the byte " ", in place of a run of white space of at least
    // a character and a byte.
    void space()
    {
        if (!in_place_) {
            paragraph_.append(L" ", " ");
            return;
        }
        // The offset after the space is written with what follows it: the
        // one there is still to be read.
        text_.bytes[bytes_++] = ' ';
        text_.chars[chars_++] = L' ';
    }
    // The rest of the text, from `begin`, goes on: the paragraph takes the
    // text's storage where it can, and the line's reader the paragraph's,
    // empty.
    void finish(std::size_t begin)
    {
        const std::size_t size = text_.size();
        if (in_place_ && begin == 0) {
            paragraph_.swap(text_);
            return;
        }
        stretch(begin, size);
        if (in_place_) {
            text_.truncate(chars_);
            paragraph_.swap(text_);
        }
    }

private:
    Text& paragraph_;
    Text& text_;
    bool in_place_;
    std::size_t chars_ = 0;   // text_.chars[0, chars_) are kept, in place
    std::uint32_t bytes_ = 0;  // and their bytes text_.bytes[0, bytes_)
};

}  // namespace

void SpaceSqueezer::append(Text& paragraph, Text& text, std::size_t from) const
{
    const std::wstring_view chars = text.chars;
    const std::size_t size = chars.size();
    // A few characters with no white space among them, as a line of a word
    // or of a character is, go on whole, with no search.
    if (size - from <= few && std::none_of(chars.begin() + static_cast<std::ptrdiff_t>(from), chars.end(),
                                           [&](wchar_t wc) { return characters_.is_space(wc); })) {
        settle_end(paragraph, chars, from);
        if (from == 0 && paragraph.size() == 0 && paragraph.bytes.empty())
            paragraph.swap(text);
        else
            paragraph.append(text, from, size);
        return;
    }
    settle_end(paragraph, chars, characters_.skip_space(chars, from));
    // A line of ASCII alone, where every space between two words stays:
    // the search passes over them.
    const bool plain = spaces_as_read_ && from < size &&
                       text.offsets[size] - text.offsets[from] == size - from && ascii_spaced();
    // Else a space between two ASCII characters, or an ASCII letter or
    // digit and a kana or kanji, stays unlooked at too (JOIN4).
    const bool words = spaces_as_read_ && ascii_spaced();
    // A single space, as the search finds it (before no overstrike),
    // stays where the seam of the characters around it is one.
    const auto stays = [&](wchar_t before, wchar_t after) { return !drops(before, after); };
    // A space goes before the next word: the paragraph, or the text
    // taken since `from`, ends in a character that is not white space.
    bool word_before = paragraph.size() > 0 && !characters_.is_space(paragraph.chars.back());
    wchar_t before = word_before ? paragraph.chars.back() : 0;  // the last such character
    Kept kept(paragraph, text, bytes_apart_);
    std::size_t stretch = from;  // chars[stretch, at) go on as they were read
    std::size_t at = from;
    while (at < size) {
        const std::size_t word = at;
        at = plain   ? characters_.find_space_but_single(chars, at)
             : words ? characters_.find_space_but_single_if(chars, at, stays)
                     : characters_.find_space(chars, at);
        if (at > word) {
            word_before = true;
            before = chars[at - 1];
            if (at == size)
                break;
        }
        std::size_t end = at + 1;
        while (end < size && characters_.is_space(chars[end]))
            ++end;
        // The run chars[at, end) goes where nothing comes before it in the
        // paragraph, and where the seam of the characters around it is
        // nothing; a run at the text's end waits for what follows it.
        const bool dropped = !word_before || (end < size && drops(before, shown_at(chars, end)));
        // A run after a word that begins with a space read as the byte
        // " " keeps that space, which is what the run becomes, and only
        // the rest of the run is cut out.
        const bool space_kept =
            !dropped && chars[at] == L' ' && (spaces_as_read_ || text.slice(at, at + 1) == " ");
        if (!space_kept || end > at + 1) {
            kept.stretch(stretch, space_kept ? at + 1 : at);
            if (!dropped && !space_kept)
                kept.space();
            stretch = end;
        }
        word_before = false;
        at = end;
    }
    kept.finish(stretch);
}

}  // namespace kivrande::tool
