// Text out, in the encoding it was read in.
#pragma once

#include "codec.h"
#include "line_ending.h"
#include "output.h"
#include "shift_state.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kivrande::tool {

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
    // Bytes in the user's own encoding, not the text's: what a command that
    // writes no text of its input reports of it.
    void report(std::string_view bytes) { out_.write(bytes); }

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
