#include "driver.h"

#include "kept_lines.h"
#include "line_as_read.h"
#include "line_fault.h"
#include "messages.h"

#include <functional>
#include <new>
#include <optional>

namespace kivrande::tool {

namespace {

// One file through one command: its lines read in windows, decoded and fed
// to the command, but those that go out as they were read.
class FileRun {
public:
    FileRun(int fd, const std::string& name, Command& command, Writer& writer, Codec& codec,
            const Report& report, std::size_t window, bool another_follows);

    // False where some of the file was bad input or could not be read.
    bool run();

private:
    // False for a piece of the byte order mark alone, which leaves no line.
    bool take_byte_order_mark(Piece& piece);
    void take(Piece& piece);
    // Whether a whole line, at a line's start, goes out as it was read;
    // such a line is read once, and counted then.
    bool stands_as_read(std::string_view line);
    void keep(const Piece& piece);
    void decode(const Piece& piece, Ending ending);
    void feed(const Piece& piece, const Codec::Decoded& decoded, std::size_t held_chars);
    // The rest of the line goes out as it was read, after what the command
    // and the text hold of it: the text's first `held_chars` characters,
    // read from its first `held_bytes` bytes.
    void write_as_read(const Piece& piece, Ending ending, const LineFault& fault,
                       std::size_t column, std::size_t held_chars, std::size_t held_bytes);
    // The rest of the line is not decoded: it goes out as read, or, from a
    // command that writes no text, not at all.
    void pass_rest_of_line();

