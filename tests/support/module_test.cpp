/*
 * Sets up the environment and locale for each module test, and converts the test's own bytes to
 * one wide character or to hex for failure messages.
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
    // A failure here ends only this helper; the calling test goes on.
    ASSERT_EQ(setenv(name.c_str(), value.c_str(), 1), 0) << name;
}

wchar_t wide(std::string_view text)
{
    if (text.empty())
        return 0;
    wchar_t wc = 0;
    const int length = std::mbtowc(&wc, text.data(), text.size());
    // The one character must use up the whole text: two characters of two bytes each give 2
    // against 4 and fail.
    EXPECT_EQ(length, static_cast<int>(text.size()))
        << "the test's own text " << hex(text) << " is not one character";
    return wc;
}

std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // Where char is signed, 0xA4 would be negative and index before the table; as unsigned it
        // gives A, then 4.
        const auto byte = static_cast<unsigned char>(c);
        if (!out.empty())
            out += ' ';
        out += digits[byte >> 4];
        out += digits[byte & 0xF];
    }
    return out;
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
