// The entry points beside the floor each one cannot go below.
//
// _wdchkind_ asks the locale for every class it tests (one wctype, one
// iswctype) and caches nothing, so its floor for a character is exactly
// those calls. _wdbindf_ and _wddelim_ may look at every slot of both line
// lists, so their floor is one straight pass over 2 x 128 slots, and for
// _wddelim_ the class tests it makes beside. Each case runs beside a
// baseline that makes those calls and nothing else, through a function
// pointer the compiler cannot see through, as a call into a loaded module
// is made.
//
// The module builds its state once per process, from the environment it
// finds then, so one process measures one setting:
//   --setting=builtin     (default) the built-in lists, MC_FILLER unset
//   --setting=configured  both line lists full (127 entries each) and
//                         MC_FILLER set
// Every other argument goes to Google Benchmark.

#include <kivrande/host.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* locale_name = KIVRANDE_LOCALE_NAME;

[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "kivrande_bench: %s\n", message.c_str());
    std::exit(1);
}

std::string hex(std::string_view bytes)
{
    std::string out;
    char digits[4];
    for (char byte : bytes) {
        std::snprintf(digits, sizeof digits, "%s%02X", out.empty() ? "" : " ",
                      static_cast<unsigned>(static_cast<unsigned char>(byte)));
        out += digits;
    }
    return out;
}

// The wide value the current locale gives one EUC-JP character.
wchar_t wide(std::string_view euc)
{
    const std::string text(euc);
    wchar_t wc = 0;
    const int length = std::mbtowc(&wc, text.c_str(), MB_CUR_MAX);
    if (length <= 0 || static_cast<size_t>(length) != text.size())
        fail("not one character under " + std::string(locale_name) + ": " + hex(euc));
    return wc;
}

// EUC-JP text of `count` consecutive kanji from the two bytes `lead trail`.
std::string kanji_run(unsigned char lead, unsigned char trail, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += static_cast<char>(lead);
        text += static_cast<char>(trail);
        if (++trail == 0xFF) {
            trail = 0xA1;
            ++lead;
        }
    }
    return text;
}

// The line lists of the configured setting: 127 kanji each, none shared,
// none of them kana, so that a kana pair still matches nothing.
const std::string full_line_start_list = kanji_run(0xB0, 0xA1, 127);
const std::string full_line_end_list = kanji_run(0xB4, 0xA1, 127);
constexpr const char* filler_setting = "\xA1\xF6";  // ＊, full-width asterisk

std::string line_list_variable(const char* prefix)
{
    return std::string(prefix) + locale_name;
}

void set_variable(const std::string& name, const std::string& value)
{
    if (setenv(name.c_str(), value.c_str(), 1) != 0)
        fail("cannot set " + name);
}

// 128 slots, the list's characters first and zeros after, as the module
// holds its line lists.
using Slots = std::array<wchar_t, 128>;

Slots slots_of(std::string_view euc)
{
    Slots slots{};
    size_t count = 0;
    while (!euc.empty()) {
        const size_t length = static_cast<unsigned char>(euc[0]) == 0x8F   ? 3
                              : static_cast<unsigned char>(euc[0]) >= 0x80 ? 2
                                                                           : 1;
        if (count == slots.size() - 1)
            fail("line list longer than 127 characters");
        slots[count++] = wide(euc.substr(0, length));
        euc.remove_prefix(length);
    }
    return slots;
}

struct Setting {
    std::string name;
    std::string lists;  // how the benchmark names call the line lists
    wchar_t line_start_member;  // a character that may not begin a line
    wchar_t line_end_member;    // a character that may not end a line
    bool filler;
};

// A loaded machine only ever adds time to a repetition, so beside the
// median the report reads the fastest one, the steadiest estimate of what a
// call itself costs.
template <class Function>
void register_case(const std::string& name, Function&& function)
{
    benchmark::RegisterBenchmark(name.c_str(), std::forward<Function>(function))
        ->ComputeStatistics("min", [](const std::vector<double>& times) {
            return *std::min_element(times.begin(), times.end());
        });
}

// --- _wdchkind_ ------------------------------------------------------------

// The locale calls one class costs: the ASCII tests, or the class tests in
// the order the module makes them.
struct ClassCost {
    bool alpha = false;
    bool digit = false;
    std::vector<const char*> classes;
};

int locale_calls(wchar_t wc, const ClassCost& cost)
{
    const auto c = static_cast<wint_t>(wc);
    int held = 0;
    if (cost.alpha)
        held |= std::iswalpha(c) != 0;
    if (cost.digit)
        held |= std::iswdigit(c) != 0;
    for (const char* name : cost.classes)
        held |= std::iswctype(c, std::wctype(name)) != 0;
    return held;
}

