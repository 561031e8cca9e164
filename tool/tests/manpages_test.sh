#!/usr/bin/env bash
# Every Japanese manual page of manpages-ja and manpages-ja-dev, rendered as
# man shows it (overstrikes for bold and underline included):
# - folds at 72 columns with status 0 and keeps every character but the
#   white space at its breaks;
# - fills at 40 and at 72 columns keeping every character but white space;
# - filled, gives its paragraphs back when filled again at a width that
#   breaks nothing, but where a token longer than a row had to be cut;
# - on a page with no such token, filled twice is filled once, and filled at
#   72 after 40 is filled at 72.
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
    tr -d ' \t\n\r'
}

# Each line of the output is "PAGE: what went wrong", or "cut WIDTH COUNT"
# for the tokens of a page that were too long for a row at that width.
check_page() {
  local page=$1 dir width
  dir=$(mktemp -d -p "$scratch")
  zcat -f "$page" | groff -k -mandoc -Tutf8 2>/dev/null >"$dir/page" || true
  if ! "$tool" fold -w 72 -e utf-8 "$dir/page" >"$dir/folded" 2>"$dir/err"; then
    echo "$page: $(cat "$dir/err")"
    return 1
  fi
  without_space <"$dir/page" >"$dir/kept"
  if ! cmp -s "$dir/kept" <(without_space <"$dir/folded"); then
    echo "$page: characters lost or changed by fold"
    return 1
  fi
  # A width no row reaches: each paragraph on one line.
  "$tool" fill -w 100000000 -e utf-8 "$dir/page" >"$dir/unbroken"
  for width in 40 72; do
    "$tool" fill -w "$width" -e utf-8 "$dir/page" >"$dir/filled$width"
    if ! cmp -s "$dir/kept" <(without_space <"$dir/filled$width"); then
      echo "$page: characters lost or changed by fill -w $width"
      return 1
    fi
    "$tool" fill -w 100000000 -e utf-8 "$dir/filled$width" >"$dir/rejoined"
    if ! cmp -s "$dir/unbroken" "$dir/rejoined"; then
      echo "cut $width $(diff <(tr ' ' '\n' <"$dir/unbroken") <(tr ' ' '\n' <"$dir/rejoined") |
        grep -c '^<' || true)"
      continue
    fi
    if ! "$tool" fill -w "$width" -e utf-8 "$dir/filled$width" | cmp -s - "$dir/filled$width"; then
      echo "$page: fill -w $width of its own output changes it"
      return 1
    fi
    if [[ $width == 40 ]] &&
      ! "$tool" fill -w 72 -e utf-8 "$dir/filled40" | cmp -s - <("$tool" fill -w 72 -e utf-8 "$dir/page"); then
      echo "$page: fill -w 72 after fill -w 40 is not fill -w 72"
      return 1
    fi
  done
  rm -rf "$dir"
}
export -f check_page without_space
export tool scratch
printf '%s\0' "${pages[@]}" | xargs -0 -n 16 -P "$(nproc)" bash -c \
  'for page; do check_page "$page" || true; done' _ >"$scratch/report"
grep -v '^cut ' "$scratch/report" >&2 || true
failed=$(grep -vc '^cut ' "$scratch/report" || true)
for width in 40 72; do
  awk -v width="$width" '$1 == "cut" && $2 == width { pages++; tokens += $3 }
    END { printf "fill -w %d: %d tokens longer than a row, on %d pages\n", width, tokens, pages }' \
    "$scratch/report"
done
echo "${#pages[@]} pages folded and filled, $failed failed"
[[ $failed -eq 0 ]]
