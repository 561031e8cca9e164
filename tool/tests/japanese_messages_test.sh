#!/bin/sh
# The tool's messages under ja_JP.UTF-8, as a Japanese user's terminal has
# it: usage errors read before the module's EUC-JP locale is set, and
# decoding errors and the system's own error texts reported after it, all
# in Japanese and in valid UTF-8.
#   japanese_messages_test.sh KIVRANDE
# ja_JP.UTF-8 is compiled here into a private LOCPATH beside the module's
# locale, so no system locale is needed; where the system has it too, the
# tool also runs without LOCPATH, finding its own locale tree itself.
set -u
kivrande=$1
locales=$(dirname "$kivrande")/locale
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
unset LC_ALL LC_MESSAGES LC_CTYPE LANGUAGE

mkdir "$work/locpath"
if ! localedef -i ja_JP -f UTF-8 "$work/locpath/ja_JP.UTF-8" >"$work/localedef.log" 2>&1; then
  cat "$work/localedef.log"
  echo "SKIP: localedef cannot compile ja_JP.UTF-8 (Debian package locales)"
  exit 77
fi
ln -s "$(cd "$locales" && pwd)/ja_JP.eucJP" "$work/locpath/ja_JP.eucJP"
LANG=ja_JP.UTF-8 LOCPATH=$work/locpath
export LANG LOCPATH

status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# check DESCRIPTION WANTED_STATUS GOT_STATUS: stderr is the expected text.
check() {
  [ "$3" -eq "$2" ] || fail "$1: exit status $3, not $2"
  diff -u "$work/expected" "$work/stderr" || fail "$1: the message differs (above)"
  iconv -f UTF-8 -t UTF-8 "$work/stderr" >/dev/null 2>&1 || fail "$1: not valid UTF-8"
}

# The English words left in FILE once option names (--hang, -w), names of
# the module's entry points, variables and character classes (_wdbindf_,
# MC_FILLER, jhira), encoding names and other upper-case names (UTF-8,
# ASCII, URL), units (KiB), paths, the values options take and the names of
# programs and keys the text shows are taken out, and the words the user
# gave (WORDS).
#   english_words FILE [WORDS]
english_words() {
  sed -E -e 's,[^[:space:]]*/[^[:space:]]*,,g' \
         -e 's/\\[a-z][A-Z]*//g' \
         -e 's/(^|[^A-Za-z])--?[A-Za-z][A-Za-z0-9-]*/\1/g' \
         -e 's/[A-Za-z0-9_.]*[_0-9.][A-Za-z0-9_.]*//g' \
         -e 's/\b[A-Z][A-Z]+\b//g' "$1" |
    grep -oE '[A-Za-z]{2,}' |
    grep -vxE 'kivrande|check|width|start|end|split|loose|space|byte|display|file|rule|message|row|makeprg|quickfix|make|cnext|compile|KiB|iconv|strict|builtin|text|json|type|fmt|Vim|Emacs|set|formatprg|gq|caf|East|Asian|Ambiguous|Lines|line|column|character|code|class|label|binding|delimiter|null|error|bytes|classes|fold|fill|join|words|phrases|show|subtitles|SubRip|WebVTT|srt|vtt|balanced|bottom|font|amp|BudouX|vdc|jspecial|jalpha|jdigit|jhira|jkata|jgreek|jrussian|udc' |
    # shellcheck disable=SC2046,SC2086  # one -e for each of the user's words
    grep -vxF $(printf -- '-e %s ' kivrande ${2:-}) |
    sort -u | tr '\n' ' '
}

# japanese DESCRIPTION FILE [WORDS]: valid UTF-8, and no English words in it
# but the user's WORDS.
japanese() {
  iconv -f UTF-8 -t UTF-8 "$2" >/dev/null 2>&1 || fail "$1: not valid UTF-8"
  left=$(english_words "$2" "${3:-}")
  [ -z "$left" ] || fail "$1: English words: $left"
}

for command in "" check classes fold fill join words phrases show subtitles; do
  # shellcheck disable=SC2086  # no command is no argument
  "$kivrande" $command --help >"$work/help" 2>&1
  japanese "kivrande $command --help" "$work/help"
done

# The version as GNU tools give it, the licence and the warranty in Japanese.
"$kivrande" --version | sed 1d >"$work/version"
cat >"$work/expected" <<'TEXT'
Copyright (C) 2026 The kivrande developers.
ライセンス: MIT <https://opensource.org/licenses/MIT>
これはフリーソフトウェアです。自由に変更および再配布できます。
法律で認められる範囲で、一切の保証はありません。
TEXT
diff -u "$work/expected" "$work/version" || fail "kivrande --version: the text differs (above)"

"$kivrande" frobnicate 2>"$work/stderr"
got=$?
cat >"$work/expected" <<'TEXT'
kivrande: 'frobnicate' というコマンドはありません
使い方: kivrande コマンド [オプション...] [ファイル...]
詳しくは 'kivrande --help' を実行してください。
TEXT
check "usage error" 2 "$got"

"$kivrande" fold --bogus 2>"$work/stderr"
got=$?
cat >"$work/expected" <<'TEXT'
kivrande: --bogus というオプションはありません
使い方: kivrande コマンド [オプション...] [ファイル...]
詳しくは 'kivrande fold --help' を実行してください。
TEXT
check "usage error in a command's options" 2 "$got"