// The calls, named in order, for the report.
std::string describe(const ClassCost& cost)
{
    std::string calls;
    auto add = [&calls](const std::string& call) { calls += (calls.empty() ? "" : ", ") + call; };
    if (cost.alpha)
        add("iswalpha");
    if (cost.digit)
        add("iswdigit");
    if (!cost.classes.empty()) {
        add(std::to_string(cost.classes.size()) + " class tests:");
        for (size_t i = 0; i < cost.classes.size(); ++i)
            calls += (i == 0 ? " " : ", ") + std::string(cost.classes[i]);
    }
    return calls;
}

struct ClassCase {
    std::string label;
    std::vector<wchar_t> characters;  // taken in turn, one per call
    int expected;
    ClassCost cost;
};

std::vector<const char*> x0208_tests_through(const char* last)
{
    // The header's list is in the order the module asks, "line" the last
    // class of JIS X 0208.
    static constexpr auto order = std::to_array<const char*>({KIVRANDE_CTYPE_CLASSES});
    std::vector<const char*> tests;
    for (const char* name : order) {
        tests.push_back(name);
        if (std::strcmp(name, last) == 0)
            return tests;
    }
    fail(std::string("no such class test: ") + last);
}

std::vector<ClassCase> class_cases()
{
    std::vector<wchar_t> letters;
    for (char c = 'a'; c <= 'z'; ++c) {
        letters.push_back(static_cast<wchar_t>(c));
        letters.push_back(static_cast<wchar_t>(c - 'a' + 'A'));
    }
    const ClassCost ascii_alpha{true, false, {}};
    const ClassCost ascii_other{true, true, {}};
    const std::vector<const char*> outside_x0208{"vdc", "jisx0208", "jisx0201r", "jisx0212", "udc"};
    auto outside_through = [&](size_t count) {
        return ClassCost{false,
                         false,
                         {outside_x0208.begin(), outside_x0208.begin() + static_cast<long>(count)}};
    };
    auto x0208 = [](const char* last) {
        return ClassCost{false, false, x0208_tests_through(last)};
    };

    return {
        {"1 ASCII letters", letters, 1, ascii_alpha},
        {"1 ASCII digit", {L'7'}, 1, ascii_other},
        {"1 ASCII underscore", {L'_'}, 1, ascii_other},
        {"0 ASCII punctuation", {L'!'}, 0, ascii_other},
        {"0 jspecial", {wide("\xA1\xA2")}, 0, x0208("jspecial")},
        {"2 jalpha", {wide("\xA3\xC1")}, 2, x0208("jalpha")},
        {"2 jdigit", {wide("\xA3\xB0")}, 2, x0208("jdigit")},
        {"3 jhira", {wide("\xA4\xA2")}, 3, x0208("jhira")},
        {"4 prolonged sound mark", {wide("\xA1\xBC")}, 4, x0208("jisx0208")},
        {"4 jkata", {wide("\xA5\xA2")}, 4, x0208("jkata")},
        {"6 jgreek", {wide("\xA6\xC1")}, 6, x0208("jgreek")},
        {"0 jrussian", {wide("\xA7\xA1")}, 0, x0208("jrussian")},
        {"7 line", {wide("\xA8\xA1")}, 7, x0208("line")},
        {"5 kanji", {wide("\xB4\xC1")}, 5, x0208("line")},
        {"8 jisx0201r", {wide("\x8E\xB1")}, 8, outside_through(3)},
        {"9 jisx0212", {wide("\x8F\xB0\xA1")}, 9, outside_through(4)},
        // Thai, which has no EUC-JP form, so it is in none of the thirteen.
        {"0 in no class", {static_cast<wchar_t>(0x0E01)}, 0, outside_through(5)},
    };
}

void register_class_cases(const kivrande::host::Module& module)
{
    for (const ClassCase& c : class_cases()) {
        for (wchar_t wc : c.characters)
            if (module.wdchkind(wc) != c.expected)
                fail("_wdchkind_ of U+" + std::to_string(static_cast<unsigned>(wc)) + " is not " +
                     std::to_string(c.expected) + " (" + c.label + ")");

        register_case("wdchkind/" + c.label, [&module, c](benchmark::State& state) {
            state.SetLabel("wdchkind baseline/" + c.label);
            size_t next = 0;
            for (auto _ : state) {
                benchmark::DoNotOptimize(module.wdchkind(c.characters[next]));
                if (++next == c.characters.size())
                    next = 0;
            }
        });
        register_case("wdchkind baseline/" + c.label, [c](benchmark::State& state) {
            state.SetLabel(describe(c.cost));
            int (*calls)(wchar_t, const ClassCost&) = locale_calls;
            size_t next = 0;
            for (auto _ : state) {
                benchmark::DoNotOptimize(calls);
                benchmark::DoNotOptimize(calls(c.characters[next], c.cost));
                if (++next == c.characters.size())
                    next = 0;
            }
        });
    }
}

