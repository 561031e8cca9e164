/*
 * Prepares the process for the fuzz targets and turns the module's answers into a pass or an
 * abort. prepare_environment has to run before the first entry point is called, because the module
 * builds its state then from the environment and the locale. Each check calls the module and
 * passes what it finds to check, which ends in fail when the invariant is broken.
 */
#include "harness.h"

#include "module_environment.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>

namespace kivrande::fuzz {

void prepare_environment()
{
    // setlocale searches LOCPATH, so it must be set before the call below.
    setenv("LOCPATH", KIVRANDE_LOCPATH, 1);
    test::clear_module_environment();
    if (std::setlocale(LC_CTYPE, locale_name) == nullptr) {
        std::fprintf(stderr, "fuzz: locale %s not found under LOCPATH=%s\n", locale_name,
                     KIVRANDE_LOCPATH);
        std::abort();
    }
}

const host::Module& module()
{
    static const host::Module loaded(KIVRANDE_MODULE_PATH);
    return loaded;
}

void fail(const std::string& invariant, wchar_t c1, wchar_t c2, int type)
{
    std::fprintf(stderr, "fuzz: broken: %s (c1 0x%X, c2 0x%X, type %d, LC_CTYPE %s)\n",
                 invariant.c_str(), static_cast<unsigned>(c1), static_cast<unsigned>(c2), type,
                 std::setlocale(LC_CTYPE, nullptr));
    std::abort();
}

void check_class(wchar_t wc)
{
    const int kind = module().wdchkind(wc);
    check(kind >= KIVRANDE_CLASS_OTHER && kind <= KIVRANDE_CLASS_USER_DEFINED,
          "word class is one of the eleven", wc);
}

void check_binding(wchar_t c1, wchar_t c2, int type)
{
    const int strength = module().wdbindf(c1, c2, type);
    check(strength == KIVRANDE_BIND_NEVER || strength == KIVRANDE_BIND_NORMAL ||
              strength == KIVRANDE_BIND_WEAK,
          "binding is never, normal or weak", c1, c2, type);
}

std::wstring check_delimiter(wchar_t c1, wchar_t c2, int type)
{
    // The address from the first call is kept for the whole process, and every later answer is
    // compared with it.
    static const wchar_t* const first = module().wddelim(0, 0, 0);
    const wchar_t* delimiter = module().wddelim(c1, c2, type);
    check(delimiter == first, "delimiter at the same address every call", c1, c2, type);
    const bool space = delimiter[0] == L' ' && delimiter[1] == 0;
    check(space || delimiter[0] == 0, "delimiter is \" \" or \"\"", c1, c2, type);
    return delimiter;
}

void check_filler()
{
    const wchar_t filler = module().mcfiller();
    check(std::iswprint(static_cast<wint_t>(filler)) != 0, "filler is printable", filler);
}

std::uint32_t load32(const std::uint8_t* bytes)
{
    // Input words may be unaligned, as with a record starting at offset 1, so the bytes are
    // copied; the value takes the host's byte order.
    std::uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

}  // namespace kivrande::fuzz
