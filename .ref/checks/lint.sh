#!/usr/bin/env bash
# clang-tidy (.clang-tidy) and cppcheck (.cppcheck-suppressions) over the
# project's own code: src/, host/, tool/, tests/, fuzz/ and bench/. Any
# finding fails the script.
# LINT_BUILD_DIR overrides the directory of the compilation database
# (default build-lint); nothing is built there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

build=${LINT_BUILD_DIR:-build-lint}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DKIVRANDE_TESTS=ON -DKIVRANDE_BENCHMARKS=ON -DKIVRANDE_FUZZ=ON >/dev/null
# Generated sources the analysed files include.
cmake --build "$build" --target kivrande_phrase_table kivrande_character_table >/dev/null

echo "== clang-tidy"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
run-clang-tidy-14 -p "$build" -j "$(nproc)" -quiet "^$root/(src|host|tool|tests|fuzz|bench)/" \
  >"$log" 2>&1 || status=$?
sed 's/\x1b\[[0-9;]*m//g' "$log" |
  grep -v -E '^(clang-tidy-14 |[0-9]+ warnings? generated|Suppressed [0-9]+ warnings|Use -header-filter|Use -system-headers)' || true
failed=()
((status == 0)) || failed+=(clang-tidy)

echo "== cppcheck"
cppcheck --project="$build/compile_commands.json" --library=googletest --std=c++20 \
  --enable=warning,style,performance,portability --inline-suppr --quiet -j "$(nproc)" \
  --suppress=missingIncludeSystem --suppressions-list=.cppcheck-suppressions \
  --error-exitcode=1 --template='{file}:{line}: {severity}: {message} [{id}]' || failed+=(cppcheck)

((${#failed[@]} == 0)) || { echo "lint: findings from ${failed[*]}" >&2; exit 1; }
echo "lint: no findings"
