#!/usr/bin/env bash
# Every Japanese manual page of manpages-ja and manpages-ja-dev, rendered as
# man shows it, folds at 72 columns with status 0 and keeps every character
# but the white space at its breaks.
#   manpages_test.sh KIVRANDE
set -euo pipefail
tool=$1
pages=(/usr/share/man/ja/man*/*)
if [[ ! -e ${pages[0]} ]] || ! command -v groff >/dev/null; then
  echo "manpages-ja or groff is not installed: skipped"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# What is left of a text without its white space, the kinds a row may break
# at: ASCII, the ideographic space and the other Unicode spaces.
without_space() {
  LC_ALL=C sed -e 's/\xe3\x80\x80//g; s/\xe2\x80[\x80-\x8a]//g; s/\xe2\x81\x9f//g; s/\xe1\x9a\x80//g' |
    tr -d ' \t\n\r\v\f'
}

check_page() {
  local page=$1 rendered folded
  rendered=$(mktemp -p "$scratch")
  folded=$(mktemp -p "$scratch")
  zcat -f "$page" | groff -k -mandoc -Tutf8 2>/dev/null >"$rendered" || true
  if ! "$tool" fold -w 72 -e utf-8 "$rendered" >"$folded" 2>"$folded.err"; then
    echo "$page: $(cat "$folded.err")"
    return 1
  fi
  if ! cmp -s <(without_space <"$rendered") <(without_space <"$folded"); then
    echo "$page: characters lost or changed"
    return 1
  fi
  rm -f "$rendered" "$folded" "$folded.err"
}
export -f check_page without_space
export tool scratch
failed=$(printf '%s\0' "${pages[@]}" | xargs -0 -n 16 -P "$(nproc)" bash -c \
  'for page; do check_page "$page" || true; done' _ | tee /dev/stderr | wc -l)
echo "${#pages[@]} pages folded, $failed failed"
[[ $failed -eq 0 ]]
