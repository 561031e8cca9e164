#!/bin/sh
# The help of the tool and of every command, in the C locale and under
# ja_JP.UTF-8: no line wider than 80 display columns (kanji and kana take
# two), and the Japanese help of each names the same options as the English
# one, in the same order.
#   help_test.sh KIVRANDE PYTHON
# ja_JP.UTF-8 is compiled into a private LOCPATH, as in
# japanese_messages_test.sh; where it cannot be, the English help is still
# checked and the test reports itself skipped.
set -u
kivrande=$1
python=$2
locales=$(dirname "$kivrande")/locale
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset LC_ALL LC_MESSAGES LC_CTYPE LANGUAGE LANG

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The lines of FILE wider than 80 columns, each with its width. A line that
# is one path alone (the module's, which --help names) is as wide as where
# the tool is.
too_wide() {
  "$python" - "$1" <<'PYTHON'
import sys, unicodedata
for line in open(sys.argv[1], encoding="utf-8").read().splitlines():
    if line.strip().startswith("/") and " " not in line.strip():
        continue
    width = sum(0 if unicodedata.combining(c) else
                2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line)
    if width > 80:
        print(f"  {width}: {line}")
PYTHON
}

# The options FILE names, each once, in the order they first appear.
options() {
  grep -oE '(^|[^A-Za-z0-9_-])--?[a-z][a-z-]*' "$1" | sed -E 's/^[^-]+//' | awk '!seen[$0]++'
}

commands=$(LC_ALL=C "$kivrande" --help | sed -n '/^Commands:/,/^$/s/^  \([a-z][a-z]*\) .*/\1/p')
[ -n "$commands" ] || fail "no commands in kivrande --help"

mkdir "$work/locpath"
japanese=yes
if ! localedef -i ja_JP -f UTF-8 "$work/locpath/ja_JP.UTF-8" >"$work/localedef.log" 2>&1; then
  cat "$work/localedef.log"
  echo "note: localedef cannot compile ja_JP.UTF-8 (Debian package locales): English help only"
  japanese=
fi
ln -s "$(cd "$locales" && pwd)/ja_JP.eucJP" "$work/locpath/ja_JP.eucJP"

for command in "" $commands; do
  name="kivrande${command:+ $command} --help"
  # shellcheck disable=SC2086  # no command is no argument
  LC_ALL=C "$kivrande" $command --help >"$work/C" 2>&1 || fail "$name: exit status $?"
  wide=$(too_wide "$work/C")
  [ -z "$wide" ] || fail "$name, in C: lines wider than 80 columns:
$wide"
  [ -n "$japanese" ] || continue
  # shellcheck disable=SC2086
  LANG=ja_JP.UTF-8 LOCPATH=$work/locpath "$kivrande" $command --help >"$work/ja" 2>&1 ||
    fail "$name, in Japanese: exit status $?"
  cmp -s "$work/C" "$work/ja" && fail "$name: the help is not in Japanese under ja_JP.UTF-8"
  wide=$(too_wide "$work/ja")
  [ -z "$wide" ] || fail "$name, in Japanese: lines wider than 80 columns:
$wide"
  options "$work/C" >"$work/C.options"
  options "$work/ja" >"$work/ja.options"
  diff -u "$work/C.options" "$work/ja.options" >"$work/diff" ||
    fail "$name: the Japanese help names other options, or in another order, than the English:
$(sed 1,2d "$work/diff")"
done
[ "$status" -eq 0 ] && [ -z "$japanese" ] && exit 77
exit "$status"
