#include "iconv_codec.h"

#include "messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace kivrande::tool {

namespace {

const std::size_t iconv_failed = static_cast<std::size_t>(-1);

// The lengths glibc's converters give, from the first byte of a character;
// a sequence they refuse is caught by the converter itself.
std::size_t euc_jp_length(unsigned char lead)
{
    if (lead == 0x8E)
        return 2;  // half-width katakana
    if (lead == 0x8F)
        return 3;  // JIS X 0212
    return lead < 0xA0 ? 1 : 2;
}

std::size_t shift_jis_length(unsigned char lead)
{
    return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC) ? 2 : 1;
}

}  // namespace

IconvCodec::IconvCodec(const std::string& name, Family family)
    : decoder_(iconv_open("WCHAR_T", name.c_str())), encoder_(iconv_open(name.c_str(), "WCHAR_T")),
      prober_(iconv_open(name.c_str(), "WCHAR_T"))
{
    if (decoder_ == no_conversion || encoder_ == no_conversion || prober_ == no_conversion) {
        close();
        throw std::invalid_argument(
            fill_in(_("unknown encoding '%s' (iconv --list names those there are)"), {name}));
    }
    if (lengths_from_lead(family)) {
        const auto length = family == Family::shift_jis ? shift_jis_length : euc_jp_length;
        for (unsigned lead = 0; lead < lead_length_.size(); ++lead)
            lead_length_[lead] = static_cast<std::uint8_t>(length(static_cast<unsigned char>(lead)));
    }
}

IconvCodec::~IconvCodec() { close(); }

void IconvCodec::close()
{
    if (decoder_ != no_conversion)
        iconv_close(decoder_);
    if (encoder_ != no_conversion)
        iconv_close(encoder_);
    if (prober_ != no_conversion)
        iconv_close(prober_);
    decoder_ = encoder_ = prober_ = no_conversion;
}

void IconvCodec::reset_input() { iconv(decoder_, nullptr, nullptr, nullptr, nullptr); }

// One iconv call for the whole input, the offsets from the lead bytes.
// Where the two disagree, or the input does not convert, it goes one
// character at a time, which finds the place of the error.
Decoded IconvCodec::decode_in_bulk(std::string_view input, bool more, Text& text)
{
    text.columns_are_bytes = false;
    const std::size_t base_chars = text.chars.size();
    const std::size_t base_bytes = text.bytes.size();
    const Run run = run_to_wide(decoder_, input, text.chars);
    if (run.error == 0 || (run.error == EINVAL && more)) {
        const std::size_t count = text.chars.size() - base_chars;
        text.offsets.resize(base_chars + count + 1);
        std::uint32_t* offsets = text.offsets.data() + base_chars;
        const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
        std::size_t at = 0, i = 0;
        while (i < count && at < run.consumed) {
            // Eight ASCII bytes at once, which most text has between its
            // wide characters.
            if (at + 8 <= run.consumed && i + 8 <= count) {
                std::uint64_t word;
                std::memcpy(&word, bytes + at, sizeof word);
                if ((word & 0x8080808080808080u) == 0) {
                    for (int k = 0; k < 8; ++k)
                        offsets[i++] = static_cast<std::uint32_t>(base_bytes + at++);
                    continue;
                }
            }
            offsets[i++] = static_cast<std::uint32_t>(base_bytes + at);
            at += lead_length_[bytes[at]];
        }
        if (i == count && at == run.consumed) {
            text.bytes.append(input.substr(0, run.consumed));
            offsets[count] = static_cast<std::uint32_t>(text.bytes.size());
            return {run.consumed, std::nullopt};
        }
    }
    reset_input();
    text.chars.resize(base_chars);
    text.offsets.resize(base_chars + 1);
    return decode_each(input, more, text);
}

Decoded IconvCodec::decode_each(std::string_view input, bool more, Text& text)
{
    text.columns_are_bytes = false;
    Decoded result;
    std::size_t at = 0;
    std::size_t decoded = 0;
    while (at < input.size()) {
        const std::size_t left = input.size() - at;
        wchar_t out[8];
        std::size_t produced = 0;
        std::size_t used = 0;
        std::size_t length = 0;
        int error = EINVAL;
        while (error == EINVAL && used == 0 && length < std::min(left, max_sequence)) {
            ++length;
            char* source = const_cast<char*>(input.data() + at);
            std::size_t source_left = length;
            char* target = reinterpret_cast<char*>(out);
            std::size_t target_left = sizeof out;
            error = iconv(decoder_, &source, &source_left, &target, &target_left) == iconv_failed
                        ? errno
                        : 0;
            used = length - source_left;
            produced = std::size(out) - target_left / sizeof(wchar_t);
            if (used > 0 && produced == 0) {
                // A converter that holds a character back to see whether
                // a combining one follows gives it up here.
                iconv(decoder_, nullptr, nullptr, &target, &target_left);
                produced = std::size(out) - target_left / sizeof(wchar_t);
            }
        }
        if (used == 0 || produced == 0) {
            reset_input();
            const bool incomplete = error == EINVAL && length == left;
            if (incomplete && more)
                break;
            result.error = DecodeError{at, incomplete ? left : length, decoded, incomplete};
            break;
        }
        text.append(std::wstring_view(out, produced), input.substr(at, used));
        decoded += produced;
        at += used;
    }
    result.consumed = at;
    return result;
}

