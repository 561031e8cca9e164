#include "codec.h"

#include "ascii_case.h"
#include "euc_jp.h"
#include "euc_jp_decoder.h"
#include "messages.h"
#include "utf8.h"

#include <stdexcept>

namespace kivrande::tool {

Codec::Codec(const std::string& name) : name_(ascii_upper(name)), iconv_(name, family_of(name))
{
    const Family family = family_of(name);
    if (family == Family::utf8)
        kind_ = Kind::utf8;
    else if (lengths_from_lead(family))
        kind_ = Kind::lead_bytes;
    // Not its relatives: EUC-JP-MS and EUC-JISX0213 read other codes.
    euc_jp_table_ = family == Family::euc_jp;
    // UTF-8 by its definition; EUC-JP where its charmap says so. Shift_JIS
    // reads 5C and 7E as the yen sign and the overline.
    printable_ascii_as_itself_ = kind_ == Kind::utf8;
    if (euc_jp_table_) {
        jis_x0208_ = euc_jp::jis_x0208;
        printable_ascii_as_itself_ = true;
        for (int byte = 0x20; byte < 0x7F; ++byte)
            printable_ascii_as_itself_ = printable_ascii_as_itself_ && euc_jp::single_byte[byte] == byte;
    }

    // Lines are found by their 0A bytes and written back with them.
    std::string ascii;
    if (!encode(L"\n\r\t A~", ascii) || ascii != "\n\r\t A~")
        throw std::invalid_argument(fill_in(
            _("encoding '%s' does not write ASCII as ASCII, so its lines cannot be found"), {name_}));
    for (const wchar_t* probe : {L"\u3042", L"\u00E9", L"\u0416", L"\u4E00"}) {
        std::string bytes;
        if (!encode(probe, bytes))
            continue;
        const std::size_t before = bytes.size();
        end_row(bytes);
        if (bytes.size() > before)
            kind_ = Kind::stateful;
        break;
    }
}

void Codec::take_widths(std::span<const std::uint8_t> bmp_widths)
{
    knows_widths_ = printable_ascii_as_itself_ && (kind_ == Kind::utf8 || euc_jp_table_);
    for (std::size_t c = 0x20; c < 0x7F; ++c)
        knows_widths_ = knows_widths_ && c < bmp_widths.size() && bmp_widths[c] == 1;
    if (!knows_widths_ || !euc_jp_table_)
        return;
    two_column_jis_x0208_ = two_column_jis_x0208(bmp_widths);
    jis_x0208_ = two_column_jis_x0208_.get();
}

void Codec::reset_input() { iconv_.reset_input(); }

Codec::Decoded Codec::decode(std::string_view input, bool more, Text& text)
{
    const std::size_t before = text.size();
    Decoded result;
    switch (kind_) {
    case Kind::utf8:
        result = decode_utf8(input, more, text, knows_widths_);
        break;
    case Kind::lead_bytes:
        // A code the charmap does not list, and a bad byte, send the whole
        // input to iconv, which decides what it is and where an error is.
        if (const std::optional<Decoded> read =
                euc_jp_table_ ? decode_euc_jp(input, more, text, jis_x0208_, knows_widths_)
                              : std::nullopt) {
            result = *read;
            break;
        }
        result = iconv_.decode_in_bulk(input, more, text);
        break;
    case Kind::per_character:
        result = iconv_.decode_each(input, more, text);
        break;
    case Kind::stateful:
        result = iconv_.decode_stateful(input, more, text);
        break;
    }
    // All of the input is taken but the start of a character that more input
    // completes, so that a reader that gives that again with more after it
    // always gets further.
    const std::size_t waiting = input.size() - result.consumed;
    if (!result.error && waiting > 0 && (!more || waiting >= max_sequence))
        result.error = DecodeError{result.consumed, 1, text.size() - before, false};
    return result;
}

bool Codec::encode(std::wstring_view chars, std::string& out)
{
    return kind_ == Kind::utf8 ? encode_utf8(chars, out) : iconv_.encode(chars, out);
}

void Codec::end_row(std::string& out)
{
    if (kind_ != Kind::utf8)
        iconv_.end_row(out);
}

bool Codec::encode_apart(std::wstring_view chars, std::string& out)
{
    return kind_ == Kind::utf8 ? encode_utf8(chars, out) : iconv_.encode_apart(chars, out);
}

}  // namespace kivrande::tool
