#include "cue_text.h"

#include "seam.h"

#include <algorithm>

namespace kivrande::tool {

void CueText::clear()
{
    source_.clear();
    lines_.clear();
    held_back_ = 0;
}

void CueText::add(const Text& text, bool ends, Ending ending)
{
    if (lines_.empty() || lines_.back().ended)
        lines_.push_back({source_.size(), source_.size(), Ending::none, false});
    source_.append(text, 0, text.size());
    Line& line = lines_.back();
    line.end = source_.size();
    line.ended = ends;
    line.ending = ending;
}

void CueText::write_as_read(Writer& writer) const
{
    for (const Line& line : lines_) {
        writer.slice(source_, line.begin, line.end);
        if (line.ended)
            writer.end_row(line.ending);
    }
}

// Each line's stretches in order, the white space at either end of what it
// shows left out; a speaker's turn begins at a line that begins with a
// dialogue dash, after a line that showed something. Where two lines that
// show something meet, the seam goes between them, after the markup that
// ends the first and before the markup that begins the second.
void CueText::read_turns(CueMarkup& markup, Writer& writer)
{
    turns_.clear();
    seams_.clear();
    markup.start_cue();
    bool turn_shows = false;      // the turn has shown something
    wchar_t last = 0;             // its last character shown that is not white space
    bool last_in_ruby = false;    // the turn's last shown character is inside a ruby
    bool gap_in_ruby = true;      // and so is every markup since
    const auto show = [&](Turn& turn, wchar_t wc, const Shown& shown, bool in_ruby) {
        turn.kept.push_back(last_in_ruby && in_ruby && gap_in_ruby ? 1 : 0);
        turn.text.append(std::wstring_view(&wc, 1), "");
        turn.shown.push_back(shown);
        last_in_ruby = in_ruby;
        gap_in_ruby = true;
    };
    for (std::size_t index = 0; index + held_back_ < lines_.size(); ++index) {
        const Line& line = lines_[index];
        const std::wstring_view chars =
            std::wstring_view(source_.chars).substr(line.begin, line.end - line.begin);
        spans_.clear();
        markup.read(chars, spans_);
        // The first and the last shown character that is not white space.
        std::size_t first = chars.size(), end = 0;
        for (const CueSpan& span : spans_) {
            if (span.kind == CueSpan::Kind::entity) {
                if (!characters_.is_space(span.shows)) {
                    first = std::min(first, span.begin);
                    end = span.end;
                }
            } else if (span.kind == CueSpan::Kind::text) {
                for (std::size_t at = span.begin; at < span.end; ++at) {
                    if (!characters_.is_space(chars[at])) {
                        first = std::min(first, at);
                        end = at + 1;
                    }
                }
            }
        }
        const bool shows = first < end;
        // The first character that shows, and whether it is a dialogue dash.
        wchar_t first_shown = L'\0';
        bool dash = false;
        for (const CueSpan& span : spans_) {
            if (span.begin <= first && first < span.end) {
                first_shown = span.kind == CueSpan::Kind::entity ? span.shows : chars[first];
                dash = span.kind == CueSpan::Kind::text && is_dialogue_dash(chars, first);
                break;
            }
        }
        if (turns_.empty() || (shows && turn_shows && dash)) {
            turns_.emplace_back();
            turn_shows = false;
            last_in_ruby = false;
            gap_in_ruby = true;
        }
        Turn& turn = turns_.back();
        if (shows && turn_shows) {
            const std::wstring_view seam_chars = seam(rules_, characters_, last, first_shown);
            const std::size_t seam_begin = seams_.size();
            std::string bytes;
            writer.encode_apart(seam_chars, bytes);
            seams_.append(seam_chars, bytes);
            for (std::size_t at = seam_begin; at < seams_.size(); ++at)
                show(turn, seams_.chars[at], {at, at + 1, true}, last_in_ruby);
        }
        for (const CueSpan& span : spans_) {
            const std::size_t begin = line.begin + span.begin, span_end = line.begin + span.end;
            switch (span.kind) {
            case CueSpan::Kind::opens:
            case CueSpan::Kind::closes:
                turn.markup.push_back(
                    {turn.shown.size(), begin, span_end, span.kind == CueSpan::Kind::closes});
                gap_in_ruby = gap_in_ruby && span.in_ruby;
                break;
            case CueSpan::Kind::entity:
                if (span.begin >= first && span.end <= end)
                    show(turn, span.shows, {begin, span_end, false}, span.in_ruby);
                break;
            case CueSpan::Kind::text:
                for (std::size_t at = std::max(span.begin, first); at < std::min(span.end, end);
                     ++at)
                    show(turn, chars[at], {line.begin + at, line.begin + at + 1, false},
                         span.in_ruby);
                break;
            }
        }
        if (shows) {
            turn_shows = true;
            last = turn.text.chars.back();
        }
    }
    for (Turn& turn : turns_)
        turn.kept.push_back(0);
}

void CueText::write_markup(const Turn& turn, std::size_t from, std::size_t to, Writer& writer) const
{
    for (std::size_t at = from; at < to; ++at)
        writer.slice(source_, turn.markup[at].begin, turn.markup[at].end);
}

// The markup between two lines, in the gaps from the end of one's text to
// the start of the next's, stays in its order: what ends with the last end
// tag or ruby text goes at the end of the first, the rest at the start of
// the second.
void CueText::write_turn(const Turn& turn, const std::vector<CueLine>& lines, Writer& writer,
                         Ending between, bool last_turn) const
{
    const std::vector<Markup>& markup = turn.markup;
    std::size_t next = 0;  // the first markup not yet written
    const auto write_markup_up_to = [&](std::size_t gap) {
        std::size_t upto = next;
        while (upto < markup.size() && markup[upto].gap <= gap)
            ++upto;
        write_markup(turn, next, upto, writer);
        next = upto;
    };
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const CueLine& line = lines[index];
        for (std::size_t at = line.begin; at < line.end; ++at) {
            write_markup_up_to(at);
            const Shown& shown = turn.shown[at];
            writer.slice(shown.seam ? seams_ : source_, shown.begin, shown.end);
        }
        const bool last = index + 1 == lines.size();
        if (last) {
            write_markup(turn, next, markup.size(), writer);
            next = markup.size();
        } else {
            const std::size_t next_begin = lines[index + 1].begin;
            std::size_t up_to = next;
            for (std::size_t at = next; at < markup.size() && markup[at].gap <= next_begin; ++at)
                if (markup[at].closes)
                    up_to = at + 1;
            write_markup(turn, next, up_to, writer);
            next = up_to;
        }
        const Line& last_line = lines_[lines_.size() - held_back_ - 1];
        writer.end_row(last && last_turn ? last_line.ending : between);
    }
}

CueText::Laid CueText::lay_out(CueMarkup& markup, CuePlanner& planner, Writer& writer,
                               Ending between)
{
    read_turns(markup, writer);
    Laid laid;
    for (std::size_t index = 0; index < turns_.size(); ++index) {
        const Turn& turn = turns_[index];
        const std::vector<CueLine> lines = planner.plan(turn.text, turn.kept);
        write_turn(turn, lines, writer, between, index + 1 == turns_.size());
        laid.lines += lines.size();
        for (std::size_t at = 0; at < turn.shown.size(); ++at)
            if (!turn.shown[at].seam && !characters_.is_space(turn.text.chars[at]))
                ++laid.shown;
    }
    for (std::size_t index = lines_.size() - held_back_; index < lines_.size(); ++index) {
        writer.slice(source_, lines_[index].begin, lines_[index].end);
        writer.end_row(lines_[index].ending);
    }
    return laid;
}

}  // namespace kivrande::tool
