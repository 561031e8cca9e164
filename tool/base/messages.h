// The tool's messages for the user: English in the source, translated
// through gettext under the user's locale.
#pragma once

#include "fill_in.h"

#include <libintl.h>
#include <locale.h>

#include <string>
#include <string_view>

// gettext's own names for these, which xgettext looks for.
#define _(text) gettext(text)  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
// Marks a text for translation where it is defined; _() translates it where used.
#define N_(text) text

namespace kivrande::tool {

// The blanks of a message filled in as the host layer fills its own.
using kivrande::append_filled_in;
using kivrande::fill_in;

// Keeps the user's locale as it is now, before the module's locale becomes
// LC_CTYPE, for error_text. Call once, right after the user's locale is set.
void keep_user_locale();

// The encoding of the user's locale, which the messages are written in.
std::string user_codeset();

// While it lives, the system's texts for this thread, the dynamic loader's
// reasons among them, come in the user's language and encoding, not in the
// module's EUC-JP. Nothing of the module's may be called meanwhile: it
// answers under the thread's LC_CTYPE locale.
class InUserLocale {
public:
    InUserLocale();
    ~InUserLocale();
    InUserLocale(const InUserLocale&) = delete;
    InUserLocale& operator=(const InUserLocale&) = delete;

private:
    locale_t before_;
};

// The system's text for an errno value in the user's language and encoding:
// strerror would give it in the module's EUC-JP.
std::string error_text(int error);

}  // namespace kivrande::tool
