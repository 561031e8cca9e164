/*
 * Cuts a cue's line into adjoining spans of text, character references and markup. CueMarkup::read
 * walks the line once, keeping the start of the text not yet added, and closes that text whenever
 * markup or a reference is found. The helpers measure what begins at a position and answer 0 for
 * what is plain text. Ruby depth and an open ruby text carry over from one line to the next, so
 * start_cue has to come before a new cue's first line, and lines must be read in order.
 */
#include "cue_markup.h"

#include <array>
#include <utility>

namespace kivrande::tool {

namespace {

bool is_ascii_letter(wchar_t wc)
{
    return (wc >= L'a' && wc <= L'z') || (wc >= L'A' && wc <= L'Z');
}

// ASCII only, whatever the locale; other characters compare as they are.
wchar_t lower(wchar_t wc) { return wc >= L'A' && wc <= L'Z' ? wc + (L'a' - L'A') : wc; }

bool equals_ignoring_case(std::wstring_view a, std::wstring_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i]))
            return false;
    return true;
}

// The name of the WebVTT tag at line[at] ("<" or "</" before it): up to a
// class, an annotation or the tag's end.
std::wstring_view tag_name(std::wstring_view line, std::size_t at)
{
    std::size_t end = at;
    while (end < line.size() && line[end] != L'.' && line[end] != L' ' && line[end] != L'\t' &&
           line[end] != L'>')
        ++end;
    return line.substr(at, end - at);
}

// The length of the SubRip tag at line[at], a "<": <b> <i> <u> <s> and
// <font ...>, and their end tags, in any case; 0 for any other "<".
std::size_t subrip_tag(std::wstring_view line, std::size_t at, bool& closes)
{
    // For <b> the name ends at the ">" and the length is 3. Letters are read as far as they go, so
    // <br> gives the name "br" and is refused as a whole.
    std::size_t name = at + 1;
    closes = name < line.size() && line[name] == L'/';
    if (closes)
        ++name;
    std::size_t end = name;
    while (end < line.size() && is_ascii_letter(line[end]))
        ++end;
    const std::wstring_view tag = line.substr(name, end - name);
    if (end == line.size())
        return 0;
    // Only a start tag may have attributes: <font color="red"> runs to the next ">", 18
    // characters, while </font x> is text. Without a ">" the find gives npos, which becomes 0
    // below.
    if (equals_ignoring_case(tag, L"font") && !closes && (line[end] == L' ' || line[end] == L'\t'))
        end = line.find(L'>', end);
    else if (line[end] != L'>' ||
             !(equals_ignoring_case(tag, L"font") || equals_ignoring_case(tag, L"b") ||
               equals_ignoring_case(tag, L"i") || equals_ignoring_case(tag, L"u") ||
               equals_ignoring_case(tag, L"s")))
        return 0;
    return end == line.npos ? 0 : end + 1 - at;
}

// The length of the character reference at line[at], an "&", with the
// character it stands for; 0 where none begins there.
std::size_t character_reference(std::wstring_view line, std::size_t at, wchar_t& shows)
{
    // The longest a reference of the few known runs to: "&#x10FFFF;".
    constexpr std::size_t longest = 10;
    const std::size_t end = line.find(L';', at + 1);
    // The nearest ";" may belong to later text, as in "you & me, or so we thought;". The limit
    // also keeps the number below small enough for a long.
    if (end == line.npos || end - at > longest)
        return 0;
    const std::wstring_view name = line.substr(at + 1, end - at - 1);
    static constexpr std::array<std::pair<std::wstring_view, wchar_t>, 6> named = {{
        {L"amp", L'&'},
        {L"lt", L'<'},
        {L"gt", L'>'},
        {L"nbsp", L'\u00A0'},
        {L"lrm", L'\u200E'},
        {L"rlm", L'\u200F'},
    }};
    // Names are compared with their case, so "&AMP;" stays text.
    for (const auto& [known, character] : named) {
        if (name == known) {
            shows = character;
            return end + 1 - at;
        }
    }
    if (name.size() < 2 || name[0] != L'#')
        return 0;
    const bool hex = name[1] == L'x' || name[1] == L'X';
    const std::wstring_view digits = name.substr(hex ? 2 : 1);
    // Stops "&#x;", which has a prefix but no digits.
    if (digits.empty())
        return 0;
    // At most 7 hex or 8 decimal digits get here, so value cannot overflow. "&#x41;" gives 4 * 16
    // + 1 = 65, an "A".
    long value = 0;
    for (const wchar_t wc : digits) {
        const int digit = wc >= L'0' && wc <= L'9'           ? wc - L'0'
                          : hex && lower(wc) >= L'a' && lower(wc) <= L'f' ? lower(wc) - L'a' + 10
                                                                          : -1;
        if (digit < 0)
            return 0;
        value = value * (hex ? 16 : 10) + digit;
    }
    // Null, numbers past the last code point and surrogates stand for no character, so such a
    // reference stays text.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    shows = static_cast<wchar_t>(value);
    return end + 1 - at;
}

}  // namespace

