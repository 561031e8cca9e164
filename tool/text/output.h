// Bytes out, through one buffer that owns the write error.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace kivrande::tool {

// A write to the output failed; what() says why.
class WriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

}  // namespace kivrande::tool
