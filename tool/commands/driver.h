// One command over one file: lines read in windows, decoded, laid out,
// written. main and the fuzz target both run files through here.
#pragma once

#include "commands.h"
#include "line_reader.h"
#include "writer.h"

#include <functional>
#include <string>

namespace kivrande::tool {

// False where some of the file was bad input or could not be read: a line
// that does not decode, or that the command refuses, is reported and
// written as it was read, and the lines after it are laid out as usual;
// and where the command found fault with the file (its Finding).
// `codec` decodes the file, in the encoding `writer` writes. Where
// `another_follows`, a last line without an ending ends as the line before
// it.
bool run_file(int fd, const std::string& name, Command& command, Codec& codec, Writer& writer,
              const Report& report, std::size_t window = LineReader::default_window,
              bool another_follows = false);

}  // namespace kivrande::tool
