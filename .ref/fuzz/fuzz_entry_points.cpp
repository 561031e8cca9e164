// Arbitrary characters and type values through the four entry points, under
// an LC_CTYPE locale the input picks. Input: one byte choosing the locale,
// then records of c1, c2 and type, 32 bits each.

#include "harness.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kivrande::fuzz;

namespace {

// Class tests are made under whatever locale is current at the call, so the
// invariants must hold under one that defines none of the Japanese classes.
const char* const locales[] = {locale_name, "C", "C.UTF-8"};

void check_pair(wchar_t c1, wchar_t c2, int type)
{
    check_class(c1);
    check_class(c2);
    check_binding(c1, c2, type);
    const bool both_ascii = c1 >= 0 && c1 < 0x80 && c2 >= 0 && c2 < 0x80;
    if (both_ascii)
        check(module().wdbindf(c1, c2, type) == KIVRANDE_BIND_NEVER,
              "two ASCII characters never break", c1, c2, type);
    const std::wstring delimiter = check_delimiter(c1, c2, type);
    // Conservative editing is off, so nothing is put after a newline.
    if (c1 == L'\n')
        check(delimiter.empty(), "nothing is put after a newline", c1, c2, type);
    check_filler();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare_environment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const char* locale = locales[data[0] % std::size(locales)];
    if (std::setlocale(LC_CTYPE, locale) == nullptr) {
        std::fprintf(stderr, "fuzz: locale %s is missing\n", locale);
        std::abort();
    }
    constexpr std::size_t record = 12;
    for (std::size_t at = 1; at + record <= size; at += record) {
        const auto c1 = static_cast<wchar_t>(load32(data + at));
        const auto c2 = static_cast<wchar_t>(load32(data + at + 4));
        const auto type = static_cast<int>(load32(data + at + 8));
        check_pair(c1, c2, type);
    }
    return 0;
}
