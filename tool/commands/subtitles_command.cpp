// `kivrande subtitles`: the text of each cue of a SubRip or WebVTT file laid
// out again in lines that fit, the rest of the file as it was read.
#include "command_makers.h"

#include "cue_markup.h"
#include "cue_planner.h"
#include "cue_text.h"
#include "messages.h"
#include "subtitle_format.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kivrande::tool {

namespace {

// The most characters of a cue's text laid out: far more than any cue
// shows, few enough that planning one costs little. A longer cue is
// written as it was read, and held no further.
constexpr std::size_t cue_limit = 4096;

class Subtitles : public Command {
public:
    Subtitles(const Settings& settings, const Context& context)
        : context_(context),
          forced_(settings.subtitle_format),
          width_(settings.width),
          max_lines_(settings.max_lines),
          max_cps_(settings.max_cps),
          planner_(settings.width, settings.shape, settings.strict, context.rules,
                   context.characters),
          cue_(context.rules, context.characters)
    {
    }
    void start_file(const std::string& name, const Finding& finding) override
    {
        finding_ = [finding, name](const std::string& message) { finding(name + ":" + message); };
        state_ = State::file_start;
        first_block_ = true;
        cue_number_ = 0;
        line_start_ = true;
        cue_line_ = false;
        cue_.clear();
    }
    std::size_t feed(Text& text, const Piece& piece, Ending between) override
    {
        if (line_start_)
            begin_line(text, piece, between);
        else if (cue_line_)
            add_to_cue(text, piece, between);
        else
            write_as_read(text, piece);
        line_start_ = piece.line_ends;
        return text.size();
    }
    void flush() override
    {
        if (state_ == State::cue_text)
            end_cue();
        state_ = State::file_start;
    }
    // What is held of the cue goes out as it was read, and the rest of it
    // after the line: a cue that lacks a line is not laid out.
    void leave_line(const std::function<void()>& write_held) override
    {
        if (state_ == State::cue_text) {
            cue_.write_as_read(context_.writer);
            cue_.clear();
            state_ = State::cue_as_read;
        } else if (state_ == State::file_start) {
            decide_format(false);
            state_ = State::block_as_read;
        } else if (state_ == State::between_blocks || state_ == State::after_number ||
                   state_ == State::after_identifier) {
            state_ = State::block_as_read;
        }
        write_held();
        line_start_ = true;
        cue_line_ = false;
    }
    void forget_line() override
    {
        cue_.clear();
        line_start_ = true;
        cue_line_ = false;
        state_ = State::file_as_read;
    }

private:
    enum class State {
        file_start,        // nothing but blank lines read
        header,            // WebVTT's first line and those after it
        between_blocks,    // after a blank line
        after_number,      // after a SubRip cue's sequence number
        after_identifier,  // after what begins a WebVTT block that is not a cue timing
        cue_text,          // a cue's text, laid out at its end
        block_as_read,     // the rest of the block goes out as read
        cue_as_read,       // so it does, of a cue not laid out
        file_as_read,      // the rest of the file does: it is no subtitle file
    };

    void write_as_read(const Text& text, const Piece& piece)
    {
        context_.writer.slice(text, 0, text.size());
        if (piece.line_ends)
            context_.writer.end_row(piece.ending);
    }

    bool is_blank(std::wstring_view line) const
    {
        return context_.characters.skip_space(line, 0) == line.size();
    }

    void decide_format(bool header)
    {
        format_ = forced_.value_or(header ? SubtitleFormat::webvtt : SubtitleFormat::subrip);
        markup_ = CueMarkup(format_);
    }

    void begin_line(const Text& text, const Piece& piece, Ending between)
    {
        const std::wstring_view line = text.chars;
        const bool blank = is_blank(line);
        switch (state_) {
        case State::file_start:
            if (blank)
                break;
            decide_format(forced_ != SubtitleFormat::subrip && is_webvtt_header(line));
            if (format_ == SubtitleFormat::webvtt && is_webvtt_header(line)) {
                first_block_ = false;
                state_ = State::header;
                break;
            }
            begin_block(text, piece);
            return;
        case State::header:
            // Some files begin their first cue right after the header.
            if (const std::optional<CueTiming> timing = read_cue_timing(line, format_)) {
                begin_cue(line, *timing);
                break;
            }
            if (blank)
                state_ = State::between_blocks;
            break;
        case State::block_as_read:
        case State::cue_as_read:
            if (blank)
                state_ = State::between_blocks;
            break;
        case State::between_blocks:
            if (blank)
                break;
            begin_block(text, piece);
            return;
        case State::after_number:
        case State::after_identifier:
            if (const std::optional<CueTiming> timing = read_cue_timing(line, format_)) {
                begin_cue(line, *timing);
                break;
            }
            malformed(piece.line);
            if (blank && state_ != State::file_as_read)
                state_ = State::between_blocks;
            break;
        case State::cue_text:
            if (blank) {
                end_cue();
                state_ = State::between_blocks;
                break;
            }
            // A timing line, in WebVTT any line with its arrow, ends the
            // cue's text and begins the next, whose number, in SubRip, is the
            // line before it where no blank line came between.
            if (has_timing_arrow(line) &&
                (format_ == SubtitleFormat::webvtt || read_cue_timing(line, format_))) {
                if (format_ == SubtitleFormat::subrip && !cue_.empty() &&
                    is_sequence_number(cue_.last_line()))
                    cue_.hold_back_last_line();
                end_cue();
                begin_block(text, piece);
                return;
            }
            add_to_cue(text, piece, between);
            return;
        case State::file_as_read:
            break;
        }
        write_as_read(text, piece);
    }

