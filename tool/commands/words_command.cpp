// `kivrande words`: one word per line.
#include "command_makers.h"

#include <memory>

namespace kivrande::tool {

namespace {

// Splits lines into words, each a run of characters of one class with no space in it. The state
// outlives a call to feed, so a word cut by the end of a window goes on in the next one.
class Words : public Command {
public:
    explicit Words(const Context& context)
        : Command({.splits_clusters = true}),
          rules_(context.rules), characters_(context.characters), writer_(context.writer)
    {
    }
    std::size_t feed(Text& text, const Piece& piece, Ending) override
    {
        const std::wstring_view chars = text.chars;
        // A word carried over from the piece before goes on at 0. If this piece starts with a
        // space, end_word gets an empty slice and just ends the row.
        std::size_t begin = 0;  // of the word in chars, where in_word_
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const wchar_t wc = chars[i];
            if (characters_.is_space(wc)) {
                if (in_word_)
                    end_word(text, begin, i);
                continue;
            }
            const int word_class = rules_.word_class(wc);
            // A change of class ends a word without a space between, so two neighbours of
            // different classes become two rows.
            if (in_word_ && word_class == class_)
                continue;
            if (in_word_)
                end_word(text, begin, i);
            in_word_ = true;
            class_ = word_class;
            begin = i;
        }
        if (in_word_) {
            // While the line goes on, the word's part is written without ending its row, and
            // in_word_ stays set for the next call.
            if (piece.line_ends)
                end_word(text, begin, chars.size());
            else
                writer_.slice(text, begin, chars.size());
        }
        // Nothing is left in the text for the next call, since the word's beginning has been
        // written already.
        return chars.size();
    }
    void forget_line() override { in_word_ = false; }

private:
    void end_word(const Text& text, std::size_t begin, std::size_t end)
    {
        writer_.slice(text, begin, end);
        writer_.end_row(Ending::lf);
        in_word_ = false;
    }

    const Rules& rules_;
    const Characters& characters_;
    Writer& writer_;
    bool in_word_ = false;
    int class_ = 0;
};

}  // namespace

std::unique_ptr<Command> make_words(const Settings&, const Context& context)
{
    return std::make_unique<Words>(context);
}

}  // namespace kivrande::tool
