// How much of a line the layout holds before it writes part of it, so that
// memory stays bounded however long a line goes on.
#pragma once

#include <cstddef>

namespace kivrande::tool {

// No more characters of a line than this wait to be written: a row whose
// end is still to come, a paragraph's first line while it waits for the
// second to give the rows' prefix, white space at a line's end while it
// waits to show whether the line goes on. Past it, what is held goes out
// as far as the rules let it.
constexpr std::size_t held_limit = std::size_t{1} << 16;

}  // namespace kivrande::tool
