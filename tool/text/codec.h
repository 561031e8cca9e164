// Bytes in the user's encoding on one side, Unicode characters on the other.
// glibc's wchar_t holds ISO 10646 values in every locale, so the characters
// decoded here are the values the module is asked about, whichever locale
// the module itself runs under.
#pragma once

#include "decoded.h"
#include "iconv_codec.h"
#include "text.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifndef __STDC_ISO_10646__
#error "wchar_t must hold ISO 10646 values: the module is asked about Unicode characters"
#endif

namespace kivrande::tool {

class Codec {
public:
    // Any encoding iconv knows, named as iconv names it, in any case, as long
    // as it writes ASCII as ASCII (lines end in the byte 0A). Throws
    // std::invalid_argument otherwise.
    explicit Codec(const std::string& name);
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    // The name in upper case, as iconv lists it, and as every message gives it.
    const std::string& name() const { return name_; }
    // Whether the bytes of a character depend on a shift state (ISO-2022-JP):
    // then what is written is encoded afresh and each row stands alone.
    bool stateful() const { return kind_ == Kind::stateful; }
    bool is_utf8() const { return kind_ == Kind::utf8; }
    // Whether `bytes` are known to decode without decoding them: each
    // character printable ASCII, in an encoding that reads those bytes as
    // themselves in any context, or one of the common forms of more bytes:
    // in UTF-8 the three-byte forms whose lead is E1 to EF but ED (kana,
    // kanji and most of the BMP), in EUC-JP the codes of JIS X 0208 its
    // charmap lists. None of them is a control, and none takes more
    // columns than it has bytes.
    bool reads_plainly(std::string_view bytes) const { return plainness(bytes) != Plain::no; }
    // The same, and of bytes that do read plainly whether a character of
    // them is beyond ASCII.
    enum class Plain { no, ascii, beyond_ascii };
    Plain plainness(std::string_view bytes) const;

    // From now on, says of what it decodes whether each character takes as
    // many columns as it has bytes (Text::columns_are_bytes), by
    // `bmp_widths`, the columns each character of the Basic Multilingual
    // Plane takes where the text is laid out, indexed by its value: in UTF-8
    // where it is all printable ASCII, in EUC-JP where it is that and the
    // codes of JIS X 0208 whose characters take two.
    void take_widths(std::span<const std::uint8_t> bmp_widths);

    // Appends the characters of `input` to `text`. Where `more` follows, a
    // character cut at the end is left for the next call: `consumed` says
    // how far it got. A bad sequence stops it.
    using Decoded = tool::Decoded;
    Decoded decode(std::string_view input, bool more, Text& text);
    // Back to the initial state, for input that did not decode.
    void reset_input();

    // Appends `chars` in this encoding to `out`; false, with nothing
    // appended, where one of them has no form in it.
    bool encode(std::wstring_view chars, std::string& out);
    // What returns a stateful encoding to its initial state, appended to
    // `out`; nothing for a stateless one.
    void end_row(std::string& out);

    // Appends `chars` encoded from the initial state and back to it, with a
    // converter apart from the one encode() keeps in its state; false, with
    // nothing appended, where one of them has no form in the encoding.
    bool encode_apart(std::wstring_view chars, std::string& out);

    // The first of chars[from, end) that cannot be written in this encoding
    // when it is written on its own, or, where `with_base`, together with
    // the characters before it back to one that can (a combining mark that
    // the encoding has only in a pair with its base); npos where there is
    // none. For a stateful encoding, whose text is encoded afresh.
    std::size_t first_unwritable(std::wstring_view chars, std::size_t from, bool with_base);
    // Those of `chars` that the encoding writes in a single byte (Shift_JIS's
    // 7E for U+203E), in whatever state it takes for them.
    std::vector<wchar_t> written_in_one_byte(std::span<const wchar_t> chars);

private:
    enum class Kind {
        utf8,
        lead_bytes,     // a character's length follows from its first byte
        per_character,  // lengths found one iconv call at a time
        stateful,
    };

    // The bytes encode_apart takes for a few `chars`; none where they have no
    // form.
    std::optional<std::size_t> probe(std::wstring_view chars);
    bool writes_alone(wchar_t wc);
    bool writes_in_one_byte(wchar_t wc);

    std::string name_;
    IconvCodec iconv_;
    Kind kind_ = Kind::per_character;
    bool euc_jp_table_ = false;  // EUC-JP itself: glibc's charmap, see euc_jp.h
    // The table of JIS X 0208 that EUC-JP is decoded with: the charmap's,
    // or, once the widths are known, the codes of it whose characters take
    // two columns, the others left to the decoder's slower path.
    const std::uint16_t* jis_x0208_ = nullptr;
    std::unique_ptr<std::uint16_t[]> two_column_jis_x0208_;
    bool knows_widths_ = false;  // printable ASCII takes a column each
    bool printable_ascii_as_itself_ = false;
    std::vector<std::int8_t> alone_;  // writes_alone of the BMP: -1 not known yet
    std::unordered_map<wchar_t, bool> alone_beyond_bmp_;
};

}  // namespace kivrande::tool
