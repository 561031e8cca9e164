/*
 * Runs a command over one input. Windows of bytes are decoded with the writer's codec and the
 * characters fed to the command, which may leave some of them in the text for the next round. When
 * a line cannot be decoded, or a stateful encoding cannot write it, the fault is reported and the
 * rest of that line goes out as bytes, to the command if it takes them and otherwise to the
 * writer. Decoding resumes with the next line. The held text, the shift state and the count of
 * characters already taken must move together, or columns and re-encoded bytes come out wrong.
 */
#include "driver.h"

#include "hex.h"
#include "messages.h"

#include <new>
#include <optional>

namespace kivrande::tool {

namespace {

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// N_ leaves the patterns in English here; Fault::text looks up the translation when it is asked
// for one. The order of the %s places must match first and second as bad_bytes and unwritable fill
// them.
const char* const incomplete_pattern = N_("incomplete %s character %s at end of line");
const char* const invalid_pattern = N_("invalid %s byte sequence %s");
const char* const unwritable_pattern = N_("%s cannot be written in %s");

// What is wrong with a line, in the user's language for the message and in
// English for output that programs read.
struct Fault {
    std::size_t index = 0;  // of the character at fault among those decoded
    const char* pattern = nullptr;
    std::string first, second;

    std::string text(bool translated) const
    {
        return fill_in(translated ? _(pattern) : pattern, {first, second});
    }
};

Fault bad_bytes(const DecodeError& error, std::string_view bytes, const Codec& codec,
                std::size_t decoded_before)
{
    Fault fault;
    // The index counts from the start of the held text: with 3 characters held and 2 decoded
    // before the error it is 5.
    fault.index = decoded_before + error.decoded;
    fault.pattern = error.incomplete ? incomplete_pattern : invalid_pattern;
    fault.first = upper(codec.name());
    fault.second = hex_bytes(bytes.substr(error.offset, error.length));
    return fault;
}

Fault unwritable(const Text& text, std::size_t index, const Codec& codec)
{
    Fault fault;
    fault.index = index;
    fault.pattern = unwritable_pattern;
    fault.first = code_point(text.chars[index]);
    fault.second = upper(codec.name());
    return fault;
}

}  // namespace

// Returns false if anything was reported. A fault in a line does not stop the run; a read error or
// lack of memory does.
bool run_file(int fd, const std::string& name, Command& command, Writer& writer,
              const Report& report, std::size_t window)
{
    Codec& codec = writer.codec();
    // The codec belongs to the writer, not to this run, so decoding has to be set back to its
    // initial state first.
    codec.reset_input();
    LineReader reader(fd, name, window);
    ShiftState state;  // of the input where the bytes still to be decoded begin
    Text text;
    Piece piece;
    Ending last_ending = Ending::lf;  // for the rows of a line whose end is still to come
    bool complete = true;
    // The rest of the current line goes out as it was read, to the command
    // where it takes it.
    bool as_read = false;
    bool command_takes = false;
    AsRead fault_piece;
    std::string fault_text;
    std::size_t line_chars = 0;  // characters of the current line laid out already
    // Sends one piece of a line at fault. The command is asked with the first piece, and its
    // answer holds for the whole line, so a line never goes partly to the command and partly to
    // the writer.
    const auto pass_on = [&](std::string_view bytes, bool ends, Ending ending) {
        fault_piece.bytes = bytes;
        fault_piece.ends = ends;
        fault_piece.ending = ending;
        if (fault_piece.first)
            command_takes = command.take_as_read(fault_piece);
        else if (command_takes)
            command.take_as_read(fault_piece);
        if (!command_takes) {
            if (fault_piece.first)
                writer.start_as_read();
            writer.as_read(bytes);
            if (ends)
                writer.end_as_read(ending);
        }
        fault_piece.first = false;
    };
    try {
        while (reader.next(piece)) {
            const Ending ending = piece.line_ends ? piece.ending : Ending::none;
            if (as_read) {
                pass_on(piece.bytes, piece.line_ends, ending);
            } else {
                // Taken before decode appends to text: they mark where the characters left by
                // earlier rounds end and this piece's begin.
                const std::size_t held_bytes = text.bytes.size();
                const std::size_t held_chars = text.size();
                // While the line goes on, a character cut by the window's end may wait for more
                // bytes; at the line's end it is an error.
                const Codec::Decoded decoded = codec.decode(piece.bytes, !piece.line_ends, text);
                std::optional<Fault> fault;
                if (decoded.error) {
                    fault = bad_bytes(*decoded.error, piece.bytes, codec, held_chars);
                } else if (codec.stateful()) {
                    // The search starts after the held characters, which were checked in the round
                    // that decoded them.
                    const std::size_t at =
                        codec.first_unwritable(text.chars, held_chars, !command.splits_clusters());
                    if (at != std::wstring_view::npos)
                        fault = unwritable(text, at, codec);
                }
                if (fault) {
                    // Characters already taken are gone from text, so they are added back, and
                    // columns count from 1: 10 taken and index 4 give column 15.
                    const std::size_t column = line_chars + fault->index + 1;
                    std::string message = name + ":" + std::to_string(piece.line) + ":" +
                                          std::to_string(column) + ": " + fault->text(true);
                    if (decoded.error)
                        if (const auto other = encoding_that_reads(piece.bytes, codec.name()))
                            message += fill_in(_(" (the file looks like %s: try -e %s)"),
                                               {*other, *other});
                    report(message);
                    complete = false;
                    command.abandon_line();
                    // The characters held from the line's earlier windows go
                    // first; in a stateful encoding encoded afresh, since
                    // the bytes they were read from are not kept apart, and
                    // the line's own bytes after the escapes of the state
                    // they were read in.
                    std::string bytes;
                    if (codec.stateful()) {
                        codec.encode_apart(std::wstring_view(text.chars).substr(0, held_chars), bytes);
                        bytes += state.escapes();
                    } else {
                        // Cut at the old length, because the whole piece is appended below and
                        // whatever decode added from it would otherwise go out twice.
                        bytes = text.bytes.substr(0, held_bytes);
                    }
                    bytes += piece.bytes;
                    fault_text = fault->text(false);
                    fault_piece = AsRead{};
                    fault_piece.line = piece.line;
                    fault_piece.column = column;
                    fault_piece.error = fault_text;
                    pass_on(bytes, piece.line_ends, ending);
                    // Must follow the use of state and text above. The next line is then decoded
                    // from the initial shift state.
                    codec.reset_input();
                    state = ShiftState{};
                    text.clear();
                    as_read = true;
                } else {
                    // Follows just the consumed bytes, so that state describes the point where the
                    // next decoding begins.
                    if (codec.stateful())
                        state.follow(piece.bytes.substr(0, decoded.consumed));
                    // Bytes of an unfinished character go back to the reader to be decoded with
                    // what follows: of 10 bytes with 9 consumed, 1 is kept.
                    if (decoded.consumed < piece.bytes.size())
                        reader.keep(piece.bytes.size() - decoded.consumed);
                    // Rows made from a line take that line's own ending. If it is not known yet,
                    // or the line has none, they take the last one seen, which is LF at the start.
                    const Ending between =
                        piece.line_ends && piece.ending != Ending::none ? piece.ending : last_ending;
                    // What feed does not take stays at the front of text, and the next piece's
                    // characters are appended to it.
                    const std::size_t taken = command.feed(text, piece, between);
                    line_chars += taken;
                    text.erase_front(taken);
                }
            }
            if (piece.line_ends) {
                as_read = false;
                text.clear();
                line_chars = 0;
                if (piece.ending != Ending::none)
                    last_ending = piece.ending;
            }
        }
        command.flush();
    } catch (const ReadError& error) {
        // What was read before the error is still laid out, and comes ahead of the report.
        command.flush();
        report(error.what());
        complete = false;
    } catch (const std::bad_alloc&) {
        // The unfinished line is dropped here rather than flushed.
        command.abandon_line();
        report(name + ": " + _("out of memory"));
        complete = false;
    }
    return complete;
}

}  // namespace kivrande::tool
