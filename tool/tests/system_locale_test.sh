#!/bin/sh
# The module's locale is the tool's own where the system has a ja_JP.eucJP
# of its own, without the module's classes: the user's locale named so
# (LANG, LC_ALL, LC_CTYPE), and --locale in any spelling of it, still give
# the module the tool's locale, and the module reads its variables under
# the name they are documented by.
#   system_locale_test.sh KIVRANDE
# The system's locales are compiled here with localedef, once into a locale
# archive and once as directories, as systems keep them, and each is put in
# the place of /usr/lib/locale in a mount namespace of the test's own, so
# the system itself is left as it is.
set -u
kivrande=$1
skipped=77

if [ "${2:-}" != "--inside" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  for form in archive directory; do
    mkdir -p "$work/$form/usr/lib/locale"
  done
  for charset in EUC-JP UTF-8; do
    name=ja_JP.$(echo "$charset" | sed 's/EUC-JP/eucJP/')
    if ! localedef --prefix="$work/archive" -i ja_JP -f "$charset" "$name" >"$work/log" 2>&1 ||
       ! localedef -i ja_JP -f "$charset" "$work/directory/usr/lib/locale/$name" >"$work/log" 2>&1; then
      cat "$work/log"
      echo "SKIPPED: localedef cannot compile $name (Debian package locales)"
      exit "$skipped"
    fi
  done
  # As root a mount namespace alone; otherwise one in a user namespace of
  # its own, where the user is root.
  if [ "$(id -u)" -eq 0 ]; then as_root=""; else as_root=--map-root-user; fi
  # shellcheck disable=SC2086  # no option is no argument
  if ! unshare --mount $as_root true 2>/dev/null; then
    echo "SKIPPED: no mount namespace to put a system locale in (unshare --mount)"
    exit "$skipped"
  fi
  status=0
  for form in archive directory; do
    echo "== the system's ja_JP.eucJP, in a locale $form"
    # shellcheck disable=SC2086,SC2016  # no option is no argument; the inner shell expands
    unshare --mount $as_root sh -c 'mount --bind "$1" /usr/lib/locale && exec "$0" "$2" --inside' \
      "$0" "$work/$form/usr/lib/locale" "$kivrande" || status=1
  done
  exit "$status"
fi

unset LANG LANGUAGE LC_ALL LC_CTYPE LC_MESSAGES LOCPATH
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# Where the system lacks the locale, the tool's own is the only one there is.
LANG=ja_JP.eucJP locale charmap 2>/dev/null | grep -qx EUC-JP ||
  fail "the system's ja_JP.eucJP is not in place"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The class of あ is the module's answer under its locale's jhira class; the
# system's ja_JP.eucJP has no such class, and the tool would refuse it.
#   hiragana ASSIGNMENT [OPTION...]
hiragana() {
  assignment=$1
  shift
  printf 'あ\n' | iconv -f UTF-8 -t EUC-JP |
    env "$assignment" "$kivrande" classes -e EUC-JP "$@" >"$scratch/out" 2>&1
  got=$?
  if [ "$got" -ne 0 ] || [ "$(cut -f4 "$scratch/out" | cut -d' ' -f1)" != 3 ]; then
    fail "$assignment $*: status $got, and:"
    iconv -f EUC-JP -t UTF-8 "$scratch/out" 2>/dev/null || cat "$scratch/out"
  fi
}

for variable in LANG LC_ALL LC_CTYPE; do
  hiragana "$variable=ja_JP.eucJP"
done
for spelling in ja_JP.eucJP ja_JP.EUC-JP ja_JP.eucjp ja_JP.EUCJP; do
  hiragana LANG=ja_JP.UTF-8 --locale "$spelling"
  hiragana "LANG=$spelling" --locale "$spelling"
done

# An empty line-start list, under the name the module's variables are
# documented by, lets 。 begin a row, whatever spelling --locale has.
for spelling in ja_JP.eucJP ja_JP.EUC-JP; do
  got=$(printf 'あいうえお。\n' |
        env LANG=ja_JP.eucJP CTYPE_ITOL.ja_JP.eucJP= "$kivrande" fold -w 10 -e UTF-8 \
          --locale "$spelling" 2>&1)
  [ "$got" = "$(printf 'あいうえお\n。')" ] ||
    fail "CTYPE_ITOL.ja_JP.eucJP with --locale $spelling: $got"
done
exit "$status"
