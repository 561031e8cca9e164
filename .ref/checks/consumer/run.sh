#!/usr/bin/env bash
# Builds consumer.cpp against an installed kivrande twice, through
# find_package (CMakeLists.txt beside it) and through pkg-config, and runs
# both builds with no LOCPATH of the caller's.
#   checks/consumer/run.sh SCRATCH
# The installed kivrande is found where CMAKE_PREFIX_PATH and
# PKG_CONFIG_PATH say, or else in the system's own places.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scratch=${1:?usage: checks/consumer/run.sh SCRATCH}

# The class of あ (3, hiragana) and its binding to 。 after it (6, never broken).
expected="3 6"
check() {
  local answer
  answer=$(env -u LOCPATH "$2")
  [[ $answer == "$expected" ]] ||
    { echo "the $1 consumer answered '$answer', wanted '$expected'" >&2; exit 1; }
  echo "$1 consumer: $answer"
}

cmake -S "$here" -B "$scratch/consumer-cmake" -G Ninja >/dev/null
cmake --build "$scratch/consumer-cmake" >/dev/null
check find_package "$scratch/consumer-cmake/consumer"

read -ra cflags <<<"$(pkg-config --cflags kivrande)"
read -ra libs <<<"$(pkg-config --libs kivrande)"
[[ " ${libs[*]} " != *" -ldl "* ]] || { echo "kivrande.pc links libdl: ${libs[*]}" >&2; exit 1; }
variable() { pkg-config --variable="$1" kivrande; }
# kivrande-host, the name before kivrande, still says the same.
for name in cflags libs variable=module variable=locpath variable=localename; do
  [[ $(pkg-config --"$name" kivrande-host) == "$(pkg-config --"$name" kivrande)" ]] ||
    { echo "pkg-config --$name: kivrande-host and kivrande differ" >&2; exit 1; }
done
c++ -std=c++17 -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Werror \
  -DKIVRANDE_MODULE="\"$(variable module)\"" -DKIVRANDE_LOCPATH="\"$(variable locpath)\"" \
  -DKIVRANDE_LOCALE_NAME="\"$(variable localename)\"" \
  "$here/consumer.cpp" "${cflags[@]}" "${libs[@]}" -o "$scratch/consumer-pc"
check pkg-config "$scratch/consumer-pc"
