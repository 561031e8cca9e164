#include "driver.h"

#include "hex.h"
#include "line_as_read.h"
#include "messages.h"

#include <functional>
#include <new>
#include <optional>

namespace kivrande::tool {

namespace {

std::string upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

const char* const incomplete_pattern = N_("incomplete %s character %s at end of line");
const char* const invalid_pattern = N_("invalid %s byte sequence %s");
const char* const unwritable_pattern = N_("%s cannot be written in %s");
const char* const refused_pattern = N_("quote prefix and indentation too long to hold");

// What is wrong with a line, in the user's language for the message and in
// English for output that programs read.
struct Fault {
    std::size_t index = 0;  // of the character at fault among those just decoded
    const char* pattern = nullptr;
    std::string first, second;

    std::string text(bool translated) const
    {
        return fill_in(translated ? _(pattern) : pattern, {first, second});
    }
};

Fault bad_bytes(const DecodeError& error, std::string_view bytes, const Codec& codec)
{
    Fault fault;
    fault.index = error.decoded;
    fault.pattern = error.incomplete ? incomplete_pattern : invalid_pattern;
    fault.first = upper(codec.name());
    fault.second = hex_bytes(bytes.substr(error.offset, error.length));
    return fault;
}

Fault unwritable(const Text& text, std::size_t index, const Codec& codec, std::size_t held)
{
    Fault fault;
    fault.index = index - held;
    fault.pattern = unwritable_pattern;
    fault.first = code_point(text.chars[index]);
    fault.second = upper(codec.name());
    return fault;
}

// A line the command cannot lay out, at its start.
Fault refusal()
{
    Fault fault;
    fault.pattern = refused_pattern;
    return fault;
}

// What the lines of a file so far say of its encoding, for the hint beside
// a line that does not decode: the hint is given while the lines that did
// not decode, the one at fault among them, outnumber those read in full
// that hold a character beyond ASCII. A character cut at a line's end, as
// a file cut short or split gives, says nothing of another encoding: its
// line gets no hint and counts for neither.
struct Evidence {
    // Lines read in full, with a character beyond ASCII (a line longer than
    // the reader's window counts once for each of its windows that decoded).
    long read = 0;
    long unread = 0;  // lines that did not decode, but for a cut character

