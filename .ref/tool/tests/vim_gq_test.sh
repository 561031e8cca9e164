#!/bin/sh
# Reflows a Japanese text through real Vim, with the tool as 'formatprg' and
# gq over the whole buffer, as a user sets it up: what Vim writes back must
# be the rows the tool gives on its own and the rows checked by eye.
#   vim_gq_test.sh KIVRANDE INPUT EXPECTED_AT_20_COLUMNS
set -eu
kivrande=$1 input=$2 expected=$3
skipped=77

if ! command -v vim >/dev/null 2>&1; then
  echo "SKIPPED: no vim on PATH (Debian package vim)"
  exit "$skipped"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$input" "$work/buffer.txt"

# Vim's Ex mode needs spaces in an option value escaped with a backslash.
formatprg=$(printf '%s fill -w 20' "$kivrande" | sed 's/ /\\ /g')
LANG=C.UTF-8 LC_ALL=C.UTF-8 vim -es -u NONE -i NONE -N \
  -c "set formatprg=$formatprg" -c 'normal gggqG' -c 'wq' \
  "$work/buffer.txt" </dev/null

"$kivrande" fill -w 20 <"$input" >"$work/tool.txt"

status=0
if ! diff -u "$work/tool.txt" "$work/buffer.txt"; then
  echo "FAIL: Vim's gq differs from kivrande fill -w 20 (above)"
  status=1
fi
if ! diff -u "$expected" "$work/buffer.txt"; then
  echo "FAIL: Vim's gq differs from $expected (above)"
  status=1
fi
exit "$status"
