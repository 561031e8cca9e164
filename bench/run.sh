#!/usr/bin/env bash
# Builds the benchmarks and runs all of them, then writes bench/RESULTS.md:
#   - the entry points beside the locale calls and list passes that bound
#     them (Google Benchmark; once with the built-in lists, once more in a
#     process of its own with both line lists full and MC_FILLER set, since
#     the module reads its environment once per process);
#   - `kivrande fold` against an ICU peer on a corpus of Japanese manual
#     pages: median throughput, ratio, where their breaks agree;
#   - the tool's peak memory on 1 MiB and 50 MiB of input.
#
#   bench/run.sh
#
# Installs what is missing with apt-get (through sudo unless root). Builds
# Release into build-bench/ (KIVRANDE_BENCH_BUILD overrides). The fold runs
# at KIVRANDE_BENCH_WIDTH columns (40), KIVRANDE_BENCH_RUNS times (11).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=${KIVRANDE_BENCH_BUILD:-$root/build-bench}
width=${KIVRANDE_BENCH_WIDTH:-40}
runs=${KIVRANDE_BENCH_RUNS:-11}
command=bench/run.sh
[[ $runs == 11 ]] || command="KIVRANDE_BENCH_RUNS=$runs $command"
[[ $width == 40 ]] || command="KIVRANDE_BENCH_WIDTH=$width $command"

packages=(g++ cmake ninja-build python3 locales libc6-dev libc-bin
          libbenchmark-dev libicu-dev time)
missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq >/dev/null
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
    --no-install-recommends "${missing[@]}" >/dev/null
fi

echo "== build ($build)" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKIVRANDE_BENCHMARKS=ON -DKIVRANDE_TESTS=OFF >/dev/null
# The benchmarks and the peer must build; the tool is measured if it does.
cmake --build "$build" --target kivrande_bench icu_fold
if ! cmake --build "$build" --target kivrande_tool >"$build/tool-build.log" 2>&1; then
  echo "warning: the kivrande tool did not build (see $build/tool-build.log);" \
       "measuring without it" >&2
  rm -f "$build/kivrande"
fi

echo "== corpus" >&2
python3 bench/corpus.py "$build/corpus" >/dev/null

results=$build/results
mkdir -p "$results"
benchmark=("$build/bench/kivrande_bench" --benchmark_repetitions=30
           --benchmark_enable_random_interleaving=true
           --benchmark_min_time=0.02 --benchmark_report_aggregates_only=true
           --benchmark_out_format=json)
echo "== entry points, built-in lists" >&2
"${benchmark[@]}" --setting=builtin --benchmark_out="$results/builtin.json" >/dev/null
echo "== entry points, full line lists and MC_FILLER" >&2
"${benchmark[@]}" --setting=configured --benchmark_out="$results/configured.json" >/dev/null

echo "== folds" >&2
python3 bench/report.py --build "$build" --corpus "$build/corpus" \
  --results "$results" --width "$width" --runs "$runs" \
  --command "$command" --out bench/RESULTS.md
