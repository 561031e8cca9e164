#include "module_test.h"
#include "recorder.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <string>
#include <vector>

using namespace kivrande::test;

namespace {

// The EUC-JP rows of code set 1 with a class of their own; every other row
// of it holds kanji.
int code_set_1_class(int first, int second)
{
    if (first == 0xA1 && second == 0xBC)  // the prolonged sound mark
        return KIVRANDE_CLASS_KATAKANA;
    switch (first - 0xA0) {
    case 1:
    case 2: return KIVRANDE_CLASS_OTHER;
    case 3: return KIVRANDE_CLASS_FULLWIDTH_ALNUM;  // full-width digits and letters, nothing else
    case 4: return KIVRANDE_CLASS_HIRAGANA;
    case 5: return KIVRANDE_CLASS_KATAKANA;
    case 6: return KIVRANDE_CLASS_GREEK;
    case 7: return KIVRANDE_CLASS_OTHER;
    case 8: return KIVRANDE_CLASS_BOX_DRAWING;
    default: return KIVRANDE_CLASS_KANJI;
    }
}

struct Mapped {
    std::string bytes;
    wchar_t wc;
    int expected;
};

struct CodeSets {
    std::vector<Mapped> characters;
    int code_set_1 = 0, code_set_2 = 0, code_set_3 = 0;
};

// Every EUC-JP byte sequence of code sets 1, 2 and 3 that the current locale
// converts, with the class its code set and row give it.
CodeSets mapped_characters()
{
    CodeSets sets;
    auto add = [&](std::string bytes, int expected) {
        wchar_t wc = 0;
        if (std::mbtowc(&wc, bytes.data(), bytes.size()) != static_cast<int>(bytes.size()))
            return false;
        sets.characters.push_back({std::move(bytes), wc, expected});
        return true;
    };
    for (int first = 0xA1; first <= 0xFE; ++first)
        for (int second = 0xA1; second <= 0xFE; ++second)
            sets.code_set_1 += add({char(first), char(second)},
                                   code_set_1_class(first, second));
    for (int second = 0xA1; second <= 0xFE; ++second)
        sets.code_set_2 += add({'\x8E', char(second)}, KIVRANDE_CLASS_HALFWIDTH_KATAKANA);
    for (int first = 0xA1; first <= 0xFE; ++first)
        for (int second = 0xA1; second <= 0xFE; ++second)
            sets.code_set_3 += add({'\x8F', char(first), char(second)},
                                   KIVRANDE_CLASS_SUPPLEMENTARY);
    return sets;
}

class WordClass : public ModuleTest {};

TEST_F(WordClass, EveryMappedCharacterGetsTheClassOfItsCodeSetAndRow)
{
    const CodeSets sets = mapped_characters();
    // The stand-in locale's classes come from the same charmap as the
    // conversion; a different count means the two disagree.
    EXPECT_EQ(sets.code_set_1, 6879);
    EXPECT_EQ(sets.code_set_2, 63);
    EXPECT_EQ(sets.code_set_3, 6067);

    int mismatches = 0;
    for (const Mapped& m : sets.characters) {
        const int answer = module().wdchkind(m.wc);
        if (answer != m.expected && ++mismatches <= 20)
            ADD_FAILURE() << ::testing::PrintToString(m.bytes) << " (U+" << std::hex
                          << static_cast<std::uint32_t>(m.wc) << std::dec << "): class "
                          << answer << ", expected " << m.expected;
    }
    EXPECT_EQ(mismatches, 0);
}

TEST_F(WordClass, AsciiLettersDigitsAndUnderscoreAreOneAndOtherAsciiZero)
{
    for (wchar_t wc = 0; wc < 128; ++wc) {
        const bool word = (wc >= L'a' && wc <= L'z') || (wc >= L'A' && wc <= L'Z') ||
                          (wc >= L'0' && wc <= L'9') || wc == L'_';
        EXPECT_EQ(module().wdchkind(wc), word ? KIVRANDE_CLASS_ASCII_WORD : KIVRANDE_CLASS_OTHER)
            << "U+" << std::hex << int{wc};
    }
}

TEST_F(WordClass, ValuesInNoClassGetZero)
{
    const wchar_t values[] = {
        128,
        -1,
        INT32_MIN,
        INT32_MAX,
        0x2603,    // a snowman: no EUC-JP character
        0x0561,    // an Armenian letter: alphabetic, yet in no class here
        0x110000,  // beyond Unicode
    };
    for (wchar_t wc : values)
        EXPECT_EQ(module().wdchkind(wc), KIVRANDE_CLASS_OTHER)
            << "U+" << std::hex << static_cast<std::uint32_t>(wc);
}

TEST_F(WordClass, UnderCLocaleAfterInitializationNonAsciiIsZeroAndAsciiStillClassed)
{
    const CodeSets sets = mapped_characters();
    // Initialized under the stand-in locale.
    ASSERT_EQ(module().wdchkind(wide("\xA4\xA2")), KIVRANDE_CLASS_HIRAGANA);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);

