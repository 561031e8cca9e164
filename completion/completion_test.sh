#!/usr/bin/env bash
# Completes command lines through bash-completion's own machinery, as an
# interactive bash would on TAB, and checks the candidates offered.
#   completion_test.sh COMPLETION TOOL
# TOOL is the built kivrande; a stand-in that prints a help with options of
# every shape the completion reads checks the reading of choices.
set -uo pipefail

completion=${1:?usage: completion_test.sh COMPLETION TOOL}
tool=$(realpath "${2:?usage: completion_test.sh COMPLETION TOOL}")

bash_completion=/usr/share/bash-completion/bash_completion
[[ -r $bash_completion ]] || { echo "no $bash_completion (Debian package bash-completion)" >&2; exit 1; }
# shellcheck source=/dev/null
source "$bash_completion"
# shellcheck source=kivrande
source "$completion"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir texts
touch texts/a.txt texts/b.txt

cat >stand-in <<'HELP'
#!/bin/sh
if [ "$1" = fold ]; then
  cat <<'EOF'
usage: kivrande fold -w N [OPTION...] [FILE...]
  -w, --width N            the width
      --lines strict|builtin
      --hang               hang punctuation
EOF
elif [ "$1" = classes ]; then
  cat <<'EOF'
usage: kivrande classes [--format text|json] [OPTION...] [FILE...]
  --format json  JSON Lines
EOF
else
  cat <<'EOF'
usage: kivrande COMMAND [OPTION...] [FILE...]

Commands:
  classes   one row per character
  fold      break lines

Options, for every command:
  -e, --encoding NAME      any iconv encoding
      --module PATH        the module to load
      --ambiguous 1|2      width of ambiguous characters
  -h, --help               this help
EOF
fi
HELP
chmod +x stand-in

failures=0

# Offers what bash would for LINE, the text before the cursor, with the
# command named TOOL: the candidates, sorted, one line.
complete_line() {
  local line=$1 command=$2
  # Bash breaks words at COMP_WORDBREAKS, "=" and ":" among them.
  local -a split
  local broken=${line//=/ = }
  read -ra split <<<"${broken//:/ : }"
  [[ $line == *" " ]] && split+=("")
  COMP_WORDS=("$command" "${split[@]:1}")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="$command ${line#* }"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _kivrande "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# exactly TOOL LINE WANTED: the candidates are WANTED (sorted, one line).
exactly() {
  local got
  got=$(complete_line "$2" "$1")
  [[ $got == "$3" ]] || { echo "FAIL: '$2' offered '$got', wanted '$3'" >&2; failures=$((failures + 1)); }
}

# including TOOL LINE PREFIX WORD...: every candidate starts with PREFIX and
# each WORD is among them.
including() {
  local tool=$1 line=$2 prefix=$3 got word
  shift 3
  got=$(complete_line "$line" "$tool")
  for word in $got; do
    [[ $word == "$prefix"* ]] || { echo "FAIL: '$line' offered '$word'" >&2; failures=$((failures + 1)); }
  done
  for word in "$@"; do
    [[ " $got " == *" $word "* ]] || { echo "FAIL: '$line' did not offer $word" >&2; failures=$((failures + 1)); }
  done
}

# The real command: its commands, its options, encodings and files.
including "$tool" "kivrande " "" check classes fold join words show
exactly "$tool" "kivrande fo" "fold"
exactly "$tool" "kivrande ch" "check"
exactly "$tool" "kivrande check --column-unit " "byte character display"
exactly "$tool" "kivrande check --format " "json text"
exactly "$tool" "kivrande check --sel" "--select"
exactly "$tool" "kivrande check --select " ""
exactly "$tool" "kivrande check --select width texts/a" "texts/a.txt"
exactly "$tool" "kivrande -e utf-8 fo" "fold"
exactly "$tool" "kivrande --encoding=utf-8 fo" "fold"
exactly "$tool" "kivrande fold --enc" "--encoding"
including "$tool" "kivrande fold --wi" "--wi" --width
including "$tool" "kivrande fold -e UTF-1" UTF-1 UTF-16 UTF-16LE
including "$tool" "kivrande fold --encoding=euc-j" euc-j euc-jp
# Readline replaces only what follows the ":", so that is what is offered.
exactly "$tool" "kivrande fold -e ISO_8859-1:19" "1987"
exactly "$tool" "kivrande fold -w " ""
exactly "$tool" "kivrande fold -w 30 texts/" "texts/a.txt texts/b.txt"
exactly "$tool" "kivrande fold --module texts/a" "texts/a.txt"
exactly "$tool" "kivrande fold -- --" ""
exactly "$tool" "kivrande fold -- tex" "texts"
exactly "$tool" "kivrande su" "subtitles"
exactly "$tool" "kivrande subtitles --sh" "--shape"
exactly "$tool" "kivrande subtitles --shape " "balanced bottom"
exactly "$tool" "kivrande subtitles --format " "srt vtt"
exactly "$tool" "kivrande subtitles --max-lines 3 texts/a" "texts/a.txt"
including "$tool" "kivrande subtitles --max" "--max" --max-lines --max-cps
# In the user's language the help is translated; the completion reads the
# C locale's.
LANGUAGE=ja LC_ALL=C.UTF-8 exactly "$tool" "kivrande f" "fill fold"
LANGUAGE=ja LC_ALL=C.UTF-8 exactly "$tool" "kivrande fold --ha" "--hang"

# Choices and placeholders, as the help may write them.
exactly ./stand-in "kivrande " "classes fold"
exactly ./stand-in "kivrande classes --format " "json text"
exactly ./stand-in "kivrande fold --lines s" "strict"
exactly ./stand-in "kivrande --ambiguous " "1 2"
exactly ./stand-in "kivrande fold --ha" "--hang"
exactly ./stand-in "kivrande fold --hang texts/b" "texts/b.txt"
including ./stand-in "kivrande fold -e utf-3" utf-3 utf-32
exactly ./stand-in "kivrande classes --module texts/b" "texts/b.txt"
exactly ./nowhere "kivrande tex" "texts"

((failures == 0)) || { echo "$failures completion checks failed" >&2; exit 1; }
echo "completion checks passed"
