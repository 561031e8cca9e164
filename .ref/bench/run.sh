#!/usr/bin/env bash
# Builds the benchmarks, measures `kivrande` against its goals and writes
# bench/RESULTS.md (see bench/README.md for what each goal compares).
#
#   bench/run.sh
#
# Installs what is missing through scripts/deps. Builds
# Release into build-bench/ (KIVRANDE_BENCH_BUILD overrides). Timed runs are
# pinned to one CPU, KIVRANDE_BENCH_CPU (the last one); folds run at
# KIVRANDE_BENCH_WIDTH columns (72), each command up to KIVRANDE_BENCH_RUNS
# times (7).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=${KIVRANDE_BENCH_BUILD:-$root/build-bench}
width=${KIVRANDE_BENCH_WIDTH:-72}
runs=${KIVRANDE_BENCH_RUNS:-7}
cpu=${KIVRANDE_BENCH_CPU:-$(($(nproc) - 1))}
command=bench/run.sh
for setting in KIVRANDE_BENCH_RUNS KIVRANDE_BENCH_WIDTH KIVRANDE_BENCH_CPU; do
  [[ -z ${!setting:-} ]] || command="$setting=${!setting} $command"
done

scripts/deps bench

echo "== build ($build)" >&2
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DKIVRANDE_BENCHMARKS=ON -DKIVRANDE_TESTS=OFF >/dev/null
cmake --build "$build" --target kivrande_bench icu_fold unibreak_fold kivrande_tool

echo "== corpus" >&2
python3 bench/corpus.py "$build/corpus" >/dev/null

results=$build/results
mkdir -p "$results"
benchmark=(taskset -c "$cpu" "$build/bench/kivrande_bench" --benchmark_repetitions=30
           --benchmark_enable_random_interleaving=true
           --benchmark_min_time=0.02 --benchmark_report_aggregates_only=true
           --benchmark_out_format=json)
echo "== entry points, built-in lists" >&2
"${benchmark[@]}" --setting=builtin --benchmark_out="$results/builtin.json" >/dev/null
echo "== entry points, full line lists and MC_FILLER" >&2
"${benchmark[@]}" --setting=configured --benchmark_out="$results/configured.json" >/dev/null

echo "== commands" >&2
python3 bench/report.py --build "$build" --corpus "$build/corpus" \
  --results "$results" --width "$width" --runs "$runs" --budget 30 --cap 180 \
  --cpu "$cpu" --command "$command" --out bench/RESULTS.md
