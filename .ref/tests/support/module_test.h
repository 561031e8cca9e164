// What every test of the module starts from: the stand-in locale as LC_CTYPE,
// none of the variables the module reads set, and the module loaded through
// the host layer. The module builds its state on its first call, so a test
// sets the environment it needs before that call.
#pragma once

#include "module_environment.h"

#include <kivrande/host.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kivrande::test {

inline constexpr const char* locale_name = KIVRANDE_LOCALE_NAME;

// The list variables the module looks up under the LC_CTYPE locale `locale`.
std::string line_start_variable(std::string_view locale = locale_name);
std::string line_end_variable(std::string_view locale = locale_name);

void set_variable(const std::string& name, const std::string& value);

// The wide characters the current LC_CTYPE locale gives the multibyte
// text. Fails the test where the text does not convert, up to that place.
std::wstring wide_text(std::string_view text);

// The wide value of the one multibyte character `text`; 0 for the empty
// text. Fails the test where the text is not exactly one character.
wchar_t wide(std::string_view text);

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override;

    const host::Module& module() const { return module_; }

    // The answer of _wddelim_, copied before the next call can change it.
    std::wstring delimiter(wchar_t c1, wchar_t c2, int type = 0) const
    {
        return module_.wddelim(c1, c2, type);
    }

private:
    host::Module module_{KIVRANDE_MODULE_PATH};
};

}  // namespace kivrande::test
