#!/usr/bin/env python3
"""Write the localedef source of the stand-in ja_JP.eucJP locale.

The Japanese word classes are not part of any glibc locale, so they are
derived here from glibc's EUC-JP charmap: every character's class follows
from the code set and row of its EUC-JP byte sequence.

usage: gen_locale.py OUTPUT [CHARMAP] [--write-charmap PATH] [--counts]
"""

import argparse
import gzip
import os
import re
import sys

DEFAULT_CHARMAP = "/usr/share/i18n/charmaps/EUC-JP.gz"

# The classes the module asks for, named once in its public header. Their
# order there is the order of the class lines in the output, so the
# generated file stays diff-friendly between regenerations.
HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                      "include", "kivrande", "kivrande.h")


def header_classes(path):
    """The class names of the KIVRANDE_CTYPE_* macros, in their order."""
    with open(path, encoding="ascii") as f:
        names = re.findall(r'^#define KIVRANDE_CTYPE_[A-Z0-9]+ "([a-z0-9]+)"', f.read(),
                           re.MULTILINE)
    if not names:
        sys.exit(f"gen_locale.py: no KIVRANDE_CTYPE_* class names in {path}")
    return tuple(names)


CLASSES = header_classes(HEADER)

# Row of JIS X 0208 (first byte - 0xA0) -> class; row 3 is split below.
ROW_CLASS = {1: "jspecial", 2: "jspecial", 4: "jhira", 5: "jkata",
             6: "jgreek", 7: "jrussian", 8: "line"}

LINE_RE = re.compile(r"^<U([0-9A-Fa-f]{4,8})>\s+((?:/x[0-9A-Fa-f]{2})+)(?:\s|$)")

MAX_LINE = 72


def load_charmap(path):
    """Return the charmap text, decompressing Debian's gzipped copies."""
    opener = gzip.open if path.endswith(".gz") else open
    with opener(path, "rt", encoding="ascii", errors="strict") as f:
        return f.read()


def parse_charmap(text, path):
    """Yield (code point, bytes) for every entry of the CHARMAP section."""
    in_map = False
    for raw in text.splitlines():
        line = raw.strip()
        if line == "CHARMAP":
            in_map = True
        elif line == "END CHARMAP":
            return
        elif in_map and line and not line.startswith("%"):
            m = LINE_RE.match(line)
            if m is None:
                # A range entry or other form this script does not
                # expect would silently drop characters from a class.
                sys.exit(f"{path}: unexpected charmap line: {line}")
            seq = bytes(int(h, 16) for h in m.group(2).split("/x")[1:])
            yield int(m.group(1), 16), seq
    sys.exit(f"{path}: no END CHARMAP")


def classify(seq):
    """Return the classes a character with EUC-JP bytes `seq` belongs to."""
    if len(seq) == 2 and 0xA1 <= seq[0] <= 0xFE and 0xA1 <= seq[1] <= 0xFE:
        row = seq[0] - 0xA0
        if row == 3:
            # Row 3 holds the ten digits at A3B0-A3B9 and Latin letters.
            sub = "jdigit" if 0xB0 <= seq[1] <= 0xB9 else "jalpha"
            return ("jisx0208", sub)
        if row in ROW_CLASS:
            return ("jisx0208", ROW_CLASS[row])
        return ("jisx0208",)
    if len(seq) == 2 and seq[0] == 0x8E:
        return ("jisx0201r",)
    if len(seq) == 3 and seq[0] == 0x8F:
        return ("jisx0212",)
    return ()


def ranges(points):
    """Collapse sorted code points into (first, last) runs."""
    out = []
    for cp in sorted(points):
        if out and cp == out[-1][1] + 1:
            out[-1][1] = cp
        else:
            out.append([cp, cp])
    return out


def sym(cp):
    return f"<U{cp:04X}>" if cp <= 0xFFFF else f"<U{cp:08X}>"


def class_lines(name, points):
    """Format one `class` statement, wrapped with `/` continuations."""
    # The trailing ';' is what lets localedef take a class with no members;
    # a bare `class "name"` is a syntax error.
    head = f'class "{name}";'
    if not points:
        return [head]
    items = [sym(a) if a == b else f"{sym(a)}..{sym(b)}"
             for a, b in ranges(points)]
    lines, cur = [], head + " "
    for i, item in enumerate(items):
        piece = item + (";" if i < len(items) - 1 else "")
        if len(cur) + len(piece) > MAX_LINE and cur.strip() != head:
            lines.append(cur + "/")
            cur = "  "
        cur += piece
    lines.append(cur)
    return lines