Decoded IconvCodec::decode_stateful(std::string_view input, bool more, Text& text)
{
    text.columns_are_bytes = false;
    const std::size_t base_chars = text.chars.size();
    const Run run = run_to_wide(decoder_, input, text.chars);
    const std::size_t count = text.chars.size() - base_chars;
    // Rows of a stateful encoding are encoded afresh, so the offsets only
    // keep the sizes right.
    text.bytes.append(input.substr(0, run.consumed));
    text.offsets.resize(base_chars + count + 1, static_cast<std::uint32_t>(text.bytes.size()));
    Decoded result{run.consumed, std::nullopt};
    if (run.error != 0 && !(run.error == EINVAL && more)) {
        const bool incomplete = run.error == EINVAL;
        result.error = DecodeError{run.consumed,
                                   incomplete ? input.size() - run.consumed : 1, count, incomplete};
        reset_input();
    }
    return result;
}

bool IconvCodec::encode(std::wstring_view chars, std::string& out)
{
    return convert(encoder_, chars, out, false);
}

// Tried again with more room where it ran out, since iconv counts the
// approximated characters only of a call that converts all it is given.
bool IconvCodec::convert(iconv_t converter, std::wstring_view chars, std::string& out, bool apart)
{
    const std::size_t start = out.size();
    for (std::size_t room = chars.size() * 8 + 16;; room *= 2) {
        out.resize(start + room);
        char* source = reinterpret_cast<char*>(const_cast<wchar_t*>(chars.data()));
        std::size_t source_left = chars.size() * sizeof(wchar_t);
        char* target = out.data() + start;
        std::size_t target_left = room;
        std::size_t done = iconv(converter, &source, &source_left, &target, &target_left);
        if (done == 0 && apart)
            done = iconv(converter, nullptr, nullptr, &target, &target_left);
        if (done == 0) {
            out.resize(out.size() - target_left);
            return true;
        }
        const bool full = done == iconv_failed && errno == E2BIG;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (!full) {
            // A failure (iconv_failed), or characters iconv only approximated.
            out.resize(start);
            return false;
        }
    }
}

void IconvCodec::end_row(std::string& out)
{
    char reset[16];
    char* target = reset;
    std::size_t target_left = sizeof reset;
    iconv(encoder_, nullptr, nullptr, &target, &target_left);
    out.append(reset, sizeof reset - target_left);
}

bool IconvCodec::encode_apart(std::wstring_view chars, std::string& out)
{
    return convert(prober_, chars, out, true);
}

std::optional<std::size_t> IconvCodec::probe(std::wstring_view chars)
{
    // Asked once per character of a table, so without an allocation: room
    // for the few characters it is asked about, in any state.
    char buffer[96];
    char* source = reinterpret_cast<char*>(const_cast<wchar_t*>(chars.data()));
    std::size_t source_left = chars.size() * sizeof(wchar_t);
    char* target = buffer;
    std::size_t target_left = sizeof buffer;
    std::size_t done = iconv(prober_, &source, &source_left, &target, &target_left);
    if (done == 0)
        done = iconv(prober_, nullptr, nullptr, &target, &target_left);
    if (done != 0) {
        iconv(prober_, nullptr, nullptr, nullptr, nullptr);
        return std::nullopt;
    }
    return sizeof buffer - target_left;
}

Run run_to_wide(iconv_t cd, std::string_view in, Chars& out)
{
    char* source = const_cast<char*>(in.data());
    std::size_t source_left = in.size();
    Run run;
    // Room for a character per byte, and more where a sequence stands for
    // more characters than it has bytes.
    for (std::size_t room = in.size() + 1;; room *= 2) {
        const std::size_t filled = out.size();
        out.resize(filled + room);
        char* target = reinterpret_cast<char*>(out.data() + filled);
        std::size_t target_left = room * sizeof(wchar_t);
        const std::size_t done = iconv(cd, &source, &source_left, &target, &target_left);
        run.error = done == iconv_failed ? errno : 0;
        out.resize(out.size() - target_left / sizeof(wchar_t));
        if (run.error != E2BIG)
            break;
    }
    run.consumed = in.size() - source_left;
    return run;
}

}  // namespace kivrande::tool
