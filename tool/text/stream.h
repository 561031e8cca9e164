// Streams: lines in, in windows of bounded size; bytes out, through one
// buffer that owns the write error.
#pragma once

#include "codec.h"
#include "shift_state.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande::tool {

// A file that could not be read to its end; what() names it.
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A write to the output failed; what() says why.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// How a line ended: a CRLF line gets CRLF after each of its rows.
enum class Ending { none, lf, crlf };

std::string_view bytes_of(Ending ending);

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

// Buffered writes to a file descriptor. The first failed write throws, and
// so does every flush after it.
class Output {
public:
    explicit Output(int fd);
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    // Into a buffer of the tool's own rather than a string, which keeps a
    // terminating NUL and its capacity apart: rows and words are short.
    void write(std::string_view bytes)
    {
        if (bytes.size() > capacity - used_) {
            write_through(bytes);
        } else {
            std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
            used_ += bytes.size();
        }
    }
    void write(char byte)
    {
        if (used_ == capacity)
            drain();
        buffer_[used_++] = byte;
    }
    void flush();
    // Before the tool waits for input. To a terminal, what was written goes
    // out now, so that every row of what has been read shows while the
    // next line is still to be typed or to come down a pipe; a check on
    // every row, as the C library's line buffering makes, would cost the
    // writes to pipes and files, which wait for a full buffer.
    void before_input()
    {
        if (terminal_)
            drain();
    }
    // Before a message on standard error: what went before it goes out
    // first, and a failure is kept for the next flush.
    void flush_quietly() noexcept;

private:
    static constexpr std::size_t capacity = 1 << 16;

    void write_through(std::string_view bytes);
    void drain();
    void send(std::string_view bytes);

    int fd_;
    bool terminal_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;  // errno of the first failed write
};

// Text as it goes out in the input's encoding: what was read is written as
// read where the encoding is stateless, and encoded afresh, each row back in
// the initial state at its end, where it is not.
class Writer {
public:
    Writer(Output& out, Codec& codec) : out_(out), codec_(codec) {}

    void slice(const Text& text, std::size_t begin, std::size_t end)
    {
        if (codec_.stateful())
            chars(std::wstring_view(text.chars).substr(begin, end - begin));
        else
            out_.write(text.slice(begin, end));
    }
    // Characters that were not read as such: a delimiter, a filler, a
    // character shown in a table. Throws std::runtime_error for one that
    // has no form in the encoding.
    void chars(std::wstring_view chars);
    // ASCII, which every encoding the codec takes writes as itself once it
    // is back in its initial state.
    void ascii(std::string_view bytes)
    {
        if (codec_.stateful())
            shift_back();
        out_.write(bytes);
    }
    // Inline, as rows and words end by the million.
    void end_row(Ending ending)
    {
        if (codec_.stateful())
            shift_back();
        // A byte at a time, as most rows end in one.
        if (ending == Ending::crlf)
            out_.write('\r');
        if (ending != Ending::none)
            out_.write('\n');
    }
    // A line, or the rest of one, written as it was read: start_as_read,
    // its bytes in as many pieces as it comes in, and end_as_read with its
    // ending. In a stateful encoding the bytes say their state themselves,
    // and the stream is returned to the initial state before the ending.
    void start_as_read();
    void as_read(std::string_view bytes);
    void end_as_read(Ending ending);
    void before_input() { out_.before_input(); }

    // What commands ask of the encoding they write in.
    //
    // Appends the bytes of `chars` on their own, from the initial state and
    // back to it, without a change to the state of what is written: the
    // bytes of characters that were not read (a delimiter, a filler) where
    // they are kept beside those that were. False, with nothing appended,
    // where one of them has no form in the encoding.
    bool encode_apart(std::wstring_view chars, std::string& out)
    {
        return codec_.encode_apart(chars, out);
    }
    const std::string& encoding_name() const { return codec_.name(); }
    // Whether what is written is encoded afresh, each row back in the
    // initial state at its end (a stateful encoding), rather than as read.
    bool encodes_afresh() const { return codec_.stateful(); }
    // Whether the encoding reads printable ASCII as itself in any context
    // (UTF-8, EUC-JP): a space is then the byte 20 wherever it stands.
    bool ascii_as_itself() const { return codec_.reads_plainly(" "); }
    // Whether no character beyond ASCII is written with a byte of ASCII
    // (UTF-8).
    bool beyond_ascii_apart() const { return codec_.is_utf8(); }

private:
    void shift_back();

    Output& out_;
    Codec& codec_;
    std::string encoded_;
    ShiftState as_read_state_;  // of the bytes written as read
};

}  // namespace kivrande::tool
