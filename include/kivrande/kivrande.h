/* Word rules of a Japanese EUC-JP locale, as entry points that a host C
 * library looks up by name and calls.
 *
 * The module builds its state once per process, on the first call of any
 * entry point, from the environment and the LC_CTYPE locale current at that
 * moment:
 *   MB_CONSERVATIVE_EDIT           present at all: conservative editing on
 *   MC_FILLER                      first character: the multicolumn filler
 *   CTYPE_ITOL.<LC_CTYPE name>     characters that may not begin a line
 *   CTYPE_IEOL.<LC_CTYPE name>     characters that may not end a line
 * Later changes of the environment do not reach it.
 *
 * Threads: the first call may come from any number of threads at once; the
 * state is built exactly once. After that _wdchkind_, _wdbindf_ and
 * _mcfiller_ only read it and may be called from any number of threads.
 * _wddelim_ writes its answer into one static buffer: callers on several
 * threads must serialise each call of _wddelim_ together with their reading
 * of the answer.
 */
#ifndef KIVRANDE_H
#define KIVRANDE_H

#include <wchar.h>

/* The version of this interface and of the module that implements it. */
#define KIVRANDE_VERSION_MAJOR 0
#define KIVRANDE_VERSION_MINOR 1
#define KIVRANDE_VERSION_PATCH 0

/* The most characters the module keeps of a line list, CTYPE_ITOL.<locale>
 * or CTYPE_IEOL.<locale>; it drops the rest. */
#define KIVRANDE_LIST_MAX 127

/* The longest LC_CTYPE name, in bytes, for which the module looks the list
 * variables up. A longer name could be cut to another locale's, so for it
 * the variables count as unset and the built-in lists hold. */
#define KIVRANDE_LOCALE_NAME_MAX 255

/* The LC_CTYPE classes _wdchkind_ tests a character for, through wctype and
 * iswctype, in the order it tests them: a locale for the module defines all
 * thirteen. locale/gen_locale.py reads the names from here. */
#define KIVRANDE_CTYPE_VDC "vdc"            /* vendor-defined characters */
#define KIVRANDE_CTYPE_JISX0208 "jisx0208"  /* JIS X 0208, and within it: */
#define KIVRANDE_CTYPE_JSPECIAL "jspecial"  /*   symbols and punctuation */
#define KIVRANDE_CTYPE_JALPHA "jalpha"      /*   full-width Latin letters */
#define KIVRANDE_CTYPE_JDIGIT "jdigit"      /*   full-width digits */
#define KIVRANDE_CTYPE_JHIRA "jhira"        /*   hiragana */
#define KIVRANDE_CTYPE_JKATA "jkata"        /*   katakana */
#define KIVRANDE_CTYPE_JGREEK "jgreek"      /*   Greek */
#define KIVRANDE_CTYPE_JRUSSIAN "jrussian"  /*   Cyrillic */
#define KIVRANDE_CTYPE_LINE "line"          /*   box drawing */
#define KIVRANDE_CTYPE_JISX0201R "jisx0201r"  /* JIS X 0201 half-width katakana */
#define KIVRANDE_CTYPE_JISX0212 "jisx0212"  /* JIS X 0212 */
#define KIVRANDE_CTYPE_UDC "udc"            /* user-defined characters */
/* All of them, in that order, for an initializer. */
#define KIVRANDE_CTYPE_CLASSES                                                  \
    KIVRANDE_CTYPE_VDC, KIVRANDE_CTYPE_JISX0208, KIVRANDE_CTYPE_JSPECIAL,       \
        KIVRANDE_CTYPE_JALPHA, KIVRANDE_CTYPE_JDIGIT, KIVRANDE_CTYPE_JHIRA,     \
        KIVRANDE_CTYPE_JKATA, KIVRANDE_CTYPE_JGREEK, KIVRANDE_CTYPE_JRUSSIAN,   \
        KIVRANDE_CTYPE_LINE, KIVRANDE_CTYPE_JISX0201R, KIVRANDE_CTYPE_JISX0212, \
        KIVRANDE_CTYPE_UDC

#ifdef __cplusplus
extern "C" {
#endif

/* The word classes that _wdchkind_ answers. */
enum kivrande_word_class {
    KIVRANDE_CLASS_OTHER = 0,              /* everything not below */
    KIVRANDE_CLASS_ASCII_WORD = 1,         /* ASCII letters, digits and "_" */
    KIVRANDE_CLASS_FULLWIDTH_ALNUM = 2,    /* full-width letters and digits */
    KIVRANDE_CLASS_HIRAGANA = 3,
    KIVRANDE_CLASS_KATAKANA = 4,           /* with the prolonged sound mark */
    KIVRANDE_CLASS_KANJI = 5,
    KIVRANDE_CLASS_GREEK = 6,
    KIVRANDE_CLASS_BOX_DRAWING = 7,
    KIVRANDE_CLASS_HALFWIDTH_KATAKANA = 8,
    KIVRANDE_CLASS_SUPPLEMENTARY = 9,      /* vendor-defined and JIS X 0212 */
    KIVRANDE_CLASS_USER_DEFINED = 10
};

/* The binding strengths that _wdbindf_ answers, the larger the stronger. */
enum kivrande_binding {
    KIVRANDE_BIND_WEAK = 2,    /* after Japanese punctuation */
    KIVRANDE_BIND_NORMAL = 4,  /* a line may break here */
    KIVRANDE_BIND_NEVER = 6    /* a line never breaks here */
};

/* Word class of wc, one of enum kivrande_word_class. */
int _wdchkind_(wchar_t wc);

/* The `type` of _wdbindf_ and _wddelim_: what the host asks for. A request
 * of type KIVRANDE_TYPE_CONSERVATIVE is one made under conservative editing:
 * with MB_CONSERVATIVE_EDIT set, every pair then binds at KIVRANDE_BIND_NEVER
 * and is joined with L" ". Any other type, and type 2 without the variable,
 * is answered by the word rules alone. */
enum kivrande_type {
    KIVRANDE_TYPE_CONSERVATIVE = 2
};

/* How strongly c1 binds to the c2 after it, one of enum kivrande_binding. */
int _wdbindf_(wchar_t c1, wchar_t c2, int type);

/* What to put between c1 and c2 where two lines are joined: L" " or L"".
 * The answer lives in a static buffer, the same address on every call, and
 * holds until the next call of _wddelim_; neither free nor write it. */
wchar_t *_wddelim_(wchar_t c1, wchar_t c2, int type);

/* The character with which to fill the place of a multicolumn character:
 * the first character of MC_FILLER where it is printable, else L'~'. */
wchar_t _mcfiller_(void);

#ifdef __cplusplus
}
#endif

#endif
