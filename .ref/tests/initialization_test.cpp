/*
 * Checks how the module builds its state at the first call: which variables it reads and in what
 * order, what the line lists then hold, and that this happens once even with many threads. The
 * lists cannot be inspected directly, so most tests describe them as Bind questions, whose wdbindf
 * answers reveal whether a character is a member. A test first arranges the environment and
 * locale, then makes a call that initializes, then compares answers or recorded service calls.
 * Later changes to the environment must have no effect, which several tests check by altering
 * variables after that call.
 */
#include "module_test.h"
#include "recorder.h"

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace kivrande::test;
namespace fs = std::filesystem;

namespace {

const char kanji[] = "\xB0\xA1";  // in no list
const char hiragana_a[] = "\xA4\xA2";
const char ideographic_comma[] = "\xA1\xA2";
const char opening_bracket[] = "\xA1\xD6";

// One question to _wdbindf_, with a kanji in no list as the partner: a
// character that may not begin a line binds as c2, one that may not end a
// line binds as c1.
struct Bind {
    // Kept as EUC-JP bytes and not as wide characters, so that tables of questions can be built at
    // static initialization, before a test has its locale.
    std::string c1, c2;
    int type;
    int expected;
};

// These four helpers differ in the side on which the character stands and in the answer. The
// partner is a kanji, so the ASCII-pair rule cannot apply and a NEVER must come from a list, even
// when the character asked about is ASCII like ")".
Bind may_not_begin_line(std::string c) { return {kanji, std::move(c), 0, KIVRANDE_BIND_NEVER}; }
Bind may_begin_line(std::string c) { return {kanji, std::move(c), 0, KIVRANDE_BIND_NORMAL}; }
Bind may_not_end_line(std::string c) { return {std::move(c), kanji, 0, KIVRANDE_BIND_NEVER}; }
Bind may_end_line(std::string c) { return {std::move(c), kanji, 0, KIVRANDE_BIND_NORMAL}; }
// The question has to use type 2, the one type the setting affects. Comma before hiragana is WEAK
// by default, so a NEVER tells that the setting was seen.
Bind conservative_editing(bool on)
{
    return {ideographic_comma, hiragana_a, 2, on ? KIVRANDE_BIND_NEVER : KIVRANDE_BIND_WEAK};
}

void expect_answers(const kivrande::host::Module& module, const std::vector<Bind>& binds)
{
    // The first question here may be the call that initializes the module, so variables must be in
    // place before this function is entered. The conversions need a locale that reads the bytes as
    // EUC-JP.
    for (const Bind& b : binds)
        EXPECT_EQ(module.wdbindf(wide(b.c1), wide(b.c2), b.type), b.expected)
            << "c1 " << ::testing::PrintToString(b.c1) << ", c2 "
            << ::testing::PrintToString(b.c2) << ", type " << b.type;
}

// The EUC-JP characters of the built-in line lists.
std::vector<std::string> characters_of(std::string_view bytes)
{
    std::vector<std::string> characters;
    // Steps by two bytes without looking at them, so the input must consist of two-byte characters
    // alone. An ASCII or three-byte character would put all later ones out of step.
    for (std::size_t at = 0; at < bytes.size(); at += 2)
        characters.emplace_back(bytes.substr(at, 2));
    return characters;
}

// The built-in lists, 39 characters here and 17 below, are written out independently of the module
// so that a changed entry is noticed. Both are used to initialize environment_cases and have to
// stay above it, since objects in one source file are initialized in order of definition.
const std::vector<std::string> builtin_line_start = characters_of(
    "\xA1\xA2\xA1\xA3\xA1\xA5\xA1\xB9\xA1\xD9\xA1\xD7\xA1\xAA\xA1\xA9"  // 、。．々』」！？
    "\xA1\xCB\xA1\xCF\xA1\xD1\xA1\xA4\xA1\xA7\xA1\xA8\xA1\xCD\xA1\xD3"  // ）］｝，：；〕〉
    "\xA1\xD5\xA1\xDB\xA1\xC7\xA1\xC9"                                  // 》】’”
    "\xA4\xA1\xA4\xA3\xA4\xA5\xA4\xA7\xA4\xA9\xA4\xE3\xA4\xE5\xA4\xE7"  // ぁぃぅぇぉゃゅょ
    "\xA4\xC3"                                                          // っ
    "\xA5\xA1\xA5\xA3\xA5\xA5\xA5\xA7\xA5\xA9\xA5\xE3\xA5\xE5\xA5\xE7"  // ァィゥェォャュョ
    "\xA5\xC3\xA1\xBC");                                                // ッー
const std::vector<std::string> builtin_line_end = characters_of(
    "\xA1\xD8\xA1\xD6\xA1\xCA\xA1\xCE\xA1\xD0\xA1\xDA\xA1\xA6\xA1\xC8"  // 『「（［｛【・“
    "\xA1\xCC\xA1\xD2\xA1\xD4\xA1\xEF\xA1\xF0\xA1\xF2\xA1\xF8\xA1\xF7"  // 〔〈《￥＄£§＠
    "\xA1\xC6");                                                        // ‘

// Kanji of rows 17 and 18, each in no built-in list.
std::vector<std::string> distinct_kanji(int count)
{
    std::vector<std::string> characters;
    // A row has 94 cells, so i = 93 gives B1 FE and i = 94 moves on to B2 A1. The 130 characters
    // asked for below end at B2 C4.
    for (int i = 0; i < count; ++i)
        characters.push_back({char(0xB1 + i / 94), char(0xA1 + i % 94)});
    return characters;
}

std::string joined(const std::vector<std::string>& characters)
{
    std::string text;
    for (const std::string& c : characters)
        text += c;
    return text;
}

class Initialization : public ModuleTest {};

// The first call of each entry point, with nothing set.
const std::pair<const char*, std::function<void(const kivrande::host::Module&)>> first_calls[] = {
    {"wdchkind", [](const auto& m) { m.wdchkind(L'a'); }},
    {"wdbindf", [](const auto& m) { m.wdbindf(L'a', L'b', 0); }},
    {"wddelim", [](const auto& m) { m.wddelim(L'a', L'b', 0); }},
    {"mcfiller", [](const auto& m) { m.mcfiller(); }},
};

// The parameter is an index into first_calls. The range in the instantiation is written as 0 to 4,
// so it has to grow with the table or a new entry point would go untested.
class FirstCall : public ModuleTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(FirstCall, BuildsTheWholeStateInOrder)
{
    const auto& call = first_calls[GetParam()].second;
    const auto mb_cur_max = static_cast<std::int64_t>(MB_CUR_MAX);
    // The call under test must be the first one to reach the module, so nothing before this line
    // may ask it anything.
    const std::vector<Call> calls = record([&] { call(module()); });