void CueMarkup::add(std::vector<CueSpan>& spans, CueSpan::Kind kind, std::size_t begin,
                    std::size_t end, bool in_ruby)
{
    CueSpan span;
    span.kind = kind;
    span.begin = begin;
    span.end = end;
    span.in_ruby = in_ruby;
    spans.push_back(span);
}

// Besides measuring, this updates the ruby state for WebVTT tags, so it must be called once for a
// tag that is consumed. line[at] has to be a "<", or in SubRip a "{".
std::size_t CueMarkup::markup_at(std::wstring_view line, std::size_t at, bool& closes)
{
    if (format_ == SubtitleFormat::subrip) {
        if (line[at] == L'{') {
            // Shift_JIS, as glibc reads it, has ¥ where CP932 has "\".
            closes = false;
            // The backslash is required, so "{aside}" stays text; {\an8} has length 6.
            const std::size_t end = line.find(L'}', at);
            const bool overrides =
                at + 1 < line.size() && (line[at + 1] == L'\\' || line[at + 1] == L'¥');
            return overrides && end != line.npos ? end + 1 - at : 0;
        }
        return subrip_tag(line, at, closes);
    }
    const std::size_t end = line.find(L'>', at);
    if (end == line.npos)
        return 0;
    closes = at + 1 < line.size() && line[at + 1] == L'/';
    const std::wstring_view name = tag_name(line, at + (closes ? 2 : 1));
    // A class does not hide the name: <ruby.big> counts too. An end tag without a start leaves the
    // depth at 0.
    if (name == L"ruby")
        ruby_depth_ = closes ? (ruby_depth_ > 0 ? ruby_depth_ - 1 : 0) : ruby_depth_ + 1;
    else if (name == L"rt" && !closes && ruby_depth_ > 0)
        in_ruby_text_ = true;
    return end + 1 - at;
}

// In WebVTT, <ruby>A<rt>b</rt></ruby> gives opens 0-6, text 6-7, closes 7-17 for the whole ruby
// text, and closes 17-24.
void CueMarkup::read(std::wstring_view line, std::vector<CueSpan>& spans)
{
    std::size_t at = 0, text_begin = 0;
    const auto end_text = [&](std::size_t end) {
        if (end > text_begin)
            add(spans, CueSpan::Kind::text, text_begin, end, ruby_depth_ > 0);
    };
    while (at < line.size()) {
        if (in_ruby_text_) {
            // To its end tag, or to the ruby's, which is read as markup of
            // its own, or on to the next line.
            const std::size_t text_end = line.find(L"</rt>", at);
            const std::size_t ruby_end = line.find(L"</ruby>", at);
            std::size_t end = line.size();
            // The nearer end tag wins. </rt> is taken into the span with its 5 characters, whereas
            // </ruby> is left for markup_at, which has to lower the depth.
            if (text_end != line.npos && (ruby_end == line.npos || text_end < ruby_end))
                end = text_end + 5;
            else if (ruby_end != line.npos)
                end = ruby_end;
            // The span would be empty if a line starts with </ruby> while the ruby text is open
            // from the line before.
            if (end > at)
                add(spans, CueSpan::Kind::closes, at, end, true);
            // Stays open only if neither end tag was found. Testing the line's end alone would be
            // wrong for a line that ends in </rt>.
            in_ruby_text_ = end == line.size() && text_end == line.npos && ruby_end == line.npos;
            at = text_begin = end;
            continue;
        }
        const wchar_t wc = line[at];
        if (wc == L'<' || (wc == L'{' && format_ == SubtitleFormat::subrip)) {
            const bool in_ruby_before = ruby_depth_ > 0;
            bool closes = false;
            const std::size_t length = markup_at(line, at, closes);
            // markup_at has just met <rt>. at stays on the tag, so the branch above takes the
            // start tag and the ruby text as one span.
            if (in_ruby_text_) {
                end_text(at);  // the ruby text, its start tag first, is read next
                text_begin = at;
                continue;
            }
            if (length > 0) {
                end_text(at);
                // False for the outermost <ruby> and </ruby> themselves, where the depth is 0 on
                // one side; true for tags between them and for nested ones.
                add(spans, closes ? CueSpan::Kind::closes : CueSpan::Kind::opens, at, at + length,
                    in_ruby_before && ruby_depth_ > 0);
                at = text_begin = at + length;
                continue;
            }
        } else if (wc == L'&' && format_ == SubtitleFormat::webvtt) {
            wchar_t shows = 0;
            const std::size_t length = character_reference(line, at, shows);
            if (length > 0) {
                end_text(at);
                add(spans, CueSpan::Kind::entity, at, at + length, ruby_depth_ > 0);
                spans.back().shows = shows;
                at = text_begin = at + length;
                continue;
            }
        }
        // A "<", "{" or "&" that begins nothing known arrives here too and stays part of the
        // pending text.
        ++at;
    }
    // Adds nothing after a ruby text that ran to the line's end, since text_begin was moved there.
    end_text(line.size());
}

}  // namespace kivrande::tool
