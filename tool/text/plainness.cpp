#include "codec.h"

#include "euc_jp.h"
#include "utf8.h"

#include <algorithm>
#include <cstring>

namespace kivrande::tool {

Codec::Plain Codec::plainness(std::string_view input) const
{
    if (!printable_ascii_as_itself_)
        return Plain::no;
    bool beyond_ascii = false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    const std::size_t size = input.size();
    for (std::size_t at = 0; at < size;) {
        // Eight bytes at once: one below 20 borrows into its high bit when
        // 20 is taken from each, one from 7F on carries into it or has it
        // when 1 is added; a borrow or carry between bytes comes only from
        // such a byte. The last few are looked at as the last eight of the
        // line, with some looked at before.
        if (size >= 8) {
            const std::size_t from = std::min(at, size - 8);
            std::uint64_t word;
            std::memcpy(&word, bytes + from, sizeof word);
            if ((((word - 0x2020202020202020u) | (word + 0x0101010101010101u)) &
                 0x8080808080808080u) == 0) {
                at = from + 8;
                continue;
            }
        }
        if (bytes[at] - 0x20u < 0x5Fu) {
            ++at;
            continue;
        }
        // Past printable ASCII, a line reads plainly only in the forms of
        // more bytes.
        beyond_ascii = true;
        if (kind_ == Kind::utf8) {
            wchar_t first = 0, second = 0;
            if (size - at >= 8 && two_common_three_bytes(bytes + at, first, second)) {
                at += 6;
                continue;
            }
            if (at + 3 > size || common_three_bytes(bytes + at) < 0)
                return Plain::no;
            at += 3;
        } else {
            if (size - at >= 8 && euc_jp::four_listed_jis_x0208(bytes + at)) {
                at += 8;
                continue;
            }
            if (at + 2 > size || !euc_jp::jis_x0208_listed_at(bytes[at], bytes[at + 1]))
                return Plain::no;
            at += 2;
        }
    }
    return beyond_ascii ? Plain::beyond_ascii : Plain::ascii;
}

}  // namespace kivrande::tool
