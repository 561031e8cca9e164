#!/usr/bin/env bash
# Checks what a module loaded into other people's processes must be:
#   checks/binary-hygiene.sh path/to/kivrande.so
# exports exactly the four entry points, needs libc alone, no text
# relocations, full RELRO with immediate binding, built with
# -fstack-protector-strong and _FORTIFY_SOURCE.
set -uo pipefail

module=${1:?usage: checks/binary-hygiene.sh path/to/kivrande.so}
failures=0
pass() { echo "ok: $1"; }
fail() { echo "FAIL: $1" >&2; failures=$((failures + 1)); }

dynamic=$(readelf -dW "$module") || exit 1
segments=$(readelf -lW "$module") || exit 1
symbols=$(readelf --dyn-syms -W "$module") || exit 1

exported=$(awk '$5 != "LOCAL" && $7 != "UND" && $8 != "" && NR > 3 { sub(/@.*/, "", $8); print $8 }' \
  <<<"$symbols" | sort | tr '\n' ' ')
expected="_mcfiller_ _wdbindf_ _wdchkind_ _wddelim_ "
[[ $exported == "$expected" ]] && pass "exports exactly: $exported" ||
  fail "exports '$exported', wanted '$expected'"

needed=$(grep -o 'Shared library: \[[^]]*\]' <<<"$dynamic" | tr '\n' ' ')
[[ $needed == "Shared library: [libc.so.6] " ]] && pass "needs libc.so.6 alone" ||
  fail "needs $needed"

if grep -q TEXTREL <<<"$dynamic"; then fail "has text relocations"; else pass "no text relocations"; fi

grep -q GNU_RELRO <<<"$segments" && pass "GNU_RELRO segment" || fail "no GNU_RELRO segment"
grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" && pass "immediate binding (BIND_NOW)" ||
  fail "no BIND_NOW: lazy binding"

undefined() { awk -v name="$1" '$7 == "UND" { sub(/@.*/, "", $8); if ($8 == name) found = 1 } END { exit !found }' <<<"$symbols"; }

# GCC records its switches in the debug info. Where nothing recorded them
# (no debug info, or clang), a reference to the canary's failure handler shows
# that protection is on, though not at which level.
producer=$(readelf --debug-dump=info "$module" 2>/dev/null | grep -m1 DW_AT_producer || true)
if [[ $producer == *-fstack-protector-strong* ]]; then
  pass "built with -fstack-protector-strong (DW_AT_producer)"
elif [[ $producer != *" -f"* ]] && undefined __stack_chk_fail; then
  pass "stack protector on (__stack_chk_fail referenced; no recorded switches tell the level)"
else
  fail "no sign of -fstack-protector-strong"
fi

fortified=$(awk '$7 == "UND" && $8 ~ /^__[a-z]+_chk@/ { sub(/@.*/, "", $8); print $8 }' <<<"$symbols" | tr '\n' ' ')
[[ -n $fortified ]] && pass "_FORTIFY_SOURCE: calls $fortified" || fail "no fortified calls: _FORTIFY_SOURCE off"

((failures == 0)) && echo "all checks passed" || { echo "$failures check(s) failed" >&2; exit 1; }
