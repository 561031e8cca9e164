// `kivrande fold`: each line in rows that fit the width.
#include "command_makers.h"

#include "folder.h"

#include <functional>
#include <memory>

namespace kivrande::tool {

namespace {

class Fold : public Command {
public:
    // No character of a line that reads plainly takes more columns than it
    // has bytes: a line of no more bytes than the width fits, and stands as
    // it is.
    Fold(const Settings& settings, const Context& context)
        : Command({.keeps_plain_lines_up_to = static_cast<std::size_t>(settings.width)}),
          folder_({.width = settings.width,
                   .hang = settings.hang,
                   .strict = settings.strict,
                   .phrases = settings.phrases},
                  context.rules, context.characters, context.writer)
    {
    }
    std::size_t feed(Text& text, const Piece& piece, Ending between) override
    {
        return folder_.feed(text, piece.line_ends, piece.ending, between);
    }
    void leave_line(const std::function<void()>& write_held) override
    {
        write_held();
        folder_.abandon_line();
    }
    void forget_line() override { folder_.reset(); }

private:
    Folder folder_;
};

}  // namespace

std::unique_ptr<Command> make_fold(const Settings& settings, const Context& context)
{
    return std::make_unique<Fold>(settings, context);
}

}  // namespace kivrande::tool
