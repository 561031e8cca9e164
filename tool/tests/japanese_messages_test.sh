#!/bin/sh
# The tool's messages under ja_JP.UTF-8, as a Japanese user's terminal has
# it: usage errors read before the module's EUC-JP locale is set, and
# decoding errors and the system's own error texts reported after it, all
# in Japanese and in valid UTF-8.
#   japanese_messages_test.sh KIVRANDE
# ja_JP.UTF-8 is compiled here into a private LOCPATH beside the module's
# locale, so no system locale is needed; where the system has it too, the
# tool also runs without LOCPATH, finding its own locale tree itself.
set -u
kivrande=$1
locales=$(dirname "$kivrande")/locale
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset LC_ALL LC_MESSAGES LC_CTYPE LANGUAGE

mkdir "$work/locpath"
if ! localedef -i ja_JP -f UTF-8 "$work/locpath/ja_JP.UTF-8" >"$work/localedef.log" 2>&1; then
  cat "$work/localedef.log"
  echo "SKIP: localedef cannot compile ja_JP.UTF-8 (Debian package locales)"
  exit 77
fi
ln -s "$(cd "$locales" && pwd)/ja_JP.eucJP" "$work/locpath/ja_JP.eucJP"
LANG=ja_JP.UTF-8 LOCPATH=$work/locpath
export LANG LOCPATH

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# check DESCRIPTION WANTED_STATUS GOT_STATUS: stderr is the expected text.
check() {
  [ "$3" -eq "$2" ] || fail "$1: exit status $3, not $2"
  diff -u "$work/expected" "$work/stderr" || fail "$1: the message differs (above)"
  iconv -f UTF-8 -t UTF-8 "$work/stderr" >/dev/null 2>&1 || fail "$1: not valid UTF-8"
}

"$kivrande" frobnicate 2>"$work/stderr"
got=$?
cat >"$work/expected" <<'TEXT'
kivrande: 'frobnicate' というコマンドはありません
使い方: kivrande COMMAND [OPTION...] [FILE...]
'kivrande --help' を試してください。
TEXT
check "usage error" 2 "$got"

printf 'ok\n\377\n' | "$kivrande" fold -w 5 >/dev/null 2>"$work/stderr"
got=$?
cat >"$work/expected" <<'TEXT'
kivrande: (標準入力):2:1: 不正な UTF-8 のバイト列 FF があります
TEXT
check "decoding error" 1 "$got"

# The system's texts for errno come from glibc's own Japanese catalogue.
"$kivrande" fold -w 10 "$work/nonexistent" 2>"$work/stderr"
got=$?
printf 'kivrande: %s: そのようなファイルやディレクトリはありません\n' "$work/nonexistent" >"$work/expected"
check "a file that does not open" 1 "$got"

"$kivrande" fold -w 10 "$work" 2>"$work/stderr"
got=$?
printf 'kivrande: %s: ディレクトリです\n' "$work" >"$work/expected"
check "a directory" 1 "$got"

if [ -w /dev/full ]; then
  echo ok | "$kivrande" fold -w 10 >/dev/full 2>"$work/stderr"
  got=$?
  cat >"$work/expected" <<'TEXT'
kivrande: 書き込みエラー: デバイスに空き領域がありません
TEXT
  check "a write error" 1 "$got"
fi

if locale -a 2>/dev/null | grep -qx 'ja_JP\.utf8'; then
  env -u LOCPATH "$kivrande" fold -w 10 "$work/nonexistent" 2>"$work/stderr"
  got=$?
  printf 'kivrande: %s: そのようなファイルやディレクトリはありません\n' "$work/nonexistent" >"$work/expected"
  check "a file that does not open, the tool's own LOCPATH" 1 "$got"
else
  echo "note: the system has no ja_JP.UTF-8 locale; the case without LOCPATH did not run"
fi
exit "$status"
