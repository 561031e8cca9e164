// A long run of one white space character, held as its first characters
// and a count.
#pragma once

#include "characters.h"
#include "writer.h"
#include "text.h"

#include <cstddef>

namespace kivrande::tool {

// The repeats of one white space character at the end of a long run of it,
// which a text need not hold to write them: a line of millions of spaces
// takes the memory of a short one. They stand in the text before chars[at()],
// after the run's first `kept` characters.
class SpaceRepeats {
public:
    static constexpr std::size_t kept = 4096;

    // Where text[from, size) ends in more than `kept` of one white space
    // character, each read as the same bytes, or in more of the run whose
    // repeats are counted already, takes the rest of the run out of the
    // text and counts it.
    void take(Text& text, std::size_t from, const Characters& characters);
    bool empty() const { return count_ == 0; }
    std::size_t at() const { return at_; }
    long long columns(const Characters& characters) const;
    // text[begin, end), with the repeats where they stand within it.
    void write(Writer& writer, const Text& text, std::size_t begin, std::size_t end) const;
    void write(Writer& writer) const;
    // As write(writer, text, begin, end), and the repeats, where they were
    // written, are cleared.
    void write_once(Writer& writer, const Text& text, std::size_t begin, std::size_t end)
    {
        write(writer, text, begin, end);
        if (count_ != 0 && at_ > begin && at_ <= end)
            clear();
    }
    // The text lost its first `count` characters, which the repeats follow.
    void shift(std::size_t count) { at_ -= count; }
    void clear() { count_ = 0; }

private:
    std::size_t at_ = 0;
    std::size_t count_ = 0;
    Text one_;  // the character, as read
};

}  // namespace kivrande::tool
