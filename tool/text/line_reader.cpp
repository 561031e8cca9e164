/*
 * Cuts what a descriptor delivers into lines without copying them: each piece is a view into one
 * buffer. next() looks for a newline among the bytes held and, while neither a line end, a full
 * window nor the end of the input settles the piece, has fill() read more and looks again. Both
 * share the offsets, which keep start_ <= end_ <= window_.
 */
#include "line_reader.h"

#include "messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivrande::tool {

LineReader::LineReader(int fd, std::string name, std::size_t window)
    : fd_(fd), name_(std::move(name)), buffer_(std::make_unique_for_overwrite<char[]>(window)),
      window_(window)
{
}

bool LineReader::fill()
{
    if (start_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
        end_ -= start_;
        scanned_ -= start_;
        start_ = 0;
    }
    for (;;) {
        // next() refills only while fewer than window_ bytes are held, so after the move there is
        // room here. A request for zero bytes would return 0 and pass for the end of the input.
        const ssize_t got = ::read(fd_, buffer_.get() + end_, window_ - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            at_eof_ = true;
            return false;
        }
        if (errno != EINTR)
            throw ReadError(name_ + ": " + error_text(errno));
    }
}

bool LineReader::next(Piece& piece, const std::function<void()>& before_refill)
{
    for (;;) {
        const char* data = buffer_.get();
        if (scanned_ < start_)
            scanned_ = start_;
        const void* newline = std::memchr(data + scanned_, '\n', end_ - scanned_);
        std::size_t length = 0;
        bool line_ends = true;
        Ending ending = Ending::none;
        std::size_t next_start = 0;
        if (newline != nullptr) {
            const auto at = static_cast<std::size_t>(static_cast<const char*>(newline) - data);
            length = at - start_;
            ending = Ending::lf;
            // With a window of 4, "abc\r\n" comes as "abc" with its line open, then, from the CR
            // held back, as an empty piece that ends in CRLF.
            if (length > 0 && data[at - 1] == '\r') {
                --length;
                ending = Ending::crlf;
            }
            next_start = at + 1;
        } else if (at_eof_) {
            // A line that filled the window just before the end still ends.
            if (start_ == end_ && !line_open_)
                return false;
            // The ending stays none, and a CR as the very last byte stays in the piece.
            length = end_ - start_;
            next_start = end_;
        } else if (end_ - start_ == window_) {
            // A line longer than the window: this much of it now. A CR at
            // the edge may begin its CRLF, so it waits for the next piece.
            length = end_ - start_;
            if (data[end_ - 1] == '\r')
                --length;
            line_ends = false;
            next_start = start_ + length;
        } else {
            scanned_ = end_;
            if (before_refill)
                before_refill();
            // The result is not needed: at the end of the input at_eof_ is set, and the next round
            // acts on it.
            fill();
            continue;
        }
        if (!line_open_)
            ++line_;
        piece.bytes = std::string_view(data + start_, length);
        piece.line_ends = line_ends;
        piece.ending = ending;
        piece.line = line_;
        line_open_ = !line_ends;
        start_ = next_start;
        return true;
    }
}

}  // namespace kivrande::tool
