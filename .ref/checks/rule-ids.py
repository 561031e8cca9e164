#!/usr/bin/env python3
"""The rule ids of the module against the architecture note.

Each rule of the module carries its id in a comment at the end of its first
line (`// BIND3`); the note cites rules by these ids. Fails where an id
stands twice in the module, where the note lacks one of the module's ids or
names one the module lacks, where the tests or fuzz targets cite one the
module lacks, and where the note still points at the module by line number.

Usage: rule-ids.py [REPOSITORY]   (default: the repository holding this file)
"""

import pathlib
import re
import sys
from collections import Counter

MODULE = "src/kivrande.cpp"
NOTE = "docs/architecture.md"
CITING = ["tests", "fuzz"]

ID_COMMENT = re.compile(r"//\s*([A-Z]+[0-9]+)\s*$", re.MULTILINE)
LINE_LINK = re.compile(r"kivrande\.cpp#L[0-9]")


def cited(text, prefixes):
    """The ids a text names: any word of a known prefix and a number."""
    if not prefixes:
        return set()
    pattern = r"\b(?:%s)[0-9]+\b" % "|".join(sorted(prefixes))
    return set(re.findall(pattern, text))


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = []

    in_module = ID_COMMENT.findall((root / MODULE).read_text(encoding="utf-8"))
    defined = set(in_module)
    for rule, count in sorted(Counter(in_module).items()):
        if count > 1:
            faults.append(f"{MODULE}: {rule} stands at {count} rules")
    if not defined:
        faults.append(f"{MODULE}: no rule ids")
    prefixes = {re.match(r"[A-Z]+", rule).group() for rule in defined}

    note = (root / NOTE).read_text(encoding="utf-8")
    in_note = cited(note, prefixes)
    for rule in sorted(defined - in_note):
        faults.append(f"{NOTE}: does not cite {rule}, which {MODULE} has")
    for rule in sorted(in_note - defined):
        faults.append(f"{NOTE}: cites {rule}, which {MODULE} lacks")
    if LINE_LINK.search(note):
        faults.append(f"{NOTE}: points at {MODULE} by line number; cite the rule ids")

    for folder in CITING:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".cpp", ".h"}:
                continue
            for rule in sorted(cited(path.read_text(encoding="utf-8"), prefixes) - defined):
                faults.append(f"{path.relative_to(root)}: cites {rule}, which {MODULE} lacks")

    for fault in faults:
        print(f"rule-ids: {fault}", file=sys.stderr)
    if not faults:
        print(f"rule-ids: {len(defined)} rules, each cited")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
