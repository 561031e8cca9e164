// Where an ISO 2022 stream stands, followed through the bytes written as read.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kivrande::tool {

// Where an ISO 2022 stream stands after the bytes followed so far: the set
// designated to each of G0 to G3 and whether it is shifted out (SO). A
// line written as it was read is put back in the state it was read in and
// returned to the initial state after it.
class ShiftState {
public:
    void follow(std::string_view bytes);
    // The escapes (and SO) that take a stream from the initial state to
    // this one; empty for the initial state.
    std::string escapes() const;
    // What takes a stream from this state back to the initial one.
    std::string to_initial() const;

private:
    static constexpr std::string_view ascii = "\x1B(B";

    void take_escape();

    std::array<std::string, 4> designations_;
    bool shifted_out_ = false;
    std::string escape_;  // an escape begun, cut where the bytes end
};

}  // namespace kivrande::tool