    int nonzero = 0;
    for (const Mapped& m : sets.characters)
        if (module().wdchkind(m.wc) != KIVRANDE_CLASS_OTHER && ++nonzero <= 20)
            ADD_FAILURE() << ::testing::PrintToString(m.bytes) << " is not 0 under C";
    EXPECT_EQ(nonzero, 0);
    EXPECT_EQ(module().wdchkind(L'a'), KIVRANDE_CLASS_ASCII_WORD);
    EXPECT_EQ(module().wdchkind(L'7'), KIVRANDE_CLASS_ASCII_WORD);
    EXPECT_EQ(module().wdchkind(L'_'), KIVRANDE_CLASS_ASCII_WORD);
    EXPECT_EQ(module().wdchkind(L' '), KIVRANDE_CLASS_OTHER);
}

TEST_F(WordClass, ProlongedSoundMarkFallsToItsClassesWhenItDidNotConvertAtInitialization)
{
    scribble_on_failed_conversions(wide("\xA1\xBC"));
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(module().wdchkind(L'a'), KIVRANDE_CLASS_ASCII_WORD);  // initializes under C
    ASSERT_NE(std::setlocale(LC_CTYPE, locale_name), nullptr);
    EXPECT_EQ(module().wdchkind(wide("\xA1\xBC")), KIVRANDE_CLASS_OTHER)
        << "in jspecial, and no longer picked out";
    EXPECT_EQ(module().wdchkind(wide("\xA5\xAB")), KIVRANDE_CLASS_KATAKANA);
}

struct Precedence {
    const char* what;
    const char* text;  // EUC-JP bytes of the character, or empty to use `value`
    wchar_t value;
    const char* also_in;  // the class the script adds
    int expected;
};

