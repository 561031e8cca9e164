// Following an ISO 2022 stream's state through its escapes.
#include "shift_state.h"

#include "hex.h"

#include <gtest/gtest.h>

#include <string>

namespace kivrande::tool {
namespace {

TEST(ShiftState, SaysHowToGetBackIntoAStateAndOutOfIt)
{
    struct Case {
        std::string bytes, escapes, to_initial;
    } const cases[] = {
        {"", "", ""},
        {"\x1B$B$\"", "\x1B$B", "\x1B(B"},
        {"\x1B$B$\"\x1B(Bx", "", ""},
        {"\x1B(J~", "\x1B(J", "\x1B(B"},
        {"\x1B$(Q$w", "\x1B$(Q", "\x1B(B"},
        // ISO-2022-JP-2's G2 for single shifts, which need no return.
        {"\x1B.A\x1BN" "A", "\x1B.A", ""},
        {"\x1B$)C\x0E!!", "\x1B$)C\x0E", "\x0F"},
    };
    for (const Case& c : cases) {
        ShiftState state;
        // An escape cut between two pieces is followed all the same.
        for (const char byte : c.bytes)
            state.follow(std::string_view(&byte, 1));
        EXPECT_EQ(hex_bytes(state.escapes()), hex_bytes(c.escapes)) << hex_bytes(c.bytes);
        EXPECT_EQ(hex_bytes(state.to_initial()), hex_bytes(c.to_initial)) << hex_bytes(c.bytes);
    }
}

}  // namespace
}  // namespace kivrande::tool
