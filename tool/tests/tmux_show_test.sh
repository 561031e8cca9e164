#!/bin/sh
# Puts `kivrande show -w N` beside a real UTF-8 terminal N columns wide: a
# tmux pane shows the file with cat, and its screen rows must be show's rows.
#   tmux_show_test.sh KIVRANDE TEXT WIDTH...
set -eu
kivrande=$1 text=$2
shift 2
skipped=77

if ! command -v tmux >/dev/null 2>&1; then
  echo "SKIPPED: no tmux on PATH (Debian package tmux)"
  exit "$skipped"
fi

# The pane, tmux itself and the tool all read UTF-8; a terminal shows
# East Asian Ambiguous characters in one column there.
LANG=C.UTF-8 LC_ALL=C.UTF-8
export LANG LC_ALL
unset TMUX
# Where a wide character does not fit at a row's end the terminal leaves
# the last column blank; show writes the filler there, so make it a blank.
MC_FILLER=' '
export MC_FILLER

socket=kivrande-show-test-$$
work=$(mktemp -d)
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

# Trailing blanks and the pane's empty rows below the text are not part
# of what either side shows; rows that scrolled out of a narrow pane are
# taken from its history (-S -).
screen_rows() {
  sed 's/ *$//' | awk '{ row[NR] = $0; if ($0 != "") last = NR }
                       END { for (i = 1; i <= last; i++) print row[i] }'
}

status=0
for width in "$@"; do
  channel=shown-$width
  tmux -f /dev/null -L "$socket" new-session -d -x "$width" -y 50 \
    "cat '$text'; tmux -L '$socket' wait-for -S '$channel'; exec sleep 600"
  tmux -L "$socket" wait-for "$channel"
  tmux -L "$socket" capture-pane -p -S - | screen_rows >"$work/pane-$width.txt"
  tmux -L "$socket" kill-session
  "$kivrande" show -w "$width" "$text" | screen_rows >"$work/show-$width.txt"
  if ! diff -u "$work/pane-$width.txt" "$work/show-$width.txt"; then
    echo "FAIL: show -w $width differs from a $width-column tmux pane (above)"
    status=1
  fi
done
exit "$status"
