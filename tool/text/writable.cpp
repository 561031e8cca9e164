#include "codec.h"

#include <algorithm>
#include <iterator>

namespace kivrande::tool {

std::optional<std::size_t> Codec::probe(std::wstring_view chars)
{
    if (kind_ == Kind::utf8) {
        std::string bytes;
        return encode(chars, bytes) ? std::optional(bytes.size()) : std::nullopt;
    }
    return iconv_.probe(chars);
}

bool Codec::writes_alone(wchar_t wc)
{
    const auto c = static_cast<std::uint32_t>(wc);
    if (c >= 0x10000) {
        const auto [known, added] = alone_beyond_bmp_.try_emplace(wc, false);
        if (added)
            known->second = probe(std::wstring_view(&wc, 1)).has_value();
        return known->second;
    }
    if (alone_.empty())
        alone_.assign(0x10000, -1);
    if (alone_[c] < 0)
        alone_[c] = probe(std::wstring_view(&wc, 1)) ? 1 : 0;
    return alone_[c] != 0;
}

std::size_t Codec::first_unwritable(std::wstring_view chars, std::size_t from, bool with_base)
{
    std::size_t base = from > 0 ? from - 1 : 0;
    for (std::size_t i = from; i < chars.size(); ++i) {
        // Written as text, the escape byte would begin an escape sequence
        // with what follows it, or leave the stream one that cannot be
        // read: it has no form, alone or after any base.
        if (chars[i] == L'\x1B')
            return i;
        if (writes_alone(chars[i])) {
            base = i;
            continue;
        }
        const std::size_t run = i + 1 - base;
        if (!with_base || i == 0 || run > 8 || !probe(chars.substr(base, run)))
            return i;
    }
    return std::wstring_view::npos;
}

std::vector<wchar_t> Codec::written_in_one_byte(std::span<const wchar_t> chars)
{
    std::vector<wchar_t> found;
    std::copy_if(chars.begin(), chars.end(), std::back_inserter(found),
                 [this](wchar_t wc) { return writes_in_one_byte(wc); });
    return found;
}

bool Codec::writes_in_one_byte(wchar_t wc)
{
    const std::optional<std::size_t> one = probe(std::wstring_view(&wc, 1));
    if (!one || kind_ != Kind::stateful)
        return one == 1;
    // The escape into the character's set comes with the first of two only.
    const wchar_t pair[] = {wc, wc};
    const std::optional<std::size_t> two = probe(std::wstring_view(pair, 2));
    return two && *two - *one == 1;
}

}  // namespace kivrande::tool
