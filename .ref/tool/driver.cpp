/*
 * Reads a file in pieces, decodes each into a window of text and feeds that to the command, which
 * takes a prefix and leaves the rest for the next round. A line that fails to decode is reported,
 * and what was not yet laid out is written as it was read; normal layout resumes with the next
 * line. The command and writer belong to the caller, while the codec's input state is reset for
 * each file.
 */
#include "driver.h"

#include "hex.h"
#include "messages.h"

#include <new>

namespace kivrande::tool {

namespace {

std::string upper(std::string text)
{
    // Changes ASCII letters only, whatever the locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

std::string describe(const DecodeError& error, std::string_view bytes, const Codec& codec,
                     const std::string& place)
{
    const std::string bad = hex_bytes(bytes.substr(error.offset, error.length));
    const std::string encoding = upper(codec.name());
    std::string message =
        place + (error.incomplete
                     ? fill_in(_("incomplete %s character %s at end of line"), {encoding, bad})
                     : fill_in(_("invalid %s byte sequence %s"), {encoding, bad}));
    if (const auto other = encoding_that_reads(bytes, codec.name()))
        message += fill_in(_(" (the file looks like %s: try -e %s)"), {*other, *other});
    return message;
}

}  // namespace

bool run_file(int fd, const std::string& name, Command& command, Writer& writer,
              const Report& report, std::size_t window)
{
    Codec& codec = writer.codec();
    codec.reset_input();
    LineReader reader(fd, name, window);
    Text text;
    Piece piece;
    Ending last_ending = Ending::lf;  // for the rows of a line whose end is still to come
    bool complete = true;
    bool as_read = false;        // the rest of the current line goes out as it was read
    std::size_t line_chars = 0;  // characters of the current line laid out already
    try {
        while (reader.next(piece)) {
            if (as_read) {
                writer.raw(piece.bytes);
            } else {
                // Measured before decode appends to text, so that on an error the characters held
                // from earlier pieces can be told from those of this one.
                const std::size_t held_bytes = text.bytes.size();
                const std::size_t held_chars = text.size();
                const Codec::Decoded decoded = codec.decode(piece.bytes, !piece.line_ends, text);
                if (decoded.error) {
                    // The column counts characters from 1: with 80 laid out, 5 held and 2 decoded
                    // before the error, it is 80 + 5 + 2 + 1 = 88.
                    const std::string place = name + ":" + std::to_string(piece.line) + ":" +
                                              std::to_string(line_chars + held_chars + decoded.error->decoded + 1) +
                                              ": ";
                    report(describe(*decoded.error, piece.bytes, codec, place));
                    complete = false;
                    // If nothing of this line was seen before, whatever the command holds comes
                    // from earlier lines and must go out ahead of the raw bytes.
                    if (line_chars == 0 && held_bytes == 0)
                        command.flush();
                    else
                        command.abandon_line();
                    // Only the held bytes come from text; the piece follows whole, so its decoded
                    // beginning is not written twice.
                    writer.raw(std::string_view(text.bytes).substr(0, held_bytes));
                    writer.raw(piece.bytes);
                    codec.reset_input();
                    text.clear();
                    as_read = true;
                } else {
                    // Bytes the codec did not consume stay with the reader for the next piece.
                    if (decoded.consumed < piece.bytes.size())
                        reader.keep(piece.bytes.size() - decoded.consumed);
                    // Until the line's own ending is known, its rows use that of the last line
                    // that had one, or LF at the start of the file.
                    const Ending between =
                        piece.line_ends && piece.ending != Ending::none ? piece.ending : last_ending;
                    const std::size_t taken = command.feed(text, piece, between);
                    line_chars += taken;
                    text.erase_front(taken);
                }
            }
            if (piece.line_ends) {
                // A piece's bytes do not include its ending, so a line passed through raw needs it
                // added.
                if (as_read)
                    writer.raw(bytes_of(piece.ending));
                as_read = false;
                text.clear();
                line_chars = 0;
                // A last line without an ending leaves the remembered one as it was.
                if (piece.ending != Ending::none)
                    last_ending = piece.ending;
            }
        }
        command.flush();
    } catch (const ReadError& error) {
        // What was read before the failure still goes out, ahead of the report.
        command.flush();
        report(error.what());
        complete = false;
    } catch (const std::bad_alloc&) {
        command.abandon_line();
        report(name + ": " + _("out of memory"));
        complete = false;
    }
    return complete;
}

}  // namespace kivrande::tool