printf 'ok\n\377\n' | "$kivrande" fold -w 5 >/dev/null 2>"$work/stderr"
got=$?
cat >"$work/expected" <<'TEXT'
kivrande: (標準入力):2:1: UTF-8 として不正なバイト列です: FF
TEXT
check "decoding error" 1 "$got"

# check's findings, and their counts.
printf '日本語の文\n。です \n' >"$work/faults.txt"
"$kivrande" check -w 10 "$work/faults.txt" >"$work/findings" 2>"$work/stderr"
got=$?
printf '%s\n' "kivrande: 指摘 2 件: width 0, start 1, end 0, split 0, loose 0, space 1" >"$work/expected"
check "check's counts" 1 "$got"
cat >"$work/expected" <<TEXT
$work/faults.txt:2:1: start: 行頭禁則の文字「。」で行が始まっています
$work/faults.txt:2:10: space: 行末に空白があります
TEXT
diff -u "$work/expected" "$work/findings" || fail "check's findings: the text differs (above)"

# The system's texts for errno come from glibc's own Japanese catalogue.
"$kivrande" fold -w 10 "$work/nonexistent" 2>"$work/stderr"
got=$?
printf 'kivrande: %s: そのようなファイルやディレクトリはありません\n' "$work/nonexistent" >"$work/expected"
check "a file that does not open" 1 "$got"

"$kivrande" fold -w 10 "$work" 2>"$work/stderr"
got=$?
printf 'kivrande: %s: ディレクトリです\n' "$work" >"$work/expected"
check "a directory" 1 "$got"

# Japanese messages need the user's encoding: where the system lacks the
# LC_CTYPE locale, they stay in English rather than in characters ASCII
# cannot write.
LC_CTYPE=xx_XX.bogus "$kivrande" fold -w 10 "$work/nonexistent" 2>"$work/stderr"
got=$?
printf 'kivrande: %s: No such file or directory\n' "$work/nonexistent" >"$work/expected"
check "no LC_CTYPE locale" 1 "$got"

if [ -w /dev/full ]; then
  echo ok | "$kivrande" fold -w 10 >/dev/full 2>"$work/stderr"
  got=$?
  cat >"$work/expected" <<'TEXT'
kivrande: 書き込みエラー: デバイスに空き領域がありません
TEXT
  check "a write error" 1 "$got"
fi

# The labels of the classes table are in the user's language and in the
# output's encoding; JSON keeps them in English, for programs.
printf '1:1\ta\tU+0061\t1 ASCII 英数字\t4\t" "\n1:2\tあ\tU+3042\t3 ひらがな\t-\t-\n' >"$work/expected"
for encoding in UTF-8 EUC-JP SHIFT_JIS ISO-2022-JP; do
  printf 'aあ\n' | iconv -f UTF-8 -t "$encoding" | "$kivrande" classes -e "$encoding" |
    iconv -f "$encoding" -t UTF-8 >"$work/classes"
  diff -u "$work/expected" "$work/classes" || fail "classes in $encoding: the table differs (above)"
done
printf 'a\n' | "$kivrande" classes --format json | grep -q '"label":"ASCII word"' ||
  fail "classes --format json: the label is not the English one"

# Every other error the tool reports, in Japanese too.
printf 'x\n' >"$work/text"
for args in "fold -w 5 -e NOPE" "fold -w 5 -e UTF-16" "fold -w 0" "fold -w ten" "fold -w" \
            "fold -w 2147483648" "words --module $work" \
            "words -w 5" "words --hang" "words --format json" "classes --format xml" \
            "words --lines loose" "words --ambiguous 3" "words --bogus" "words --help=yes" "" \
            "words --locale xx_XX.bogus" "words --locale C.UTF-8" "words --module $work/none.so" \
            "words --module /lib/x86_64-linux-gnu/libm.so.6" "words --module $work/text" \
            "fold --no-start ☃" "subtitles" "subtitles --format ass" "subtitles --shape top" \
            "subtitles --max-cps 0" "fold --max-lines 2"; do
  # shellcheck disable=SC2086  # the words are the arguments
  "$kivrande" $args "$work/text" >/dev/null 2>"$work/stderr"
  japanese "kivrande $args" "$work/stderr" "$args"
done
printf '\244\242\n' | "$kivrande" fold >/dev/null 2>"$work/stderr"
japanese "EUC-JP read as UTF-8" "$work/stderr"

# What the subtitles command finds in a file.
printf '1\n00:00:01,000 --> 00:00:02,000\nあいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ\n\n2\n00:00:0x,000 --> 00:00:04,000\nあ\n' |
  "$kivrande" subtitles >/dev/null 2>"$work/stderr"
got=$?
cat >"$work/expected" <<'TEXT'
kivrande: (標準入力):字幕 1 (00:00:01,000): 26 桁の行が 3 行必要です
kivrande: (標準入力):6: 字幕の表示時間 (開始 --> 終了) の行ではありません。このブロックは読んだとおりに書き出します
TEXT
check "what subtitles reports" 1 "$got"

if locale -a 2>/dev/null | grep -qx 'ja_JP\.utf8'; then
  env -u LOCPATH "$kivrande" fold -w 10 "$work/nonexistent" 2>"$work/stderr"
  got=$?
  printf 'kivrande: %s: そのようなファイルやディレクトリはありません\n' "$work/nonexistent" >"$work/expected"
  check "a file that does not open, the tool's own LOCPATH" 1 "$got"
else
  echo "note: the system has no ja_JP.UTF-8 locale; the case without LOCPATH did not run"
fi
exit "$status"
