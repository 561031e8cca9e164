// A line, or the rest of one, that goes out as it was read.
#pragma once

#include "writer.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kivrande::tool {

// The rest of a line that did not decode, holds a character the output
// cannot write where the command writes it, or that the command refused:
// written here whole, what the command left of it and then its bytes in as
// many pieces as they come, in a stateful encoding in the state they were
// read in and back to the initial one after them.
class LineAsRead {
public:
    // `json`: as an object of JSON Lines, as classes --format json writes
    // its rows: the line, the column and text of the fault, and the bytes
    // in hex.
    LineAsRead(Writer& writer, bool json) : writer_(writer), json_(json) {}

    // The line's fault: at `column`, in characters counted from 1; `error`
    // in English, without the place.
    void begin(long line, std::size_t column, std::string error);
    // What the command left of the line, as read, before what the command
    // holds after it.
    void held(std::string_view bytes);
    // The line's bytes from the fault on; `ends` with the last of them,
    // `ending` after it.
    void piece(std::string_view bytes, bool ends, Ending ending);

private:
    Writer& writer_;
    bool json_;
    long line_ = 0;
    std::size_t column_ = 0;
    std::string error_;
    std::string held_;   // in JSON, the object's first bytes
    bool first_ = true;  // no piece of the line written yet
};

}  // namespace kivrande::tool
