#!/usr/bin/env python3
"""`check --format json` read by a JSON parser, over the text with a fault of
every rule planted in it, in four encodings: every line of the output is one
object with the keys file, line, column, rule, message and row, all of it
ASCII; the findings are the text's, each row is its line as read, and the
column, counted in the row's bytes in UTF-8, is on the character at fault.

    check_json_test.py KIVRANDE TEXT EXPECTED CHARACTERS
EXPECTED holds LINE:COLUMN: RULE for each finding, CHARACTERS the line and
the character at fault of each.
"""
import json
import os
import subprocess
import sys
import tempfile

tool, text_path, expected_path, characters_path = sys.argv[1:]
with open(text_path, encoding="utf-8") as f:
    text = f.read()
lines = text.split("\n")
with open(expected_path, encoding="utf-8") as f:
    expected = f.read().splitlines()
with open(characters_path, encoding="utf-8") as f:
    at_fault = [line.split(" ", 1) for line in f.read().split("\n") if line]

failures = 0


def fail(message):
    global failures
    failures += 1
    print("FAIL: " + message)


KEYS = ["file", "line", "column", "rule", "message", "row"]
with tempfile.TemporaryDirectory() as work:
    for encoding, codec in [("UTF-8", "utf-8"), ("EUC-JP", "euc_jp"),
                            ("SHIFT_JIS", "shift_jis"), ("ISO-2022-JP", "iso2022_jp")]:
        path = os.path.join(work, "faults.txt")
        with open(path, "wb") as f:
            f.write(text.encode(codec))
        run = subprocess.run([tool, "check", "-e", encoding, "-w", "40", "--format", "json", path],
                             capture_output=True, env=dict(os.environ, LC_ALL="C"))
        if run.returncode != 1:
            fail(f"{encoding}: exit status {run.returncode}")
        try:
            out = run.stdout.decode("ascii")
        except UnicodeDecodeError as error:
            fail(f"{encoding}: not ASCII: {error}")
            continue
        found = [json.loads(line) for line in out.splitlines()]
        for finding in found:
            if list(finding) != KEYS:
                fail(f"{encoding}: keys {list(finding)}")
        places = [f"{f['line']}:{f['column']}: {f['rule']}" for f in found]
        if places != expected:
            fail(f"{encoding}: findings {places}, not {expected}")
        for finding, (line, character) in zip(found, at_fault):
            row = finding["row"]
            if finding["file"] != path or str(finding["line"]) != line:
                fail(f"{encoding}: {finding['file']}:{finding['line']} for line {line}")
            if row != lines[finding["line"] - 1]:
                fail(f"{encoding}: row {row!r} of line {line}")
            shown = row.encode("utf-8")[finding["column"] - 1:].decode("utf-8")[:1]
            if shown != character:
                fail(f"{encoding}: line {line}: column {finding['column']} is on {shown!r}, "
                     f"not {character!r}")
print(f"check --format json: {failures} failures")
sys.exit(1 if failures else 0)
