// Whole lines that go out as they were read, without being decoded.
#pragma once

#include "writer.h"

#include <string_view>

namespace kivrande::tool {

// Lines that go out as they were read, each right after the one before in
// the reader's buffer, endings and all: written at once, before anything
// after them, and before the reader reads over them.
class KeptLines {
public:
    explicit KeptLines(Writer& writer) : writer_(writer) {}

    // A line and its ending, as they stand in the reader's buffer.
    void add(std::string_view line)
    {
        if (kept_.data() + kept_.size() != line.data())
            write();
        kept_ = std::string_view(kept_.empty() ? line.data() : kept_.data(), kept_.size() + line.size());
    }
    // Lines that stand in the buffer right after those kept.
    void add_following(std::string_view lines)
    {
        kept_ = std::string_view(kept_.data(), kept_.size() + lines.size());
    }
    void write()
    {
        if (!kept_.empty())
            writer_.as_read(kept_);
        kept_ = {};
    }

private:
    Writer& writer_;
    std::string_view kept_;
};

}  // namespace kivrande::tool
