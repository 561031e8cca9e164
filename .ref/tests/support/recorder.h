// A stand-in for the host's locale services: the test executable defines
// setlocale, getenv, mbtowc, wctype, iswctype, iswalpha, iswdigit and
// iswprint itself and exports them, so the dlopened module binds to these
// definitions, which pass every call on to the C library. While recording
// is on, each call is noted; scripted answers let a test give the locale
// class memberships and a name that no real locale has.
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kivrande::test {

enum class Service { setlocale, getenv, mbtowc, wctype, iswctype, iswalpha, iswdigit, iswprint };

struct Call {
    Service service;
    // wctype, iswctype: the class name (for iswctype, the name the descriptor
    // was asked for; empty for a descriptor no name gave). getenv: the
    // variable name. mbtowc: the bytes offered, up to the limit or the first
    // zero byte. setlocale: the locale argument, empty for a query.
    std::string text;
    // iswctype, iswalpha, iswdigit, iswprint: the character tested.
    wchar_t character = 0;
    // mbtowc: the byte limit. setlocale: the category.
    std::int64_t number = 0;

    friend bool operator==(const Call&, const Call&) = default;
};

void PrintTo(const Call& call, std::ostream* out);

Call wctype_call(std::string_view class_name);
Call iswctype_call(std::string_view class_name, wchar_t character);
Call getenv_call(std::string_view variable);

// The calls that action makes into the locale services, in order.
std::vector<Call> record(const std::function<void()>& action);

// Only the calls of one service, in order.
std::vector<Call> only(Service service, const std::vector<Call>& calls);

// From now on iswctype holds for character with every descriptor that
// wctype gives for class_name, whatever the locale says.
void add_membership(wchar_t character, std::string class_name);

// From now on setlocale(LC_CTYPE, nullptr) answers name instead of the
// current locale's name; the locale itself is left alone.
void fake_ctype_name(std::string name);

// From now on an mbtowc that fails still stores value in its destination,
// as the C standard allows.
void scribble_on_failed_conversions(wchar_t value);

}  // namespace kivrande::test
