#!/usr/bin/env bash
# The manual pages against the command: every option that a --help names is
# in every page; each page renders through man without a warning at the
# width of a terminal in a UTF-8 locale, in the C locale and with no locale
# set at all (as on a bare root), with a NAME line that says what the tool
# does; the English page writes every character beyond ASCII in a form that
# the C locale's ASCII device shows; a character that EUC-JP lacks (a man in
# an EUC-JP locale would transliterate it) carries its code point; and the
# translations have the English page's sections.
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
fail() {
  echo "FAIL: $*"
  status=1
}

# render PAGE NAME [VARIABLE=VALUE...]: the page as man shows it in that
# environment, into $work/NAME, and a failure where man warns or the NAME
# line lacks a description.
render() {
  local page=$1 name=$2
  shift 2
  env -u LANG -u LC_ALL -u LC_CTYPE -u LC_MESSAGES -u LANGUAGE MANWIDTH=80 "$@" \
    man --warnings -l "$page" >"$work/$name" 2>"$work/warnings"
  if [[ -s $work/warnings ]]; then
    head -n 5 "$work/warnings" | sed 's/^/  /'
    fail "$page, ${*:-no locale}: man warns, $(wc -l <"$work/warnings") lines (the first above)"
  fi
  # The line after the first heading, NAME's (the page's header comes before it).
  local title
  title=$(awk '/^[^ ]/ && ++unindented == 2 { getline; sub(/^ +/, ""); print; exit }' "$work/$name")
  [[ $title =~ ^kivrande\ -\ .*[^[:space:]] && $title != "kivrande - kivrande" ]] ||
    fail "$page, ${*:-no locale}: the NAME line is '$title'"
}

for page in "$@"; do
  [[ $page == "$kivrande" ]] && continue
  render "$page" utf8 LANG=C.UTF-8
  render "$page" ascii LANG=C
  render "$page" unset
  for option in $options; do
    grep -qE -- "(^|[^-a-z])$option([^-a-z]|\$)" "$work/utf8" ||
      fail "$page does not name $option, which --help does"
  done
  # Each character beyond ASCII that EUC-JP lacks, with its code point
  # after it: "① (U+2460)".
  for char in $(LC_ALL=C.UTF-8 grep -oP '[^\x00-\x7F]' "$work/utf8" | LC_ALL=C.UTF-8 sort -u); do
    printf '%s' "$char" | iconv -f UTF-8 -t EUC-JP >/dev/null 2>&1 && continue
    code=$(LC_ALL=C.UTF-8 printf 'U+%04X' "'$char")
    LC_ALL=C.UTF-8 grep -qP "\Q$char\E+ +\(\Q$code\E[ )]" "$work/utf8" ||
      fail "$page: $char, which EUC-JP lacks, is without its code point ($code) after it"
  done
  if [[ $page != "$english" ]] && [[ $(grep -c '^\.SH' "$page") != $(grep -c '^\.SH' "$english") ]]; then
    fail "$page has $(grep -c '^\.SH' "$page") sections, $english $(grep -c '^\.SH' "$english")"
  fi
done

# In the English page, what is beyond ASCII is the first form of a
# \*[chars "CHARACTERS" "ASCII FORM"], whose second is ASCII.
LC_ALL=C.UTF-8 sed -E 's/\\\*\[chars "[^"]*" "([^"]*)"\]/\1/g' "$english" |
  LC_ALL=C.UTF-8 grep -nP '[^\x00-\x7F]' >"$work/beyond" &&
  fail "$english: characters beyond ASCII outside \\*[chars ...]:
$(sed 's/^/  /' "$work/beyond")"

((status == 0)) && echo "manual pages: $(echo "$options" | wc -l) options, in each of ${*:2}"
exit "$status"
