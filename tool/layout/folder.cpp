/*
 * Lays a line out in rows and sends them to the Writer, one window of text at a time. feed()
 * writes the line's own indentation unless prefixes are set, lets write_rows() place the row ends,
 * then either finishes the line or holds the rest for the next call. What the current row already
 * has (its columns, its last visible character, whether it was started) lives in members, so a row
 * can span several windows.
 */
#include "folder.h"

#include <string_view>

namespace kivrande::tool {

Folder::Folder(const FoldOptions& options, const Rules& rules, const Characters& characters,
               Writer& writer)
    : options_(options),
      characters_(characters),
      writer_(writer),
      breaks_(options.strict, rules, characters),
      phrases_(characters)
{
}

// Kept from the paragraph before, which reset() leaves as they are: most
// paragraphs have the prefixes of the one before (none, mostly), which
// then cost no copy; others are copied into the storage those had.
void Folder::set_prefixes(const RowPrefix& first, const RowPrefix& rest)
{
    // Set even where both prefixes are empty: feed() then skips write_indentation(), and white
    // space at the line's start goes through write_rows() like other text.
    prefixed_ = true;
    const auto same = [](const RowPrefix& a, const RowPrefix& b) {
        return a.columns == b.columns && a.text.chars == b.text.chars &&
               a.text.bytes == b.text.bytes && a.text.offsets == b.text.offsets;
    };
    if (!same(first_prefix_, first))
        first_prefix_ = first;
    if (!same(rest_prefix_, rest))
        rest_prefix_ = rest;
}

void Folder::reset()
{
    prefixed_ = false;
    line_start_ = first_row_ = true;
    row_started_ = false;
    row_columns_ = 0;
    row_written_ = false;
    row_last_.reset();
    repeats_.clear();
    planned_end_.clear();
    plan_pending_ = false;
    // held_next_ may keep its old value, as next_row_held() reads it only while held_row_end_ is
    // set.
    held_row_end_ = need_more;
}

void Folder::abandon_line()
{
    // Before reset(), which clears the count of white space still owed to the writer.
    repeats_.write(writer_);
    reset();
}

std::size_t Folder::feed(Text& text, bool ends, Ending ending, Ending between)
{
    breaks_.forget_clusters(text.size());
    std::size_t begin = 0;
    if (line_start_ && !prefixed_)
        begin = write_indentation(text);
    // A line of white space alone stays as it was, and is still at its
    // start when more of it comes.
    if (!line_start_ || prefixed_ || begin < text.size()) {
        line_start_ = false;
        if (options_.phrases)
            read_phrases(text, ends);
        begin = write_rows(text, begin, ends, between);
    }
    return ends ? finish_line(text, begin, ending) : hold(text, begin);
}

inline std::size_t Folder::write_indentation(const Text& text)
{
    // Indentation may come in several windows. Starting the row again would set row_columns_ back
    // to 0 and lose the columns of the earlier ones.
    if (!row_started_)
        start_row();
    const std::wstring_view chars = text.chars;
    const std::size_t end = characters_.skip_space(chars, 0);
    row_columns_ += characters_.columns(chars.substr(0, end), row_columns_);
    writer_.slice(text, 0, end);
    return end;
}

inline std::size_t Folder::finish_line(const Text& text, std::size_t begin, Ending ending)
{
    write(text, begin, text.size());
    repeats_.clear();
    end_row(ending);
    line_start_ = true;
    // After end_row(), which clears it; otherwise the next line would begin with rest_prefix_
    // instead of first_prefix_.
    first_row_ = true;
    return text.size();
}

void Folder::write_part(const Text& text, std::size_t begin, std::size_t end)
{
    // A run at `begin` belongs to the part before, one at `end` to this part: with a run at 5, [0,
    // 5) counts its columns and [5, 9) does not.
    const bool with_repeats = !repeats_.empty() && repeats_.at() > begin && repeats_.at() <= end;
    row_columns_ += characters_.columns(std::wstring_view(text.chars).substr(begin, end - begin),
                                        row_columns_) +
                    (with_repeats ? repeats_.columns(characters_) : 0);
    write(text, begin, end);
    const std::size_t last = characters_.trim_space(text.chars, begin, end);
    // A part of white space alone keeps the earlier character, which the break rules are asked
    // with.
    if (last > begin)
        row_last_ = text.chars[last - 1];
    row_written_ = true;
}

void Folder::write(const Text& text, std::size_t begin, std::size_t end)
{
    repeats_.write_once(writer_, text, begin, end);
}

void Folder::start_row()
{
    row_started_ = true;
    row_columns_ = 0;
    if (!prefixed_)
        return;
    const RowPrefix& prefix = first_row_ ? first_prefix_ : rest_prefix_;
    if (prefix.text.size() > 0)
        writer_.slice(prefix.text, 0, prefix.text.size());
    // Taken as given, not measured, so it must match the prefix's text or the rows come out at the
    // wrong width.
    row_columns_ = prefix.columns;
}

void Folder::end_row(Ending ending)
{
    writer_.end_row(ending);
    row_started_ = false;
    row_columns_ = 0;
    row_written_ = false;
    // The next row's breaks must not be judged by this row's last character.
    row_last_.reset();
    first_row_ = false;
}

}  // namespace kivrande::tool