// --- _wdbindf_ and _wddelim_ -------------------------------------------------

struct BindingCase {
    std::string label;
    wchar_t c1;
    wchar_t c2;
    int expected;
};

struct DelimiterCase {
    std::string label;
    wchar_t c1;
    wchar_t c2;
    std::wstring expected;
    bool class_tests;  // whether it tests both characters for jisx0201r
};

struct PairFloor {
    const Slots* first;
    const Slots* second;
    bool class_tests;
};

int pair_calls(const PairFloor& floor, wchar_t c1, wchar_t c2)
{
    int matched = 0;
    for (wchar_t entry : *floor.first)
        matched |= entry == c2;
    for (wchar_t entry : *floor.second)
        matched |= entry == c1;
    if (floor.class_tests)
        for (wchar_t c : {c1, c2})
            matched |= std::iswctype(static_cast<wint_t>(c), std::wctype("jisx0201r")) != 0;
    return matched;
}

// The pass never stops early, so it costs the same whatever the slots hold;
// they hold the full lists. Returns the baseline's name.
std::string register_pair_floor(const std::string& prefix, bool class_tests, wchar_t c1, wchar_t c2)
{
    std::string name = "pair baseline/" + prefix + "2 x 128 slots" +
                             (class_tests ? " and 2 jisx0201r tests" : "");
    register_case(name, [c1, c2, class_tests](benchmark::State& state) {
        state.SetLabel(class_tests ? "2 x 128 slots, jisx0201r for c1 and c2" : "2 x 128 slots");
        const Slots first = slots_of(full_line_start_list);
        const Slots second = slots_of(full_line_end_list);
        const PairFloor floor{&first, &second, class_tests};
        int (*calls)(const PairFloor&, wchar_t, wchar_t) = pair_calls;
        wchar_t a = c1;
        wchar_t b = c2;
        for (auto _ : state) {
            benchmark::DoNotOptimize(calls);
            benchmark::DoNotOptimize(first.data());
            benchmark::DoNotOptimize(second.data());
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            benchmark::DoNotOptimize(calls(floor, a, b));
            benchmark::ClobberMemory();
        }
    });
    return name;
}

// Every entry-point case names its baseline in its label.
template <class Call>
void register_pair_case(const std::string& name, const std::string& floor, wchar_t c1, wchar_t c2,
                        Call call)
{
    register_case(name, [floor, c1, c2, call](benchmark::State& state) {
        state.SetLabel(floor);
        wchar_t a = c1;
        wchar_t b = c2;
        for (auto _ : state) {
            benchmark::DoNotOptimize(a);
            benchmark::DoNotOptimize(b);
            benchmark::DoNotOptimize(call(a, b));
        }
    });
}

void register_pair_cases(const kivrande::host::Module& module, const Setting& setting)
{
    const wchar_t hiragana_a = wide("\xA4\xA2");
    const wchar_t hiragana_i = wide("\xA4\xA4");
    const wchar_t ideographic_comma = wide("\xA1\xA2");
    const std::string prefix = setting.lists + " lists/";
    const std::string pass = register_pair_floor(prefix, false, hiragana_a, hiragana_i);
    const std::string pass_and_tests = register_pair_floor(prefix, true, hiragana_a, hiragana_i);

    const std::vector<BindingCase> bindings{
        {"ASCII pair", L'a', L'b', 6},
        {"kana pair", hiragana_a, hiragana_i, 4},
        {"line-start list member as c2", hiragana_a, setting.line_start_member, 6},
        {"line-end list member as c1", setting.line_end_member, hiragana_a, 6},
        {"punctuation as c1", ideographic_comma, hiragana_a, 2},
    };
    for (const BindingCase& p : bindings) {
        if (module.wdbindf(p.c1, p.c2, 0) != p.expected)
            fail("_wdbindf_ does not answer " + std::to_string(p.expected) + " for the " +
                 p.label + " of setting " + setting.name);
        register_pair_case("wdbindf/" + prefix + p.label, pass, p.c1, p.c2,
                           [&module](wchar_t a, wchar_t b) { return module.wdbindf(a, b, 0); });
    }

    const std::vector<DelimiterCase> delimiters{
        {"ASCII pair", L'a', L'b', L" ", false},
        {"kana pair", hiragana_a, hiragana_i, L"", true},
        {"line-start list member as c1", setting.line_start_member, L'a', L"", false},
        {"line-end list member as c2", L'a', setting.line_end_member, L"", false},
    };
    for (const DelimiterCase& p : delimiters) {
        if (module.wddelim(p.c1, p.c2, 0) != p.expected)
            fail("_wddelim_ does not answer \"" + std::string(p.expected.empty() ? "" : " ") +
                 "\" for the " + p.label + " of setting " + setting.name);
        register_pair_case("wddelim/" + prefix + p.label, p.class_tests ? pass_and_tests : pass,
                           p.c1, p.c2,
                           [&module](wchar_t a, wchar_t b) { return *module.wddelim(a, b, 0); });
    }
}

