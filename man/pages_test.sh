#!/usr/bin/env bash
# The manual pages against the command: every option that a --help names is
# in every page, each page renders through man without a warning at the
# width of a terminal, and the translations have the English page's
# sections.
#   man/pages_test.sh KIVRANDE ENGLISH_PAGE [TRANSLATED_PAGE...]
set -uo pipefail
kivrande=${1:?usage: pages_test.sh KIVRANDE ENGLISH_PAGE [TRANSLATED_PAGE...]}
english=${2:?usage: pages_test.sh KIVRANDE ENGLISH_PAGE [TRANSLATED_PAGE...]}
command -v man >/dev/null || { echo "SKIP: no man (Debian package man-db)"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The help is read in the C locale, whose words ("Commands:") are known.
LC_ALL=C "$kivrande" --help >"$work/help"
commands=$(sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p' "$work/help")
[[ -n $commands ]] || { echo "FAIL: no commands in kivrande --help"; exit 1; }
for command in $commands; do
  LC_ALL=C "$kivrande" "$command" --help >>"$work/help"
done
options=$(grep -oE '(^|[[ ,])--?[a-z][a-z-]*' "$work/help" | sed 's/^[[ ,]//' | sort -u)

status=0
for page in "$@"; do
  [[ $page == "$kivrande" ]] && continue
  LANG=C.UTF-8 LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" >"$work/text" 2>"$work/warnings"
  if [[ -s $work/warnings ]]; then
    sed 's/^/  /' "$work/warnings"
    echo "FAIL: $page: man warns (above)"
    status=1
  fi
  for option in $options; do
    grep -qE -- "(^|[^-a-z])$option([^-a-z]|\$)" "$work/text" ||
      { echo "FAIL: $page does not name $option, which --help does"; status=1; }
  done
  if [[ $page != "$english" ]] && [[ $(grep -c '^\.SH' "$page") != $(grep -c '^\.SH' "$english") ]]; then
    echo "FAIL: $page has $(grep -c '^\.SH' "$page") sections, $english $(grep -c '^\.SH' "$english")"
    status=1
  fi
done
((status == 0)) && echo "manual pages: $(echo "$options" | wc -l) options, in each of ${*:2}"
exit "$status"
