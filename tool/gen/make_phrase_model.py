#!/usr/bin/env python3
"""Writes the tool's phrase table from a BudouX model (JSON).

The model maps each feature group (UW1-UW6: one character, BW1-BW3: two,
TW1-TW4: three) to the scores of the strings it knows. The table keeps them
as code points, one row per string and group; the parser's base score comes
from the sum of every score, which the tool takes from the rows. Beside the
rows, how many distinct strings of each kind they hold, the sizes of the
tables the compiler lays them out in (tool/layout/phrase_tables.h).
"""
import json
import sys

GROUPS = ["UW1", "UW2", "UW3", "UW4", "UW5", "UW6",
          "BW1", "BW2", "BW3",
          "TW1", "TW2", "TW3", "TW4"]


def length_of(group):
    return 1 if group[0] == "U" else 2 if group[0] == "B" else 3


def main(model_path, output_path, source_name):
    with open(model_path, encoding="utf-8") as model_file:
        model = json.load(model_file)
    unknown = sorted(set(model) - set(GROUPS))
    if unknown:
        sys.exit(f"{model_path}: unknown feature groups {unknown}")
    rows = []
    for group_index, group in enumerate(GROUPS):
        length = length_of(group)
        for string, score in model.get(group, {}).items():
            if len(string) != length or not isinstance(score, int):
                sys.exit(f"{model_path}: {group} {string!r}: {score!r} is not a feature of it")
            points = [ord(c) for c in string] + [0] * (3 - length)
            rows.append(f"    {{{group_index}, {{0x{points[0]:X}, 0x{points[1]:X}, "
                        f"0x{points[2]:X}}}, {score}}},")
    strings = {length: [string for group in GROUPS if length_of(group) == length
                        for string in model.get(group, {})] for length in (1, 2, 3)}
    pairs, triples = strings[2], strings[3]
    sizes = {
        "characters": len({c for kind in strings.values() for string in kind for c in string}),
        "pairs": len(set(pairs)),
        "triples": len(set(triples)),
        "firsts": len({s[0] for s in pairs + triples}),
        "seconds": len({s[1] for s in pairs + triples}),
        "thirds": len({s[2] for s in triples}),
        "prefixes": len({s[:2] for s in triples}),
    }
    with open(output_path, "w", encoding="utf-8") as out:
        out.write(f"// Made by tool/gen/make_phrase_model.py from {source_name}; not edited by hand.\n")
        out.write("// Rows: feature group (UW1-UW6, BW1-BW3, TW1-TW4 as 0-12), the\n")
        out.write("// feature's code points, its score.\n")
        out.write("constexpr PhraseFeature phrase_features[] = {\n")
        out.write("\n".join(rows))
        out.write("\n};\n")
        out.write("// The distinct strings of each kind that the rows hold.\n")
        out.write("constexpr phrase_tables::Sizes phrase_table_sizes = {\n")
        out.write("".join(f"    .{name} = {count},\n" for name, count in sizes.items()))
        out.write("};\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: make_phrase_model.py MODEL.json OUTPUT.inc SOURCE-NAME")
    main(*sys.argv[1:])