    // Environment and locale-name lookups are kept together in one list, since their order
    // relative to each other is what is checked. Filtering them separately would lose it.
    std::vector<Call> lookups;
    for (const Call& c : calls)
        if (c.service == Service::getenv || c.service == Service::setlocale)
            lookups.push_back(c);
    // In the order of INIT2 to INIT5; each list variable's name is made from
    // the LC_CTYPE name, asked just before.
    const Call ctype_query{Service::setlocale, "", 0, LC_CTYPE};
    EXPECT_EQ(lookups, (std::vector<Call>{
                           getenv_call("MB_CONSERVATIVE_EDIT"),
                           getenv_call("MC_FILLER"),
                           ctype_query,
                           getenv_call(line_start_variable()),
                           ctype_query,
                           getenv_call(line_end_variable()),
                       }));

    // The prolonged sound mark first (INIT1), then the two line lists and the
    // two punctuation marks, each character a conversion of its own.
    const std::vector<Call> conversions = only(Service::mbtowc, calls);
    // The sum is 59: one mark, 39 and 17 list characters and two punctuation marks. It is an
    // ASSERT because front() on an empty vector would be undefined.
    ASSERT_EQ(conversions.size(), 1 + 39 + 17 + 2);
    EXPECT_EQ(conversions.front(), (Call{Service::mbtowc, "\xA1\xBC", 0, mb_cur_max}));
    for (const Call& c : conversions)
        EXPECT_EQ(c.number, mb_cur_max);