    const std::string& name_;
    Command& command_;
    Writer& writer_;
    Codec& codec_;
    const Report& report_;
    const bool writes_text_;
    bool another_follows_;
    const std::optional<std::size_t> keeps_up_to_;
    LineReader reader_;
    ShiftState state_;  // of the input where the bytes still to be decoded begin
    Text text_;
    Ending last_ending_ = Ending::lf;  // for the rows of a line whose end is still to come
    // A byte order mark at the file's start is no part of its first line:
    // it goes out first, as it was read, and hides no quote prefix,
    // indentation or blank line from the command.
    std::string mark_;
    bool file_start_ = true;
    bool complete_ = true;
    // The rest of the current line goes out as it was read.
    bool as_read_ = false;
    LineAsRead line_as_read_;
    std::size_t line_read_ = 0;  // characters of the current line read, before this piece
    bool line_start_ = true;     // the piece begins a line
    EncodingEvidence evidence_;
    // In a stateful encoding each line ends in its initial state on its
    // own, and none is kept.
    KeptLines kept_;
    const std::function<void()> before_refill_;
};

FileRun::FileRun(int fd, const std::string& name, Command& command, Writer& writer, Codec& codec,
                 const Report& report, std::size_t window, bool another_follows)
    : name_(name),
      command_(command),
      writer_(writer),
      codec_(codec),
      report_(report),
      writes_text_(command.traits().writes_text),
      another_follows_(another_follows),
      keeps_up_to_(command.traits().keeps_plain_lines_up_to),
      reader_(fd, name, window),
      line_as_read_(writer, command.traits().writes_json),
      kept_(writer),
      before_refill_([this] {
          kept_.write();
          writer_.before_input();
      })
{
    codec_.reset_input();
    if (!codec_.stateful() && !command_.traits().reads_byte_order_mark)
        codec_.encode_apart(L"\uFEFF", mark_);
}

bool FileRun::run()
{
    command_.start_file(name_, [this](const std::string& finding) {
        if (writes_text_) {
            report_(finding);
        } else {
            writer_.report(finding);
            writer_.report("\n");
        }
        complete_ = false;
    });
    try {
        Piece piece;
        while (reader_.next(piece, before_refill_))
            if (!file_start_ || take_byte_order_mark(piece))
                take(piece);
        kept_.write();
        command_.flush();
    } catch (const ReadError& error) {
        kept_.write();
        command_.flush();
        report_(error.what());
        complete_ = false;
    } catch (const std::bad_alloc&) {
        command_.forget_line();
        report_(name_ + ": " + _("out of memory"));
        complete_ = false;
    }
    return complete_;
}

bool FileRun::take_byte_order_mark(Piece& piece)
{
    file_start_ = false;
    if (mark_.empty() || !piece.bytes.starts_with(mark_))
        return true;
    if (writes_text_)
        writer_.as_read(mark_);
    piece.bytes.remove_prefix(mark_.size());
    return !piece.bytes.empty() || !piece.line_ends || piece.ending != Ending::none;
}

void FileRun::take(Piece& piece)
{
    // A last line without an ending ends as the line before it where
    // another file's rows follow, so that they begin a row.
    const bool ending_supplied = another_follows_ && piece.line_ends && piece.ending == Ending::none;
    if (ending_supplied)
        piece.ending = last_ending_;
    const Ending ending = piece.line_ends ? piece.ending : Ending::none;
    const bool stands =
        line_start_ && piece.line_ends && !ending_supplied && stands_as_read(piece.bytes);
    if (stands) {
        keep(piece);
    } else {
        kept_.write();
        if (as_read_) {
            if (writes_text_)
                line_as_read_.piece(piece.bytes, piece.line_ends, ending);
        } else {
            decode(piece, ending);
        }
    }
    line_start_ = piece.line_ends;
    if (piece.line_ends) {
        as_read_ = false;
        text_.clear();
        line_read_ = 0;
        if (piece.ending != Ending::none)
            last_ending_ = piece.ending;
    }
    // The lines that stand as read after it, as most short lines do, go
    // with it at once.
    if (stands && !codec_.stateful()) {
        const std::string_view more =
            reader_.take_lines([this](std::string_view line) { return stands_as_read(line); });
        if (!more.empty()) {
            kept_.add_following(more);
            last_ending_ = Ending::lf;
        }
    }
}

bool FileRun::stands_as_read(std::string_view line)
{
    if (!keeps_up_to_ || line.size() > *keeps_up_to_)
        return false;
    const Codec::Plain plain = codec_.plainness(line);
    evidence_.read(plain == Codec::Plain::beyond_ascii);
    return plain != Codec::Plain::no;
}

void FileRun::keep(const Piece& piece)
{
    if (codec_.stateful()) {
        writer_.as_read(piece.bytes);
        writer_.end_row(piece.ending);
        return;
    }
    kept_.add(std::string_view(piece.bytes.data(), piece.bytes.size() + bytes_of(piece.ending).size()));
}

void FileRun::decode(const Piece& piece, Ending ending)
{
    const std::size_t held_bytes = text_.bytes.size();
    const std::size_t held_chars = text_.size();
    const Codec::Decoded decoded = codec_.decode(piece.bytes, !piece.line_ends, text_);
    // A fault is made only where there is one: an empty optional of it
    // costs the clearing of its storage for every piece.
    std::size_t unwritable_at = std::wstring_view::npos;
    if (!decoded.error && codec_.stateful() && writes_text_)
        unwritable_at =
            codec_.first_unwritable(text_.chars, held_chars, !command_.traits().splits_clusters);
    const bool refused = !decoded.error && unwritable_at == std::wstring_view::npos &&
                         !line_start_ && command_.refuses_line(text_);
    if (!decoded.error && unwritable_at == std::wstring_view::npos && !refused) {
        feed(piece, decoded, held_chars);
        return;
    }
    const LineFault fault = decoded.error ? bad_bytes(*decoded.error, piece.bytes, codec_)
                            : refused     ? refusal()
                                          : unwritable(text_, unwritable_at, codec_, held_chars);
    const std::size_t column = refused ? 1 : line_read_ + fault.index + 1;
    std::string message = name_ + ":" + std::to_string(piece.line) + ":" + std::to_string(column) +
                          ": " + fault.text(true);
    if (decoded.error && !decoded.error->incomplete)
        message += evidence_.hint(piece.bytes, codec_.name());
    complete_ = false;
    if (writes_text_) {
        report_(message);
        write_as_read(piece, ending, fault, column, held_chars, held_bytes);
        return;
    }
    // What the command found before the line goes out before the message.
    command_.leave_line([] {});
    report_(message);
    pass_rest_of_line();
}

void FileRun::feed(const Piece& piece, const Codec::Decoded& decoded, std::size_t held_chars)
{
    if (codec_.stateful())
        state_.follow(piece.bytes.substr(0, decoded.consumed));
    if (decoded.consumed < piece.bytes.size())
        reader_.keep(piece.bytes.size() - decoded.consumed);
    // Fewer characters than bytes: one beyond ASCII, in the Japanese
    // encodings the hint is about (but Shift_JIS's half-width kana, of one
    // byte, which go uncounted).
    evidence_.read(decoded.consumed > text_.size() - held_chars);
    line_read_ += text_.size() - held_chars;
    const Ending between = piece.line_ends && piece.ending != Ending::none ? piece.ending : last_ending_;
    text_.erase_front(command_.feed(text_, piece, between));
}

void FileRun::write_as_read(const Piece& piece, Ending ending, const LineFault& fault,
                            std::size_t column, std::size_t held_chars, std::size_t held_bytes)
{
    // What the command holds, with the line's held characters where they
    // go among it, in a stateful encoding encoded afresh, since the bytes
    // they were read from are not kept apart; then the line's own bytes
    // after the escapes of the state they were read in.
    line_as_read_.begin(piece.line, column, fault.text(false));
    std::string held;
    if (codec_.stateful())
        codec_.encode_apart(std::wstring_view(text_.chars).substr(0, held_chars), held);
    else
        held = text_.bytes.substr(0, held_bytes);
    command_.leave_line([&] { line_as_read_.held(held); });
    line_as_read_.piece(state_.escapes() + std::string(piece.bytes), piece.line_ends, ending);
    pass_rest_of_line();
}

void FileRun::pass_rest_of_line()
{
    codec_.reset_input();
    state_ = ShiftState{};
    text_.clear();
    as_read_ = true;
}

}  // namespace

bool run_file(int fd, const std::string& name, Command& command, Codec& codec, Writer& writer,
              const Report& report, std::size_t window, bool another_follows)
{
    return FileRun(fd, name, command, writer, codec, report, window, another_follows).run();
}

}  // namespace kivrande::tool
