#!/usr/bin/env bash
# Builds the Debian source and binary packages from the committed tree
# (with any uncommitted changes to tracked files) in a scratch directory,
# the upstream tarball made with git archive, or, in a tree that is no git
# checkout (one unpacked from such a tarball), from its files but those
# .gitignore names (the build trees); lints both .changes with
# lintian, pedantic, informational and experimental tags included, and any
# tag fails; checks that the module's package needs no more than libc and
# locales, that no compile line had -Werror and that no file of the packages
# is one another installed package ships; installs the packages and runs
# their autopkgtests on them; and purges them again.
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

packages=(kivrande kivrande-module kivrande-dev)
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ -z $status || $status == not-installed ]] || {
    echo "checks/deb.sh: $package is on this system ($status); the check installs and purges" \
      "its own build, so run it where kivrande is not installed" >&2
    exit 1
  }
done

# What the autopkgtests need besides the packages themselves must be here
# already, or autopkgtest would install it and leave it behind.
test_needs=$(awk '/^Depends:/ { on = 1; sub(/^Depends:/, "") } /^[^ \t]/ && !/^Depends:/ { on = 0 }
                  on { gsub(/,/, " "); print }' "$source/debian/tests/control" |
             tr -s ' \t' '\n' | grep -v -x -E '|kivrande|kivrande-module|kivrande-dev|@' | sort -u)
for package in $test_needs; do
  [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == "install ok installed" ]] ||
    { echo "checks/deb.sh: the autopkgtests need $package: scripts/deps check installs it" >&2; exit 1; }
done

