#include "messages.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>

#include <cstddef>
#include <vector>

namespace kivrande::tool {

namespace {

// Null until keep_user_locale: error_text then falls back to strerror.
locale_t user_locale = nullptr;  // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

}  // namespace

void keep_user_locale()
{
    if (user_locale == nullptr)
        user_locale = duplocale(LC_GLOBAL_LOCALE);
}

std::string user_codeset()
{
    return user_locale != nullptr ? nl_langinfo_l(CODESET, user_locale) : nl_langinfo(CODESET);
}

InUserLocale::InUserLocale()
    : before_(user_locale != nullptr ? uselocale(user_locale) : nullptr)
{
}

InUserLocale::~InUserLocale()
{
    if (before_ != nullptr)
        uselocale(before_);
}

std::string error_text(int error)
{
    return user_locale != nullptr ? strerror_l(error, user_locale) : strerror(error);
}

std::string fill_in(const char* pattern, std::initializer_list<std::string_view> values)
{
    const std::vector<std::string_view> value(values);
    std::string text;
    std::size_t next = 0;
    for (const char* at = pattern; *at != '\0'; ++at) {
        if (*at != '%') {
            text += *at;
            continue;
        }
        const char* spec = at + 1;
        if (*spec == '%') {
            text += '%';
            at = spec;
            continue;
        }
        std::size_t position = 0;
        const char* digits = spec;
        while (*digits >= '0' && *digits <= '9')
            position = position * 10 + static_cast<std::size_t>(*digits++ - '0');
        std::size_t index = next;
        if (digits != spec && *digits == '$' && position >= 1) {
            index = position - 1;
            spec = digits + 1;
        }
        if (*spec != 's' || index >= value.size()) {
            // Not a blank this function fills: kept as written.
            text += *at;
            continue;
        }
        text += value[index];
        next = index + 1;
        at = spec;
    }
    return text;
}

}  // namespace kivrande::tool
