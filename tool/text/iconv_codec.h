// An encoding as iconv converts it: a converter each way, and a third that
// answers what the encoding can write without disturbing the state of the
// one that writes.
#pragma once

#include "decoded.h"
#include "encoding_names.h"
#include "text.h"

#include <iconv.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kivrande::tool {

// What iconv_open gives for a conversion it does not know.
inline const iconv_t no_conversion = reinterpret_cast<iconv_t>(-1);

class IconvCodec {
public:
    // Any encoding iconv knows, named as iconv names it; `family` says what
    // the tool knows of it. Throws std::invalid_argument for one iconv
    // does not know.
    IconvCodec(const std::string& name, Family family);
    ~IconvCodec();
    IconvCodec(const IconvCodec&) = delete;
    IconvCodec& operator=(const IconvCodec&) = delete;

    // The decoders, each as Codec::decode.
    //
    // In one call for the whole input, each character's length from its
    // first byte, for EUC-JP's and Shift_JIS's families; where the two
    // disagree, or the input does not convert, one character at a time.
    Decoded decode_in_bulk(std::string_view input, bool more, Text& text);
    // One character at a time, for an encoding of which the tool knows
    // nothing more.
    Decoded decode_each(std::string_view input, bool more, Text& text);
    // A stateful encoding's, whose characters keep no bytes of their own.
    Decoded decode_stateful(std::string_view input, bool more, Text& text);
    // Back to the initial state, for input that did not decode.
    void reset_input();

    // As Codec's.
    bool encode(std::wstring_view chars, std::string& out);
    void end_row(std::string& out);
    bool encode_apart(std::wstring_view chars, std::string& out);
    // The bytes encode_apart takes for a few `chars`; none where they have no
    // form.
    std::optional<std::size_t> probe(std::wstring_view chars);

private:
    void close();
    // Appends `chars` through `converter`; where `apart`, back in the
    // initial state after them. False, with nothing appended and the
    // converter in its initial state, where one of them has no form.
    bool convert(iconv_t converter, std::wstring_view chars, std::string& out, bool apart);

    std::array<std::uint8_t, 256> lead_length_{};  // for decode_in_bulk
    iconv_t decoder_;
    iconv_t encoder_;
    iconv_t prober_;
};

// Runs the whole of `in` through `cd` into wide characters appended to
// `out`; stops at the first error and says where.
struct Run {
    std::size_t consumed = 0;
    int error = 0;  // errno of the failure, 0 when all of it converted
};

Run run_to_wide(iconv_t cd, std::string_view in, Chars& out);

}  // namespace kivrande::tool
