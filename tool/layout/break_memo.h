// What kind of break a row may end at between two characters, remembered
// for the pairs whose answer follows from the pair alone.
#pragma once

#include "pair_slots.h"

namespace kivrande::tool {

// The answers for a pair side by side and for the pair with white space
// between, three bits each, in a cache of fixed size: they follow from the
// module's answers and the line rules, fixed for a run. An answer past
// pair_does_not_decide is first_kind plus the kind of break
// (BreakRules::Kind).
class BreakMemo {
public:
    enum Answer : unsigned { unknown = 0, pair_does_not_decide, first_kind };
    static constexpr unsigned answers = first_kind + 4;

    BreakMemo() : pairs_(slot_bits) {}

    Answer answer(wchar_t before, wchar_t after, bool spaced) const
    {
        const std::uint64_t* const pair = pairs_.find(before, after);
        return pair != nullptr ? static_cast<Answer>(PairSlots::field(*pair, at(spaced), bits)) : unknown;
    }
    void remember(wchar_t before, wchar_t after, bool spaced, Answer answer) const
    {
        if (std::uint64_t* const pair = pairs_.find(before, after))
            PairSlots::set_field(*pair, at(spaced), bits, answer);
    }

private:
    static constexpr int slot_bits = 16;
    static constexpr int bits = 3;
    static_assert(answers <= 1u << bits && 2 * bits <= PairSlots::value_bits);
    static int at(bool spaced) { return spaced ? bits : 0; }

    PairSlots pairs_;
};

}  // namespace kivrande::tool
