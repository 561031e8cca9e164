#!/usr/bin/env bash
# The message catalogue of the kivrande command and of the host layer, made
# from their sources (the tool's layers, tool/*/, and host/*.cpp; not the
# tests nor the build's own programs, tool/gen/).
#   po/catalogue.sh pot     writes po/kivrande.pot
#   po/catalogue.sh check   fails when a message of the sources is missing
#                           from a po/LANGUAGE.po, untranslated or fuzzy
#                           there, or when a string of two or more English
#                           words is not marked for translation at all
# A string that is no message (a name, a format of the tool's output) and
# still reads as words goes into po/not-messages.txt, one a line, quoted as
# this script prints it.
set -euo pipefail
cd "$(dirname "$0")/.."

# The programs that make sources at build time (tool/gen/) talk to the
# build, not to users.
sources=()
for source in tool/*/*.cpp tool/*/*.h host/*.cpp; do
  [[ $source == tool/gen/* || $source == tool/tests/* ]] || sources+=("$source")
done
keywords=(--keyword=_ --keyword=N_ --keyword=ngettext:1,2 --keyword=dgettext:2)
xgettext_common=(--language=C++ --from-code=UTF-8 --package-name=kivrande
                 --no-location --sort-output)

# The msgids of a catalogue on standard input, each on one line as written
# in the source ("\n" for a newline), without the header.
msgids() {
  awk '/^msgid(_plural)? / { if (inside && id != "\"\"") print id
                             id = substr($0, index($0, "\"")); inside = 1; next }
       inside && /^"/ { id = substr(id, 1, length(id) - 1) substr($0, 2); next }
       inside { if (id != "\"\"") print id; inside = 0 }'
}

case "${1:-}" in
  pot)
    xgettext "${xgettext_common[@]}" "${keywords[@]}" \
      --package-version="$(sed -n 's/^#define KIVRANDE_VERSION_[A-Z]* \([0-9]*\)$/\1/p' \
                             include/kivrande/kivrande.h | paste -sd.)" \
      -o po/kivrande.pot "${sources[@]}"
    ;;
  check)
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    xgettext "${xgettext_common[@]}" "${keywords[@]}" -o "$work/marked.pot" "${sources[@]}"
    status=0
    for po in po/*.po; do
      msgmerge --quiet --no-fuzzy-matching --no-wrap -o "$work/merged.po" "$po" "$work/marked.pot"
      for kind in untranslated only-fuzzy; do
        msgattrib --"$kind" --no-obsolete --no-wrap "$work/merged.po" | msgids | sed 's/^/  /' >"$work/lacking"
        if [[ -s $work/lacking ]]; then
          cat "$work/lacking"
          echo "FAIL: $po: the messages above are ${kind#only-} there"
          status=1
        fi
      done
    done
    # Every literal of the sources, less those marked: what is left and
    # reads as English words was forgotten.
    xgettext "${xgettext_common[@]}" --extract-all --no-wrap -o "$work/all.pot" "${sources[@]}" 2>/dev/null
    msgids <"$work/marked.pot" >"$work/marked"
    msgids <"$work/all.pot" | grep -vxF -f "$work/marked" |
      grep -E '[A-Za-z]{2,}[,:;]? [a-z]{2,}' | grep -vxF -f po/not-messages.txt >"$work/forgotten" || true
    if [[ -s $work/forgotten ]]; then
      sed 's/^/  /' "$work/forgotten"
      echo "FAIL: the strings above read as messages and are not marked with _() or N_()"
      echo "      (or, where they are no message, belong in po/not-messages.txt)"
      status=1
    fi
    ((status == 0)) && echo "catalogue: every message is marked and translated in $(echo po/*.po)"
    exit "$status"
    ;;
  *)
    echo "usage: po/catalogue.sh pot|check" >&2
    exit 2
    ;;
esac
