// The module's answers, asked once for each character or pair.
#pragma once

#include <kivrande/host.h>

#include <cstdint>
#include <vector>

namespace kivrande::tool {

// The module and the `type` it is asked with. The tool sets the locale once
// and the module reads its environment once, so the module's answers are
// fixed for the run: word classes are remembered for every character of the
// Basic Multilingual Plane, and the answers for a pair in a cache of fixed
// size.
class Rules {
public:
    Rules(const kivrande::host::Module& module, int type);

    int binding(wchar_t c1, wchar_t c2) const
    {
        Pair& pair = pair_for(c1, c2);
        if (pair.binding < 0)
            pair.binding = static_cast<std::int8_t>(module_.wdbindf(c1, c2, type_));
        return pair.binding;
    }
    // " " or "", the module's delimiter, in storage of the tool's own.
    const wchar_t* delimiter(wchar_t c1, wchar_t c2) const
    {
        Pair& pair = pair_for(c1, c2);
        if (pair.delimiter < 0)
            pair.delimiter = static_cast<std::int8_t>(*module_.wddelim(c1, c2, type_) == L' ');
        return pair.delimiter != 0 ? L" " : L"";
    }
    int word_class(wchar_t wc) const
    {
        const auto c = static_cast<std::uint32_t>(wc);
        if (c >= classes_.size())
            return module_.wdchkind(wc);
        if (classes_[c] < 0)
            classes_[c] = static_cast<std::int8_t>(module_.wdchkind(wc));
        return classes_[c];
    }
    wchar_t filler() const { return module_.mcfiller(); }

private:
    struct Pair {
        wchar_t c1 = 0, c2 = 0;
        std::int8_t binding = -1;    // -1: not asked yet
        std::int8_t delimiter = -1;  // 1 for " ", 0 for ""
    };
    static constexpr std::size_t pair_slots = 1 << 16;

    Pair& pair_for(wchar_t c1, wchar_t c2) const
    {
        const auto a = static_cast<std::uint32_t>(c1), b = static_cast<std::uint32_t>(c2);
        Pair& pair = pairs_[(a * 0x9E3779B1u ^ b * 0x85EBCA77u) >> 16];
        if (pair.c1 != c1 || pair.c2 != c2)
            pair = Pair{c1, c2, -1, -1};
        return pair;
    }

    const kivrande::host::Module& module_;
    int type_;
    mutable std::vector<std::int8_t> classes_;  // -1: not asked yet
    mutable std::vector<Pair> pairs_;
};

}  // namespace kivrande::tool
