// Lines laid out by the module's word rules and the tool's typography over
// them. No I/O of its own: rows go to a Writer.
#pragma once

#include "characters.h"
#include "codec.h"
#include "stream.h"

#include <kivrande/host.h>

#include <cstdint>
#include <cstdlib>
#include <new>
#include <type_traits>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande::tool {

// n values of T, all bits zero at first. calloc leaves fresh pages to the
// kernel's zeroing on first touch, so a large table costs a run only the
// parts it uses; T must be trivially copyable, zero a valid value of it.
template <typename T>
class ZeroedArray {
public:
    explicit ZeroedArray(std::size_t size)
        : values_(static_cast<T*>(std::calloc(size, sizeof(T)))), size_(size)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        if (values_ == nullptr)
            throw std::bad_alloc();
    }
    ZeroedArray(const ZeroedArray&) = delete;
    ZeroedArray& operator=(const ZeroedArray&) = delete;
    ~ZeroedArray() { std::free(values_); }

    T& operator[](std::size_t at) const { return values_[at]; }
    std::size_t size() const { return size_; }

private:
    T* values_;
    std::size_t size_;
};

// The module and the `type` it is asked with. The tool sets the locale once
// and the module reads its environment once, so the module's answers are
// fixed for the run: word classes are remembered for every character of the
// Basic Multilingual Plane, and the answers for a pair in a cache of fixed
// size. Both start as zero, "not asked yet", and hold an answer plus one.
class Rules {
public:
    Rules(const kivrande::host::Module& module, int type);

    int binding(wchar_t c1, wchar_t c2) const
    {
        Pair& pair = pair_for(c1, c2);
        if (pair.binding == 0)
            pair.binding = static_cast<std::int8_t>(module_.wdbindf(c1, c2, type_) + 1);
        return pair.binding - 1;
    }
    // " " or "", the module's delimiter, in storage of the tool's own.
    const wchar_t* delimiter(wchar_t c1, wchar_t c2) const
    {
        Pair& pair = pair_for(c1, c2);
        if (pair.delimiter == 0)
            pair.delimiter = static_cast<std::int8_t>(*module_.wddelim(c1, c2, type_) == L' ' ? 2 : 1);
        return pair.delimiter == 2 ? L" " : L"";
    }
    int word_class(wchar_t wc) const
    {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c >= classes_.size())
            return module_.wdchkind(wc);
        if (classes_[c] == 0)
            classes_[c] = static_cast<std::int8_t>(module_.wdchkind(wc) + 1);
        return classes_[c] - 1;
    }
    wchar_t filler() const { return module_.mcfiller(); }

private:
    struct Pair {
        wchar_t c1, c2;
        std::int8_t binding;    // 0: not asked yet
        std::int8_t delimiter;  // 0: not asked yet, 1 for "", 2 for " "
    };
    static constexpr std::size_t pair_slots = 1 << 16;

    Pair& pair_for(wchar_t c1, wchar_t c2) const
    {
        const auto a = static_cast<std::uint32_t>(c1), b = static_cast<std::uint32_t>(c2);
        Pair& pair = pairs_[(a * 0x9E3779B1u ^ b * 0x85EBCA77u) >> 16];
        if (pair.c1 != c1 || pair.c2 != c2)
            pair = Pair{c1, c2, 0, 0};
        return pair;
    }

    const kivrande::host::Module& module_;
    int type_;
    ZeroedArray<std::int8_t> classes_;
    ZeroedArray<Pair> pairs_;
};

struct FoldOptions {
    int width = 0;
    // Burasage: 、。，． and their half-width forms may stand one column
    // past the width instead of taking the character before them along.
    bool hang = false;
    // The strict rules' ASCII part: no ")" "," "." and the like at a row's
    // start after a character that is not ASCII, no "(" at its end before one.
    bool strict = true;
    // Only breaks that joining the rows again undoes: at white space where
    // the module's delimiter is a space, between two characters where it is
    // nothing. Filling filled text then changes nothing.
    bool rejoinable = false;
};

// What every row of a filled paragraph begins with: a quote prefix and
// indentation, as read.
struct RowPrefix {
    Text text;
    long long columns = 0;
};

// Breaks a line into rows at most `width` columns wide, where the rules
// allow, and writes them. Takes the line in windows: feed() consumes what
// it could lay out and leaves the rest of the window for the next call.
class Folder {
public:
    Folder(const FoldOptions& options, const Rules& rules, const Characters& characters,
           Writer& writer);

    // Rows of a filled paragraph begin with these instead of with the
    // line's own indentation.
    void set_prefixes(RowPrefix first, RowPrefix rest);
    // Forgets the line laid out so far and the prefixes.
    void reset();

    // Consumes a prefix of `text`, all of it where `ends` (the line or
    // paragraph ends with it, and `ending` follows its last row; rows before
    // that end in `between`).
    std::size_t feed(const Text& text, bool ends, Ending ending, Ending between);

private:
    bool break_allowed(const Text& text, std::size_t begin, std::size_t at) const;
    bool is_hanging(wchar_t wc) const;
    bool ascii_rule_holds(wchar_t c1, wchar_t c2) const;
    // Where a row that no rule lets end within the width is cut.
    std::size_t forced_cut(const Text& text, std::size_t begin, std::size_t at) const;
    std::size_t fit(std::wstring_view chars, std::size_t begin, long long reached) const;
    void start_row();
    void end_row(Ending ending);

    FoldOptions options_;
    const Rules& rules_;
    const Characters& characters_;
    Writer& writer_;
    bool prefixed_ = false;
    RowPrefix first_prefix_, rest_prefix_;

    bool line_start_ = true;   // nothing of the current line laid out yet
    bool first_row_ = true;    // the current row is the line's first
    bool row_started_ = false; // its prefix or indentation is written
    long long row_columns_ = 0;  // columns written on the current row
};

// A list item's marker at the start of `text` (after its indentation):
// "- ", "1. ", "(1) ", "・", "（1）", "①" and the like, with the white space
// after it; 0 where there is none.
std::size_t list_marker_length(std::wstring_view text, const Characters& characters);

}  // namespace kivrande::tool
