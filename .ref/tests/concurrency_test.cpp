// First calls from many threads at once, each through a different entry
// point, and readers on many threads at once once the state is built. Built
// without the recorder: this executable's own getenv counts the lookups, and
// nothing here writes shared test state from more than one thread.

#include "module_test.h"

#include <dlfcn.h>

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace kivrande::test;

namespace {

std::atomic<int> conservative_edit_lookups{0};

}  // namespace

// The module binds to this definition, which this executable exports.
extern "C" char* getenv(const char* name) noexcept
{
    using Getenv = char* (*)(const char*);
    static const auto real = reinterpret_cast<Getenv>(dlsym(RTLD_NEXT, "getenv"));
    if (real == nullptr)
        std::abort();
    if (std::strcmp(name, "MB_CONSERVATIVE_EDIT") == 0)
        conservative_edit_lookups.fetch_add(1);
    return real(name);
}

namespace {

constexpr int thread_count = 64;

// EUC-JP characters; the first two are in neither built-in list.
const char kanji_a[] = "\xB0\xA1";
const char kanji_b[] = "\xB0\xA2";
const char hiragana_a[] = "\xA4\xA2";
const char prolonged_sound_mark[] = "\xA1\xBC";
const char fullwidth_asterisk[] = "\xA1\xF6";
// Every word class and every list of the stand-in locale, and ASCII.
const char mixed_text[] =
    "\xA1\xA2\xA1\xA3\xA1\xD6\xA1\xBC\xA3\xC1\xA3\xB0\xA4\xA2\xA5\xA2\xB0\xA1\xA6\xA1"
    "\xA7\xA1\xA8\xA1\x8E\xB1\x8F\xB0\xA1 aZ9_\n~";

class Concurrency : public ModuleTest {};

// Everything a thread is asked, in one comparable value. _wddelim_ answers
// in one buffer for the whole process, so its callers take turns.
struct Answers {
    std::vector<int> classes, bindings;
    std::wstring delimiters;
    wchar_t filler = 0;

    friend bool operator==(const Answers&, const Answers&) = default;
};

Answers ask_everything(const kivrande::host::Module& module, std::mutex& delimiter_turn)
{
    const std::wstring characters = wide_text(mixed_text);
    Answers answers;
    for (wchar_t c1 : characters) {
        answers.classes.push_back(module.wdchkind(c1));
        for (wchar_t c2 : characters)
            for (int type : {0, 2}) {
                answers.bindings.push_back(module.wdbindf(c1, c2, type));
                const std::scoped_lock turn(delimiter_turn);
                answers.delimiters += module.wddelim(c1, c2, type);
                answers.delimiters += L'|';
            }
    }
    answers.filler = module.mcfiller();
    return answers;
}

TEST_F(Concurrency, FirstCallsThroughEveryEntryPointAtOnceBuildTheStateOnce)
{
    set_variable(line_start_variable(), kanji_a);
    set_variable(line_end_variable(), kanji_b);
    set_variable("MC_FILLER", fullwidth_asterisk);
    set_variable("MB_CONSERVATIVE_EDIT", "");

    // What each first call answers once the state is complete, and only then:
    // the prolonged sound mark, the two lists, the filler.
    const wchar_t mark = wide(prolonged_sound_mark);
    const wchar_t line_start = wide(kanji_a);
    const wchar_t line_end = wide(kanji_b);
    const wchar_t hiragana = wide(hiragana_a);
    const wchar_t asterisk = wide(fullwidth_asterisk);

    std::mutex delimiter_turn;
    std::barrier start(thread_count);
    std::vector<std::string> first_answer_faults(thread_count);
    std::vector<Answers> answers(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i)
        threads.emplace_back([&, i] {
            std::string& fault = first_answer_faults[static_cast<std::size_t>(i)];
            start.arrive_and_wait();
            switch (i % 4) {
            case 0:
                if (module().wdchkind(mark) != KIVRANDE_CLASS_KATAKANA)
                    fault = "the prolonged sound mark is not katakana";
                break;
            case 1:
                if (module().wdbindf(hiragana, line_start, 0) != KIVRANDE_BIND_NEVER ||
                    module().wdbindf(line_end, hiragana, 0) != KIVRANDE_BIND_NEVER)
                    fault = "a listed character does not bind";
                break;
            case 2: {
                const std::scoped_lock turn(delimiter_turn);
                if (std::wstring(module().wddelim(line_start, L'a', 0)) != L"")
                    fault = "a space after a character that may not begin a line";
                break;
            }
            case 3:
                if (module().mcfiller() != asterisk)
                    fault = "the filler is not MC_FILLER's";
                break;
            }
            answers[static_cast<std::size_t>(i)] = ask_everything(module(), delimiter_turn);
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(conservative_edit_lookups.load(), 1);
    const Answers single_threaded = ask_everything(module(), delimiter_turn);
    EXPECT_EQ(single_threaded.filler, asterisk);
    for (int i = 0; i < thread_count; ++i) {
        const auto at = static_cast<std::size_t>(i);
        EXPECT_EQ(first_answer_faults[at], "") << "thread " << i << ", first call " << i % 4;
        EXPECT_TRUE(answers[at] == single_threaded) << "thread " << i;
    }
}

// The readers that may run on any number of threads, with no delimiter
// calls among them: under ThreadSanitizer this is the data-race check.
TEST_F(Concurrency, ReadersOnManyThreadsAgree)
{
    const std::wstring characters = wide_text(mixed_text);
    auto read_all = [&] {
        std::vector<int> seen;
        for (int round = 0; round < 4; ++round)
            for (wchar_t c1 : characters) {
                seen.push_back(module().wdchkind(c1));
                for (wchar_t c2 : characters)
                    seen.push_back(module().wdbindf(c1, c2, round % 3));
                seen.push_back(module().mcfiller());
            }
        return seen;
    };

    std::barrier start(thread_count);
    std::vector<std::vector<int>> seen(thread_count);
    std::vector<std::thread> threads;
    for (int i = 0; i < thread_count; ++i)
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[static_cast<std::size_t>(i)] = read_all();
        });
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_EQ(conservative_edit_lookups.load(), 1);
    const std::vector<int> single_threaded = read_all();
    for (int i = 0; i < thread_count; ++i)
        EXPECT_TRUE(seen[static_cast<std::size_t>(i)] == single_threaded) << "thread " << i;
}

}  // namespace
