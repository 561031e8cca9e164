// Lines in, in windows of bounded size.
#pragma once

#include "line_ending.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kivrande::tool {

// A file that could not be read to its end; what() names it.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A line, or a window on a longer one: a line longer than the reader's
// window comes in pieces, each but the last with `line_ends` false.
struct Piece {
    std::string_view bytes;  // without the line's ending
    bool line_ends = true;
    Ending ending = Ending::none;  // when line_ends
    long line = 0;                 // counted from 1
};

class LineReader {
public:
    static constexpr std::size_t default_window = 1 << 18;

    // Reads `fd`, which it does not close; `name` is for messages.
    LineReader(int fd, std::string name, std::size_t window = default_window);

    // False at the end of the input. Throws ReadError. The bytes of the
    // pieces read so far stay where they are until the reader reads more
    // into its buffer; `before_refill` is called first.
    bool next(Piece& piece, const std::function<void()>& before_refill = {});
    // The last `count` bytes of the piece just read come again at the
    // start of the next one: a character cut at the window's edge.
    void keep(std::size_t count) { start_ -= count; }
    // Takes the whole lines from here, after a line that ended, that are in
    // the buffer already, end in LF alone and that `stands` says of, with
    // what it is asked of the line without its ending: their bytes with
    // their endings, as they stand in the buffer. Many short lines in a row
    // cost the reader no more than finding their ends.
    template <typename Stands>
    std::string_view take_lines(const Stands& stands)
    {
        const char* data = buffer_.get();
        std::size_t at = start_;
        while (!line_open_ && at < end_) {
            // Blank lines, many in most text, are seen without a search.
            const void* newline =
                data[at] == '\n' ? data + at : std::memchr(data + at, '\n', end_ - at);
            if (newline == nullptr)
                break;
            const auto line_end = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
            // No newline before it, for the next piece.
            scanned_ = line_end;
            if ((line_end > at && data[line_end - 1] == '\r') ||
                !stands(std::string_view(data + at, line_end - at)))
                break;
            at = line_end + 1;
            ++line_;
        }
        const std::string_view taken(data + start_, at - start_);
        start_ = at;
        return taken;
    }

private:
    bool fill();

    int fd_;
    std::string name_;
    // Not zero-filled: only what read() put there is ever looked at.
    std::unique_ptr<char[]> buffer_;
    std::size_t window_;
    std::size_t start_ = 0;    // the next piece begins here
    std::size_t end_ = 0;      // bytes read up to here
    std::size_t scanned_ = 0;  // no newline in [start_, scanned_)
    bool at_eof_ = false;
    bool line_open_ = false;  // the last piece did not end its line
    long line_ = 0;
};

}  // namespace kivrande::tool
