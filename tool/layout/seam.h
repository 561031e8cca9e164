// What the tool puts where two lines meet, in join and fill; the folder
// breaks a row where joining gives back what the break took, while it can.
#pragma once

#include "characters.h"
#include "rules.h"

#include <cstddef>
#include <string_view>

namespace kivrande::tool {

// What Japanese typography writes between c1 and c2, where a line ends in
// c1 and the next begins with c2: nothing after punctuation that carries
// its own space (、。，． and the closing brackets) or before an opening
// bracket, whatever is on the other side; a space where a letter or digit
// of an alphabetic script meets a Japanese letter or another such letter,
// one of them beyond ASCII ("日本語 English", "Москва и"), and between
// two characters neither of which is ASCII nor Japanese ("» «", Hangul);
// the module's delimiter elsewhere. fill writes it for every run of white
// space in a paragraph too, so that filling filled text changes nothing.
const wchar_t* seam(const Rules& rules, const Characters& characters, wchar_t c1, wchar_t c2);

// The character that shows first from chars[at] on: the last of an
// overstrike ("_\bx", "x\bx", groff's underline and bold), which the line
// rules and the seam take it for.
wchar_t shown_at(std::wstring_view chars, std::size_t at);

// Where a paragraph meets the line that goes on it: the paragraph's last
// character that is not white space, and the line's first, as it shows.
class LineSeam {
public:
    // The paragraph now ends in `last`, and white space after it, if any.
    void ends_in(wchar_t last) { last_ = last; }
    // What goes between the paragraph and a line whose text begins at
    // chars[first].
    const wchar_t* before(const Rules& rules, const Characters& characters,
                          std::wstring_view chars, std::size_t first) const
    {
        return seam(rules, characters, last_, shown_at(chars, first));
    }

private:
    wchar_t last_ = 0;
};

}  // namespace kivrande::tool
