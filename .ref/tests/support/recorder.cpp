/*
 * Defines the locale services under their C names, so calls bound to the executable arrive here.
 * Each wrapper finds the next definition once, on its first call, and notes the call; it then
 * returns either a scripted answer or what the real function says. Recorded calls, descriptor
 * names and scripted answers share one State behind one mutex. That mutex is not recursive, so it
 * is not held while a wrapper notes a call or forwards it.
 */
#include "recorder.h"

#include <dlfcn.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <wctype.h>

#include <cstdio>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace kivrande::test {

namespace {

// Reached through a function so that it exists before its first use, which
// may come from another library's static initialization.
struct State {
    // Calls may come from several threads at once.
    std::mutex mutex;
    bool recording = false;
    std::vector<Call> calls;
    // Filled by wctype even while recording is off, so a descriptor obtained earlier still has its
    // name when iswctype is recorded later.
    std::map<wctype_t, std::string> class_of_descriptor;
    std::set<std::pair<wchar_t, std::string>> memberships;
    std::optional<std::string> ctype_name;
    std::optional<wchar_t> failed_conversion_value;
};

State& state()
{
    static State instance;
    return instance;
}

void note(Call call)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.recording)
        s.calls.push_back(std::move(call));
}

void name_descriptor(wctype_t descriptor, const char* name)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // Where two names give the same descriptor, the later name replaces the earlier one.
    s.class_of_descriptor[descriptor] = name;
}

std::string class_of(wctype_t descriptor)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    auto found = s.class_of_descriptor.find(descriptor);
    // Returns a copy, so the caller can use the name after the lock is gone.
    return found != s.class_of_descriptor.end() ? found->second : std::string();
}

bool scripted_member(wchar_t character, const std::string& class_name)
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return s.memberships.count({character, class_name}) != 0;
}