    bool hint_likely() const { return unread > read; }
};

}  // namespace

bool run_file(int fd, const std::string& name, Command& command, Writer& writer,
              const Report& report, std::size_t window, bool another_follows)
{
    Codec& codec = writer.codec();
    codec.reset_input();
    LineReader reader(fd, name, window);
    ShiftState state;  // of the input where the bytes still to be decoded begin
    Text text;
    Piece piece;
    Ending last_ending = Ending::lf;  // for the rows of a line whose end is still to come
    // A byte order mark at the file's start is no part of its first line:
    // it goes out first, as it was read, and hides no quote prefix,
    // indentation or blank line from the command.
    std::string mark;
    if (!codec.stateful() && !command.traits().reads_byte_order_mark)
        codec.encode_apart(L"\uFEFF", mark);
    bool file_start = true;
    bool complete = true;
    // The rest of the current line goes out as it was read.
    bool as_read = false;
    LineAsRead line_as_read(writer, command.traits().writes_json);
    std::size_t line_read = 0;  // characters of the current line read, before this piece
    bool line_start = true;     // the piece begins a line
    Evidence evidence;
    // Lines that go out as they were read, each right after the one before
    // in the reader's buffer, endings and all: written at once, before
    // anything after them, and before the reader reads over them. In a
    // stateful encoding each line ends in its initial state on its own.
    std::string_view kept;
    const auto write_kept = [&] {
        if (!kept.empty())
            writer.as_read(kept);
        kept = {};
    };
    const std::function<void()> before_refill = [&] {
        write_kept();
        writer.before_input();
    };
    // Whether a whole line, at a line's start, goes out as it was read;
    // such a line is read once, and counted then.
    const std::optional<std::size_t> keeps_up_to = command.traits().keeps_plain_lines_up_to;
    const auto stands_as_read = [&](std::string_view line) {
        if (!keeps_up_to || line.size() > *keeps_up_to)
            return false;
        const Codec::Plain plain = codec.plainness(line);
        evidence.read += plain == Codec::Plain::beyond_ascii ? 1 : 0;
        return plain != Codec::Plain::no;
    };
    try {
        while (reader.next(piece, before_refill)) {
            if (file_start) {
                file_start = false;
                if (!mark.empty() && piece.bytes.starts_with(mark)) {
                    writer.as_read(mark);
                    piece.bytes.remove_prefix(mark.size());
                    if (piece.bytes.empty() && piece.line_ends && piece.ending == Ending::none)
                        continue;  // a file of the mark alone has no line
                }
            }
            // A last line without an ending ends as the line before it
            // where another file's rows follow, so that they begin a row.
            const bool ending_supplied =
                another_follows && piece.line_ends && piece.ending == Ending::none;
            if (ending_supplied)
                piece.ending = last_ending;
            const Ending ending = piece.line_ends ? piece.ending : Ending::none;
            const bool stands = line_start && piece.line_ends && !ending_supplied &&
                                stands_as_read(piece.bytes);
            if (!stands)
                write_kept();
            if (stands) {
                if (codec.stateful()) {
                    writer.as_read(piece.bytes);
                    writer.end_row(piece.ending);
                } else {
                    const std::string_view line(piece.bytes.data(),
                                                piece.bytes.size() + bytes_of(piece.ending).size());
                    if (kept.data() + kept.size() != line.data())
                        write_kept();
                    kept = std::string_view(kept.empty() ? line.data() : kept.data(),
                                            kept.size() + line.size());
                }
            } else if (as_read) {
                line_as_read.piece(piece.bytes, piece.line_ends, ending);
            } else {
                const std::size_t held_bytes = text.bytes.size();
                const std::size_t held_chars = text.size();
                const Codec::Decoded decoded = codec.decode(piece.bytes, !piece.line_ends, text);
                // A fault is made only where there is one: an empty optional
                // of it costs the clearing of its storage for every piece.
                std::size_t unwritable_at = std::wstring_view::npos;
                if (!decoded.error && codec.stateful())
                    unwritable_at =
                        codec.first_unwritable(text.chars, held_chars, !command.traits().splits_clusters);
                const bool refused = !decoded.error && unwritable_at == std::wstring_view::npos &&
                                     !line_start && command.refuses_line(text);
                if (decoded.error || unwritable_at != std::wstring_view::npos || refused) {
                    const Fault fault = decoded.error ? bad_bytes(*decoded.error, piece.bytes, codec)
                                        : refused     ? refusal()
                                                      : unwritable(text, unwritable_at, codec, held_chars);
                    const std::size_t column = refused ? 1 : line_read + fault.index + 1;
                    std::string message = name + ":" + std::to_string(piece.line) + ":" +
                                          std::to_string(column) + ": " + fault.text(true);
                    if (decoded.error && !decoded.error->incomplete) {
                        ++evidence.unread;
                        if (evidence.hint_likely())
                            if (const auto other = encoding_that_reads(piece.bytes, codec.name()))
                                message += fill_in(_(" (the file looks like %s: try -e %s)"),
                                                   {*other, *other});
                    }
                    report(message);
                    complete = false;
                    // What the command holds, with the line's held characters
                    // where they go among it, in a stateful encoding encoded
                    // afresh, since the bytes they were read from are not
                    // kept apart; then the line's own bytes after the escapes
                    // of the state they were read in.
                    line_as_read.begin(piece.line, column, fault.text(false));
                    std::string held;
                    if (codec.stateful())
                        codec.encode_apart(std::wstring_view(text.chars).substr(0, held_chars), held);
                    else
                        held = text.bytes.substr(0, held_bytes);
                    command.leave_line([&] { line_as_read.held(held); });
                    line_as_read.piece(state.escapes() + std::string(piece.bytes), piece.line_ends,
                                       ending);
                    codec.reset_input();
                    state = ShiftState{};
                    text.clear();
                    as_read = true;
                } else {
                    if (codec.stateful())
                        state.follow(piece.bytes.substr(0, decoded.consumed));
                    if (decoded.consumed < piece.bytes.size())
                        reader.keep(piece.bytes.size() - decoded.consumed);
                    // Fewer characters than bytes: one beyond ASCII, in the
                    // Japanese encodings the hint is about (but Shift_JIS's
                    // half-width kana, of one byte, which go uncounted).
                    evidence.read += decoded.consumed > text.size() - held_chars ? 1 : 0;
                    line_read += text.size() - held_chars;
                    const Ending between =
                        piece.line_ends && piece.ending != Ending::none ? piece.ending : last_ending;
                    text.erase_front(command.feed(text, piece, between));
                }
            }
            line_start = piece.line_ends;
            if (piece.line_ends) {
                as_read = false;
                text.clear();
                line_read = 0;
                if (piece.ending != Ending::none)
                    last_ending = piece.ending;
            }
            // The lines that stand as read after it, as most short lines do,
            // go with it at once.
            if (stands && !codec.stateful()) {
                const std::string_view more = reader.take_lines(stands_as_read);
                if (!more.empty()) {
                    kept = std::string_view(kept.data(), kept.size() + more.size());
                    last_ending = Ending::lf;
                }
            }
        }
        write_kept();
        command.flush();
    } catch (const ReadError& error) {
        write_kept();
        command.flush();
        report(error.what());
        complete = false;
    } catch (const std::bad_alloc&) {
        command.forget_line();
        report(name + ": " + _("out of memory"));
        complete = false;
    }
    return complete;
}

}  // namespace kivrande::tool
