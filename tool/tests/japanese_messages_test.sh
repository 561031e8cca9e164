#!/bin/sh
# The tool's messages under a Japanese locale, from the catalog in the build
# tree: a usage error, read before the module's EUC-JP locale is set, and a
# decoding error, reported after it, both in the user's UTF-8.
#   japanese_messages_test.sh KIVRANDE
set -u
kivrande=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset LC_ALL LC_MESSAGES LC_CTYPE
LANG=C.UTF-8 LANGUAGE=ja
export LANG LANGUAGE

status=0
expect() {  # DESCRIPTION WANTED_STATUS GOT_STATUS EXPECTED_STDERR_FILE
  if [ "$3" -ne "$2" ]; then
    echo "FAIL: $1: exit status $3, not $2"
    status=1
  fi
  if ! diff -u "$4" "$work/stderr"; then
    echo "FAIL: $1: the message differs (above)"
    status=1
  fi
}

"$kivrande" frobnicate 2>"$work/stderr"
got=$?
cat >"$work/expected" <<'TEXT'
kivrande: 'frobnicate' というコマンドはありません
使い方: kivrande COMMAND [OPTION...] [FILE...]
'kivrande --help' を試してください。
TEXT
expect "usage error" 2 "$got" "$work/expected"

printf 'ok\n\377\n' | "$kivrande" fold -w 5 >/dev/null 2>"$work/stderr"
got=$?
cat >"$work/expected" <<'TEXT'
kivrande: (標準入力):2:1: 不正な UTF-8 のバイト列 FF があります
TEXT
expect "decoding error" 1 "$got" "$work/expected"
exit "$status"