def write_atomic(path, text):
    # An interrupted build must never leave a half file that looks up to
    # date.
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="ascii") as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("output")
    ap.add_argument("charmap", nargs="?", default=DEFAULT_CHARMAP)
    ap.add_argument("--write-charmap", metavar="PATH",
                    help="also write the plain charmap here; localedef "
                    "reads a .gz charmap given by path as raw bytes")
    ap.add_argument("--counts", action="store_true",
                    help="print the number of characters in each class")
    args = ap.parse_args()

    members = {c: set() for c in CLASSES}
    rows = {}
    text = load_charmap(args.charmap)
    for cp, seq in parse_charmap(text, args.charmap):
        for c in classify(seq):
            members[c].add(cp)
        if len(seq) == 2 and seq[0] >= 0xA1:
            rows[seq[0] - 0xA0] = rows.get(seq[0] - 0xA0, 0) + 1

    # An empty jisx0208 means the charmap was not EUC-JP at all; fail
    # rather than produce a locale whose classes are all empty.
    if not members["jisx0208"]:
        sys.exit(f"{args.charmap}: no JIS X 0208 characters found")

    out = [
        "# Generated file: do not edit by hand.",
        f"# Generated by locale/{os.path.basename(sys.argv[0])} from the "
        "charmap",
        f"# {args.charmap}",
        "# and the class names of include/kivrande/kivrande.h.",
        "# Re-run the script (the build does) to change it.",
        "",
        "comment_char %",
        "escape_char /",
        "",
        "LC_IDENTIFICATION",
        'title      "Stand-in Japanese EUC-JP locale for kivrande"',
        'source     "kivrande"',
        'language   "Japanese"',
        'territory  "Japan"',
        'revision   "1.0"',
        'date       "2024-01-01"',
        'category   "i18n:2012";LC_IDENTIFICATION',
        'category   "i18n:2012";LC_CTYPE',
        'category   "i18n:2012";LC_COLLATE',
        'category   "i18n:2012";LC_TIME',
        'category   "i18n:2012";LC_NUMERIC',
        'category   "i18n:2012";LC_MONETARY',
        'category   "i18n:2012";LC_MESSAGES',
        'category   "i18n:2012";LC_PAPER',
        'category   "i18n:2012";LC_NAME',
        'category   "i18n:2012";LC_ADDRESS',
        'category   "i18n:2012";LC_TELEPHONE',
        'category   "i18n:2012";LC_MEASUREMENT',
        "END LC_IDENTIFICATION",
        "",
        "LC_CTYPE",
        'copy "i18n"',
        "",
        '% Japanese word classes; "vdc" and "udc" are empty because the',
        "% charmap maps no vendor- or user-defined characters.",
    ]
    for c in CLASSES:
        out.extend(class_lines(c, members[c]))
    out += ["END LC_CTYPE", ""]
    # Only LC_CTYPE matters to the module; the rest is borrowed so that
    # localedef has a complete locale.  POSIX has no LC_PAPER and later
    # categories, i18n does; POSIX collation avoids the large iso14651
    # table and its warnings about characters EUC-JP lacks.
    for cat, src in (("LC_COLLATE", "POSIX"), ("LC_TIME", "POSIX"),
                     ("LC_NUMERIC", "POSIX"), ("LC_MONETARY", "POSIX"),
                     ("LC_MESSAGES", "POSIX"), ("LC_PAPER", "i18n"),
                     ("LC_NAME", "i18n"), ("LC_ADDRESS", "i18n"),
                     ("LC_TELEPHONE", "i18n"), ("LC_MEASUREMENT", "i18n")):
        out += [cat, f'copy "{src}"', f"END {cat}", ""]

    write_atomic(args.output, "\n".join(out))
    if args.write_charmap:
        write_atomic(args.write_charmap, text)

    if args.counts:
        for c in CLASSES:
            print(f"{c:10} {len(members[c]):5}")
        for r in sorted(rows):
            if r <= 8:
                print(f"  jisx0208 row {r}: {rows[r]}")


if __name__ == "__main__":
    main()
