/*
 * Checks the delimiter that wddelim puts between two characters, either one space or nothing, and
 * which locale services it consults on the way. A shared table gives each pair its answer and also
 * the number of characters tested for the half-width class, so the same rows serve the tests of
 * answers, of recorded calls and of the returned buffer. Variables have to be set before the first
 * call of a test, because the module builds its lists then. The lists stay fixed after that, but
 * the half-width class is looked up under whatever locale is current at the call.
 */
#include "module_test.h"
#include "recorder.h"

#include <clocale>
#include <cstdint>
#include <string>
#include <vector>

using namespace kivrande::test;

namespace {

struct Pair {
    const char* what;
    wchar_t c1, c2;
    const wchar_t* expected;
    // How many characters the pair's answer asks the class "jisx0201r" about.
    int class_tests = 0;
};

// Built by conversion under the current locale, so tests construct it before they change LC_CTYPE.
struct Characters {
    wchar_t full_stop = wide("\xA1\xA3");   // 。 may not begin a line
    wchar_t comma = wide("\xA1\xA2");       // 、 may not begin a line
    wchar_t opening = wide("\xA1\xD6");     // 「 may not end a line
    wchar_t hiragana = wide("\xA4\xA2");    // あ in no list
    wchar_t hiragana_i = wide("\xA4\xA4");  // い in no list
    wchar_t kanji = wide("\xB0\xA1");       // 亜 in no list
    wchar_t half_width = wide("\x8E\xB1");  // ｱ in jisx0201r
    wchar_t half_width_i = wide("\x8E\xB2");
    // Equal to the full stop in the low 16 bits only.
    wchar_t full_stop_high =
        static_cast<wchar_t>(static_cast<std::uint32_t>(wide("\xA1\xA3")) | 0x80000000u);
};

// The rows follow an order of decisions. A newline as c1 gives nothing, even before a letter.
// Next, c1 in the line-start list or c2 in the line-end list gives nothing, then an ASCII
// character on either side gives a space. Only pairs that get past all this reach the half-width
// test, where one half-width character gives a space and none gives nothing. Hiragana then comma
// has a count of 2 because the comma is listed for line starts, which matters for c1 alone.
std::vector<Pair> builtin_list_pairs(const Characters& c)
{
    return {
        {"two ASCII letters", L'a', L'b', L" "},
        {"space then letter", L' ', L'a', L" "},
        {"letter then space", L'a', L' ', L" "},
        {"newline then letter", L'\n', L'a', L""},
        {"newline then hiragana", L'\n', c.hiragana, L""},
        {"newline then 0", L'\n', 0, L""},
        {"letter then newline", L'a', L'\n', L" "},
        {"carriage return then letter", L'\r', L'a', L" "},
        {"two hiragana", c.hiragana, c.hiragana_i, L"", 2},
        {"hiragana then kanji", c.hiragana, c.kanji, L"", 2},
        {"hiragana then ASCII letter", c.hiragana, L'a', L" "},
        {"ASCII letter then hiragana", L'a', c.hiragana, L" "},
        {"full stop then ASCII letter", c.full_stop, L'a', L""},
        {"ASCII letter then full stop", L'a', c.full_stop, L" "},
        {"ASCII letter then opening bracket", L'a', c.opening, L""},
        {"opening bracket then ASCII letter", c.opening, L'a', L" "},
        {"full stop then hiragana", c.full_stop, c.hiragana, L""},
        {"hiragana then comma", c.hiragana, c.comma, L"", 2},
        {"half-width katakana then hiragana", c.half_width, c.hiragana, L" ", 1},
        {"hiragana then half-width katakana", c.hiragana, c.half_width, L" ", 2},
        {"two half-width katakana", c.half_width, c.half_width_i, L" ", 1},
        {"full stop then half-width katakana", c.full_stop, c.half_width, L""},
        {"0 then hiragana", 0, c.hiragana, L" "},
        {"0 then opening bracket", 0, c.opening, L""},
        {"comma then 0", c.comma, 0, L""},
        {"hiragana then 0", c.hiragana, 0, L" "},
        {"128 then hiragana", 128, c.hiragana, L"", 2},
        {"negative then hiragana", -1, c.hiragana, L"", 2},
        {"hiragana then negative", c.hiragana, INT32_MIN, L"", 2},
        {"full stop with a high bit then ASCII letter", c.full_stop_high, L'a', L" "},
    };
}

class Delimiter : public ModuleTest {};

TEST_F(Delimiter, BuiltInListsDecideForEveryType)
{
    const Characters c;
    for (const Pair& p : builtin_list_pairs(c))
        for (int type = -1; type <= 3; ++type)
            EXPECT_EQ(delimiter(p.c1, p.c2, type), p.expected) << p.what << ", type " << type;
}

TEST_F(Delimiter, ConservativeEditingGivesASpaceToEveryPairOfTypeTwo)
{
    // Conservative editing comes before the other rules for type 2: even newline then letter,
    // which otherwise gives nothing, gets a space. Types -1, 0, 1 and 3 must still give the
    // table's answers.
    set_variable("MB_CONSERVATIVE_EDIT", "1");
    const Characters c;
    for (const Pair& p : builtin_list_pairs(c))
        for (int type = -1; type <= 3; ++type)
            EXPECT_EQ(delimiter(p.c1, p.c2, type), type == 2 ? L" " : p.expected)
                << p.what << ", type " << type;
}

TEST_F(Delimiter, ListsPairTheFirstCharacterWithTheLineStartList)
{
    set_variable(line_start_variable(), ")");
    set_variable(line_end_variable(), "(");
    const Characters c;
    // The sides are the reverse of those in binding: the line-start list is matched against c1 and
    // the line-end list against c2. So ")" then "a" gives nothing, but "a" then ")" gives a space.
    // The first two rows also show that a list match outranks the ASCII rule.
    const Pair pairs[] = {
        {"listed closing parenthesis then letter", L')', L'a', L""},
        {"letter then listed opening parenthesis", L'a', L'(', L""},
        {"letter then closing parenthesis", L'a', L')', L" "},
        {"opening parenthesis then letter", L'(', L'a', L" "},
        {"full stop, no longer listed, then letter", c.full_stop, L'a', L" "},
        {"letter then opening bracket, no longer listed", L'a', c.opening, L" "},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(delimiter(p.c1, p.c2), p.expected) << p.what;
}

TEST_F(Delimiter, EmptyListsMatchNothing)
{
    set_variable(line_start_variable(), "");
    set_variable(line_end_variable(), "");
    const Characters c;
    // With no list to match, a full stop before a letter gets its space from the ASCII rule, and a
    // full stop before half-width katakana gets one from the class test. The newline row stays
    // empty because that rule needs no list.
    const Pair pairs[] = {
        {"full stop then letter", c.full_stop, L'a', L" "},
        {"letter then opening bracket", L'a', c.opening, L" "},
        {"0 then opening bracket", 0, c.opening, L" "},
        {"full stop then half-width katakana", c.full_stop, c.half_width, L" "},
        {"newline then letter", L'\n', L'a', L""},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(delimiter(p.c1, p.c2), p.expected) << p.what;
}

// DELIM2 to DELIM4 answer before any class test; DELIM5 asks about c1, then
// about c2 where c1 is not half-width.
TEST_F(Delimiter, AsksTheHalfWidthClassOnlyOfTwoUnlistedNonAsciiCharacters)
{
    const Characters c;
    // Initializes the module before recording, so that the records below hold just the calls made
    // for a single pair.
    delimiter(0, 0);
    for (const Pair& p : builtin_list_pairs(c)) {
        std::vector<Call> expected;
        for (wchar_t tested : {p.c1, p.c2}) {
            // Each tested character adds two calls, the class lookup and the membership test, so
            // the list is complete at twice class_tests. For half-width then hiragana the count is
            // 1: the first character adds two entries, then 2 == 2 stops the loop before the
            // second. A count of 0 stops it at once, leaving an empty list.
            if (static_cast<int>(expected.size()) == 2 * p.class_tests)
                break;
            expected.push_back(wctype_call("jisx0201r"));
            expected.push_back(iswctype_call("jisx0201r", tested));
        }
        EXPECT_EQ(record([&] { delimiter(p.c1, p.c2); }), expected) << p.what;
    }
}

TEST_F(Delimiter, UnderCLocaleHalfWidthKatakanaNoLongerGetASpace)
{
    const Characters c;
    ASSERT_EQ(delimiter(c.half_width, c.half_width_i), L" ");
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    EXPECT_EQ(delimiter(c.half_width, c.half_width_i), L"");
    EXPECT_EQ(delimiter(c.half_width, c.hiragana), L"");
    EXPECT_EQ(delimiter(c.hiragana, c.half_width), L"");
    EXPECT_EQ(delimiter(c.full_stop, L'a'), L"") << "the lists stay as initialization made them";
    EXPECT_EQ(delimiter(c.half_width, L'a'), L" ");
}

TEST_F(Delimiter, AnswersInOneBufferAtOneAddress)
{
    const Characters c;
    // The pointer is kept on purpose. After the next call the same memory reads as an empty
    // string, so a caller that needs an answer beyond the following wddelim call must copy it.
    const wchar_t* space = module().wddelim(L'a', L'b', 0);
    ASSERT_EQ(space[0], L' ');
    ASSERT_EQ(space[1], L'\0');
    const wchar_t* nothing = module().wddelim(c.hiragana, c.hiragana_i, 0);
    EXPECT_EQ(nothing, space);
    EXPECT_EQ(space[0], L'\0');
    EXPECT_EQ(space[1], L'\0');
    // Lists, newline, ASCII and half-width outcomes are all among these pairs, so no path of the
    // decision may return a different address, such as that of a literal.
    for (const Pair& p : builtin_list_pairs(c))
        EXPECT_EQ(module().wddelim(p.c1, p.c2, 0), space) << p.what;
}

}  // namespace
