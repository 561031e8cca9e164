// The module's answers, asked once for each character or pair.
#pragma once

#include "pair_slots.h"
#include "zeroed_array.h"

#include <kivrande/host.h>

#include <cstdint>

namespace kivrande::tool {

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
        std::uint64_t* const pair = pairs_.find(c1, c2);
        const unsigned known = pair != nullptr ? PairSlots::field(*pair, binding_at, binding_bits) : 0;
        if (known != 0)
            return static_cast<int>(known) - 1;
        const int binding = module_.wdbindf(c1, c2, type_);
        // An answer the field cannot hold is asked for again each time.
        if (pair != nullptr && binding >= 0 && binding + 1 < 1 << binding_bits)
            PairSlots::set_field(*pair, binding_at, binding_bits, static_cast<unsigned>(binding + 1));
        return binding;
    }
    // " " or "", the module's delimiter, in storage of the tool's own.
    const wchar_t* delimiter(wchar_t c1, wchar_t c2) const
    {
        std::uint64_t* const pair = pairs_.find(c1, c2);
        unsigned delimiter = pair != nullptr ? PairSlots::field(*pair, delimiter_at, delimiter_bits) : 0;
        if (delimiter == 0) {
            delimiter = *module_.wddelim(c1, c2, type_) == L' ' ? 2 : 1;
            if (pair != nullptr)
                PairSlots::set_field(*pair, delimiter_at, delimiter_bits, delimiter);
        }
        return delimiter == 2 ? L" " : L"";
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
    // A pair's answers: its binding and its delimiter.
    static constexpr int binding_at = 0, binding_bits = 4;
    static constexpr int delimiter_at = binding_at + binding_bits, delimiter_bits = 2;
    static_assert(delimiter_at + delimiter_bits <= PairSlots::value_bits);
    static constexpr int slot_bits = 16;

    const kivrande::host::Module& module_;
    int type_;
    ZeroedArray<std::int8_t> classes_;
    PairSlots pairs_;
};

}  // namespace kivrande::tool
