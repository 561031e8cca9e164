#!/usr/bin/env bash
# Runs the whole test suite under valgrind's memcheck: every test process,
# and the processes it starts (the tool), must end with no memory error and
# no definite leak.
# VALGRIND_BUILD_DIR overrides the build directory (default build-valgrind).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${VALGRIND_BUILD_DIR:-build-valgrind}
memcheck="valgrind;--tool=memcheck;--error-exitcode=99;--leak-check=full"
memcheck+=";--errors-for-leak-kinds=definite;--trace-children=yes;--quiet"
memcheck+=";--suppressions=$PWD/checks/valgrind.supp"
cmake -S . -B "$build" -G Ninja -DKIVRANDE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CROSSCOMPILING_EMULATOR=$memcheck" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" -j "$(nproc)" --output-on-failure --timeout 600
