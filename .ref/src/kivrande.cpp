// Word rules of a Japanese EUC-JP locale. Plain functions over file-scope
// static data: no heap, no exceptions, nothing but libc. Every conversion and
// every class test goes to the host's locale services, under the locale that
// is current at the time of the call.

#include <kivrande/kivrande.h>

#include <limits.h>
#include <locale.h>
#include <pthread.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <wctype.h>

#define KIVRANDE_EXPORT extern "C" __attribute__((visibility("default")))

// Built-in lists, EUC-JP bytes; the locale decides their wide values.
static const char itol_dflt[128] =  // may not begin a line
    "\xA1\xA2\xA1\xA3\xA1\xA5\xA1\xB9\xA1\xD9\xA1\xD7\xA1\xAA\xA1\xA9"  // 、。．々』」！？
    "\xA1\xCB\xA1\xCF\xA1\xD1\xA1\xA4\xA1\xA7\xA1\xA8\xA1\xCD\xA1\xD3"  // ）］｝，：；〕〉
    "\xA1\xD5\xA1\xDB\xA1\xC7\xA1\xC9"                                  // 》】’”
    "\xA4\xA1\xA4\xA3\xA4\xA5\xA4\xA7\xA4\xA9\xA4\xE3\xA4\xE5\xA4\xE7"  // ぁぃぅぇぉゃゅょ
    "\xA4\xC3"                                                          // っ
    "\xA5\xA1\xA5\xA3\xA5\xA5\xA5\xA7\xA5\xA9\xA5\xE3\xA5\xE5\xA5\xE7"  // ァィゥェォャュョ
    "\xA5\xC3\xA1\xBC";                                                 // ッー
static const char ieol_dflt[128] =  // may not end a line
    "\xA1\xD8\xA1\xD6\xA1\xCA\xA1\xCE\xA1\xD0\xA1\xDA\xA1\xA6\xA1\xC8"  // 『「（［｛【・“
    "\xA1\xCC\xA1\xD2\xA1\xD4\xA1\xEF\xA1\xF0\xA1\xF2\xA1\xF8\xA1\xF7"  // 〔〈《￥＄£§＠
    "\xA1\xC6";                                                         // ‘
static const char punct_dflt[7] = "\xA1\xA2\xA1\xA3";  // 、。 bind weakly after
static const char x0208_special_kana[4] = "\xA1\xBC";  // ー, the prolonged sound mark

static int initialized;
static pthread_once_t initialization = PTHREAD_ONCE_INIT;
static int conservative_edit;
static wchar_t delimiter_buffer[2];
static wchar_t special_kana;
static wchar_t ctype_punct[8];
static wchar_t ctype_itol[128];
static wchar_t ctype_ieol[128];
static int itol_length;  // entries before the terminator, which bound
static int ieol_length;  // the scans of the lists

// MC_FILLER is copied, so that a host that later changes or removes the
// variable cannot leave us reading released text. No character is longer
// than MB_LEN_MAX bytes, so the copy always holds the whole first one.
static char filler_text[MB_LEN_MAX + 1];
static const char *multicolumn_filler;  // null: MC_FILLER was unset

static const wchar_t default_filler = L'~';

// Longest LC_CTYPE name for which the list variables are still looked up;
// a cut name could match another locale's variable, so longer ones count
// as unset instead.
enum { locale_name_max = 255 };

// Returns the number of characters converted.
static int convert_list(wchar_t *list, const char *source, int limit)
{
    int count = 0;
    while (count < limit && *source != '\0') {
        wchar_t wc;  // a failed mbtowc may still write its destination
        int length = mbtowc(&wc, source, MB_CUR_MAX);
        if (length <= 0)
            break;
        list[count++] = wc;
        source += length;
    }
    list[count] = 0;
    return count;
}

static const char *list_source(const char *prefix, const char *built_in)
{
    char name[sizeof "CTYPE_ITOL." - 1 + locale_name_max + 1];
    const char *locale_name = setlocale(LC_CTYPE, nullptr);
    if (strlen(prefix) + strlen(locale_name) >= sizeof name)
        return built_in;
    strcpy(name, prefix);
    strcat(name, locale_name);
    const char *value = getenv(name);
    return value != nullptr ? value : built_in;
}

static void _init(void)
{
    wchar_t mark;
    if (mbtowc(&mark, x0208_special_kana, MB_CUR_MAX) > 0)  // INIT1
        special_kana = mark;

    if (getenv("MB_CONSERVATIVE_EDIT") != nullptr)  // INIT2
        conservative_edit = 1;

    if (const char *filler = getenv("MC_FILLER")) {  // INIT3
        for (size_t i = 0; i < MB_LEN_MAX && filler[i] != '\0'; ++i)
            filler_text[i] = filler[i];
        multicolumn_filler = filler_text;
    }

    itol_length = convert_list(ctype_itol, list_source("CTYPE_ITOL.", itol_dflt), 127);  // INIT4
    ieol_length = convert_list(ctype_ieol, list_source("CTYPE_IEOL.", ieol_dflt), 127);  // INIT5
    convert_list(ctype_punct, punct_dflt, 7);  // INIT6

    __atomic_store_n(&initialized, 1, __ATOMIC_RELEASE);  // INIT7
}

static void ensure_initialized(void)
{
    if (__atomic_load_n(&initialized, __ATOMIC_ACQUIRE) == 0)
        pthread_once(&initialization, _init);
}

static bool is_ascii(wchar_t wc)
{
    return (static_cast<uint32_t>(wc) & ~UINT32_C(0x7F)) == 0;
}