    // Built whichever entry point came first.
    const wchar_t comma = wide(ideographic_comma);
    const wchar_t hiragana = wide(hiragana_a);
    // These answers depend on the weak punctuation, the line-start list and the prolonged sound
    // mark in turn, so state left unbuilt by one entry point would show here.
    EXPECT_EQ(module().wdbindf(comma, hiragana, 0), KIVRANDE_BIND_WEAK);
    EXPECT_EQ(module().wdbindf(hiragana, comma, 0), KIVRANDE_BIND_NEVER);
    EXPECT_EQ(module().wdchkind(wide("\xA1\xBC")), KIVRANDE_CLASS_KATAKANA);
}

TEST_P(FirstCall, IsTheOnlyInitialization)
{
    // The chosen entry point initializes outside the record. The 200 calls that follow, through
    // all four, must then cause no lookup and no conversion. That holds for mcfiller because
    // MC_FILLER is unset; with a value it would convert at each call.
    first_calls[GetParam()].second(module());
    const std::vector<Call> later = record([&] {
        for (int round = 0; round < 50; ++round)
            for (const auto& [name, call] : first_calls)
                call(module());
    });
    EXPECT_TRUE(only(Service::getenv, later).empty());
    EXPECT_TRUE(only(Service::setlocale, later).empty());
    EXPECT_TRUE(only(Service::mbtowc, later).empty());
}

INSTANTIATE_TEST_SUITE_P(EachEntryPoint, FirstCall, ::testing::Range<std::size_t>(0, 4),
                         [](const auto& param_info) { return first_calls[param_info.param].first; });

TEST_F(Initialization, VariablesSetAfterTheFirstCallChangeNothing)
{
    // A character classification needs none of these variables, yet it fixes all of them, so the
    // settings made afterwards come too late.
    module().wdchkind(L'a');
    set_variable("MB_CONSERVATIVE_EDIT", "");
    set_variable("MC_FILLER", "#");
    set_variable(line_start_variable(), "");
    set_variable(line_end_variable(), "");
    expect_answers(module(), {conservative_editing(false), may_not_begin_line(ideographic_comma),
                              may_not_end_line(opening_bracket)});
    EXPECT_EQ(module().mcfiller(), L'~');
}

TEST_F(Initialization, VariablesRemovedAfterTheFirstCallChangeNothing)
{
    set_variable("MB_CONSERVATIVE_EDIT", "");
    set_variable(line_start_variable(), hiragana_a);
    set_variable(line_end_variable(), "");
    module().wdchkind(L'a');
    // The variables are gone before the first question about them is asked, so the answers can
    // come only from what the module took in during the wdchkind call.
    clear_module_environment();
    expect_answers(module(), {conservative_editing(true), may_not_begin_line(hiragana_a),
                              may_begin_line(ideographic_comma), may_end_line(opening_bracket)});
}

struct EnvironmentCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> variables;
    std::vector<Bind> answers;
};

