#!/bin/sh
# check over a text with a fault of every rule planted in it: each is found
# at its line and column, and nothing else is, with and without --phrases,
# and in EUC-JP as in UTF-8 (the columns count UTF-8's bytes either way).
# The EUC-JP text is made here from the UTF-8 one.
#   check_faults_test.sh KIVRANDE TEXT EXPECTED PHRASES_EXPECTED
set -u
kivrande=$1
text=$2
expected=$3
phrases_expected=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
# found DESCRIPTION EXPECTED ARGUMENT...: check with the arguments, each
# finding as LINE:COLUMN: RULE, against EXPECTED; status 1 as it has found.
found() {
  description=$1
  wanted=$2
  shift 2
  LC_ALL=C "$kivrande" check -w 40 "$@" >"$work/out" 2>"$work/err"
  got=$?
  [ "$got" -eq 1 ] || { echo "FAIL: $description: exit status $got, not 1"; status=1; }
  sed -E 's/^[^:]*:([0-9]+:[0-9]+: [a-z]+): .*/\1/' "$work/out" >"$work/found"
  diff -u "$wanted" "$work/found" || { echo "FAIL: $description: the findings differ (above)"; status=1; }
  count=$(wc -l <"$wanted")
  grep -q "^kivrande: $count findings: " "$work/err" ||
    { echo "FAIL: $description: no count of $count findings on standard error:"; cat "$work/err"; status=1; }
}

found "UTF-8" "$expected" "$text"
found "UTF-8, --phrases" "$phrases_expected" --phrases "$text"
iconv -f UTF-8 -t EUC-JP "$text" >"$work/faults.eucjp.txt" || exit 1
found "EUC-JP" "$expected" -e EUC-JP "$work/faults.eucjp.txt"
found "EUC-JP, --phrases" "$phrases_expected" -e EUC-JP --phrases "$work/faults.eucjp.txt"
exit "$status"
