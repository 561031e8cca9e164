// White space as fill puts a line on its paragraph: each run of it one
// space, as fmt has it, so that filling filled text changes nothing.
#pragma once

#include "characters.h"
#include "text.h"

#include <cstddef>

namespace kivrande::tool {

// Appends text[from, size) to `paragraph`, each run of white space in it
// one space. What needs no change, words and the single spaces between
// them, goes on in stretches as long as it lasts rather than a word at a
// time; a space read as the byte " " stays as read. `spaces_as_read`: the
// encoding reads every space from that byte, so that one between two words
// needs no look at its bytes. May take the storage of `text`, whose
// characters are then gone.
void append_squeezed(Text& paragraph, Text& text, std::size_t from, const Characters& characters,
                     bool spaces_as_read);

}  // namespace kivrande::tool
