#!/usr/bin/env python3
"""compare_folds.py INPUT FOLD_A FOLD_B: where two folds of INPUT broke.

Each fold is INPUT with lines broken and white space at the breaks dropped.
A break is placed at the input character that begins the next row, after
the dropped white space, so two programs that drop the same space on
different sides of it break at the same place. Prints JSON: the breaks of
each fold, how many they share, and how many input lines both folded alike.
Characters that a fold wrote back differently (a converter's other mapping
of the same bytes) are tolerated and counted, as long as the rows line up.
"""

import bisect
import json
import sys


def is_space(c):
    return c != "\n" and c.isspace()


def breaks_of(text, folded, name):
    """The set of break positions, and per input line its breaks."""
    breaks = set()
    remapped = 0
    i = 0
    at_line_start = True
    for row in folded.split("\n")[:-1]:
        if not at_line_start:
            while i < len(text) and is_space(text[i]):
                i += 1
            breaks.add(i)
        piece = text[i:i + len(row)]
        if piece != row:
            differing = [(a, b) for a, b in zip(piece, row) if a != b]
            if (len(piece) != len(row) or
                    any(is_space(a) or is_space(b) or "\n" in (a, b)
                        for a, b in differing)):
                sys.exit(f"compare_folds.py: {name} does not line up with the "
                         f"input at character {i}: {row[:40]!r}")
            remapped += len(differing)
        i += len(row)
        end = i
        while end < len(text) and is_space(text[end]):
            end += 1
        if end < len(text) and text[end] == "\n":
            i = end + 1
            at_line_start = True
        else:
            at_line_start = False
    if i != len(text):
        sys.exit(f"compare_folds.py: {name} ends at character {i} of {len(text)}")
    return breaks, remapped


def line_starts(text):
    starts = [0]
    at = text.find("\n")
    while at != -1:
        starts.append(at + 1)
        at = text.find("\n", at + 1)
    return starts


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.splitlines()[0])
    read = lambda path: open(path, "rb").read().decode("euc_jp", "surrogateescape")
    text, folded_a, folded_b = (read(path) for path in sys.argv[1:])
    a, remapped_a = breaks_of(text, folded_a, sys.argv[2])
    b, remapped_b = breaks_of(text, folded_b, sys.argv[3])

    # An input line is folded alike when both broke it at the same places.
    starts = line_starts(text)
    differing_lines = set()
    for position in a ^ b:
        differing_lines.add(bisect.bisect_right(starts, position))
    folded_lines = {bisect.bisect_right(starts, p) for p in a | b}

    json.dump({
        "breaks_a": len(a), "breaks_b": len(b), "shared": len(a & b),
        "remapped_a": remapped_a, "remapped_b": remapped_b,
        "lines": len(starts) - (1 if text.endswith("\n") else 0),
        "lines_broken": len(folded_lines),
        "lines_broken_alike": len(folded_lines - differing_lines),
    }, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
