#!/usr/bin/env bash
# Every Japanese manual page of manpages-ja and manpages-ja-dev, rendered as
# man shows it (overstrikes for bold and underline included):
# - folds at 72 columns with status 0 and keeps every character but the
#   white space at its breaks;
# - fills at 40 and at 72 columns keeping every character but white space;
# - filled, gives its paragraphs back when filled again at a width that
#   breaks nothing, but where a row had to end between a Latin letter and a
#   Japanese one with no space between (beside a token wider than the row),
#   where the seam puts one: such paragraphs are counted;
# - filled twice is filled once, and filled at 72 after 40 is filled at 72
#   but for those;
# - filled, and filled with --phrases, passes check at the same width (and
#   with --phrases): no row begins or ends against the line rules, none is
#   loose, and no word is split but a URL or path the page itself has
#   split. The width is left out, since a token longer than a row runs past
#   it.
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

# The paragraphs of filled text against those of the text filled again:
#   python3 -c "$compare_py" NAME WIDTH UNBROKEN REJOINED FILLED REFILLED [FILLED72 WIDENED]
# UNBROKEN is the text filled at a width no row reaches and REJOINED the
# filled text filled so, which must be the same; FILLED filled again must
# be itself (REFILLED), and filled at 72 what the text filled at 72 is
# (WIDENED against FILLED72). Paragraphs are the blocks between empty
# lines, which fill keeps as they are. A block whose lines group into
# paragraphs otherwise the second time is counted, not checked: a list
# item whose second line stands at its marker joins its first row, and a
# deeper paragraph right after it then reads as the item's hanging indent
# (procmail's recipes in procmailex(5) are such).
compare_py='
import sys
def blocks(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return f.read().split("\n\n")
name, width = sys.argv[1:3]
unbroken, rejoined, filled, refilled, *wider = [blocks(path) for path in sys.argv[3:]]
if not len({len(b) for b in [unbroken, rejoined, filled, refilled, *wider]}) == 1:
    print(name + ": fill does not keep the paragraphs apart")
    sys.exit()
regrouped = seamed = 0
for i, (u, r) in enumerate(zip(unbroken, rejoined)):
    excerpt = filled[i][:200].replace("\n", " / ")
    if u != r and u.count("\n") != r.count("\n"):
        regrouped += 1
    elif filled[i] != refilled[i]:
        print(name + ": fill -w " + width + " of its own output changes it: " + excerpt)
    elif u != r and u.replace(" ", "") == r.replace(" ", ""):
        seamed += 1
    elif u != r:
        print(name + ": fill -w " + width + " breaks where joining does not undo it: " + excerpt)
    elif wider and wider[0][i] != wider[1][i]:
        print(name + ": fill -w 72 after fill -w 40 is not fill -w 72: " + excerpt)
print("regrouped", width, regrouped)
print("seamed", width, seamed)
'

# The findings of check on filled text that the text itself does not
# explain: anything but a URL or path split where the text has it split,
# but in a block that reads as other text when read again (see
# compare_py: it groups into paragraphs otherwise, or is seamed, a space
# where a row ended beside a Latin letter), whose rows check reads as fill
# did not lay them out.
#   python3 -c "$checked_py" NAME WIDTH FOUND FOUND_IN_TEXT UNBROKEN REJOINED FILLED
checked_py='
import re, sys
name, width, found, text, unbroken, rejoined, filled = sys.argv[1:]
def read(path):
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        return f.read()
token = re.compile(r": split: break inside \x27(.*)\x27, which fits a row of its own$")
split_in_text = {m.group(1) for m in map(token.search, read(text).splitlines()) if m}
read_otherwise = set()
line = 1
for u, r, block in zip(read(unbroken).split("\n\n"), read(rejoined).split("\n\n"),
                       read(filled).split("\n\n")):
    rows = block.count("\n") + 2
    if u != r:
        read_otherwise.update(range(line, line + rows))
    line += rows
for finding in read(found).splitlines():
    m = token.search(finding)
    if int(finding.split(":")[1]) in read_otherwise or (m and m.group(1) in split_in_text):
        continue
    print(name + ": check -w " + width + " of fill: " + finding.split(": ", 1)[1])
'

# Pages a blank line apart are paragraphs apart, so they are checked a few
# at a time as one text.
check_pages() {
  local dir page width name="$1 ..."
  dir=$(mktemp -d -p "$scratch")
  for page; do
    zcat -f "$page" | groff -k -mandoc -Tutf8 2>/dev/null || true
    echo
  done >"$dir/text"
  if ! "$tool" fold -w 72 -e utf-8 "$dir/text" >"$dir/folded" 2>"$dir/err"; then
    echo "$name: $(cat "$dir/err")"
    return 1
  fi
  without_space <"$dir/text" >"$dir/kept"
  if ! cmp -s "$dir/kept" <(without_space <"$dir/folded"); then
    echo "$name: characters lost or changed by fold"
    return 1
  fi
  # A width no row reaches: each paragraph on one line.
  "$tool" fill -w 100000000 -e utf-8 "$dir/text" >"$dir/unbroken"
  for width in 72 40; do
    "$tool" fill -w "$width" -e utf-8 "$dir/text" >"$dir/filled$width"
    if ! cmp -s "$dir/kept" <(without_space <"$dir/filled$width"); then
      echo "$name: characters lost or changed by fill -w $width"
      return 1
    fi
    "$tool" fill -w 100000000 -e utf-8 "$dir/filled$width" >"$dir/rejoined$width"
    "$tool" fill -w "$width" -e utf-8 "$dir/filled$width" >"$dir/refilled$width"
    LC_ALL=C "$tool" check -w "$width" -e utf-8 --select split "$dir/text" \
      >"$dir/split" 2>/dev/null || true
    "$tool" fill -w "$width" -e utf-8 --phrases "$dir/text" >"$dir/phrased$width"
    "$tool" fill -w 100000000 -e utf-8 "$dir/phrased$width" >"$dir/phrased_rejoined"
    for laid in filled phrased; do
      local phrases=
      [[ $laid == phrased ]] && phrases=--phrases
      # shellcheck disable=SC2086  # no --phrases is no argument
      LC_ALL=C "$tool" check -w "$width" -e utf-8 $phrases --select start,end,split,loose \
        "$dir/$laid$width" >"$dir/checked" 2>/dev/null || true
      python3 -c "$checked_py" "$name${phrases:+ $phrases}" "$width" "$dir/checked" "$dir/split" \
        "$dir/unbroken" "$dir/$([[ $laid == filled ]] && echo "rejoined$width" || echo phrased_rejoined)" \
        "$dir/$laid$width"
    done
  done
  "$tool" fill -w 72 -e utf-8 "$dir/filled40" >"$dir/widened"
  python3 -c "$compare_py" "$name" 72 "$dir/unbroken" "$dir/rejoined72" "$dir/filled72" \
    "$dir/refilled72" 2>&1
  python3 -c "$compare_py" "$name" 40 "$dir/unbroken" "$dir/rejoined40" "$dir/filled40" \
    "$dir/refilled40" "$dir/filled72" "$dir/widened" 2>&1
  rm -rf "$dir"
  echo "checked $#"
}
export -f check_pages without_space
export tool scratch compare_py checked_py
# Each batch writes a report of its own: batches that ran at once would
# otherwise mix their lines, since Python may write a line in pieces. Not
# named by the process: a later batch may get a number of one before it.
printf '%s\0' "${pages[@]}" | xargs -0 -n 16 -P "$(nproc)" \
  bash -c 'check_pages "$@" >"$(mktemp -p "$scratch" report.XXXXXX)"' _ || true
cat "$scratch"/report.* >"$scratch/report"
grep -Ev '^(regrouped|seamed|checked) ' "$scratch/report" >&2 || true
failed=$(grep -Evc '^(regrouped|seamed|checked) ' "$scratch/report" || true)
# A batch that died on the way (killed, out of memory) says nothing of
# its pages but this.
checked=$(awk '$1 == "checked" { pages += $2 } END { print pages + 0 }' "$scratch/report")
if ((checked != ${#pages[@]})); then
  echo "only $checked of ${#pages[@]} pages were checked to the end" >&2
  failed=$((failed + 1))
fi
# More than a few would mean a change to how paragraphs are found.
for bound in 40:10 72:10; do
  awk -v width="${bound%:*}" -v most="${bound#*:}" '$1 == "regrouped" && $2 == width { blocks += $3 }
    END { printf "fill -w %d: %d blocks regrouped when filled again\n", width, blocks
          if (blocks > most) printf "fill -w %d: more than %d blocks regrouped\n", width, most }' \
    "$scratch/report"
done | tee "$scratch/counts"
for width in 40 72; do
  awk -v width="$width" '$1 == "seamed" && $2 == width { blocks += $3 }
    END { printf "fill -w %d: %d blocks joined again with a space where a row ended beside a Latin letter\n", width, blocks }' \
    "$scratch/report"
done
failed=$((failed + $(grep -c 'more than' "$scratch/counts" || true)))
echo "${#pages[@]} pages folded, filled and checked, $failed failed"
[[ $failed -eq 0 ]]