// The rules in their order, CLASS1 to CLASS7, and CLASS3's classes in theirs:
// a character scripted into a later class keeps the answer of an earlier one.
TEST_F(WordClass, EarlierStepsWinOverScriptedExtraMemberships)
{
    const wchar_t prolonged_sound_mark = wide("\xA1\xBC");
    ASSERT_NE(iswctype(static_cast<wint_t>(prolonged_sound_mark), wctype("jspecial")), 0)
        << "the stand-in locale has the mark in jspecial already";

    const Precedence cases[] = {
        {"prolonged sound mark in jspecial", "\xA1\xBC", 0, "jspecial", KIVRANDE_CLASS_KATAKANA},
        {"prolonged sound mark in jgreek", "\xA1\xBC", 0, "jgreek", KIVRANDE_CLASS_KATAKANA},
        {"kanji in vdc", "\xB0\xA1", 0, "vdc", KIVRANDE_CLASS_SUPPLEMENTARY},
        {"JIS X 0212 character in vdc", "\x8F\xB0\xA1", 0, "vdc", KIVRANDE_CLASS_SUPPLEMENTARY},
        {"half-width katakana in vdc", "\x8E\xB1", 0, "vdc", KIVRANDE_CLASS_SUPPLEMENTARY},
        {"hiragana in jalpha", "\xA4\xA2", 0, "jalpha", KIVRANDE_CLASS_FULLWIDTH_ALNUM},
        {"katakana in jspecial", "\xA5\xAB", 0, "jspecial", KIVRANDE_CLASS_OTHER},
        {"full-width digit in jalpha", "\xA3\xB0", 0, "jalpha", KIVRANDE_CLASS_FULLWIDTH_ALNUM},
        {"full-width letter in jhira", "\xA3\xC1", 0, "jhira", KIVRANDE_CLASS_FULLWIDTH_ALNUM},
        {"Greek in jrussian", "\xA6\xC1", 0, "jrussian", KIVRANDE_CLASS_GREEK},
        {"Cyrillic in line", "\xA7\xA1", 0, "line", KIVRANDE_CLASS_OTHER},
        {"box drawing in jkata", "\xA8\xA1", 0, "jkata", KIVRANDE_CLASS_KATAKANA},
        {"kanji in line", "\xB0\xA2", 0, "line", KIVRANDE_CLASS_BOX_DRAWING},
        {"half-width katakana in jisx0212", "\x8E\xB2", 0, "jisx0212",
         KIVRANDE_CLASS_HALFWIDTH_KATAKANA},
        {"JIS X 0212 character in udc", "\x8F\xB0\xA2", 0, "udc", KIVRANDE_CLASS_SUPPLEMENTARY},
        {"unmapped value in udc", "", 0x2603, "udc", KIVRANDE_CLASS_USER_DEFINED},
        {"unmapped value in jhira alone", "", 0x0562, "jhira", KIVRANDE_CLASS_OTHER},
        {"JIS X 0212 character in jhira", "\x8F\xB0\xA3", 0, "jhira", KIVRANDE_CLASS_SUPPLEMENTARY},
        {"unmapped value in jisx0208 alone", "", 0x0563, "jisx0208", KIVRANDE_CLASS_KANJI},
        {"ASCII letter in vdc", "", L'a', "vdc", KIVRANDE_CLASS_ASCII_WORD},
        {"ASCII punctuation in vdc", "", L'-', "vdc", KIVRANDE_CLASS_OTHER},
        {"ASCII punctuation in jisx0208", "", L'+', "jisx0208", KIVRANDE_CLASS_OTHER},
    };
    for (const Precedence& c : cases) {
        const wchar_t wc = *c.text != '\0' ? wide(c.text) : c.value;
        add_membership(wc, c.also_in);
        EXPECT_EQ(module().wdchkind(wc), c.expected) << c.what;
    }
}

struct Asked {
    const char* what;
    const char* text;
    wchar_t value;
    std::vector<std::string> classes;
};

// Each class test is a fresh wctype for the name followed by iswctype with
// the descriptor just returned (in_class); nothing else is asked of the
// locale.
std::vector<Call> class_tests(const std::vector<std::string>& names, wchar_t wc)
{
    std::vector<Call> calls;
    for (const std::string& name : names) {
        calls.push_back(wctype_call(name));
        calls.push_back(iswctype_call(name, wc));
    }
    return calls;
}

