// Arbitrary bytes as the values of the two line-list variables and of
// MC_FILLER, under the compiled locale. The module builds its state once per
// process, so each input runs in a forked child that sets the environment,
// makes the module's first call and checks what the state came out as.
//
// Input: one byte of flags saying which variables are set (line-start list,
// line-end list, MC_FILLER, MB_CONSERVATIVE_EDIT), then the values of the
// first three, separated by zero bytes; a missing value is empty.

#include "forked_coverage.h"
#include "harness.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

using namespace kivrande::fuzz;

namespace {

enum Flag : unsigned { line_start_set = 1, line_end_set = 2, filler_set = 4, conservative = 8 };

struct Environment {
    std::optional<std::string> line_start, line_end, filler;
    bool conservative_edit = false;
};

Environment parse(const std::uint8_t* data, std::size_t size)
{
    Environment environment;
    if (size == 0)
        return environment;
    const unsigned flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    std::array<std::string, 3> values;
    for (std::string& value : values) {
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        value = rest.substr(0, end);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    if ((flags & line_start_set) != 0)
        environment.line_start = values[0];
    if ((flags & line_end_set) != 0)
        environment.line_end = values[1];
    if ((flags & filler_set) != 0)
        environment.filler = values[2];
    environment.conservative_edit = (flags & conservative) != 0;
    return environment;
}

// Every character of the text that converts, up to the first that does not.
std::vector<wchar_t> characters(const std::string& text)
{
    std::vector<wchar_t> converted;
    std::mbtowc(nullptr, nullptr, 0);
    for (const char* at = text.c_str(); *at != '\0';) {
        wchar_t wc = 0;
        const int length = std::mbtowc(&wc, at, MB_CUR_MAX);
        if (length <= 0)
            break;
        converted.push_back(wc);
        at += length;
    }
    return converted;
}

bool holds(const std::vector<wchar_t>& list, wchar_t wc)
{
    return std::find(list.begin(), list.end(), wc) != list.end();
}

// A kanji in neither built-in list and not in `avoid`: paired with it, a
// character binds at KIVRANDE_BIND_NEVER only where its own list says so.
wchar_t partner_outside(const std::vector<wchar_t>& avoid)
{
    for (char first = '\xB0'; first != '\xC0'; ++first)
        for (char second = '\xA1'; second != '\xFF'; ++second) {
            const std::vector<wchar_t> kanji = characters({first, second});
            if (kanji.size() == 1 && !holds(avoid, kanji[0]))
                return kanji[0];
        }
    fail("a free kanji to pair with");
}

constexpr std::size_t list_limit = 127;

struct List {
    std::vector<wchar_t> members;  // what the module's list must hold
    std::vector<wchar_t> probed;   // every character of the value, members or not
};

List expected_list(const std::optional<std::string>& value)
{
    if (!value)
        return {};
    List list;
    list.probed = characters(*value);
    list.members.assign(list.probed.begin(),
                        list.probed.begin() +
                            static_cast<std::ptrdiff_t>(std::min(list.probed.size(), list_limit)));
    list.probed.push_back(0);  // never a member
    return list;
}

wchar_t expected_filler(const std::optional<std::string>& value)
{
    if (!value)
        return L'~';
    wchar_t wc = 0;
    if (std::mbtowc(&wc, value->c_str(), MB_CUR_MAX) <= 0 ||
        std::iswprint(static_cast<wint_t>(wc)) == 0)
        return L'~';
    return wc;
}

void set(const char* name, const std::optional<std::string>& value)
{
    if (value && setenv(name, value->c_str(), 1) != 0)
        fail(std::string("setting ") + name);
}

void run_child(const Environment& environment)
{
    const std::string suffix = locale_name;
    set(("CTYPE_ITOL." + suffix).c_str(), environment.line_start);
    set(("CTYPE_IEOL." + suffix).c_str(), environment.line_end);
    set("MC_FILLER", environment.filler);
    if (environment.conservative_edit)
        set("MB_CONSERVATIVE_EDIT", std::string());

    // The first call builds the state.
    check(module().mcfiller() == expected_filler(environment.filler),
          "filler is MC_FILLER's first character where printable, else ~");

    const List line_start = expected_list(environment.line_start);
    const List line_end = expected_list(environment.line_end);
    const wchar_t before = partner_outside(line_end.members);
    const wchar_t after = partner_outside(line_start.members);

    if (environment.line_start)
        for (wchar_t wc : line_start.probed)
            check((module().wdbindf(before, wc, 0) == KIVRANDE_BIND_NEVER) ==
                      holds(line_start.members, wc),
                  "exactly the converted line-start characters bind to what is before them",
                  before, wc);
    if (environment.line_end)
        for (wchar_t wc : line_end.probed)
            check((module().wdbindf(wc, after, 0) == KIVRANDE_BIND_NEVER) ==
                      holds(line_end.members, wc),
                  "exactly the converted line-end characters bind to what is after them", wc,
                  after);

    std::vector<wchar_t> everything = line_start.probed;
    everything.insert(everything.end(), line_end.probed.begin(), line_end.probed.end());
    everything.insert(everything.end(), {before, after, L'a', L'\n', L'~'});
    for (wchar_t wc : everything) {
        check_class(wc);
        for (int type : {0, 2}) {
            check_binding(before, wc, type);
            check_binding(wc, after, type);
            const std::wstring joined = check_delimiter(wc, after, type);
            check_delimiter(before, wc, type);
            if (environment.conservative_edit && type == 2) {
                check(module().wdbindf(before, wc, type) == KIVRANDE_BIND_NEVER,
                      "conservative editing never breaks for type 2", before, wc, type);
                check(joined == L" ", "conservative editing joins with a space for type 2", wc,
                      after, type);
            }
        }
    }
    check_filler();
}

std::optional<ForkedCoverage> coverage;

}  // namespace

// Every input forks, and a fork costs in proportion to the memory the parent
// holds; freed memory parked in AddressSanitizer's quarantine is most of it.
// A child's run is short, so a small quarantine still outlives it.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the sanitizer's hook
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=4";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    prepare_environment();
    module();  // loaded, not yet called: each child makes the first call
    coverage.emplace();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Environment environment = parse(data, size);
    const pid_t child = fork();
    if (child < 0) {
        std::perror("fuzz: fork");
        std::abort();
    }
    if (child == 0) {
        // A child that hangs is ended by its own alarm; the parent's timer
        // does not reach it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        signal(SIGALRM, SIG_DFL);
        alarm(10);
        run_child(environment);
        coverage->send();
        _exit(0);
    }
    int status = 0;
    pid_t waited;
    do
        waited = waitpid(child, &status, 0);
    while (waited < 0 && errno == EINTR);  // the fuzzer's own timers interrupt
    if (waited != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "fuzz: child failed (status 0x%x)\n", static_cast<unsigned>(status));
        std::abort();
    }
    coverage->receive();
    return 0;
}
