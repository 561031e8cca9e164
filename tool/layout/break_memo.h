// Where a row may end between two characters by preference, remembered for
// the pairs whose answer follows from the pair alone.
#pragma once

#include "pair_slots.h"

namespace kivrande::tool {

// The answers for a pair side by side and for the pair with white space
// between, two bits each, in a cache of fixed size: they follow from the
// module's answers and the line rules, fixed for a run.
class BreakMemo {
public:
    enum Answer : unsigned { unknown = 0, pair_does_not_decide, no_preferred_break, preferred_break };

    BreakMemo() : pairs_(slot_bits) {}

    Answer answer(wchar_t before, wchar_t after, bool spaced) const
    {
        const std::uint64_t* const pair = pairs_.find(before, after);
        return pair != nullptr ? static_cast<Answer>(PairSlots::field(*pair, at(spaced), 2)) : unknown;
    }
    void remember(wchar_t before, wchar_t after, bool spaced, Answer answer) const
    {
        if (std::uint64_t* const pair = pairs_.find(before, after))
            PairSlots::set_field(*pair, at(spaced), 2, answer);
    }

private:
    static constexpr int slot_bits = 16;
    static int at(bool spaced) { return spaced ? 2 : 0; }

    PairSlots pairs_;
};

}  // namespace kivrande::tool