// A line list is scanned in whole blocks of slots up to its terminator,
// with no exit at a match: the slots after the terminator are 0 as well, so
// running on to the end of a block answers as a scan to the terminator
// would, and each block compiles to a straight run of vector compares or-ed
// together as masks. 0 itself is never a member.
enum { scan_block = 32 };
static_assert(sizeof ctype_itol / sizeof ctype_itol[0] % scan_block == 0 &&
                  sizeof ctype_ieol / sizeof ctype_ieol[0] % scan_block == 0,
              "a block never reaches past a line list");

static bool line_list_holds(const wchar_t *list, int length, wchar_t wc)
{
    unsigned matched = 0;
    for (int block = 0; block < length; block += scan_block)
        for (int slot = block; slot < block + scan_block; ++slot)
            matched |= list[slot] == wc ? ~0u : 0u;
    return matched != 0 && wc != 0;
}

static bool punct_list_holds(wchar_t wc)
{
    for (const wchar_t *entry = ctype_punct; *entry != 0; ++entry)
        if (*entry == wc)
            return true;
    return false;
}

// The descriptor is asked for anew at every test: the locale may have
// changed since the last one.
static bool in_class(wchar_t wc, const char *name)
{
    return iswctype(static_cast<wint_t>(wc), wctype(name)) != 0;
}

static wchar_t *delimit_with_space(void)
{
    delimiter_buffer[0] = L' ';
    delimiter_buffer[1] = 0;
    return delimiter_buffer;
}

static wchar_t *delimit_with_nothing(void)
{
    delimiter_buffer[0] = 0;
    return delimiter_buffer;
}

KIVRANDE_EXPORT int _wdchkind_(wchar_t wc)
{
    ensure_initialized();

    if (is_ascii(wc)) {  // CLASS1
        if (iswalpha(static_cast<wint_t>(wc)))
            return KIVRANDE_CLASS_ASCII_WORD;
        return iswdigit(static_cast<wint_t>(wc)) || wc == L'_' ? KIVRANDE_CLASS_ASCII_WORD
                                                               : KIVRANDE_CLASS_OTHER;
    }

    if (in_class(wc, "vdc"))  // CLASS2
        return KIVRANDE_CLASS_SUPPLEMENTARY;

    if (in_class(wc, "jisx0208")) {  // CLASS3
        if (wc == special_kana)
            return KIVRANDE_CLASS_KATAKANA;
        if (in_class(wc, "jspecial"))
            return KIVRANDE_CLASS_OTHER;
        if (in_class(wc, "jalpha"))
            return KIVRANDE_CLASS_FULLWIDTH_ALNUM;
        if (in_class(wc, "jdigit"))
            return KIVRANDE_CLASS_FULLWIDTH_ALNUM;
        if (in_class(wc, "jhira"))
            return KIVRANDE_CLASS_HIRAGANA;
        if (in_class(wc, "jkata"))
            return KIVRANDE_CLASS_KATAKANA;
        if (in_class(wc, "jgreek"))
            return KIVRANDE_CLASS_GREEK;
        if (in_class(wc, "jrussian"))
            return KIVRANDE_CLASS_OTHER;
        if (in_class(wc, "line"))
            return KIVRANDE_CLASS_BOX_DRAWING;
        return KIVRANDE_CLASS_KANJI;
    }

    if (in_class(wc, "jisx0201r"))  // CLASS4
        return KIVRANDE_CLASS_HALFWIDTH_KATAKANA;
    if (in_class(wc, "jisx0212"))  // CLASS5
        return KIVRANDE_CLASS_SUPPLEMENTARY;
    if (in_class(wc, "udc"))  // CLASS6
        return KIVRANDE_CLASS_USER_DEFINED;
    return KIVRANDE_CLASS_OTHER;  // CLASS7
}

KIVRANDE_EXPORT int _wdbindf_(wchar_t c1, wchar_t c2, int type)
{
    ensure_initialized();

    if (conservative_edit && type == 2)  // BIND1
        return KIVRANDE_BIND_NEVER;
    if (is_ascii(c1) && is_ascii(c2))  // BIND2
        return KIVRANDE_BIND_NEVER;
    if (line_list_holds(ctype_itol, itol_length, c2) ||  // BIND3
        line_list_holds(ctype_ieol, ieol_length, c1))
        return KIVRANDE_BIND_NEVER;
    if (punct_list_holds(c1))  // BIND4
        return KIVRANDE_BIND_WEAK;
    return KIVRANDE_BIND_NORMAL;  // BIND5
}

KIVRANDE_EXPORT wchar_t *_wddelim_(wchar_t c1, wchar_t c2, int type)
{
    ensure_initialized();

    if (conservative_edit && type == 2)  // DELIM1
        return delimit_with_space();
    if (line_list_holds(ctype_itol, itol_length, c1) ||  // DELIM2
        line_list_holds(ctype_ieol, ieol_length, c2))
        return delimit_with_nothing();
    if (c1 == L'\n')  // DELIM3
        return delimit_with_nothing();
    if (is_ascii(c1) || is_ascii(c2))  // DELIM4
        return delimit_with_space();
    if (in_class(c1, "jisx0201r") || in_class(c2, "jisx0201r"))  // DELIM5
        return delimit_with_space();
    return delimit_with_nothing();  // DELIM6
}

KIVRANDE_EXPORT wchar_t _mcfiller_(void)
{
    ensure_initialized();

    if (multicolumn_filler == nullptr)  // FILL1
        return default_filler;
    wchar_t candidate;  // FILL2
    if (mbtowc(&candidate, multicolumn_filler, MB_CUR_MAX) <= 0)
        candidate = default_filler;
    return iswprint(static_cast<wint_t>(candidate)) ? candidate : default_filler;
}
