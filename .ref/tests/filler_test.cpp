/*
 * Checks mcfiller, which returns the first character of MC_FILLER if that converts and is
 * printable, and a tilde otherwise. The text of the variable is taken once, at the module's first
 * call, while its conversion and the printability test are repeated at each call under the locale
 * then current. A table of values covers the answers, and the remaining tests record the locale
 * calls or change the variable or locale between two calls.
 */
#include "module_test.h"
#include "recorder.h"

#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace kivrande::test;

namespace {

// The expected answer is kept as bytes and converted inside the test, because the table is
// initialized before any fixture runs and so before a test's locale is in force.
struct FillerCase {
    const char* name;
    std::optional<std::string> value;  // of MC_FILLER; none: unset
    std::string expected;              // the answer, as the stand-in locale's text
};

// GoogleTest finds this overload when it prints a parameter, so its output shows the case name
// instead of a dump of raw bytes.
void PrintTo(const FillerCase& c, std::ostream* out) { *out << c.name; }

// Literals such as "\xA4" "a" are split because a hex escape takes in as many hex digits as
// follow, and "a" is one. The names become part of the test names, so they must be unique and made
// of letters and digits.
const FillerCase filler_cases[] = {
    {"Unset", std::nullopt, "~"},
    {"Empty", "", "~"},
    {"LoneLeadByte", "\xA4", "~"},
    {"LeadByteBeforeALetter", "\xA4" "a", "~"},
    {"ByteThatStartsNoCharacter", "\xFF" "a", "~"},
    {"Tab", "\t", "~"},
    {"C1Control", "\x85", "~"},
    {"Space", " ", " "},
    {"Tilde", "~", "~"},
    {"FirstOfSeveralLetters", "ab", "a"},
    {"Hiragana", "\xA4\xA2", "\xA4\xA2"},
    {"IdeographicSpace", "\xA1\xA1", "\xA1\xA1"},
    {"BlackDiamondBeforeMore", "\xA2\xA3xyz", "\xA2\xA3"},
    {"HalfWidthKatakana", "\x8E\xB1", "\x8E\xB1"},
    {"ThreeByteCharacter", "\x8F\xB0\xA1", "\x8F\xB0\xA1"},
};

class Filler : public ModuleTest, public ::testing::WithParamInterface<FillerCase> {};

TEST_P(Filler, IsTheFirstCharacterWherePrintableElseTilde)
{
    // The unset case sets nothing and thus depends on MC_FILLER being absent when the test begins.
    if (GetParam().value)
        set_variable("MC_FILLER", *GetParam().value);
    const wchar_t expected = wide(GetParam().expected);
    EXPECT_EQ(module().mcfiller(), expected);
    // The second call finds the state already built, so it checks that the answer does not depend
    // on being the one that initializes.
    EXPECT_EQ(module().mcfiller(), expected);
}

INSTANTIATE_TEST_SUITE_P(Values, Filler, ::testing::ValuesIn(filler_cases),
                         [](const auto& param_info) { return param_info.param.name; });

class FillerCall : public ModuleTest {};

TEST_F(FillerCall, SettingTheVariableAfterTheFirstCallChangesNothing)
{
    EXPECT_EQ(module().mcfiller(), L'~');
    set_variable("MC_FILLER", "#");
    EXPECT_EQ(module().mcfiller(), L'~');
}

TEST_F(FillerCall, FollowsTheLocaleCurrentAtEachCall)
{
    set_variable("MC_FILLER", "\xA4\xA2");
    const wchar_t hiragana = wide("\xA4\xA2");
    EXPECT_EQ(module().mcfiller(), hiragana);
    // The stored bytes are the same throughout. The C locale does not turn them into a printable
    // character, so the tilde stands in, and the hiragana returns once the locale does.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(module().mcfiller(), L'~');
    ASSERT_NE(std::setlocale(LC_CTYPE, locale_name), nullptr);
    EXPECT_EQ(module().mcfiller(), hiragana);
}

TEST_F(FillerCall, ConvertsNothingWhenTheVariableWasUnset)
{
    // Initialization performs conversions of its own, so it has to happen before recording. With
    // the variable unset the tilde is returned directly, without mbtowc or iswprint.
    module().mcfiller();
    EXPECT_EQ(record([&] {
                  for (int i = 0; i < 3; ++i)
                      module().mcfiller();
              }),
              std::vector<Call>{});
}

// FILL2: the conversion comes first, as iswprint tests what it gives.
TEST_F(FillerCall, ConvertsAndTestsOnceAtEachCallUnderTheCurrentLocale)
{
    set_variable("MC_FILLER", "\xA4\xA2!");
    const wchar_t hiragana = wide("\xA4\xA2");
    module().mcfiller();

    auto one_call = [](std::string offered, std::size_t limit, wchar_t printed) {
        return std::vector<Call>{{Service::mbtowc, std::move(offered), 0, static_cast<std::int64_t>(limit)},
                                 {Service::iswprint, "", printed}};
    };
    // Two identical records in a row show that the converted character is not kept between calls.
    EXPECT_EQ(record([&] { module().mcfiller(); }), one_call("\xA4\xA2!", MB_CUR_MAX, hiragana));
    EXPECT_EQ(record([&] { module().mcfiller(); }), one_call("\xA4\xA2!", MB_CUR_MAX, hiragana));

    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    ASSERT_EQ(MB_CUR_MAX, 1u);
    // MB_CUR_MAX is now 1, so a single byte is offered. It does not convert, and iswprint is asked
    // about the tilde instead of the hiragana.
    EXPECT_EQ(record([&] { module().mcfiller(); }), one_call("\xA4", 1, L'~'));
}

TEST_F(FillerCall, EmptyVariableIsConvertedLikeAnyOther)
{
    // An empty value differs from an unset one: mbtowc is still called, finds no character, and
    // iswprint then tests the tilde.
    set_variable("MC_FILLER", "");
    module().mcfiller();
    EXPECT_EQ(record([&] { module().mcfiller(); }),
              (std::vector<Call>{{Service::mbtowc, "", 0, static_cast<std::int64_t>(MB_CUR_MAX)},
                                 {Service::iswprint, "", L'~'}}));
}

}  // namespace
