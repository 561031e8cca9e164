// What every fuzz target shares: the module loaded through the host layer
// under the compiled locale, with none of the variables the module reads set,
// and a check that names the broken invariant before it stops the run.
#pragma once

#include <kivrande/host.h>

#include <cstdint>
#include <cwchar>
#include <string>

namespace kivrande::fuzz {

inline constexpr const char* locale_name = KIVRANDE_LOCALE_NAME;

// Sets LOCPATH to the build's locale tree, removes every variable the module
// reads and makes the compiled locale LC_CTYPE. Aborts where it is missing.
void prepare_environment();

// The module, loaded on the first call; nothing of it runs until one of its
// entry points is called.
const host::Module& module();

// Aborts, naming the invariant and the characters it was broken for.
[[noreturn]] void fail(const std::string& invariant, wchar_t c1 = 0, wchar_t c2 = 0,
                       int type = 0);

inline void check(bool holds, const char* invariant, wchar_t c1 = 0, wchar_t c2 = 0,
                  int type = 0)
{
    if (!holds)
        fail(invariant, c1, c2, type);
}

// The answers that hold under any locale and any environment.
void check_class(wchar_t wc);
void check_binding(wchar_t c1, wchar_t c2, int type);
// Returns the delimiter's text, copied before the next call can change it.
std::wstring check_delimiter(wchar_t c1, wchar_t c2, int type);
void check_filler();

std::uint32_t load32(const std::uint8_t* bytes);

}  // namespace kivrande::fuzz