// --- _mcfiller_ --------------------------------------------------------------

// What a set filler costs: converting its first character and asking whether
// it is printable. Unset, it costs nothing but the call.
wchar_t filler_calls(const char* text)
{
    if (text == nullptr)
        return L'~';
    wchar_t wc = 0;
    if (std::mbtowc(&wc, text, MB_CUR_MAX) <= 0)
        return L'~';
    return std::iswprint(static_cast<wint_t>(wc)) ? wc : L'~';
}

void register_filler_cases(const kivrande::host::Module& module, const Setting& setting)
{
    const std::string label = setting.filler ? "MC_FILLER set" : "MC_FILLER unset";
    register_case("mcfiller/" + label, [&module, label](benchmark::State& state) {
        state.SetLabel("mcfiller baseline/" + label);
        for (auto _ : state)
            benchmark::DoNotOptimize(module.mcfiller());
    });
    const bool filler = setting.filler;
    register_case("mcfiller baseline/" + label, [filler](benchmark::State& state) {
        state.SetLabel(filler ? "mbtowc, iswprint" : "none");
        wchar_t (*calls)(const char*) = filler_calls;
        const char* text = filler ? filler_setting : nullptr;
        for (auto _ : state) {
            benchmark::DoNotOptimize(calls);
            benchmark::DoNotOptimize(text);
            benchmark::DoNotOptimize(calls(text));
        }
    });
}

// Sets the environment the module will read at its first call, and the
// locale it will read it under.
Setting prepare(std::string_view name)
{
    for (const char* variable : {"MB_CONSERVATIVE_EDIT", "MC_FILLER"})
        unsetenv(variable);
    unsetenv(line_list_variable("CTYPE_ITOL.").c_str());
    unsetenv(line_list_variable("CTYPE_IEOL.").c_str());
    // LOCPATH is read when the locale is loaded, so a user's own wins.
    setenv("LOCPATH", KIVRANDE_LOCPATH, 0);
    if (std::setlocale(LC_CTYPE, locale_name) == nullptr)
        fail(std::string("cannot load LC_CTYPE locale ") + locale_name + " from LOCPATH " +
             std::getenv("LOCPATH"));

    if (name == "builtin")  // 。 and 「, two of the built-in lists' members
        return {"builtin", "built-in", wide("\xA1\xA3"), wide("\xA1\xD6"), false};
    if (name == "configured") {
        set_variable(line_list_variable("CTYPE_ITOL."), full_line_start_list);
        set_variable(line_list_variable("CTYPE_IEOL."), full_line_end_list);
        set_variable("MC_FILLER", filler_setting);
        // The last members: a scan that stopped at a match would go furthest.
        return {"configured", "full", wide(full_line_start_list.substr(252)),
                wide(full_line_end_list.substr(252)), true};
    }
    fail("unknown setting \"" + std::string(name) + "\" (builtin or configured)");
}

}  // namespace

int main(int argc, char** argv)
{
    std::string setting_name = "builtin";
    std::vector<char*> args;
    constexpr std::string_view setting_flag = "--setting=";
    for (int i = 0; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.substr(0, setting_flag.size()) == setting_flag)
            setting_name = arg.substr(setting_flag.size());
        else
            args.push_back(argv[i]);
    }
    int benchmark_argc = static_cast<int>(args.size());
    args.push_back(nullptr);

    const Setting setting = prepare(setting_name);
    try {
        const kivrande::host::Module module(KIVRANDE_MODULE_PATH);

        // The first call builds the module's state; no case pays for it.
        const wchar_t filler = module.mcfiller();
        if (filler != (setting.filler ? wide(filler_setting) : L'~'))
            fail("_mcfiller_ does not answer the filler of setting " + setting.name);
        if (setting.filler)
            benchmark::AddCustomContext("line lists", "127 entries each, through the environment");

        benchmark::AddCustomContext("setting", setting.name);
        benchmark::Initialize(&benchmark_argc, args.data());
        if (benchmark::ReportUnrecognizedArguments(benchmark_argc, args.data()))
            return 2;
        if (setting.name == "builtin")
            register_class_cases(module);
        register_pair_cases(module, setting);
        register_filler_cases(module, setting);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        fail(error.what());
    }
    return 0;
}
