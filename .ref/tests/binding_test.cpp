/*
 * Checks the binding strength that wdbindf gives a pair of characters, first with the built-in
 * line lists and then with lists replaced or emptied through environment variables. One table of
 * pairs with their expected answers serves four of the tests, which repeat it under different
 * settings, while the two tests about changed lists bring short tables of their own. The module
 * reads its variables at its first call, so a test sets them before it asks anything. Characters
 * are converted through the current locale, so they too must be made before a test switches to the
 * C locale.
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
    // Signed 32-bit values are used here as well as real characters: the table passes -1 and
    // INT32_MIN to pin down what happens outside the character range.
    wchar_t c1, c2;
    int expected;
};

// The characters the tables use, as the stand-in locale converts them.
struct Characters {
    wchar_t comma = wide("\xA1\xA2");             // 、 may not begin a line; weak after
    wchar_t full_stop = wide("\xA1\xA3");         // 。 likewise
    wchar_t hiragana = wide("\xA4\xA2");          // あ in no list
    wchar_t hiragana_i = wide("\xA4\xA4");        // い in no list
    wchar_t kanji = wide("\xB0\xA1");             // 亜 in no list
    wchar_t opening = wide("\xA1\xD6");           // 「 may not end a line
    wchar_t closing = wide("\xA1\xD7");           // 」 may not begin a line
    wchar_t prolonged = wide("\xA1\xBC");         // ー may not begin a line
    wchar_t half_width = wide("\x8E\xB1");        // ｱ in no list
    // Equal to the comma in the low 16 bits only.
    wchar_t comma_high = static_cast<wchar_t>(static_cast<std::uint32_t>(wide("\xA1\xA2")) | 0x80000000u);
};

// The rows also fix which rule wins. Two ASCII characters never part, and 0 counts as ASCII while
// 128 and negatives do not. Next come the lists: c2 is looked up among those that may not begin a
// line, c1 among those that may not end one. Weak punctuation as c1 comes after that, so comma
// then full stop is NEVER rather than WEAK, because the full stop may not begin a line. What
// remains is NORMAL.
std::vector<Pair> builtin_list_pairs(const Characters& c)
{
    return {
        {"two ASCII letters", L'a', L'b', KIVRANDE_BIND_NEVER},
        {"space then letter", L' ', L'a', KIVRANDE_BIND_NEVER},
        {"newline then letter", L'\n', L'a', KIVRANDE_BIND_NEVER},
        {"0 then ASCII letter", 0, L'a', KIVRANDE_BIND_NEVER},
        {"ASCII letter then 0", L'a', 0, KIVRANDE_BIND_NEVER},
        {"comma then hiragana", c.comma, c.hiragana, KIVRANDE_BIND_WEAK},
        {"full stop then kanji", c.full_stop, c.kanji, KIVRANDE_BIND_WEAK},
        {"hiragana then comma", c.hiragana, c.comma, KIVRANDE_BIND_NEVER},
        {"comma then full stop", c.comma, c.full_stop, KIVRANDE_BIND_NEVER},
        {"opening bracket then hiragana", c.opening, c.hiragana, KIVRANDE_BIND_NEVER},
        {"hiragana then opening bracket", c.hiragana, c.opening, KIVRANDE_BIND_NORMAL},
        {"closing bracket then hiragana", c.closing, c.hiragana, KIVRANDE_BIND_NORMAL},
        {"hiragana then closing bracket", c.hiragana, c.closing, KIVRANDE_BIND_NEVER},
        {"hiragana then prolonged sound mark", c.hiragana, c.prolonged, KIVRANDE_BIND_NEVER},
        {"comma then ASCII letter", c.comma, L'a', KIVRANDE_BIND_WEAK},
        {"comma then 0", c.comma, 0, KIVRANDE_BIND_WEAK},
        {"ASCII letter then hiragana", L'a', c.hiragana, KIVRANDE_BIND_NORMAL},
        {"hiragana then ASCII letter", c.hiragana, L'a', KIVRANDE_BIND_NORMAL},
        {"two hiragana", c.hiragana, c.hiragana_i, KIVRANDE_BIND_NORMAL},
        {"half-width katakana then hiragana", c.half_width, c.hiragana, KIVRANDE_BIND_NORMAL},
        {"128 then ASCII letter", 128, L'a', KIVRANDE_BIND_NORMAL},
        {"negative then ASCII letter", -1, L'a', KIVRANDE_BIND_NORMAL},
        {"ASCII letter then negative", L'a', INT32_MIN, KIVRANDE_BIND_NORMAL},
        {"0 then hiragana", 0, c.hiragana, KIVRANDE_BIND_NORMAL},
        {"0 then comma", 0, c.comma, KIVRANDE_BIND_NEVER},
        {"comma with a high bit then hiragana", c.comma_high, c.hiragana, KIVRANDE_BIND_NORMAL},
        {"hiragana then comma with a high bit", c.hiragana, c.comma_high, KIVRANDE_BIND_NORMAL},
    };
}

class Binding : public ModuleTest {};

TEST_F(Binding, BuiltInListsDecideForEveryType)
{
    const Characters c;
    // Types -1 and 3 are tried along with 0 to 2, so the answer is shown not to depend on the type
    // as long as conservative editing is off.
    for (const Pair& p : builtin_list_pairs(c))
        for (int type = -1; type <= 3; ++type)
            EXPECT_EQ(module().wdbindf(p.c1, p.c2, type), p.expected) << p.what << ", type " << type;
}

TEST_F(Binding, ConservativeEditingBindsEveryPairOfTypeTwo)
{
    // An empty value is enough to switch the mode on, since the presence of the variable counts
    // and not its text. It must be set before the first wdbindf call. Afterwards type 2 turns even
    // the NORMAL and WEAK rows into NEVER, and the other types keep the table's answers.
    set_variable("MB_CONSERVATIVE_EDIT", "");
    const Characters c;
    for (const Pair& p : builtin_list_pairs(c))
        for (int type = -1; type <= 3; ++type)
            EXPECT_EQ(module().wdbindf(p.c1, p.c2, type),
                      type == 2 ? KIVRANDE_BIND_NEVER : p.expected)
                << p.what << ", type " << type;
}

TEST_F(Binding, AsciiListMembersCountOnlyInMixedPairs)
{
    // Setting a variable replaces the built-in list instead of adding to it, which is why the last
    // three rows expect the comma, full stop and opening bracket to have lost their list
    // membership.
    set_variable(line_start_variable(), ")");
    set_variable(line_end_variable(), "(");
    const Characters c;
    // Each list looks at one side of the pair: ")" binds as c2 but not as c1, and "(" the other
    // way round. In the two rows with "a" and ")", the answer is NEVER in both orders because both
    // characters are ASCII, whatever the lists say.
    const Pair pairs[] = {
        {"kanji then listed closing parenthesis", c.kanji, L')', KIVRANDE_BIND_NEVER},
        {"listed closing parenthesis then kanji", L')', c.kanji, KIVRANDE_BIND_NORMAL},
        {"listed opening parenthesis then kanji", L'(', c.kanji, KIVRANDE_BIND_NEVER},
        {"kanji then listed opening parenthesis", c.kanji, L'(', KIVRANDE_BIND_NORMAL},
        {"ASCII letter then listed closing parenthesis", L'a', L')', KIVRANDE_BIND_NEVER},
        {"closing parenthesis then ASCII letter", L')', L'a', KIVRANDE_BIND_NEVER},
        {"comma then full stop, no longer listed", c.comma, c.full_stop, KIVRANDE_BIND_WEAK},
        {"hiragana then comma, no longer listed", c.hiragana, c.comma, KIVRANDE_BIND_NORMAL},
        {"opening bracket, no longer listed, then hiragana", c.opening, c.hiragana,
         KIVRANDE_BIND_NORMAL},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(module().wdbindf(p.c1, p.c2, 0), p.expected) << p.what;
}

TEST_F(Binding, EmptyListsLeaveAsciiPairsAndPunctuation)
{
    // Set but empty means a list with no members, not a return to the built-in one. Comma then
    // full stop falls from NEVER to WEAK here, which shows that the weak punctuation does not come
    // from these two variables.
    set_variable(line_start_variable(), "");
    set_variable(line_end_variable(), "");
    const Characters c;
    const Pair pairs[] = {
        {"two ASCII letters", L'a', L'b', KIVRANDE_BIND_NEVER},
        {"comma then full stop", c.comma, c.full_stop, KIVRANDE_BIND_WEAK},
        {"hiragana then comma", c.hiragana, c.comma, KIVRANDE_BIND_NORMAL},
        {"opening bracket then hiragana", c.opening, c.hiragana, KIVRANDE_BIND_NORMAL},
        {"hiragana then prolonged sound mark", c.hiragana, c.prolonged, KIVRANDE_BIND_NORMAL},
        {"0 then comma", 0, c.comma, KIVRANDE_BIND_NORMAL},
    };
    for (const Pair& p : pairs)
        EXPECT_EQ(module().wdbindf(p.c1, p.c2, 0), p.expected) << p.what;
}

TEST_F(Binding, AsksTheLocaleServicesNothing)
{
    const Characters c;
    // This call gets the one-time initialization, with its conversions and lookups, out of the way
    // before recording starts. Without it those calls would appear in the record and the
    // comparison with an empty list would fail.
    module().wdbindf(0, 0, 0);
    const std::vector<Call> calls = record([&] {
        for (const Pair& p : builtin_list_pairs(c))
            for (int type = -1; type <= 3; ++type)
                module().wdbindf(p.c1, p.c2, type);
    });
    EXPECT_EQ(calls, std::vector<Call>{});
}

TEST_F(Binding, AnswersAfterASwitchToTheCLocaleAsBefore)
{
    const Characters c;
    // The pairs and the module's state must both exist before setlocale, as both are made by
    // converting EUC-JP bytes that the C locale does not convert to these characters. From then on
    // wdbindf compares stored values, so the switch cannot alter its answers.
    const std::vector<Pair> pairs = builtin_list_pairs(c);
    module().wdbindf(0, 0, 0);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    for (const Pair& p : pairs)
        EXPECT_EQ(module().wdbindf(p.c1, p.c2, 0), p.expected) << p.what;
}

}  // namespace