    // A block's first line, not blank.
    void begin_block(const Text& text, const Piece& piece)
    {
        const std::wstring_view line = text.chars;
        const bool webvtt = format_ == SubtitleFormat::webvtt;
        if (const std::optional<CueTiming> timing = read_cue_timing(line, format_)) {
            begin_cue(line, *timing);
        } else if (webvtt && begins_webvtt_block(line)) {
            state_ = State::block_as_read;
            first_block_ = false;
        } else if (webvtt && !has_timing_arrow(line)) {
            state_ = State::after_identifier;
        } else if (!webvtt && is_sequence_number(line)) {
            state_ = State::after_number;
        } else {
            malformed(piece.line);
        }
        write_as_read(text, piece);
    }

    // A block that should have been a cue is not one: where it is the
    // file's first, the file is no subtitle file.
    void malformed(long line)
    {
        const std::string number = std::to_string(line);
        if (!first_block_) {
            finding_(fill_in(_("%s: not a cue timing; the block is written as read"), {number}));
            state_ = State::block_as_read;
            return;
        }
        const char* message =
            !forced_ ? N_("%s: not a subtitle file: neither a WEBVTT line nor a SubRip cue "
                          "begins it; written as read")
            : forced_ == SubtitleFormat::subrip
                ? N_("%s: not a SubRip file: no cue begins it; written as read")
                : N_("%s: not a WebVTT file: no cue or block begins it; written as read");
        finding_(fill_in(_(message), {number}));
        state_ = State::file_as_read;
    }

    void begin_cue(std::wstring_view line, const CueTiming& timing)
    {
        first_block_ = false;
        ++cue_number_;
        cue_start_.clear();
        const std::wstring_view start =
            line.substr(timing.start_begin, timing.start_end - timing.start_begin);
        for (const wchar_t wc : start)
            cue_start_ += static_cast<char>(wc);  // digits and punctuation of ASCII
        cue_milliseconds_ = timing.end_ms - timing.start_ms;
        cue_.clear();
        first_line_read_ = false;
        state_ = State::cue_text;
    }

    void add_to_cue(const Text& text, const Piece& piece, Ending between)
    {
        if (!first_line_read_)
            rows_end_ = between;
        first_line_read_ = first_line_read_ || piece.line_ends;
        cue_line_ = !piece.line_ends;
        cue_.add(text, piece.line_ends, piece.ending);
        if (cue_.size() <= cue_limit)
            return;
        // Too long to hold: what is held goes out as read, then the rest.
        cue_.write_as_read(context_.writer);
        cue_.clear();
        state_ = State::cue_as_read;
        cue_line_ = false;
        report(fill_in(_("too long to lay out (more than %s characters); written as read"),
                       {std::to_string(cue_limit)}));
    }

    // A finding about the current cue.
    void report(const std::string& what)
    {
        finding_(fill_in(_("CUE %s (%s): %s"), {std::to_string(cue_number_), cue_start_, what}));
    }

    void end_cue()
    {
        if (cue_.empty())
            return;
        const CueText::Laid laid = cue_.lay_out(markup_, planner_, context_.writer, rows_end_);
        cue_.clear();
        if (laid.lines > static_cast<std::size_t>(max_lines_))
            report(fill_in(_("needs %s lines of %s columns"),
                           {std::to_string(laid.lines), std::to_string(width_)}));
        // Characters a second, as the guides count them: those that show,
        // but white space.
        if (max_cps_ && static_cast<double>(laid.shown) * 1000 >
                            *max_cps_ * static_cast<double>(cue_milliseconds_)) {
            char rate[32], most[32];
            std::snprintf(rate, sizeof rate, "%.1f",
                          static_cast<double>(laid.shown) * 1000 /
                              static_cast<double>(cue_milliseconds_));
            std::snprintf(most, sizeof most, "%g", *max_cps_);
            report(fill_in(_("%s characters a second, more than %s"), {rate, most}));
        }
    }

    Context context_;
    std::optional<SubtitleFormat> forced_;  // --format
    int width_;
    int max_lines_;
    std::optional<double> max_cps_;
    CuePlanner planner_;
    CueText cue_;
    Finding finding_ = [](const std::string&) {};  // till start_file()
    // Of the file being read.
    SubtitleFormat format_ = SubtitleFormat::subrip;
    CueMarkup markup_{SubtitleFormat::subrip};
    State state_ = State::file_start;
    bool first_block_ = true;  // no cue nor WebVTT block read yet
    bool line_start_ = true;   // the next piece begins a line
    bool cue_line_ = false;    // the line being read is a cue's text
    long cue_number_ = 0;
    std::string cue_start_;  // the cue's start time, as written
    long long cue_milliseconds_ = 0;
    Ending rows_end_ = Ending::lf;  // of the cue's rows but its last
    bool first_line_read_ = false;  // of the cue's text, which says rows_end_
};

}  // namespace

std::unique_ptr<Command> make_subtitles(const Settings& settings, const Context& context)
{
    return std::make_unique<Subtitles>(settings, context);
}

}  // namespace kivrande::tool
