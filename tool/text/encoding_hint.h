// A hint beside a line that does not decode: the encoding it reads in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kivrande::tool {

// The first of the common Japanese encodings other than `current` in which
// all of `bytes` reads, for a hint beside an error; none where none does.
std::optional<std::string> encoding_that_reads(std::string_view bytes, const std::string& current);

}  // namespace kivrande::tool
