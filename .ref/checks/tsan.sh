#!/usr/bin/env bash
# Builds the module and the tests with ThreadSanitizer (clang) and runs the
# tests; any report of a race fails the test that raised it.
# TSAN_BUILD_DIR overrides the build directory (default build-tsan).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${TSAN_BUILD_DIR:-build-tsan}
cmake --preset tsan -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"
TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" \
  ctest --test-dir "$build" -j "$(nproc)" --output-on-failure
