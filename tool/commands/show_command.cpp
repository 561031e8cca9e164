// `kivrande show`: each line as a terminal of the width shows it.
#include "command_makers.h"

#include "hex.h"
#include "messages.h"

#include <memory>
#include <stdexcept>
#include <string>

namespace kivrande::tool {

namespace {

class Show : public Command {
public:
    Show(const Settings& settings, const Context& context)
        : width_(settings.width), characters_(context.characters), writer_(context.writer)
    {
        const wchar_t filler = context.rules.filler();
        filler_ = std::wstring(1, filler);
        // Refused before any input is read, rather than at the first row
        // that needs it.
        std::string bytes;
        if (!context.writer.encode_apart(filler_, bytes))
            throw std::runtime_error(fill_in(_("MC_FILLER gives %s, which cannot be written in %s"),
                                             {code_point(filler), context.writer.encoding_name()}));
    }
    std::size_t feed(Text& text, const Piece& piece, Ending between) override
    {
        const std::wstring_view chars = text.chars;
        std::size_t run = 0;  // chars[run, i) are still to be written
        for (std::size_t i = 0; i < chars.size(); ++i) {
            const wchar_t wc = chars[i];
            const long long need = characters_.columns(wc, used_);
            if (wc == L'\t') {
                writer_.slice(text, run, i);
                run = i + 1;
                // A terminal's tab never wraps: it stops at the last column,
                // and one there, or at a full row's end, moves nowhere, so
                // that only the next character that takes a column wraps.
                const long long stop = std::min(used_ + need, width_ - 1);
                if (stop > used_) {
                    writer_.ascii(std::string(static_cast<std::size_t>(stop - used_), ' '));
                    used_ = stop;
                }
                continue;
            }
            // A character of no width stays with the one before it, however
            // far that one went past the width.
            if (need > 0 && used_ + need > width_ && used_ > 0) {
                writer_.slice(text, run, i);
                run = i;
                if (need > 1 && used_ < width_)
                    for (long long column = used_; column < width_; ++column)
                        writer_.chars(filler_);
                new_row(between);
            }
            used_ += need;
        }
        writer_.slice(text, run, chars.size());
        if (piece.line_ends) {
            writer_.end_row(piece.ending);
            used_ = 0;
        }
        return chars.size();
    }
    void forget_line() override { used_ = 0; }

private:
    void new_row(Ending ending)
    {
        writer_.end_row(ending);
        used_ = 0;
    }

    long long width_;
    const Characters& characters_;
    Writer& writer_;
    std::wstring filler_;
    long long used_ = 0;
};

}  // namespace

std::unique_ptr<Command> make_show(const Settings& settings, const Context& context)
{
    return std::make_unique<Show>(settings, context);
}

}  // namespace kivrande::tool
