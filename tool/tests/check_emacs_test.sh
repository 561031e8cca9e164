#!/bin/sh
# check's findings in real Emacs's compilation mode, with --column-unit
# display: each next-error lands on the character at fault (Emacs passes
# over a finding at the place of the one before it).
#   check_emacs_test.sh KIVRANDE TEXT EXPECTED
# EXPECTED has the line number and the character at fault of each finding.
set -u
kivrande=$(realpath "$1") text=$2 expected=$(realpath "$3")
if ! command -v emacs >/dev/null 2>&1; then
  echo "SKIPPED: no emacs on PATH (Debian package emacs-nox)"
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$text" "$work/faults.txt"
cd "$work" || exit 1
# As M-x compile shows it: the command first, then what it writes.
{
  echo "kivrande check -w 40 --column-unit display faults.txt"
  "$kivrande" check -w 40 --column-unit display faults.txt 2>&1
} >findings
cat >landed.el <<'LISP'
(require 'compile)
(let ((found (find-file-noselect "findings"))
      (landed '()))
  (with-current-buffer found
    (compilation-mode)
    (goto-char (point-min)))
  (setq next-error-last-buffer found)
  (condition-case nil
      (while t
        (with-current-buffer found (next-error))
        (with-current-buffer (window-buffer (selected-window))
          (push (format "%d %s" (line-number-at-pos)
                        (if (eobp) "" (buffer-substring-no-properties (point) (1+ (point)))))
                landed)))
    (error nil))
  (with-temp-file "landed"
    (insert (mapconcat #'identity (nreverse landed) "\n") "\n")))
LISP
LANG=C.UTF-8 LC_ALL=C.UTF-8 emacs --batch -Q -l landed.el >/dev/null 2>&1
uniq "$expected" >wanted
diff -u wanted landed || { echo "FAIL: where next-error lands differs (above)"; exit 1; }
