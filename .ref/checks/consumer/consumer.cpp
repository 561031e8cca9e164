// A program that uses an installed kivrande as its users would: through the
// host layer it loads the installed module under the installed locale, and
// prints the word class of あ and how strongly あ binds to a 。 after it.
#include <kivrande/host.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <exception>

int main()
{
    // The module asks the LC_CTYPE locale for its classes, and that locale
    // lives in a tree of its own, not among the system's locales.
    setenv("LOCPATH", KIVRANDE_LOCPATH, 1);
    if (std::setlocale(LC_CTYPE, KIVRANDE_LOCALE_NAME) == nullptr) {
        std::fprintf(stderr, "consumer: no locale %s in %s\n", KIVRANDE_LOCALE_NAME,
                     KIVRANDE_LOCPATH);
        return 1;
    }
    try {
        const kivrande::host::Module module(KIVRANDE_MODULE);
        std::printf("%d %d\n", module.wdchkind(L'\u3042'),
                    module.wdbindf(L'\u3042', L'\u3002', 0));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "consumer: %s\n", error.what());
        return 1;
    }
}