// Joins groups of questions so that a table entry can be written as one expression. The left side
// is taken by value and extended, leaving shared vectors unchanged.
std::vector<Bind> operator+(std::vector<Bind> a, const std::vector<Bind>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Asks the same question about each character, which turns a whole list into one expected answer
// per member.
std::vector<Bind> each(Bind (*question)(std::string), const std::vector<std::string>& characters)
{
    std::vector<Bind> binds;
    for (const std::string& c : characters)
        binds.push_back(question(c));
    return binds;
}

std::vector<Bind> first_127_of_130()
{
    const std::vector<std::string> characters = distinct_kanji(130);
    std::vector<Bind> binds;
    // Index 126, the bytes B2 C1, is the last one kept. Indexes 127 to 129, from B2 C2 on, must be
    // free to begin a line. Checking both sides of the limit catches a list that is one too short
    // or too long.
    for (std::size_t i = 0; i < characters.size(); ++i)
        binds.push_back(i < 127 ? may_not_begin_line(characters[i]) : may_begin_line(characters[i]));
    return binds;
}

// Given to variables that must not be read. If one of them were, hiragana or ")" would become a
// list member and the answers would change.
const std::string unrelated_list = "\xA4\xA2\xA4\xA4)";  // あい)

// Some rules these cases fix: an unset variable gives the built-in list, but one that is set and
// yields no character gives an empty list. A list ends at the first bytes that do not convert, so
// in A4A2 A4A4 FF A4A6 the last character is never reached. The two lists are independent, so
// replacing one leaves the other built in. For conservative editing the value is ignored, and even
// "0" turns it on.
const EnvironmentCase environment_cases[] = {
    {"NothingSetGivesTheBuiltInLists", {},
     each(may_not_begin_line, builtin_line_start) + each(may_not_end_line, builtin_line_end) +
         std::vector<Bind>{may_begin_line(hiragana_a), may_begin_line(opening_bracket),
                           may_end_line(hiragana_a), may_end_line("\xA1\xD7"),
                           conservative_editing(false)}},
    {"EmptyLineStartVariableGivesAnEmptyList", {{line_start_variable(), ""}},
     each(may_begin_line, builtin_line_start) + each(may_not_end_line, builtin_line_end)},
    {"EmptyLineEndVariableGivesAnEmptyList", {{line_end_variable(), ""}},
     each(may_not_begin_line, builtin_line_start) + each(may_end_line, builtin_line_end)},
    {"ListOf130CharactersKeepsTheFirst127", {{line_start_variable(), joined(distinct_kanji(130))}},
     first_127_of_130() + std::vector<Bind>{may_begin_line(ideographic_comma)}},
    {"InvalidThirdCharacterEndsTheList",
     {{line_start_variable(), "\xA4\xA2\xA4\xA4\xFF\xA4\xA6"}, {line_end_variable(), "\xA4\xA8\xA4\xAA\x8E\xE0\xA4\xAB"}},
     {may_not_begin_line("\xA4\xA2"), may_not_begin_line("\xA4\xA4"), may_begin_line("\xA4\xA6"),
      may_not_end_line("\xA4\xA8"), may_not_end_line("\xA4\xAA"), may_end_line("\xA4\xAB")}},
    {"LoneLeadByteAsThirdCharacterEndsTheList", {{line_start_variable(), "\xA4\xA2\xA4\xA4\xA4"}},
     {may_not_begin_line("\xA4\xA2"), may_not_begin_line("\xA4\xA4"), may_begin_line(ideographic_comma)}},
    {"InvalidFirstBytesGiveAnEmptyList",
     {{line_start_variable(), "\xFF\xA4\xA2"}, {line_end_variable(), "\x8E\xE0\xA4\xA2"}},
     {may_begin_line("\xA4\xA2"), may_begin_line(ideographic_comma), may_end_line("\xA4\xA2"),
      may_end_line(opening_bracket)}},
    {"VariablesOfOtherLocaleNamesHaveNoEffect",
     {{line_start_variable("ja_JP.UTF-8"), unrelated_list},
      {line_start_variable("ja_JP"), unrelated_list},
      {line_start_variable("ja_JP.eucjp"), unrelated_list},
      {line_start_variable(""), unrelated_list},
      {"CTYPE_ITOL" + std::string(kivrande::test::locale_name), unrelated_list},
      {line_end_variable("C"), unrelated_list}},
     {may_begin_line("\xA4\xA2"), may_begin_line(")"), may_not_begin_line(ideographic_comma),
      may_end_line("\xA4\xA2"), may_not_end_line(opening_bracket)}},
    {"AsciiCharactersAreListMembers", {{line_start_variable(), ")!"}, {line_end_variable(), "($"}},
     {may_not_begin_line(")"), may_not_begin_line("!"), may_begin_line("("),
      may_not_end_line("("), may_not_end_line("$"), may_end_line(")"), may_begin_line(ideographic_comma)}},
    {"ConservativeEditingByEmptyValue", {{"MB_CONSERVATIVE_EDIT", ""}}, {conservative_editing(true)}},
    {"ConservativeEditingByZero", {{"MB_CONSERVATIVE_EDIT", "0"}}, {conservative_editing(true)}},
    {"ConservativeEditingByAnyText", {{"MB_CONSERVATIVE_EDIT", "no thanks"}}, {conservative_editing(true)}},
};

void PrintTo(const EnvironmentCase& c, std::ostream* out) { *out << c.name; }

class Environment : public ModuleTest, public ::testing::WithParamInterface<EnvironmentCase> {};

TEST_P(Environment, DecidesTheState)
{
    // All variables of a case are set before the first question, as that question makes the module
    // read them.
    for (const auto& [name, value] : GetParam().variables)
        set_variable(name, value);
    expect_answers(module(), GetParam().answers);
}

INSTANTIATE_TEST_SUITE_P(Cases, Environment, ::testing::ValuesIn(environment_cases),
                         [](const auto& param_info) { return param_info.param.name; });

TEST_F(Initialization, FailedConversionsLeaveNoTraceInTheLists)
{
    const char other_kanji[] = "\xB0\xA2";
    // The value handed over is a kanji in neither list. If a failed conversion left it in a list,
    // the questions about it would answer NEVER. One list fails after a valid character and the
    // other at its very first byte, so both positions are covered.
    scribble_on_failed_conversions(wide(other_kanji));
    set_variable(line_start_variable(), hiragana_a + std::string("\xFF"));
    set_variable(line_end_variable(), "\xFF");
    expect_answers(module(), {may_not_begin_line(hiragana_a), may_begin_line(other_kanji),
                              may_end_line(other_kanji), may_end_line(opening_bracket)});
}

TEST_F(Initialization, SimultaneousFirstCallsInitializeOnceAndAllSeeTheState)
{
    set_variable("MB_CONSERVATIVE_EDIT", "");
    // Both characters are converted before recording and before the threads start, so the threads
    // do nothing but call the module.
    const wchar_t comma = wide(ideographic_comma);
    const wchar_t hiragana = wide(hiragana_a);
    constexpr int thread_count = 16;
    std::latch start(thread_count);
    std::vector<int> answers(thread_count);
    const std::vector<Call> calls = record([&] {
        std::vector<std::thread> threads;
        for (int i = 0; i < thread_count; ++i)
            threads.emplace_back([&, i] {
                // All 16 threads are held until the last one arrives, which makes it likely that
                // several enter the first call together.
                start.arrive_and_wait();
                // Each thread writes an element of its own in a vector that is already full size,
                // so no lock is needed.
                answers[static_cast<std::size_t>(i)] = module().wdbindf(comma, hiragana, 2);
            });
        // The joins are inside the recorded function, so that no thread is still calling when the
        // record is closed and the captured locals are read.
        for (std::thread& t : threads)
            t.join();
    });
    // One initialization makes four lookups: conservative editing, the filler and the two lists. A
    // second one would raise the number.
    EXPECT_EQ(only(Service::getenv, calls).size(), 4u);
    // A thread that got through before conservative editing was stored would see another answer
    // than NEVER.
    for (int answer : answers)
        EXPECT_EQ(answer, KIVRANDE_BIND_NEVER);
}

// A LOCPATH of its own in which the stand-in locale is also known under a
// longer name.
class LocaleAlias {
public:
    // The process id in the directory name keeps test processes that run at the same time apart.
    // Within one process the path is the same each time, so two aliases must not exist at once.
    explicit LocaleAlias(const std::string& name)
        : directory_(fs::temp_directory_path() / ("kivrande-" + std::to_string(getpid())))
    {
        fs::create_directories(directory_);
        // The target is made absolute because a relative symlink is resolved from the directory
        // that holds the link, not from the working directory.
        fs::create_directory_symlink(fs::absolute(fs::path(KIVRANDE_LOCPATH) / locale_name),
                                     directory_ / name);
    }
    // remove_all deletes the symlink itself and does not follow it, so the real locale data stays.
    // Copying is disabled because a copy's destructor would remove the directory while the other
    // object still used it.
    ~LocaleAlias() { fs::remove_all(directory_); }
    LocaleAlias(const LocaleAlias&) = delete;
    LocaleAlias& operator=(const LocaleAlias&) = delete;

    std::string locpath() const { return directory_.string(); }

private:
    fs::path directory_;
};

std::string locale_name_of_length(std::size_t length)
{
    std::string name = std::string(locale_name) + "@";
    name.resize(length, 'x');
    return name;
}

class LongLocaleName : public ModuleTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(LongLocaleName, StillNamesTheListVariables)
{
    const std::string name = locale_name_of_length(GetParam());
    LocaleAlias alias(name);
    // LOCPATH has to be set before setlocale, because the C library searches it when the locale is
    // loaded.
    set_variable("LOCPATH", alias.locpath());
    ASSERT_NE(std::setlocale(LC_CTYPE, name.c_str()), nullptr) << "the C library refuses " << name;
    // The variable names are made from what this query returns, so the test is meaningful only if
    // the long name comes back whole and not shortened or resolved to the link's target.
    ASSERT_EQ(std::setlocale(LC_CTYPE, nullptr), name);

    set_variable(line_start_variable(name), hiragana_a);
    set_variable(line_end_variable(name), "");
    // Each answer differs from what the built-in lists would give. If a long name were cut short
    // while the variable's name was being formed, the lookup would miss and all three would fail.
    expect_answers(module(), {may_not_begin_line(hiragana_a), may_begin_line(ideographic_comma),
                              may_end_line(opening_bracket)});
}

// 52 bytes fill a 64-byte name buffer exactly; 255 is the longest name the
// C library accepts.
INSTANTIATE_TEST_SUITE_P(Bytes, LongLocaleName, ::testing::Values(52, 53, 200, 255));

class OverlongLocaleName : public ModuleTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(OverlongLocaleName, LeavesTheListVariablesUnsetAndTheBuiltInListsInPlace)
{
    // No locale can have such a name, so only the answer to the query is
    // made up; the stand-in locale stays current.
    const std::string name = locale_name_of_length(GetParam());
    // Both variables really exist under the long name, with values that would change the answers,
    // so a lookup that did happen would be noticed.
    set_variable(line_start_variable(name), hiragana_a);
    set_variable(line_end_variable(name), "");
    fake_ctype_name(name);

    // Initialization must finish despite the unusable name: the two variables whose names do not
    // depend on the locale are still read, and both lists fall back to the built-in ones.
    const std::vector<Call> calls = record([&] { module().wdchkind(L'a'); });
    // INIT2 and INIT3 in their order, and no lookup for INIT4 or INIT5.
    EXPECT_EQ(only(Service::getenv, calls),
              (std::vector<Call>{getenv_call("MB_CONSERVATIVE_EDIT"), getenv_call("MC_FILLER")}));
    expect_answers(module(), {may_begin_line(hiragana_a), may_not_begin_line(ideographic_comma),
                              may_not_end_line(opening_bracket)});
}

INSTANTIATE_TEST_SUITE_P(Bytes, OverlongLocaleName, ::testing::Values(256, 4096));

// The environment entry is our own storage, so a host that rewrites the
// variable in place is visible to anything that kept the pointer.
TEST_F(Initialization, FillerIsCopiedAtTheFirstCall)
{
    // putenv puts this array itself into the environment instead of a copy, so it is static: the
    // storage must stay valid for as long as the entry is there.
    static char entry[] = "MC_FILLER=#";
    ASSERT_EQ(putenv(entry), 0);
    EXPECT_EQ(module().mcfiller(), L'#');
    // sizeof counts the terminating zero, so the index is 11 - 1 = 10, the place of "#". The write
    // changes the variable's value with no library call, and a module that had kept the getenv
    // pointer would now answer "$".
    entry[sizeof "MC_FILLER=" - 1] = '$';
    EXPECT_EQ(module().mcfiller(), L'#');
    unsetenv("MC_FILLER");
    EXPECT_EQ(module().mcfiller(), L'#');
    // A new value after the removal is the last of three ways to change the variable. The copy
    // made at the first call outlasts each of them.
    set_variable("MC_FILLER", "%");
    EXPECT_EQ(module().mcfiller(), L'#');
}

TEST_F(Initialization, FillerOfManyBytesIsCopiedAsFarAsItsFirstCharacter)
{
    // The value is 302 bytes long, a two-byte character and 300 letters. However much of it is
    // stored, the first character has to survive whole, since a cut after its lead byte would give
    // the tilde.
    set_variable("MC_FILLER", hiragana_a + std::string(300, 'x'));
    EXPECT_EQ(module().mcfiller(), wide(hiragana_a));
}

}  // namespace
