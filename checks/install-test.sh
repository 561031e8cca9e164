#!/usr/bin/env bash
# Builds, installs into a temporary prefix and runs what was installed from
# outside the build tree: the tool folds a small text with the installed
# module and locale, and checks/consumer, built once through find_package
# and once through pkg-config, loads the installed module under the
# installed locale.
# INSTALL_BUILD_DIR overrides the build directory (default build-install).
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)

build=${INSTALL_BUILD_DIR:-$source/build-install}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake -S "$source" -B "$build" -G Ninja -DKIVRANDE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKIVRANDE_TESTS=OFF -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" >/dev/null

libdir=$(grep -m1 '^CMAKE_INSTALL_LIBDIR:' "$build/CMakeCache.txt" | cut -d= -f2)
for installed in bin/kivrande share/man/man1/kivrande.1 share/man/ja/man1/kivrande.1 include/kivrande/kivrande.h \
                 include/kivrande/host.h "$libdir/kivrande/kivrande.so" \
                 "$libdir/kivrande/locale/ja_JP.eucJP/LC_CTYPE" \
                 "$libdir/libkivrande_host.a" "$libdir/pkgconfig/kivrande.pc" \
                 "$libdir/cmake/kivrande/kivrande-config.cmake" \
                 share/bash-completion/completions/kivrande; do
  [[ -e $prefix/$installed ]] || { echo "not installed: $installed" >&2; exit 1; }
done

# Nothing of the build tree may be reachable: run from elsewhere, with no
# LOCPATH of our own.
cd "$scratch"
printf '日本語の文章を、短い行に折り返します。\n' >input.txt
folded=$(env -u LOCPATH "$prefix/bin/kivrande" fold -w 10 -e utf-8 input.txt)
echo "$folded"
[[ $(tr -d '\n' <<<"$folded") == "$(tr -d '\n' <input.txt)" && $(wc -l <<<"$folded") -gt 1 ]] ||
  { echo "the installed tool did not fold the text" >&2; exit 1; }

# The help names the module the installed tool loads.
env -u LOCPATH "$prefix/bin/kivrande" --help | grep -qxF "                           $prefix/$libdir/kivrande/kivrande.so" ||
  { echo "the installed tool's --help does not name $prefix/$libdir/kivrande/kivrande.so" >&2; exit 1; }

# bash-completion loads the installed completion from where it looks.
loaded=$(XDG_DATA_DIRS=$prefix/share bash -c 'source /usr/share/bash-completion/bash_completion
  _completion_loader kivrande; complete -p kivrande')
[[ $loaded == *"-F _kivrande "* ]] ||
  { echo "bash-completion did not load the installed completion: $loaded" >&2; exit 1; }

CMAKE_PREFIX_PATH=$prefix PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig \
  "$source/checks/consumer/run.sh" "$scratch"
echo "install test passed: $prefix"
