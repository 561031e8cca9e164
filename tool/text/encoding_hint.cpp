/*
 * Tries a fixed list of encodings in order, each through an iconv converter of its own, and
 * returns the first that converts all the bytes and yields Japanese characters.
 */
#include "encoding_hint.h"

#include "encoding_names.h"
#include "iconv_codec.h"

#include <algorithm>

namespace kivrande::tool {

std::optional<std::string> encoding_that_reads(std::string_view bytes, const std::string& current)
{
    const std::string mine = encoding_key(current);
    for (const char* candidate : {"UTF-8", "EUC-JP", "SHIFT_JIS", "CP932", "ISO-2022-JP"}) {
        // Only the same key is skipped: where `current` is SJIS, both SHIFT_JIS and CP932 are
        // still tried.
        if (encoding_key(candidate) == mine)
            continue;
        // Without an ESC it could give only ASCII, which never passes the kana or kanji test
        // below.
        if (std::string_view(candidate) == "ISO-2022-JP" && bytes.find('\x1B') == bytes.npos)
            continue;
        const iconv_t cd = iconv_open("WCHAR_T", candidate);
        if (cd == no_conversion)
            continue;
        Chars wide;
        const Run run = run_to_wide(cd, bytes, wide);
        iconv_close(cd);
        // Stray bytes read as something in most encodings; kana or kanji
        // make it likely that this one is meant.
        const bool japanese = std::any_of(wide.begin(), wide.end(), [](wchar_t wc) {
            return wc >= L'\u3040' && wc <= L'\u9FFF';
        });
        if (run.error == 0 && run.consumed == bytes.size() && japanese)
            return candidate;
    }
    return std::nullopt;
}

}  // namespace kivrande::tool
