#!/usr/bin/env python3
"""compare_folds.py [-e utf-8|euc-jp] INPUT FOLD_A FOLD_B: where two folds of INPUT broke.

Each fold is INPUT with lines broken and white space at the breaks dropped.
A break is placed at the input character that begins the next row, after
the dropped white space, so two programs that drop the same space on
different sides of it break at the same place. Prints JSON: the breaks of
each fold, how many they share, how many input lines both folded alike, and
the five most frequent kinds of difference, each with a count and an example.
Characters that a fold wrote back differently (a converter's other mapping
of the same bytes) are tolerated and counted, as long as the rows line up.
"""

import argparse
import bisect
import collections
import json
import sys
import unicodedata

CODECS = {"euc-jp": "euc_jp", "utf-8": "utf-8"}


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


def kind_of(c):
    if c.isascii():
        return "ASCII letter or digit" if c.isalnum() else repr(c)
    name = unicodedata.name(c, "")
    for script in ("HIRAGANA", "KATAKANA", "CJK UNIFIED IDEOGRAPH"):
        if name.startswith(script):
            return {"CJK UNIFIED IDEOGRAPH": "kanji"}.get(script, script.lower())
    return repr(c)


def difference_kind(text, position, broke):
    """What lies on either side of a break only `broke` made: the last
    character before it that is not white space, whether white space was
    dropped there, and the character after it."""
    before = position
    while before > 0 and is_space(text[before - 1]):
        before -= 1
    spaced = " (space) " if before < position else " "
    left = kind_of(text[before - 1]) if before > 0 else "line start"
    return f"only {broke} breaks: {left}{spaced}| {kind_of(text[position])}"


def example(text, position, reach=12):
    start = max(text.rfind("\n", 0, position) + 1, position - reach)
    end = text.find("\n", position)
    end = min(end if end != -1 else len(text), position + reach)
    return text[start:position] + "|" + text[position:end]


def compare(text, folded_a, folded_b, names=("A", "B"), kinds=5):
    """How two folds of `text` broke: counts, and the most frequent kinds of
    the first difference in each line where they differ (the later ones in a
    line mostly follow from where the first left the next row to start)."""
    a, remapped_a = breaks_of(text, folded_a, names[0])
    b, remapped_b = breaks_of(text, folded_b, names[1])

    starts = line_starts(text)
    first_difference = {}
    for position in sorted(a ^ b):
        first_difference.setdefault(bisect.bisect_right(starts, position), position)
    folded_lines = {bisect.bisect_right(starts, p) for p in a | b}
    counts = collections.Counter()
    examples = {}
    for position in first_difference.values():
        kind = difference_kind(text, position, names[0] if position in a else names[1])
        counts[kind] += 1
        examples.setdefault(kind, example(text, position))

    return {
        "breaks_a": len(a), "breaks_b": len(b), "shared": len(a & b),
        "remapped_a": remapped_a, "remapped_b": remapped_b,
        "lines": len(starts) - (1 if text.endswith("\n") else 0),
        "lines_broken": len(folded_lines),
        "lines_broken_alike": len(folded_lines - first_difference.keys()),
        "differences": [{"kind": kind, "lines": count, "example": examples[kind]}
                        for kind, count in counts.most_common(kinds)],
    }


def read(path, encoding):
    return open(path, "rb").read().decode(CODECS[encoding], "surrogateescape")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-e", "--encoding", choices=CODECS, default="euc-jp")
    parser.add_argument("input")
    parser.add_argument("fold_a")
    parser.add_argument("fold_b")
    args = parser.parse_args()
    text, folded_a, folded_b = (read(path, args.encoding)
                                for path in (args.input, args.fold_a, args.fold_b))
    json.dump(compare(text, folded_a, folded_b, (args.fold_a, args.fold_b)),
              sys.stdout, indent=1, ensure_ascii=False)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main()
