#!/usr/bin/env bash
# Builds the Debian source and binary packages from the committed tree
# (with any uncommitted changes to tracked files) in a scratch directory,
# the upstream tarball made with git archive; lints both .changes with
# lintian, pedantic, informational and experimental tags included, and any
# tag fails; installs the packages and runs their autopkgtests on them; and
# purges them again.
#   KEEP_DEBS=DIR  also copies the built packages there
# It refuses to run where kivrande is installed, so it never replaces or
# removes a kivrande of the system's, and it fails if the system's set of
# packages is not the same afterwards.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)

as_root=()
if (($(id -u) != 0)); then
  command -v sudo >/dev/null ||
    { echo "checks/deb.sh: installing the packages to test them needs root or sudo" >&2; exit 1; }
  as_root=(sudo)
fi

for package in kivrande kivrande-dev; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ -z $status || $status == not-installed ]] || {
    echo "checks/deb.sh: $package is on this system ($status); the check installs and purges" \
      "its own build, so run it where kivrande is not installed" >&2
    exit 1
  }
done
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 ||
  { echo "checks/deb.sh: the upstream tarball is made from git: run it in a git checkout" >&2; exit 1; }

# What the autopkgtests need besides the packages themselves must be here
# already, or autopkgtest would install it and leave it behind.
test_needs=$(awk '/^Depends:/ { on = 1; sub(/^Depends:/, "") } /^[^ \t]/ && !/^Depends:/ { on = 0 }
                  on { gsub(/,/, " "); print }' "$source/debian/tests/control" |
             tr -s ' \t' '\n' | grep -v -x -E '|kivrande|kivrande-dev|@' | sort -u)
for package in $test_needs; do
  [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == "install ok installed" ]] ||
    { echo "checks/deb.sh: the autopkgtests need $package: scripts/deps check installs it" >&2; exit 1; }
done

scratch=$(mktemp -d)
installed=0
packages_before=$scratch/packages-before
dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' | sort >"$packages_before"
cleanup() {
  ((installed)) && "${as_root[@]}" dpkg --purge kivrande-dev kivrande >/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# The committed tree, or a commit of the working tree where it has changes.
revision=$(git -C "$source" stash create)
revision=${revision:-HEAD}
version=$(git -C "$source" show "$revision:debian/changelog" | dpkg-parsechangelog -l - -S Version)
upstream=${version%-*}
tree=$scratch/kivrande-$upstream
git -C "$source" archive --format=tar --prefix="kivrande-$upstream/" "$revision" -- . ':(exclude)debian' |
  gzip -9n >"$scratch/kivrande_$upstream.orig.tar.gz"
tar -C "$scratch" -xzf "$scratch/kivrande_$upstream.orig.tar.gz"
git -C "$source" archive --format=tar "$revision" debian | tar -C "$tree" -xf -

build() {  # what, dpkg-buildpackage options...
  local what=$1
  shift
  echo "== dpkg-buildpackage: $what"
  (cd "$tree" && dpkg-buildpackage -us -uc "$@") >"$scratch/build.log" 2>&1 ||
    { tail -n 60 "$scratch/build.log"; echo "dpkg-buildpackage failed: $what" >&2; exit 1; }
}
build "source package" -S
build "binary packages, with the test suite (a minute or two)" -b
grep -E '^[0-9]+% tests passed' "$scratch/build.log" || true
arch=$(dpkg-architecture -qDEB_HOST_ARCH)

echo "== lintian: source and binary .changes"
lintian --pedantic -I -E --fail-on error,warning,info,pedantic,experimental \
  --tag-display-limit 0 "$scratch/kivrande_${version}_source.changes" \
  "$scratch/kivrande_${version}_$arch.changes"
echo "lintian: no tags"

[[ -n ${KEEP_DEBS:-} ]] && cp "$scratch"/*.deb "$KEEP_DEBS"/

echo "== autopkgtest: installs the packages on this system, runs debian/tests, then they are purged"
installed=1
"${as_root[@]}" autopkgtest --summary-file="$scratch/autopkgtest.summary" \
  "$scratch/kivrande_${version}_$arch.deb" "$scratch/kivrande-dev_${version}_$arch.deb" \
  "$scratch/kivrande_$version.dsc" -- null >"$scratch/autopkgtest.log" 2>&1 ||
  { tail -n 60 "$scratch/autopkgtest.log"; cat "$scratch/autopkgtest.summary" 2>/dev/null
    echo "autopkgtest failed" >&2; exit 1; }
cat "$scratch/autopkgtest.summary"

"${as_root[@]}" dpkg --purge kivrande-dev kivrande >/dev/null
installed=0
leftovers=$(find "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/kivrande" /usr/share/kivrande \
  -maxdepth 0 2>/dev/null || true)
[[ -z $leftovers ]] || { echo "purging left behind: $leftovers" >&2; exit 1; }
if ! dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' | sort |
  diff "$packages_before" - >&2; then
  echo "the system's packages changed (above: < before, > after)" >&2
  exit 1
fi
echo "package check passed"
