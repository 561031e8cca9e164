// The widths of characters for a run, made with the encoding it reads and
// writes: the one place where the codec and the table of characters are
// told of each other, each by plain data from the other.
#pragma once

#include "characters.h"
#include "codec.h"

#include <memory>

namespace kivrande::tool {

// The table of widths for text in `codec`'s encoding, where the ambiguous
// characters take two columns if `ambiguous_wide` but those the encoding
// writes in one byte; and the codec, given the table's widths, from then
// on says of what it decodes whether its columns are its bytes.
std::unique_ptr<const Characters> widths_for(Codec& codec, bool ambiguous_wide);

}  // namespace kivrande::tool
