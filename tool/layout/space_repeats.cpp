/*
 * Cuts a long run of one white space character at a text's end to its first 4096 and a count, and
 * writes it back in full. take() sets the place and count that columns() and write() read. A later
 * take() adds to the count while the same run goes on.
 */
#include "space_repeats.h"

#include <algorithm>

namespace kivrande::tool {

namespace {

// The bytes are compared too, as one character may be read from different bytes.
bool is_repeat(const Text& text, std::size_t at, const Text& one)
{
    return text.chars[at] == one.chars[0] && text.slice(at, at + 1) == one.slice(0, 1);
}

}  // namespace

void SpaceRepeats::take(Text& text, std::size_t from, const Characters& characters)
{
    const std::size_t size = text.size();
    if (size == from || !characters.is_space(text.chars[size - 1]))
        return;
    if (count_ > 0) {
        if (at_ <= from || at_ > size)
            return;
        for (std::size_t i = at_; i < size; ++i)
            if (!is_repeat(text, i, one_))
                return;
        count_ += size - at_;
        text.truncate(at_);
        return;
    }
    one_.clear();
    one_.append(text, size - 1, size);
    std::size_t start = size - 1;
    while (start > from && is_repeat(text, start - 1, one_))
        --start;
    if (size - start <= kept)
        return;
    // With from 0 and 5000 spaces, start is 0, at_ 4096 and count_ 904.
    at_ = start + kept;
    count_ = size - at_;
    text.truncate(at_);
}

long long SpaceRepeats::columns(const Characters& characters) const
{
    const wchar_t wc = one_.chars[0];
    return static_cast<long long>(count_) * (wc == L'\t' ? tab_stop : characters.width(wc));
}

void SpaceRepeats::write(Writer& writer, const Text& text, std::size_t begin, std::size_t end) const
{
    // Repeats at `begin` are left out and those at `end` written, so adjoining slices write them
    // once.
    if (count_ == 0 || at_ <= begin || at_ > end) {
        writer.slice(text, begin, end);
        return;
    }
    writer.slice(text, begin, at_);
    write(writer);
    writer.slice(text, at_, end);
}

void SpaceRepeats::write(Writer& writer) const
{
    const std::size_t chunk_size = std::min<std::size_t>(count_, 4096);
    Text chunk;
    for (std::size_t i = 0; i < chunk_size; ++i)
        chunk.append(one_, 0, 1);
    for (std::size_t left = count_; left > 0;) {
        const std::size_t part = std::min(left, chunk_size);
        writer.slice(chunk, 0, part);
        left -= part;
    }
}

}  // namespace kivrande::tool
