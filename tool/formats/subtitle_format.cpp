/*
 * Tells what kind of line a subtitle file has at hand and reads cue timings. The functions keep no
 * state and look at one line alone, so the caller has to know where in the file or block it
 * stands. A timing is parsed from left to right with a single position that the number and
 * timestamp readers move forward, and the first part that does not fit ends the attempt.
 */
#include "subtitle_format.h"

namespace kivrande::tool {

namespace {

bool is_blank(wchar_t wc) { return wc == L' ' || wc == L'\t'; }

bool is_digit(wchar_t wc) { return wc >= L'0' && wc <= L'9'; }

// Returns the line's size when nothing but blanks is left, which callers compare against.
std::size_t skip_blanks(std::wstring_view line, std::size_t at)
{
    while (at < line.size() && is_blank(line[at]))
        ++at;
    return at;
}

// A word of its own at the line's start: alone, or before a space or a tab.
bool begins_with_word(std::wstring_view line, std::wstring_view word)
{
    return line.starts_with(word) && (line.size() == word.size() || is_blank(line[word.size()]));
}

// A word alone on the line but for spaces and tabs after it.
bool is_word_alone(std::wstring_view line, std::wstring_view word)
{
    return line.starts_with(word) && skip_blanks(line, word.size()) == line.size();
}

// The digits from `at`, at most `most` of them; false for fewer than `least`.
bool read_number(std::wstring_view line, std::size_t& at, std::size_t least, std::size_t most,
                 long long& value)
{
    // Fails as well when a digit follows the last one allowed: with at most 2, "123" stops before
    // the "3". The position may have moved even on failure.
    const std::size_t first = at;
    value = 0;
    while (at < line.size() && is_digit(line[at]) && at - first < most)
        value = value * 10 + (line[at++] - L'0');
    return at - first >= least && (at == line.size() || !is_digit(line[at]));
}

// The first number is hours or minutes, which is known only once a second ":" is found or missing.
// On success at stands just after the fraction; on failure ms is left as it was.
bool read_timestamp(std::wstring_view line, std::size_t& at, SubtitleFormat format, long long& ms)
{
    // Hours by the million are no subtitle's, and overflow nothing.
    constexpr std::size_t most_hour_digits = 9;
    long long first = 0, minutes = 0, seconds = 0, fraction = 0;
    if (!read_number(line, at, 1, most_hour_digits, first) || at == line.size() || line[at] != L':')
        return false;
    ++at;
    if (!read_number(line, at, 2, 2, minutes))
        return false;
    long long hours = 0;
    if (at < line.size() && line[at] == L':') {
        ++at;
        hours = first;
        if (!read_number(line, at, 2, 2, seconds))
            return false;
    } else if (format == SubtitleFormat::webvtt) {
        // Without hours the numbers read so far move down one place: "01:02.500" becomes 1 minute
        // and 2 seconds, 62500 ms.
        seconds = minutes;  // MM:SS.mmm
        minutes = first;
        if (minutes >= 100)
            return false;
    } else {
        return false;  // SubRip's hours are never left out
    }
    const bool separated =
        at < line.size() &&
        (line[at] == L'.' || (format == SubtitleFormat::subrip && line[at] == L','));
    if (!separated)
        return false;
    ++at;
    // The fraction needs exactly three digits, so it is milliseconds as it stands and ".5" is
    // refused.
    if (!read_number(line, at, 3, 3, fraction) || minutes >= 60 || seconds >= 60)
        return false;
    // 01:02:03,004 gives 3723 seconds and so 3723004 ms.
    ms = ((hours * 60 + minutes) * 60 + seconds) * 1000 + fraction;
    return true;
}

}  // namespace

bool is_webvtt_header(std::wstring_view line) { return begins_with_word(line, L"WEBVTT"); }

bool begins_webvtt_block(std::wstring_view line)
{
    return begins_with_word(line, L"NOTE") || is_word_alone(line, L"STYLE") ||
           is_word_alone(line, L"REGION");
}

bool is_sequence_number(std::wstring_view line)
{
    const std::size_t first = skip_blanks(line, 0);
    std::size_t at = first;
    while (at < line.size() && is_digit(line[at]))
        ++at;
    // At least one digit is needed, so a blank or empty line is no number, and neither is "12 a".
    return at > first && skip_blanks(line, at) == line.size();
}

bool has_timing_arrow(std::wstring_view line) { return line.find(L"-->") != line.npos; }

// Gives nothing unless the whole timing holds, so a caller never sees one half filled.
std::optional<CueTiming> read_cue_timing(std::wstring_view line, SubtitleFormat format)
{
    CueTiming timing;
    std::size_t at = skip_blanks(line, 0);
    timing.start_begin = at;
    if (!read_timestamp(line, at, format, timing.start_ms))
        return std::nullopt;
    timing.start_end = at;
    at = skip_blanks(line, at);
    // at is never past the line's end, so substr cannot throw; a line that stops short simply does
    // not match.
    if (line.substr(at, 3) != L"-->")
        return std::nullopt;
    at = skip_blanks(line, at + 3);
    if (!read_timestamp(line, at, format, timing.end_ms))
        return std::nullopt;
    // What follows END is not read, but it must be set off by a blank: "00:02.000x" is refused.
    if (at < line.size() && !is_blank(line[at]))
        return std::nullopt;
    // Refuses equal times too, so a timing returned always lasts at least 1 ms.
    if (timing.end_ms <= timing.start_ms)
        return std::nullopt;
    return timing;
}

}  // namespace kivrande::tool
