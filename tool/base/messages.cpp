/*
 * Holds one copy of the user's locale, made once, and reads the codeset, error texts and thread
 * locale from it; without it, the current locale serves.
 */
#include "messages.h"

#include <langinfo.h>
#include <locale.h>
#include <string.h>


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
    // Null where nothing was switched; otherwise the thread returns to the locale it had before.
    if (before_ != nullptr)
        uselocale(before_);
}

std::string error_text(int error)
{
    return user_locale != nullptr ? strerror_l(error, user_locale) : strerror(error);
}

}  // namespace kivrande::tool
