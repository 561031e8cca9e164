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
