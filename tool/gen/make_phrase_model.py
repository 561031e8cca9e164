#!/usr/bin/env python3
"""Writes the tool's phrase table from a BudouX model (JSON).

The model maps each feature group (UW1-UW6: one character, BW1-BW3: two,
TW1-TW4: three) to the scores of the strings it knows. The table keeps them
as code points, one row per string and group; the parser's base score comes
from the sum of every score, which the tool takes from the rows.
"""
import json
import sys

GROUPS = ["UW1", "UW2", "UW3", "UW4", "UW5", "UW6",
          "BW1", "BW2", "BW3",
          "TW1", "TW2", "TW3", "TW4"]


def main(model_path, output_path, source_name):
    with open(model_path, encoding="utf-8") as model_file:
        model = json.load(model_file)
    unknown = sorted(set(model) - set(GROUPS))
    if unknown:
        sys.exit(f"{model_path}: unknown feature groups {unknown}")
    rows = []
    for group_index, group in enumerate(GROUPS):
        length = 1 if group[0] == "U" else 2 if group[0] == "B" else 3
        for string, score in model.get(group, {}).items():
            if len(string) != length or not isinstance(score, int):
                sys.exit(f"{model_path}: {group} {string!r}: {score!r} is not a feature of it")
            points = [ord(c) for c in string] + [0] * (3 - length)
            rows.append(f"    {{{group_index}, {{0x{points[0]:X}, 0x{points[1]:X}, "
                        f"0x{points[2]:X}}}, {score}}},")
    with open(output_path, "w", encoding="utf-8") as out:
        out.write(f"// Made by tool/gen/make_phrase_model.py from {source_name}; not edited by hand.\n")
        out.write("// Rows: feature group (UW1-UW6, BW1-BW3, TW1-TW4 as 0-12), the\n")
        out.write("// feature's code points, its score.\n")
        out.write("constexpr PhraseFeature phrase_features[] = {\n")
        out.write("\n".join(rows))
        out.write("\n};\n")


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("usage: make_phrase_model.py MODEL.json OUTPUT.inc SOURCE-NAME")
    main(*sys.argv[1:])
