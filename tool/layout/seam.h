// What the tool puts where two lines meet, in join and fill; the folder
// breaks a row where joining gives back what the break took.
#pragma once

#include "rules.h"

#include <cstddef>
#include <string_view>

namespace kivrande::tool {

// The module's delimiter, but a space wherever an ASCII character meets
// one that is not, which the module's line rules alone would leave bare
// ("、 ~/.profile", "see 「this」"). Folding breaks only where this gives
// back what the break took, while it can: so joining folded rows gives the
// line back, and filling filled text changes nothing.
const wchar_t* seam(const Rules& rules, wchar_t c1, wchar_t c2);

// Whether a mark of Japanese text carries its own space, so that Japanese
// typography writes none beside it, whatever stands on the other side:
// after 、。，． or a closing bracket, before an opening one (JLREQ cl-01,
// cl-02, cl-06, cl-07, the forms Japanese text alone sets: not “ ” ‘ ’
// « », which Latin text shares).
bool carries_space_after(wchar_t wc);
bool carries_space_before(wchar_t wc);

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
    const wchar_t* before(const Rules& rules, std::wstring_view chars, std::size_t first) const
    {
        return seam(rules, last_, shown_at(chars, first));
    }

private:
    wchar_t last_ = 0;
};

}  // namespace kivrande::tool
