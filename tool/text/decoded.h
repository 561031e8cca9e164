// What a decoder says of the input it took.
#pragma once

#include <cstddef>
#include <optional>

namespace kivrande::tool {

// More bytes than any character of a stateless encoding takes: past them, a
// sequence still called incomplete is taken as a bad one.
constexpr std::size_t max_sequence = 8;

// Where a decode stopped: `offset` bytes into the input, at `length` bad
// bytes, after `decoded` characters. `incomplete`: the input ended inside a
// character.
struct DecodeError {
    std::size_t offset = 0;
    std::size_t length = 0;
    std::size_t decoded = 0;
    bool incomplete = false;
};

// How far a decode got: `consumed` bytes of the input. Where more input
// follows, a character cut at the end is left for it; a bad sequence stops
// the decode.
struct Decoded {
    std::size_t consumed = 0;
    std::optional<DecodeError> error;
};

}  // namespace kivrande::tool
