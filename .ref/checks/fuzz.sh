#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined sanitizers)
# and runs each one on its seed corpus for a bounded time.
#   checks/fuzz.sh [seconds per target, default 60]
# FUZZ_BUILD_DIR overrides the build directory (default build-fuzz).
# Inputs the run finds go to a scratch directory, not into the repo's
# corpus; a crash, leak or broken invariant fails the script and leaves the
# input in the build directory's fuzz-artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

artifacts="$build/fuzz-artifacts"
mkdir -p "$artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for corpus in fuzz/corpus/*/; do
  target=$(basename "$corpus")
  echo "== $target: ${seconds}s"
  mkdir -p "$scratch/$target"
  "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 \
    -artifact_prefix="$artifacts/$target-" -print_final_stats=1 \
    "$scratch/$target" "$corpus" 2>"$scratch/$target.log" ||
    { tail -n 60 "$scratch/$target.log"; echo "$target: finding, input in $artifacts" >&2; exit 1; }
  grep -E '^#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units' "$scratch/$target.log"
done
