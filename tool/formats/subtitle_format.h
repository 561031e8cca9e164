// SubRip (.srt) and WebVTT (.vtt) as their lines read: what begins a file
// or a block, and a cue's timing. Only what tells the kind of a line is
// read; every line but a cue's text goes out as it was read.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kivrande::tool {

enum class SubtitleFormat { subrip, webvtt };

// The first line of a WebVTT file: "WEBVTT", alone or before a space or a
// tab and anything.
bool is_webvtt_header(std::wstring_view line);

// The blocks of WebVTT that hold no cue: a comment ("NOTE", alone or before
// a space or a tab), a style sheet ("STYLE") and a region ("REGION"), each
// alone on its first line but for spaces and tabs.
bool begins_webvtt_block(std::wstring_view line);

// A SubRip cue's sequence number: digits, with spaces or tabs around them.
bool is_sequence_number(std::wstring_view line);

// Whether the line has "-->", which in WebVTT only a cue timing has.
bool has_timing_arrow(std::wstring_view line);

// A cue timing: "START --> END", each a timestamp, then nothing, or white
// space and what the format puts there (WebVTT's cue settings, SubRip's
// coordinates); white space may stand around the arrow and before START.
// A timestamp is HOURS:MM:SS,mmm in SubRip, where "." stands for "," too,
// and [HOURS:]MM:SS.mmm in WebVTT; minutes and seconds below 60, END after
// START.
struct CueTiming {
    long long start_ms = 0, end_ms = 0;
    std::size_t start_begin = 0, start_end = 0;  // START as written in the line
};
std::optional<CueTiming> read_cue_timing(std::wstring_view line, SubtitleFormat format);

}  // namespace kivrande::tool