scratch=$(mktemp -d)
installed=0
packages_before=$scratch/packages-before
dpkg-query -W -f='${binary:Package} ${Version} ${db:Status-Abbrev}\n' | sort >"$packages_before"
cleanup() {
  ((installed)) && "${as_root[@]}" dpkg --purge "${packages[@]}" >/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

# A tree inside another checkout is not one of its own; git names the top
# with its links resolved.
if [[ $(git -C "$source" rev-parse --show-toplevel 2>/dev/null) == "$(cd "$source" && pwd -P)" ]]; then
  # The committed tree, or a commit of the working tree where it has changes.
  revision=$(git -C "$source" stash create)
  revision=${revision:-HEAD}
  changelog() { git -C "$source" show "$revision:debian/changelog"; }
  # The tree's files under PREFIX, those of debian/ or the others, as a tar.
  #   files_tar debian|upstream PREFIX
  files_tar() {
    if [[ $1 == debian ]]; then
      git -C "$source" archive --format=tar --prefix="$2" "$revision" debian
    else
      git -C "$source" archive --format=tar --prefix="$2" "$revision" -- . ':(exclude)debian'
    fi
  }
else
  echo "checks/deb.sh: no git checkout: the upstream tarball holds the tree's files but" \
    "the directories .gitignore names"
  changelog() { cat "$source/debian/changelog"; }
  # Each pattern of .gitignore is a directory's name, anywhere (__pycache__/)
  # or at the top (/build*/), which may hold wildcards.
  left_out=(-name .git)
  while IFS= read -r pattern; do
    [[ -z $pattern || $pattern == \#* ]] && continue
    name=${pattern%/}
    name=${name#/}
    if [[ $pattern != */ || $pattern == !* || $pattern == *\\* || -z $name || $name == */* ]]; then
      echo "checks/deb.sh: a pattern of .gitignore that this script does not read: $pattern" >&2
      exit 1
    fi
    if [[ $pattern == /* ]]; then
      left_out+=(-o -type d -path "./$name")
    else
      left_out+=(-o -type d -name "$name")
    fi
  done <"$source/.gitignore"
  files_tar() {
    local start=. others=(-path ./debian)
    [[ $1 == debian ]] && { start=./debian; others=(-false); }
    (cd "$source" && find "$start" \( "${left_out[@]}" -o "${others[@]}" \) -prune -o ! -type d -print0) |
      tar -C "$source" -c --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$dated" \
        --transform="s,^\\./,$2,S" --null --no-recursion -T -
  }
fi
version=$(changelog | dpkg-parsechangelog -l - -S Version)
upstream=${version%-*}
# dpkg clamps file times to the changelog's date, and leaves a later time
# alone: a date in the future makes the packages depend on when they were built.
dated=$(changelog | dpkg-parsechangelog -l - -S Timestamp)
((dated <= $(date +%s))) ||
  { echo "checks/deb.sh: debian/changelog is dated in the future: $(date -u -d "@$dated")" >&2; exit 1; }
tree=$scratch/kivrande-$upstream
files_tar upstream "kivrande-$upstream/" | gzip -9n >"$scratch/kivrande_$upstream.orig.tar.gz"
tar -C "$scratch" -xzf "$scratch/kivrande_$upstream.orig.tar.gz"
files_tar debian "" | tar -C "$tree" -xf -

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

deb() { echo "$scratch/${1}_${version}_$arch.deb"; }
echo "== the packages"
module_depends=$(dpkg-deb -f "$(deb kivrande-module)" Depends)
echo "kivrande-module: Depends: $module_depends"
[[ $(dpkg-deb -f "$(deb kivrande-module)" Multi-Arch) == same ]] ||
  { echo "kivrande-module is not Multi-Arch: same" >&2; exit 1; }
# The module needs libc alone, and the locale it compiles the locales package.
for needed in $(tr -d ' ' <<<"$module_depends" | tr ',' '\n' | sed 's/(.*//'); do
  [[ $needed == libc6 || $needed == locales ]] ||
    { echo "kivrande-module depends on $needed" >&2; exit 1; }
done
compile_lines=$(grep -c -E '(^|[[:space:]])-c[[:space:]].*\.cpp' "$scratch/build.log" || true)
((compile_lines > 0)) || { echo "the build log shows no compile lines" >&2; exit 1; }
# -Werror=format-security is Debian's own hardening, of one warning only.
if grep -E '(^|[[:space:]])-Werror([[:space:]]|$)' "$scratch/build.log" >&2; then
  echo "a line of the build log has -Werror (above)" >&2
  exit 1
fi
# A file that another package ships, byte for byte (or gzipped, as Debian
# keeps charmaps and locale sources), would be a copy to declare.
extracted=$scratch/extracted
for package in "${packages[@]}"; do dpkg-deb -x "$(deb "$package")" "$extracted"; done
ours=$scratch/ours.md5
(cd "$extracted" && find . -type f -size +0 -exec md5sum {} +) |
  LC_ALL=C sort >"$ours"
theirs=$scratch/theirs.md5
{ find /var/lib/dpkg/info -name '*.md5sums' ! -name 'kivrande*' -exec cat {} + | cut -d' ' -f1
  find /usr/share/i18n -name '*.gz' -exec sh -c 'for f; do gzip -dc "$f" | md5sum; done' sh {} + |
    cut -d' ' -f1
} | LC_ALL=C sort -u >"$theirs"
copies=$(LC_ALL=C join -o 1.2 "$ours" "$theirs")
[[ -z $copies ]] || { echo "files another package ships: $copies" >&2; exit 1; }
echo "no copies of other packages' files; no -Werror in $compile_lines compile lines"

[[ -z ${KEEP_DEBS:-} ]] || cp "$scratch"/*.deb "$KEEP_DEBS"/

echo "== autopkgtest: installs the packages on this system, runs debian/tests, then they are purged"
installed=1
"${as_root[@]}" autopkgtest --summary-file="$scratch/autopkgtest.summary" \
  "$(deb kivrande)" "$(deb kivrande-module)" "$(deb kivrande-dev)" \
  "$scratch/kivrande_$version.dsc" -- null >"$scratch/autopkgtest.log" 2>&1 ||
  { tail -n 60 "$scratch/autopkgtest.log"; cat "$scratch/autopkgtest.summary" 2>/dev/null
    echo "autopkgtest failed" >&2; exit 1; }
cat "$scratch/autopkgtest.summary"

"${as_root[@]}" dpkg --purge "${packages[@]}" >/dev/null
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
