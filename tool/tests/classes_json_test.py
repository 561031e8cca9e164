#!/usr/bin/env python3
"""`classes --format json` read by a JSON parser: every row of it must be
one JSON object, read byte by byte and decoded (by Python's tables, which
read ASCII as ASCII, where glibc's Shift_JIS reads 5C as ¥ and 7E as ‾); a
character's row must give back the character read, at its line and column,
and a line that does not decode must come back as its own bytes, with the
fault.

    classes_json_test.py KIVRANDE
"""
import json
import subprocess
import sys

TOOL = sys.argv[1]

CONTROLS = "".join(chr(c) for c in range(0x20) if c != 0x0A) + "\x7f"
# What JSON must escape, and what a row writes as an escape of its own.
TRICKY = 'say "hi" \\ \\" \\\\ "\\'
# In what follows, "bad" lines: the bytes, and the fault a row gives for them.
CASES = {
    "UTF-8": {
        "good": [
            TRICKY,
            CONTROLS,
            "a" + CONTROLS + "z",
            "\x80\x85\x9f\u00a0\u00ad\u200b\u2028\u2029\ufeff\ufffe\uffff",
            "😀 𠀀 \U000e0001 \U0010ffff 🇯🇵 e\u0301",
            "日本語の「引用」と\"quote\"、かな",
        ],
        "bad": [
            (b"\xed\xa0\x80", "invalid UTF-8 byte sequence ED"),  # a surrogate's form
            (b"ab\xed\xbf\xbf\"", "invalid UTF-8 byte sequence ED"),
            (b"\"\\\x80\"", "invalid UTF-8 byte sequence 80"),
            (b"\xc0\x80", "invalid UTF-8 byte sequence C0"),
            (b"\xf4\x90\x80\x80", "invalid UTF-8 byte sequence F4"),
            (b"x\xff\"y", "invalid UTF-8 byte sequence FF"),
            (b"\"\xe3\x81", "incomplete UTF-8 character E3 81 at end of line"),
            # Longer than the reader's window: its rows before the fault are
            # written, and the object holds the rest.
            ("あ".encode() * 90000 + b"\"\xff\\", "invalid UTF-8 byte sequence FF"),
        ],
    },
    "EUC-JP": {
        "good": [
            TRICKY,
            CONTROLS,
            "日本語の「引用」と\"quote\"、かなｶﾅ丂",
        ],
        "bad": [
            (b"\"\xa4\"", "invalid EUC-JP byte sequence A4 22"),
            (b"\\\xff", "invalid EUC-JP byte sequence FF"),
            (b"a\x8f\xb0", "incomplete EUC-JP character 8F B0 at end of line"),
        ],
    },
    # Bytes of ASCII in characters beyond it: ¥ is 5C, ‾ 7E, and 5C ends
    # 表, ソ and 能. The backslash itself reads as ¥ here.
    "SHIFT_JIS": {
        "good": [
            '"¥" ‾~ 表ソ能"',
            CONTROLS,
        ],
        "bad": [
            (b"\"\x80", "invalid SHIFT_JIS byte sequence 80"),
            (b"\\\x82", "incomplete SHIFT_JIS character 82 at end of line"),
        ],
    },
    # Each character beyond ASCII with escape sequences, in which あ is $".
    "ISO-2022-JP": {
        "good": [
            TRICKY,
            "あ\"い\\日本語",
        ],
        "bad": [
            (b"\x1b$B$\"\x1b(B\"\x80", "invalid ISO-2022-JP byte sequence 80"),
        ],
    },
}


# Tables that read ASCII as ASCII, as a JSON reader must.
PYTHON_CODECS = {"UTF-8": "utf-8", "EUC-JP": "euc_jp", "SHIFT_JIS": "shift_jis",
                 "ISO-2022-JP": "iso2022_jp"}


def iconv(text, encoding):
    """`text` in `encoding` as the tool reads it: by glibc's tables."""
    return subprocess.run(["iconv", "-f", "UTF-8", "-t", encoding], input=text.encode(),
                          stdout=subprocess.PIPE, check=True).stdout


def hex_bytes(data):
    return " ".join(f"{byte:02X}" for byte in data)


def check(encoding, good, bad):
    """What is wrong with the JSON for the lines, one complaint a line."""
    lines = [iconv(line, encoding) for line in good] + [data for data, _ in bad]
    faults = {len(good) + k + 1: fault for k, (_, fault) in enumerate(bad)}
    result = subprocess.run([TOOL, "classes", "--format", "json", "-e", encoding],
                            input=b"".join(line + b"\n" for line in lines),
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            env={"LC_ALL": "C.UTF-8"})
    complaints = []
    if result.returncode != 1:
        complaints.append(f"exit status {result.returncode}, not 1")
    # Each line as the rows give it back: its characters, then the bytes of
    # the object of a line that did not decode.
    characters = {number: "" for number in range(1, len(lines) + 1)}
    as_read = {number: b"" for number in characters}
    rows = result.stdout.split(b"\n")[:-1]
    for row in rows:
        try:
            json.loads(row.decode("latin-1"))
        except json.JSONDecodeError as error:
            complaints.append(f"not JSON byte by byte ({error}): {row[:200]!r}")
    for row in result.stdout.decode(PYTHON_CODECS[encoding]).split("\n")[:-1]:
        try:
            value = json.loads(row)
        except json.JSONDecodeError as error:
            complaints.append(f"not JSON ({error}): {row[:200]!r}")
            continue
        number = value["line"]
        if "error" in value:
            if value["error"] != faults.get(number):
                complaints.append(f"line {number}: fault {value['error']!r}")
            as_read[number] += bytes.fromhex(value["bytes"])
            continue
        character = value["character"]
        characters[number] += character
        if len(character) != 1 or value["code"] != f"U+{ord(character):04X}":
            complaints.append(f"line {number}: character {character!r} as {value['code']}")
        if value["column"] != len(characters[number]):
            complaints.append(f"line {number}: column {value['column']},"
                              f" not {len(characters[number])}")
    for number, line in enumerate(lines, 1):
        given = iconv(characters[number], encoding) + as_read[number]
        if given != line:
            complaints.append(f"line {number}: {hex_bytes(given[:64])} given back,"
                              f" not {hex_bytes(line[:64])}")
    return complaints


def main():
    status = 0
    for encoding, case in CASES.items():
        for complaint in check(encoding, case["good"], case["bad"]):
            print(f"FAIL: {encoding}: {complaint}")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
