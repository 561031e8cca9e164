/*
 * Gathers small writes in one buffer and hands them to the system when new bytes do not fit or a
 * flush asks for it. Both ways lead through drain() to send(), which alone calls write() and
 * records a failure in error_.
 */
#include "output.h"

#include "messages.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kivrande::tool {

Output::Output(int fd)
    : fd_(fd), terminal_(::isatty(fd) == 1),
      buffer_(std::make_unique_for_overwrite<char[]>(capacity))
{
}

void Output::send(std::string_view bytes)
{
    if (error_ != 0)
        throw WriteError(fill_in(_("write error: %s"), {error_text(error_)}));
    // write() may take only part of the bytes, so the rest is offered again until none is left.
    while (!bytes.empty()) {
        const ssize_t sent = ::write(fd_, bytes.data(), bytes.size());
        if (sent < 0 && errno == EINTR)
            continue;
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
    // Emptied before send(), which may throw: bytes that failed are not sent a second time.
    used_ = 0;
    send(held);
}

void Output::write_through(std::string_view bytes)
{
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

}  // namespace kivrande::tool
