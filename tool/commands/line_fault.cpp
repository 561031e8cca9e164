/*
 * Builds each fault as an untranslated pattern and its fillers, so that text() can word the same
 * fault in either language, and counts undecodable lines to decide when another encoding is worth
 * suggesting.
 */
#include "line_fault.h"

#include "encoding_hint.h"
#include "hex.h"
#include "messages.h"

namespace kivrande::tool {

namespace {

const char* const incomplete_pattern = N_("incomplete %s character %s at end of line");
const char* const invalid_pattern = N_("invalid %s byte sequence %s");
const char* const unwritable_pattern = N_("%s cannot be written in %s");
const char* const refused_pattern = N_("quote prefix and indentation too long to hold");

}  // namespace

std::string LineFault::text(bool translated) const
{
    return fill_in(translated ? _(pattern) : pattern, {first, second});
}

LineFault bad_bytes(const DecodeError& error, std::string_view bytes, const Codec& codec)
{
    LineFault fault;
    fault.index = error.decoded;
    fault.pattern = error.incomplete ? incomplete_pattern : invalid_pattern;
    fault.first = codec.name();
    fault.second = hex_bytes(bytes.substr(error.offset, error.length));
    return fault;
}

LineFault unwritable(const Text& text, std::size_t index, const Codec& codec, std::size_t held)
{
    LineFault fault;
    // `index` counts from the start of the held text: 7 with 3 held gives 4. It must not be below
    // `held`, or the unsigned difference wraps.
    fault.index = index - held;
    fault.pattern = unwritable_pattern;
    fault.first = code_point(text.chars[index]);
    fault.second = codec.name();
    return fault;
}

LineFault refusal()
{
    LineFault fault;
    fault.pattern = refused_pattern;
    return fault;
}

std::string EncodingEvidence::hint(std::string_view bytes, const std::string& encoding)
{
    // This line counts before the comparison, so a first one gets past it at 1 against 0, while a
    // tie such as 3 against 3 gives no hint.
    ++unread_;
    if (unread_ > read_)
        if (const auto other = encoding_that_reads(bytes, encoding))
            return fill_in(_(" (the file looks like %s: try -e %s)"), {*other, *other});
    return {};
}

}  // namespace kivrande::tool