// The order of the classes asked is the order of the rules: CLASS2, CLASS3
// with the classes within it in its order, then CLASS4 to CLASS6.
TEST_F(WordClass, NonAsciiIsAskedTheClassesInOrderUntilOneHolds)
{
    // The header's list is in the order of the rules: up to "line", the
    // classes of CLASS2 and CLASS3.
    const std::vector<std::string> classes = {KIVRANDE_CTYPE_CLASSES};
    const std::vector<std::string> in_x0208(classes.begin(),
                                            std::find(classes.begin(), classes.end(), "line") + 1);
    auto x0208_up_to = [&](const std::string& last) {
        std::vector<std::string> names;
        for (const std::string& name : in_x0208) {
            names.push_back(name);
            if (name == last)
                break;
        }
        return names;
    };
    const std::vector<std::string> outside = {"vdc", "jisx0208", "jisx0201r", "jisx0212", "udc"};

    const Asked cases[] = {
        {"other, jspecial", "\xA1\xA2", 0, x0208_up_to("jspecial")},
        {"full-width, jalpha", "\xA3\xC1", 0, x0208_up_to("jalpha")},
        {"full-width, jdigit", "\xA3\xB0", 0, x0208_up_to("jdigit")},
        {"hiragana, jhira", "\xA4\xA2", 0, x0208_up_to("jhira")},
        {"katakana, jkata", "\xA5\xAB", 0, x0208_up_to("jkata")},
        {"katakana, prolonged sound mark", "\xA1\xBC", 0, {"vdc", "jisx0208"}},
        {"Greek, jgreek", "\xA6\xC1", 0, x0208_up_to("jgreek")},
        {"other, jrussian", "\xA7\xA1", 0, x0208_up_to("jrussian")},
        {"box drawing, line", "\xA8\xA1", 0, in_x0208},
        {"kanji, in none of the classes within jisx0208", "\xB0\xA1", 0, in_x0208},
        {"half-width katakana, jisx0201r", "\x8E\xB1", 0, {"vdc", "jisx0208", "jisx0201r"}},
        {"supplementary, jisx0212", "\x8F\xB0\xA1", 0, {"vdc", "jisx0208", "jisx0201r", "jisx0212"}},
        {"other, in no class", "", 0x2603, outside},
        {"other, 128", "", 128, outside},
        {"other, negative", "", -1, outside},
    };
    for (const Asked& c : cases) {
        const wchar_t wc = *c.text != '\0' ? wide(c.text) : c.value;
        module().wdchkind(wc);  // initialization out of the way
        EXPECT_EQ(record([&] { module().wdchkind(wc); }), class_tests(c.classes, wc)) << c.what;
    }
}

// In the order of the rules, CLASS2 to CLASS6.
TEST_F(WordClass, ScriptedVdcAndUdcMembersAreAskedAsFarAsTheirClass)
{
    const wchar_t in_vdc = wide("\xB0\xA1");
    const wchar_t in_udc = 0x2603;
    add_membership(in_vdc, "vdc");
    add_membership(in_udc, "udc");
    module().wdchkind(0);
    EXPECT_EQ(record([&] { module().wdchkind(in_vdc); }), class_tests({"vdc"}, in_vdc));
    EXPECT_EQ(record([&] { module().wdchkind(in_udc); }),
              class_tests({"vdc", "jisx0208", "jisx0201r", "jisx0212", "udc"}, in_udc));
}

// CLASS1 tests iswalpha first, and iswdigit only where that fails.
TEST_F(WordClass, AsciiIsAskedOnlyTheAlphaAndDigitTests)
{
    struct Case {
        wchar_t wc;
        std::vector<Service> asked;
    };
    const Case cases[] = {
        {L'a', {Service::iswalpha}},
        {L'Z', {Service::iswalpha}},
        {L'5', {Service::iswalpha, Service::iswdigit}},
        {L'_', {Service::iswalpha, Service::iswdigit}},
        {L' ', {Service::iswalpha, Service::iswdigit}},
        {0, {Service::iswalpha, Service::iswdigit}},
        {127, {Service::iswalpha, Service::iswdigit}},
    };
    module().wdchkind(0);
    for (const Case& c : cases) {
        std::vector<Call> expected;
        for (Service service : c.asked)
            expected.push_back({service, "", c.wc});
        EXPECT_EQ(record([&] { module().wdchkind(c.wc); }), expected) << "U+" << std::hex << int{c.wc};
    }
}

}  // namespace