// The C library's own definition of a service we stand in for: the next one
// after this executable in the lookup order (a sanitizer runtime's
// interceptor, where one is loaded, and libc behind it).
template <typename Function>
Function next(const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    // With nothing to forward to, no wrapper could answer, so the process stops here.
    if (found == nullptr) {
        std::fprintf(stderr, "recorder: no %s after the test executable\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

const char* service_name(Service service)
{
    switch (service) {
    case Service::setlocale: return "setlocale";
    case Service::getenv: return "getenv";
    case Service::mbtowc: return "mbtowc";
    case Service::wctype: return "wctype";
    case Service::iswctype: return "iswctype";
    case Service::iswalpha: return "iswalpha";
    case Service::iswdigit: return "iswdigit";
    case Service::iswprint: return "iswprint";
    }
    return "?";
}

}  // namespace

void PrintTo(const Call& call, std::ostream* out)
{
    *out << service_name(call.service) << "(\"";
    for (char c : call.text) {
        // Plain char may be signed. Through unsigned char the byte 0xE3 prints as \xe3 rather than
        // as a negative value.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            *out << c;
        else
            *out << "\\x" << std::hex << int{byte} << std::dec;
    }
    *out << "\", U+" << std::hex << static_cast<std::uint32_t>(call.character) << std::dec
         << ", " << call.number << ")";
}

Call wctype_call(std::string_view class_name)
{
    return {Service::wctype, std::string(class_name)};
}

Call iswctype_call(std::string_view class_name, wchar_t character)
{
    return {Service::iswctype, std::string(class_name), character};
}

Call getenv_call(std::string_view variable)
{
    return {Service::getenv, std::string(variable)};
}

std::vector<Call> record(const std::function<void()>& action)
{
    State& s = state();
    {
        // The lock ends with this block, before the action runs: the wrappers the action reaches
        // take the same mutex in note and would deadlock otherwise.
        std::lock_guard lock(s.mutex);
        s.calls.clear();
        s.recording = true;
    }
    action();
    std::lock_guard lock(s.mutex);
    s.recording = false;
    // Hands the calls over and leaves an empty list behind. Scripted answers and descriptor names
    // stay in force after the recording.
    return std::exchange(s.calls, {});
}

std::vector<Call> only(Service service, const std::vector<Call>& calls)
{
    std::vector<Call> selected;
    for (const Call& call : calls)
        if (call.service == service)
            selected.push_back(call);
    return selected;
}

void add_membership(wchar_t character, std::string class_name)
{
    std::lock_guard lock(state().mutex);
    state().memberships.emplace(character, std::move(class_name));
}

void fake_ctype_name(std::string name)
{
    std::lock_guard lock(state().mutex);
    state().ctype_name = std::move(name);
}

void scribble_on_failed_conversions(wchar_t value)
{
    std::lock_guard lock(state().mutex);
    state().failed_conversion_value = value;
}

}  // namespace kivrande::test

using kivrande::test::Service;
using kivrande::test::state;

extern "C" {

char* setlocale(int category, const char* locale) noexcept
{
    static const auto real = kivrande::test::next<char* (*)(int, const char*)>("setlocale");
    kivrande::test::note({Service::setlocale, locale != nullptr ? locale : "", 0, category});
    // Only the query for LC_CTYPE gets the scripted name. Setting a locale, or querying another
    // category, goes to the C library.
    if (category == LC_CTYPE && locale == nullptr) {
        std::lock_guard lock(state().mutex);
        if (auto& fake = state().ctype_name)
            return fake->data();
    }
    return real(category, locale);
}

char* getenv(const char* name) noexcept
{
    static const auto real = kivrande::test::next<char* (*)(const char*)>("getenv");
    kivrande::test::note({Service::getenv, name});
    return real(name);
}

int mbtowc(wchar_t* destination, const char* text, size_t limit) noexcept
{
    static const auto real =
        kivrande::test::next<int (*)(wchar_t*, const char*, size_t)>("mbtowc");
    // strnlen stops at the limit, so text without a terminating zero is not read past it. A null
    // text, which asks mbtowc to reset its shift state, is noted as empty.
    kivrande::test::note({Service::mbtowc,
                          text != nullptr ? std::string(text, strnlen(text, limit)) : "", 0,
                          static_cast<std::int64_t>(limit)});
    const int length = real(destination, text, limit);
    // Only a negative result counts as failed; for 0, the zero character, the real function's
    // store is kept. The scripted value is written after the real call so that it has the last
    // word.
    if (length < 0 && destination != nullptr) {
        std::lock_guard lock(state().mutex);
        if (auto value = state().failed_conversion_value)
            *destination = *value;
    }
    return length;
}

wctype_t wctype(const char* name) noexcept
{
    static const auto real = kivrande::test::next<wctype_t (*)(const char*)>("wctype");
    kivrande::test::note({Service::wctype, name});
    wctype_t descriptor = real(name);
    // Zero means the locale has no such class. Unknown names all share it, so naming it would tie
    // it to whichever was asked for last.
    if (descriptor != 0)
        kivrande::test::name_descriptor(descriptor, name);
    return descriptor;
}

int iswctype(wint_t character, wctype_t descriptor) noexcept
{
    static const auto real = kivrande::test::next<int (*)(wint_t, wctype_t)>("iswctype");
    // The name is fetched first because both the note and the scripted lookup need it.
    const std::string name = kivrande::test::class_of(descriptor);
    const auto wc = static_cast<wchar_t>(character);
    kivrande::test::note({Service::iswctype, name, wc});
    // Scripted memberships only add: without a match the locale's own answer stands. A descriptor
    // that wctype did not name here has an empty name and skips the lookup.
    if (!name.empty() && kivrande::test::scripted_member(wc, name))
        return 1;
    return real(character, descriptor);
}

int iswalpha(wint_t character) noexcept
{
    // Memberships given to add_membership do not reach this function or the two below; those
    // scripts act on iswctype alone.
    static const auto real = kivrande::test::next<int (*)(wint_t)>("iswalpha");
    kivrande::test::note({Service::iswalpha, "", static_cast<wchar_t>(character)});
    return real(character);
}

int iswdigit(wint_t character) noexcept
{
    static const auto real = kivrande::test::next<int (*)(wint_t)>("iswdigit");
    kivrande::test::note({Service::iswdigit, "", static_cast<wchar_t>(character)});
    return real(character);
}

int iswprint(wint_t character) noexcept
{
    static const auto real = kivrande::test::next<int (*)(wint_t)>("iswprint");
    kivrande::test::note({Service::iswprint, "", static_cast<wchar_t>(character)});
    return real(character);
}

}  // extern "C"
