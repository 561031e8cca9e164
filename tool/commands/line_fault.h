// What is wrong with a line that goes out as it was read, and what the
// file's lines so far say of its encoding.
#pragma once

#include "codec.h"
#include "text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace kivrande::tool {

struct LineFault {
    std::size_t index = 0;  // of the character at fault among those just decoded
    const char* pattern = nullptr;
    std::string first, second;

    // In the user's language for the message, in English for output that
    // programs read.
    std::string text(bool translated) const;
};

// Of `bytes`, those `error` places, which do not decode in the encoding.
LineFault bad_bytes(const DecodeError& error, std::string_view bytes, const Codec& codec);
// text.chars[index], which the encoding cannot write; the text held `held`
// characters before those just decoded.
LineFault unwritable(const Text& text, std::size_t index, const Codec& codec, std::size_t held);
// A line the command cannot lay out, at its start.
LineFault refusal();

// What the lines of a file so far say of its encoding, for the hint beside
// a line that does not decode: the hint is given while the lines that did
// not decode, the one at fault among them, outnumber those read in full
// that hold a character beyond ASCII. A character cut at a line's end, as
// a file cut short or split gives, says nothing of another encoding: its
// line gets no hint and counts for neither.
class EncodingEvidence {
public:
    // A line read in full, or a window of a longer one: each counts.
    void read(bool beyond_ascii) { read_ += beyond_ascii ? 1 : 0; }
    // The hint for a line whose `bytes` do not decode in `encoding`, but
    // for a character cut at its end: where the lines so far make it
    // likely and the bytes read in another Japanese encoding, the message
    // goes on with it; else "".
    std::string hint(std::string_view bytes, const std::string& encoding);

private:
    long read_ = 0;    // lines read in full with a character beyond ASCII
    long unread_ = 0;  // lines that did not decode, but for a cut character
};

}  // namespace kivrande::tool
