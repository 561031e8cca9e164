#!/bin/sh
# check as real Vim's 'makeprg': after :make, the cursor is on the character
# at fault of each finding in turn, :cnext after :cnext, in a UTF-8 file and
# in an EUC-JP one, which Vim holds in UTF-8, as the columns count.
#   check_vim_test.sh KIVRANDE TEXT EXPECTED
# EXPECTED has a line per finding of check -w 40 TEXT: its line number and
# the character at fault.
set -u
kivrande=$1 text=$2 expected=$3
if ! command -v vim >/dev/null 2>&1; then
  echo "SKIPPED: no vim on PATH (Debian package vim)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# landed FILE ENCODING: where :make and each :cnext put the cursor, a line
# each: its line number and the character under it.
landed() {
  file=$1 encoding=$2
  # Vim's Ex mode needs spaces in an option value escaped with a backslash.
  makeprg=$(printf '%s check -e %s -w 40 %%' "$kivrande" "$encoding" | sed 's/ /\\ /g')
  # The file is read in its encoding before the first -c runs; the
  # findings go to the error file alone, not through tee to the terminal.
  LANG=C.UTF-8 LC_ALL=C.UTF-8 vim -es -u NONE -i NONE -N \
    --cmd "set encoding=utf-8 fileencodings=$encoding" \
    -c "set makeprg=$makeprg shellpipe=>%s\\ 2>&1" \
    -c 'silent make' \
    -c 'let landed = []' \
    -c 'while 1 | call add(landed, line(".") . " " . matchstr(getline("."), "\\%" . col(".") . "c.")) | try | silent cnext | catch | break | endtry | endwhile' \
    -c "call writefile(landed, '$work/landed')" \
    -c 'qa!' "$file" </dev/null
}

cp "$text" "$work/faults.txt"
landed "$work/faults.txt" utf-8
diff -u "$expected" "$work/landed" || { echo "FAIL: UTF-8: where :cnext lands differs (above)"; status=1; }

iconv -f UTF-8 -t EUC-JP "$text" >"$work/faults.eucjp.txt" || exit 1
landed "$work/faults.eucjp.txt" euc-jp
diff -u "$expected" "$work/landed" || { echo "FAIL: EUC-JP: where :cnext lands differs (above)"; status=1; }
exit "$status"
