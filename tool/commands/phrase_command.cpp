// `kivrande phrases`: each line's phrases, one per row.
#include "command_makers.h"

#include "phrases.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace kivrande::tool {

namespace {

// The model looks three characters back and two ahead of a gap, so a window
// of a long line waits for the next one over its last two characters, and
// the three before a window are kept as its left context.
constexpr std::size_t context_before = 3;
constexpr std::size_t context_after = 2;

// The first k in [from, end) where starts[k] is not 0, or end; eight at a
// time, as a phrase is a few characters long in Japanese text and most of a
// line in other text.
std::size_t next_start(const std::uint8_t* starts, std::size_t from, std::size_t end)
{
    for (; from + 8 <= end; from += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, starts + from, sizeof eight);
        if (eight != 0) {
            const int zeros = std::endian::native == std::endian::little ? std::countr_zero(eight)
                                                                         : std::countl_zero(eight);
            return from + static_cast<std::size_t>(zeros) / 8;
        }
    }
    while (from < end && starts[from] == 0)
        ++from;
    return from;
}

class Phrases : public Command {
public:
    // A phrase may begin inside a cluster.
    explicit Phrases(const Context& context)
        : Command({.splits_clusters = true}), writer_(context.writer)
    {
    }

    std::size_t feed(Text& text, const Piece& piece, Ending between) override
    {
        const std::wstring_view chars = text.chars;
        const std::size_t take = piece.line_ends              ? chars.size()
                                 : chars.size() > context_after ? chars.size() - context_after
                                                                : 0;
        sentence_ = before_;
        sentence_ += chars;
        model_.boundaries(sentence_, starts_);
        const std::size_t held = before_.size();
        // starts[k]: whether a phrase begins at chars[k]. One at the line's
        // first character ends no row.
        const std::uint8_t* const starts = starts_.data() + held;
        std::size_t row = 0;  // chars[row, take) are still to be written
        for (std::size_t k = next_start(starts, held > 0 ? 0 : 1, take); k < take;
             k = next_start(starts, k + 1, take)) {
            writer_.slice(text, row, k);
            writer_.end_row(between);
            row = k;
        }
        writer_.slice(text, row, take);
        if (piece.line_ends) {
            if (!chars.empty() || held > 0)
                writer_.end_row(between);
            // The empty row ends as the line does: a last line with no
            // ending leaves it out.
            writer_.end_row(piece.ending);
            before_.clear();
        } else {
            before_ = sentence_.substr(0, held + take);
            if (before_.size() > context_before)
                before_.erase(0, before_.size() - context_before);
        }
        return take;
    }
    void forget_line() override { before_.clear(); }

private:
    Writer& writer_;
    PhraseModel model_;
    std::wstring before_;    // the last characters of the line written so far
    std::wstring sentence_;  // before_ and the window
    std::vector<std::uint8_t> starts_;
};

}  // namespace

std::unique_ptr<Command> make_phrases(const Settings&, const Context& context)
{
    return std::make_unique<Phrases>(context);
}

}  // namespace kivrande::tool
