// White space as fill puts a line on its paragraph: each run of it the
// seam's, as fmt puts one space for each, so that filling filled text
// changes nothing.
#pragma once

#include "characters.h"
#include "pair_slots.h"
#include "rules.h"
#include "text.h"

#include <cstddef>
#include <optional>

namespace kivrande::tool {

// Each run of white space in a paragraph becomes what the seam of the
// characters on either side of it is: nothing between two Japanese
// characters or after 、 (it goes), one space elsewhere, as a line's end
// does where the next line meets it. Then every break that a row of the
// paragraph takes at white space is one that joining undoes, and a space
// that a filled row was broken at is back where it stood when the rows
// are filled again.
class SpaceSqueezer {
public:
    // `spaces_as_read`: the encoding reads every space from the byte 20
    // and every character beyond ASCII from two bytes or more (UTF-8,
    // EUC-JP), so that one between two words needs no look at its bytes.
    // `bytes_apart`: each character's bytes are its own, not those of a
    // stateful encoding's run, which rows encode afresh; only then may a
    // line's white space be squeezed in place, over its own bytes.
    SpaceSqueezer(const Rules& rules, const Characters& characters, bool spaces_as_read,
                  bool bytes_apart);

    // Appends text[from, size) to `paragraph`, each run of white space in
    // it as its seam has it. A run that ends `paragraph` is settled now
    // that the character after it shows. What needs no change, words and
    // the single spaces between them, goes on in stretches as long as it
    // lasts rather than a word at a time; a space read as the byte " "
    // stays as read. May take the storage of `text`, whose characters are
    // then gone.
    void append(Text& paragraph, Text& text, std::size_t from) const;
    // Whether the seam of `before` and `after`, neither of them white
    // space, is nothing rather than a space.
    bool drops(wchar_t before, wchar_t after) const;

private:
    bool ascii_spaced() const { return ascii_spaced_ ? *ascii_spaced_ : settle_ascii_spaced(); }
    bool settle_ascii_spaced() const;
    void settle_end(Text& paragraph, std::wstring_view chars, std::size_t first) const;

    const Rules& rules_;
    const Characters& characters_;
    bool spaces_as_read_;
    bool bytes_apart_;
    // drops()'s answers for pairs beyond ASCII, plus one: a few thousand
    // pairs stand around most of a text's white space.
    PairSlots dropped_;
    static constexpr int answer_bits = 2;
    // Every pair of ASCII characters but white space has a space for its
    // seam, as it has unless the line lists hold ASCII: then a space
    // between two of them stays, unlooked at, where a line is ASCII alone.
    // Not known until such a line comes.
    mutable std::optional<bool> ascii_spaced_;
};

}  // namespace kivrande::tool
