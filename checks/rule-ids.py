#!/usr/bin/env python3
"""The rule ids of the module and of the tool against the architecture note.

Each rule of the module carries its id in a comment at the end of its first
line (`// BIND3`), and so does each of the tool's own rules of layout
(`// FOLD4` where a row may end, `// JOIN1` what goes between two lines,
`// CUE2` how a cue's lines are chosen, `// CHECK2` what check finds wrong
with a row);
the note cites rules by these ids. Fails where an id stands twice in the
code, where the module and the tool share an id's prefix, where the note
lacks one of the ids or names one the code lacks, where the tests or fuzz
targets cite one the code lacks, and where the note still points at the
module by line number.

Usage: rule-ids.py [REPOSITORY]   (default: the repository holding this file)
"""

import pathlib
import re
import sys
from collections import Counter

MODULE = ["src/kivrande.cpp"]
TOOL = ["tool/layout/break_rules.cpp", "tool/layout/cut_policy.cpp", "tool/layout/seam.cpp",
        "tool/layout/cue_planner.cpp",
        "tool/layout/row_check.cpp", "tool/commands/check_command.cpp"]
NOTE = "docs/architecture.md"
CITING = ["tests", "fuzz", "tool/tests"]

ID_COMMENT = re.compile(r"//\s*([A-Z]+[0-9]+)\s*$", re.MULTILINE)
LINE_LINK = re.compile(r"kivrande\.cpp#L[0-9]")


def cited(text, prefixes):
    """The ids a text names: any word of a known prefix and a number."""
    if not prefixes:
        return set()
    pattern = r"\b(?:%s)[0-9]+\b" % "|".join(sorted(prefixes))
    return set(re.findall(pattern, text))


def prefix(rule):
    return re.match(r"[A-Z]+", rule).group()


def rules_of(root, sources, faults):
    """The ids of a set of sources, with a fault for each that stands twice."""
    found = []
    for source in sources:
        in_source = ID_COMMENT.findall((root / source).read_text(encoding="utf-8"))
        if not in_source:
            faults.append(f"{source}: no rule ids")
        found += [(rule, source) for rule in in_source]
    for rule, count in sorted(Counter(rule for rule, _ in found).items()):
        if count > 1:
            places = sorted({source for r, source in found if r == rule})
            faults.append(f"{', '.join(places)}: {rule} stands at {count} rules")
    return {rule: source for rule, source in found}


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    faults = []

    module = rules_of(root, MODULE, faults)
    tool = rules_of(root, TOOL, faults)
    for shared in sorted({prefix(r) for r in module} & {prefix(r) for r in tool}):
        faults.append(f"{shared}: a prefix of both the module's ids and the tool's")
    defined = {**module, **tool}
    prefixes = {prefix(rule) for rule in defined}

    note = (root / NOTE).read_text(encoding="utf-8")
    in_note = cited(note, prefixes)
    for rule in sorted(set(defined) - in_note):
        faults.append(f"{NOTE}: does not cite {rule}, which {defined[rule]} has")
    for rule in sorted(in_note - set(defined)):
        faults.append(f"{NOTE}: cites {rule}, which no rule has")
    if LINE_LINK.search(note):
        faults.append(f"{NOTE}: points at {MODULE[0]} by line number; cite the rule ids")

    for folder in CITING:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in {".cpp", ".h"}:
                continue
            for rule in sorted(cited(path.read_text(encoding="utf-8"), prefixes) - set(defined)):
                faults.append(f"{path.relative_to(root)}: cites {rule}, which no rule has")

    for fault in faults:
        print(f"rule-ids: {fault}", file=sys.stderr)
    if not faults:
        print(f"rule-ids: {len(module)} rules of the module and {len(tool)} of the tool, each cited")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
