#!/usr/bin/env bash
# Builds the Debian packages from a copy of the repository in a temporary
# directory (dpkg-buildpackage writes beside the source tree), checks them
# with lintian, installs them, folds a text with the installed command as a
# user would, and removes the packages again.
#   KEEP_DEBS=DIR  also copies the built packages there
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)

scratch=$(mktemp -d)
as_root=()
(( $(id -u) == 0 )) || as_root=(sudo)
installed=0
cleanup() {
  ((installed)) && "${as_root[@]}" dpkg --purge kivrande-dev kivrande >/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

tree=$scratch/kivrande
mkdir "$tree"
if git -C "$source" rev-parse --git-dir >/dev/null 2>&1; then
  git -C "$source" ls-files -z | (cd "$source" && xargs -0 cp --parents -t "$tree")
else
  tar -C "$source" --exclude='./build*' -cf - . | tar -C "$tree" -xf -
fi

(cd "$tree" && dpkg-buildpackage -us -uc -b) >"$scratch/build.log" 2>&1 ||
  { tail -n 40 "$scratch/build.log"; echo "dpkg-buildpackage failed" >&2; exit 1; }
changes=$(ls "$scratch"/kivrande_*.changes)

# Errors fail the check; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$changes"

[[ -n ${KEEP_DEBS:-} ]] && cp "$scratch"/*.deb "$KEEP_DEBS"/

installed=1
"${as_root[@]}" apt-get install -y -qq "$scratch"/kivrande_*.deb "$scratch"/kivrande-dev_*.deb >/dev/null
"$source/checks/binary-hygiene.sh" "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/kivrande/kivrande.so"

# As a user with nothing of ours in the environment would run it.
as_user=()
(( $(id -u) == 0 )) && as_user=(runuser -u nobody --)
folded=$(cd / && printf '日本語の文章を、短い行に折り返します。\n' |
  "${as_user[@]}" env -u LOCPATH kivrande fold -w 10 -e utf-8)
echo "$folded"
(( $(wc -l <<<"$folded") > 1 )) || { echo "the installed kivrande did not fold" >&2; exit 1; }
[[ -e /usr/share/man/man1/kivrande.1.gz ]] || { echo "no man page installed" >&2; exit 1; }
echo "package check passed"
