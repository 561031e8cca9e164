/*
 * Encodes new characters through one reused buffer and passes bytes already read straight out,
 * tracking their shift state apart from the codec's.
 */
#include "writer.h"

#include "hex.h"
#include "messages.h"

#include <stdexcept>

namespace kivrande::tool {

void Writer::chars(std::wstring_view chars)
{
    encoded_.clear();
    if (!codec_.encode(chars, encoded_)) {
        // Only a failed run is retried singly, to name the first character with no form alone.
        for (wchar_t wc : chars) {
            std::string one;
            if (!codec_.encode(std::wstring_view(&wc, 1), one))
                throw std::runtime_error(
                    fill_in(_("%s cannot be written in %s"), {code_point(wc), codec_.name()}));
        }
    }
    out_.write(encoded_);
}

void Writer::shift_back()
{
    encoded_.clear();
    codec_.end_row(encoded_);
    out_.write(encoded_);
}

void Writer::start_as_read()
{
    if (codec_.stateful()) {
        // Undoes the codec's own shift first, since the tracker starts from the initial state.
        shift_back();
        as_read_state_ = ShiftState{};
    }
}

void Writer::as_read(std::string_view bytes)
{
    out_.write(bytes);
    if (codec_.stateful())
        as_read_state_.follow(bytes);
}

void Writer::end_as_read(Ending ending)
{
    // The codec never saw these bytes, so the way back comes from the tracker.
    if (codec_.stateful())
        out_.write(as_read_state_.to_initial());
    out_.write(bytes_of(ending));
}

}  // namespace kivrande::tool
