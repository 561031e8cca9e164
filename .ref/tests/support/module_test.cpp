/*
 * Builds variable names from a locale, converts multibyte text under the current LC_CTYPE locale,
 * and prepares each test's environment and locale. The conversions mean what a test expects only
 * after SetUp has set that locale.
 */
#include "module_test.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>

namespace kivrande::test {

std::string line_start_variable(std::string_view locale)
{
    return "CTYPE_ITOL." + std::string(locale);
}

std::string line_end_variable(std::string_view locale)
{
    return "CTYPE_IEOL." + std::string(locale);
}

void set_variable(const std::string& name, const std::string& value)
{
    // A fatal failure here leaves only this helper; the calling test runs on.
    ASSERT_EQ(setenv(name.c_str(), value.c_str(), 1), 0) << name;
}

std::wstring wide_text(std::string_view text)
{
    std::wstring converted;
    for (std::size_t at = 0; at < text.size();) {
        wchar_t wc = 0;
        const int length = std::mbtowc(&wc, text.data() + at, text.size() - at);
        // mbtowc gives -1 for invalid or cut-off bytes and 0 for a zero byte, so an embedded zero
        // fails the test too. Neither would advance the loop.
        if (length <= 0) {
            ADD_FAILURE() << "the test's own text " << ::testing::PrintToString(std::string(text))
                          << " does not convert at byte " << at;
            break;
        }
        converted += wc;
        at += static_cast<std::size_t>(length);
    }
    return converted;
}

wchar_t wide(std::string_view text)
{
    const std::wstring converted = wide_text(text);
    EXPECT_LE(converted.size(), 1u)
        << "the test's own text " << ::testing::PrintToString(std::string(text))
        << " is not one character";
    return converted.empty() ? 0 : converted[0];
}

void ModuleTest::SetUp()
{
    // CTest sets LOCPATH; this keeps a test executable run by hand working.
    setenv("LOCPATH", KIVRANDE_LOCPATH, 0);
    clear_module_environment();
    ASSERT_NE(std::setlocale(LC_CTYPE, locale_name), nullptr)
        << locale_name << " not found under LOCPATH=" << std::getenv("LOCPATH");
}

}  // namespace kivrande::test
