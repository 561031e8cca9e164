/*
 * Gives each module test a known environment and locale, and turns the test's own bytes into wide
 * characters or readable hex. SetUp clears the module's variables before it selects the locale,
 * and a test sets its own variables after that but before its first call into the module, which
 * builds its state once. The conversions use the current LC_CTYPE locale, so they depend on that
 * setup.
 */
#include "module_test.h"

#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <vector>

extern char** environ;

namespace kivrande::test {

std::string line_start_variable(std::string_view locale)
{
    return "CTYPE_ITOL." + std::string(locale);
}

std::string line_end_variable(std::string_view locale)
{
    return "CTYPE_IEOL." + std::string(locale);
}

void clear_module_environment()
{
    std::vector<std::string> names = {"MB_CONSERVATIVE_EDIT", "MC_FILLER"};
    // Unsetting a variable changes environ, so the names are copied out first and removed only
    // after the walk.
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view variable = *entry;
        if (variable.starts_with("CTYPE_ITOL.") || variable.starts_with("CTYPE_IEOL."))
            names.emplace_back(variable.substr(0, variable.find('=')));
    }
    for (const std::string& name : names)
        unsetenv(name.c_str());
}

void set_variable(const std::string& name, const std::string& value)
{
    ASSERT_EQ(setenv(name.c_str(), value.c_str(), 1), 0) << name;
}

wchar_t wide(std::string_view text)
{
    std::wstring converted = wide_text(text);
    // Longer text fails the test yet still yields its first character; empty text yields 0 without
    // a failure.
    EXPECT_LE(converted.size(), 1u) << "more than one character in the test's own text";
    return converted.empty() ? 0 : converted[0];
}

std::wstring wide_text(std::string_view text)
{
    std::wstring converted;
    // A null string resets mbtowc's shift state, so an earlier conversion cannot affect this one.
    std::mbtowc(nullptr, nullptr, 0);
    for (std::size_t at = 0; at < text.size();) {
        wchar_t wc = 0;
        int length = std::mbtowc(&wc, text.data() + at, text.size() - at);
        // 0 means a null character and -1 an invalid or cut sequence; neither would advance the
        // loop.
        if (length <= 0) {
            ADD_FAILURE() << "the test's own text does not convert at byte " << at;
            break;
        }
        converted += wc;
        at += static_cast<std::size_t>(length);
    }
    return converted;
}

std::string hex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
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
