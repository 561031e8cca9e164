/*
 * Sends a line on as raw bytes, or as one JSON object spread over several calls. begin() resets
 * the state, held() may follow, then piece() runs until `ends` closes the line or the object.
 */
#include "line_as_read.h"

#include "hex.h"
#include "row_buffer.h"

namespace kivrande::tool {

void LineAsRead::begin(long line, std::size_t column, std::string error)
{
    line_ = line;
    column_ = column;
    error_ = std::move(error);
    held_.clear();
    first_ = true;
}

void LineAsRead::held(std::string_view bytes)
{
    // The object's opening is written with the first piece, so these bytes wait for it there.
    if (json_) {
        held_ = bytes;
        return;
    }
    writer_.start_as_read();
    writer_.as_read(bytes);
}

void LineAsRead::piece(std::string_view bytes, bool ends, Ending ending)
{
    const bool first = first_;
    first_ = false;
    if (!json_) {
        if (first)
            writer_.start_as_read();
        writer_.as_read(bytes);
        if (ends)
            writer_.end_as_read(ending);
        return;
    }
    std::string part;
    if (first) {
        part = "{\"line\":" + std::to_string(line_) + ",\"column\":" + std::to_string(column_) +
               ",\"error\":\"";
        append_json_escaped(part, error_);
        part += "\",\"bytes\":\"";
        part += hex_bytes(held_ + std::string(bytes));
    } else {
        // An empty last piece adds no separating space, only the closing quote and brace.
        if (!bytes.empty())
            part = " ";
        part += hex_bytes(bytes);
    }
    if (ends)
        part += "\"}";
    writer_.ascii(part);
    if (ends)
        writer_.end_row(Ending::lf);
}

}  // namespace kivrande::tool
