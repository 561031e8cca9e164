// The markup of a cue's text: which stretches of a line show and which are
// markup, which takes no columns and is never split. SubRip's <b> <i> <u>
// <s> <font ...> and their end tags, and its {\an8}-style overrides ({¥an8}
// as Shift_JIS reads them); every
// tag of WebVTT (<c.class> <i> <b> <u> <v Speaker> <lang en> <ruby> <rt>,
// end tags, timestamps such as <00:01.500>) and its character references
// (&amp; &lt; &gt; &nbsp; &lrm; &rlm; &#N; &#xN;), each one character that
// shows. A "<" or "&" that begins none of these is text.
#pragma once

#include "subtitle_format.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace kivrande::tool {

struct CueSpan {
    enum class Kind : unsigned char {
        text,    // characters that show as themselves
        entity,  // a character reference, which shows as `shows`
        opens,   // markup that goes with what follows it: a start tag, a timestamp, {\an8}
        closes,  // markup that goes with what comes before it: an end tag, a ruby text
    };
    Kind kind = Kind::text;
    std::size_t begin = 0, end = 0;  // in the line
    wchar_t shows = 0;               // of an entity
    // Inside a ruby element (WebVTT), between its start and end tags: no
    // line of the cue may end there.
    bool in_ruby = false;
};

// Reads the lines of one cue after another. A ruby text (<rt>...</rt>),
// which shows above its base and takes no columns of the line, is markup
// with its tags.
class CueMarkup {
public:
    explicit CueMarkup(SubtitleFormat format) : format_(format) {}

    // A cue's text begins: what the lines before left open is forgotten.
    void start_cue()
    {
        ruby_depth_ = 0;
        in_ruby_text_ = false;
    }
    // Appends the spans of `line`, the cue's next, which cover it in order.
    void read(std::wstring_view line, std::vector<CueSpan>& spans);

private:
    // The length of the markup at line[at], 0 where there is none; `closes`
    // is set where it goes with what comes before it.
    std::size_t markup_at(std::wstring_view line, std::size_t at, bool& closes);
    void add(std::vector<CueSpan>& spans, CueSpan::Kind kind, std::size_t begin, std::size_t end,
             bool in_ruby);

    SubtitleFormat format_;
    int ruby_depth_ = 0;
    bool in_ruby_text_ = false;
};

}  // namespace kivrande::tool
