#!/usr/bin/env bash
# Builds the benchmarks, measures `kivrande` against its goals and writes
# bench/RESULTS.md (see bench/README.md for what each goal compares).
#
#   bench/run.sh                  everything, about ten minutes
#   bench/run.sh --quality [DIR]  only the layout beside ICU, of DIR's kivrande
#                                 (build/, the default preset's), in seconds
#
# Installs what is missing through scripts/deps. Builds, under build-bench/
# (KIVRANDE_BENCH_BUILD overrides): the peers, the floor and the entry-point
# benchmarks Release there, and kivrande three ways: as the default preset
# builds it (default/, the build the goals judge), with the Debian
# package's flags (debian/: dpkg-buildflags, and the shared C++ runtime, as
# debian/rules builds it) and Release (the benchmarks' own tree). Timed runs
# are pinned to one CPU, KIVRANDE_BENCH_CPU (the last one); folds run at
# KIVRANDE_BENCH_WIDTH columns (72), each command up to KIVRANDE_BENCH_RUNS
# times (7).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

build=${KIVRANDE_BENCH_BUILD:-$root/build-bench}
width=${KIVRANDE_BENCH_WIDTH:-72}
runs=${KIVRANDE_BENCH_RUNS:-7}
cpu=${KIVRANDE_BENCH_CPU:-$(($(nproc) - 1))}
jobs=6  # the machine is shared with other builds
command=bench/run.sh
for setting in KIVRANDE_BENCH_RUNS KIVRANDE_BENCH_WIDTH KIVRANDE_BENCH_CPU; do
  [[ -z ${!setting:-} ]] || command="$setting=${!setting} $command"
done

scripts/deps bench

configure_benchmarks() {
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DKIVRANDE_BENCHMARKS=ON -DKIVRANDE_TESTS=OFF >/dev/null
}

if [[ ${1:-} == --quality ]]; then
  tree=$(realpath -m "${2:-$root/build}")
  [[ -f $tree/CMakeCache.txt ]] || cmake --preset default -B "$tree" >/dev/null
  cmake --build "$tree" -j "$jobs" >&2
  [[ -f $build/CMakeCache.txt ]] || configure_benchmarks
  cmake --build "$build" -j "$jobs" --target icu_fold >&2
  exec python3 bench/layout_quality.py --build "$tree" --icu "$build/bench/icu_fold" \
    --corpus "$build/corpus"
fi

echo "== builds ($build)" >&2
configure_benchmarks
cmake --build "$build" -j "$jobs" --target kivrande_bench icu_fold unibreak_fold floor_fold \
  kivrande_tool
# The default preset's flags, tests aside (they change no flag).
cmake --preset default -B "$build/default" -DKIVRANDE_TESTS=OFF >/dev/null
cmake --build "$build/default" -j "$jobs"
# As debian/rules builds the package: debhelper passes dpkg-buildflags'
# flags (CPPFLAGS inside CXXFLAGS, as CMake reads no CPPFLAGS) and no build
# type of CMake's own.
(
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S "$root" -B "$build/debian" -G Ninja -DCMAKE_BUILD_TYPE=None \
      -DKIVRANDE_WERROR=OFF -DKIVRANDE_STATIC_CXX_RUNTIME=OFF -DKIVRANDE_TESTS=OFF >/dev/null
)
cmake --build "$build/debian" -j "$jobs"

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
python3 bench/report.py --build "$build" --tree "default=$build/default" \
  --tree "debian=$build/debian" --tree "release=$build" --corpus "$build/corpus" \
  --results "$results" --width "$width" --runs "$runs" --budget 30 --cap 180 \
  --cpu "$cpu" --command "$command" --out bench/RESULTS.md
