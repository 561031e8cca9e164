/*
 * Carries text from a descriptor to a descriptor: LineReader yields views of lines, and Writer
 * puts characters or bytes as read into Output, which buffers them. In a stateful encoding Writer
 * has two states to mind, the codec's for encoded characters and as_read_state_ for bytes that
 * bypass the codec. Each kind of output has to leave the stream in the initial state before the
 * other begins, which is why start_as_read(), as_read() and end_as_read() belong together in that
 * order.
 */
#include "stream.h"

#include "hex.h"
#include "messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivrande::tool {

// The views point at string literals, so they stay valid as long as the program runs.
std::string_view bytes_of(Ending ending)
{
    switch (ending) {
    case Ending::lf:
        return "\n";
    case Ending::crlf:
        return "\r\n";
    case Ending::none:
        break;
    }
    return "";
}

LineReader::LineReader(int fd, std::string name, std::size_t window)
    : fd_(fd), name_(std::move(name)), buffer_(std::make_unique_for_overwrite<char[]>(window)),
      window_(window)
{
}

bool LineReader::fill()
{
    // All three offsets move with the bytes: start_ 6, end_ 10 and scanned_ 10 become 0, 4 and 4.
    // Views handed out earlier no longer show their lines after this.
    if (start_ > 0) {
        std::memmove(buffer_.get(), buffer_.get() + start_, end_ - start_);
        end_ -= start_;
        scanned_ -= start_;
        start_ = 0;
    }
    for (;;) {
        const ssize_t got = ::read(fd_, buffer_.get() + end_, window_ - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return true;
        }
        if (got == 0) {
            at_eof_ = true;
            return false;
        }
        // A signal that interrupts read() before it has data is no failure, so the loop asks
        // again.
        if (errno != EINTR)
            throw ReadError(name_ + ": " + error_text(errno));
    }
}

bool LineReader::next(Piece& piece, const std::function<void()>& before_refill)
{
    for (;;) {
        const char* data = buffer_.get();
        // A newline found leaves scanned_ where the search began, so it can lag behind the start
        // of this piece.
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
            // For "ab\r\n" at offset 0 the newline is at 3, length goes from 3 to 2, and the next
            // piece starts at 4.
            if (length > 0 && data[at - 1] == '\r') {
                --length;
                ending = Ending::crlf;
            }
            next_start = at + 1;
        } else if (at_eof_) {
            // A line that filled the window just before the end still ends.
            if (start_ == end_ && !line_open_)
                return false;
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
            // After the refill the search goes on from here, so a long line that arrives in small
            // reads is not searched from its start each time.
            scanned_ = end_;
            if (before_refill)
                before_refill();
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

Output::Output(int fd)
    : fd_(fd), terminal_(::isatty(fd) == 1),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity))
{
}

void Output::send(std::string_view bytes)
{
    // Checked even when there is nothing to send, so that a flush of an empty buffer still reports
    // a failure that flush_quietly() held back.
    if (error_ != 0)
        throw WriteError(fill_in(_("write error: %s"), {error_text(error_)}));
    while (!bytes.empty()) {
        const ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR)
            continue;
        // A return of 0 sets no errno; EIO takes its place, as error_ must not be zero for the
        // failure to be remembered.
        if (sent <= 0) {
            error_ = sent < 0 ? errno : EIO;
            throw WriteError(fill_in(_("write error: %s"), {error_text(error_)}));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void Output::drain()
{
    const std::string_view held(buffer_.get(), used_);
    used_ = 0;
    send(held);
}

void Output::write_through(std::string_view bytes)
{
    // What is held goes first, to keep the order. With 65000 of 65536 bytes used, 1000 more do not
    // fit: the 65000 are sent and the 1000 start the buffer anew. A run of 65536 or more skips the
    // buffer.
    drain();
    if (bytes.size() < capacity) {
        std::memcpy(buffer_.get(), bytes.data(), bytes.size());
        used_ = bytes.size();
    } else {
        send(bytes);
    }
}

void Output::flush() { drain(); }

void Output::flush_quietly() noexcept
{
    try {
        drain();
    } catch (const WriteError&) {
        // Kept in error_ for the next flush.
    }
}

void Writer::chars(std::wstring_view chars)
{
    encoded_.clear();
    // Only when the whole fails is each character tried alone, to name the first that has no form.
    // The throw comes before the write below, so none of the text goes out.
    if (!codec_.encode(chars, encoded_)) {
        for (wchar_t wc : chars) {
            std::string one;
            if (!codec_.encode(std::wstring_view(&wc, 1), one))
                throw std::runtime_error(
                    fill_in(_("%s cannot be written in %s"), {code_point(wc), codec_.name()}));
        }
    }
    out_.write(encoded_);
}

void Writer::shift_back()
{
    encoded_.clear();
    codec_.end_row(encoded_);
    out_.write(encoded_);
}

void Writer::start_as_read()
{
    // The bytes to come do not pass through the codec, so its state is closed first, and the
    // tracked state starts again from the initial one.
    if (codec_.stateful()) {
        shift_back();
        as_read_state_ = ShiftState{};
    }
}

void Writer::as_read(std::string_view bytes)
{
    out_.write(bytes);
    // The state carries over between calls: an ESC that ends one piece and a "$B" that opens the
    // next count as one escape.
    if (codec_.stateful())
        as_read_state_.follow(bytes);
}

void Writer::end_as_read(Ending ending)
{
    // Must come before the line's ending, so that the next row starts in the initial state: after
    // ESC $ B, for example, this writes ESC ( B.
    if (codec_.stateful())
        out_.write(as_read_state_.to_initial());
    out_.write(bytes_of(ending));
}

}  // namespace kivrande::tool
