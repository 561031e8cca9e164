#!/usr/bin/env python3
"""phrase_quality.py -w COLUMNS PROSE FOLD...: how well each fold of PROSE keeps words whole.

PROSE is Japanese paragraphs, one per line, a blank line after each (as
`japanese_prose` writes them); each FOLD is PROSE broken into rows by some
program, the blank lines kept. For each fold, over the rows of every
paragraph:

- rule violations: a row that begins with a character Japanese line
  breaking keeps from a row's start, ends with one it keeps from a row's
  end, or a break inside —— ―― …… ‥‥;
- words split: a row end between two katakana or two kanji with no white
  space between them;
- rows at most 3/4 full, and the mean of the columns rows leave unused, a
  paragraph's last row aside;

columns counting 2 for East Asian Wide, Fullwidth and Ambiguous characters
(so a fold to compare must count them so too). Prints JSON.
"""

import argparse
import json
import sys
import unicodedata

NO_START = set(
    "、。，．・：；？！‼⁇⁈⁉ヽヾゝゞ々〻ー―‐゠〜～"  # punctuation, iteration, dashes, prolonged sound
    "」』）］｝〕〉》】〙〗〟’”｠»"  # closing brackets
    "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"  # small kana
    "｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ゛゜"  # half-width forms, voiced sound marks
    "°′″℃¢％‰")
NO_END = set("「『（［｛〔〈《【〘〖〝‘“｟«｢＃№￥＄£")
INSEPARABLE = set("—―…‥")


def is_kana(c):
    return "\u3041" <= c <= "\u30ff" and c != "・" or "\uff66" <= c <= "\uff9f"


def is_katakana(c):
    return "\u30a1" <= c <= "\u30fa" or c == "ー" or "\uff66" <= c <= "\uff9d"


def is_kanji(c):
    return "\u4e00" <= c <= "\u9fff" or "\u3400" <= c <= "\u4dbf" or c in "々〆"


def columns(text):
    return sum(2 if unicodedata.east_asian_width(c) in "WFA" else 1 for c in text)


def japanese_prose(corpus_text):
    """The paragraphs with kana, once each, one per line, a blank line after each."""
    seen, kept = set(), []
    for line in corpus_text.split("\n"):
        # Not a quoted one ("> "), whose rows fill writes with the quote.
        if (line.strip() and not line.lstrip().startswith(">") and line not in seen and
                any(is_kana(c) for c in line)):
            seen.add(line)
            kept.append(line + "\n\n")
    return "".join(kept)


def paragraphs_of(text):
    return [block.split("\n") for block in text.split("\n\n") if block.strip("\n")]


def measure(prose, fold, width):
    source = paragraphs_of(prose)
    rows_of = paragraphs_of(fold)
    if len(source) != len(rows_of):
        sys.exit(f"phrase_quality.py: {len(source)} paragraphs, but {len(rows_of)} in the fold")
    violations = words_split = short = rows = unused = breaks = 0
    for (paragraph,), rows_here in zip(source, rows_of):
        rows_here = [row for row in rows_here if row != ""]
        # The paragraph's characters but white space, and whether white
        # space comes before each.
        spaced = []
        space = False
        for c in paragraph:
            if c.isspace():
                space = True
            else:
                spaced.append(space)
                space = False
        letters = [c for c in paragraph if not c.isspace()]
        at = 0
        for index, row in enumerate(rows_here):
            at += sum(1 for c in row if not c.isspace())
            if index == len(rows_here) - 1:
                break
            rows += 1
            unused += max(0, width - columns(row))
            short += columns(row) * 4 <= width * 3
            breaks += 1
            before, after = letters[at - 1], letters[at]
            between = spaced[at]
            row_start = rows_here[index + 1].lstrip()[:1]
            if (row_start in NO_START or row.rstrip()[-1:] in NO_END or
                    (not between and before == after and before in INSEPARABLE)):
                violations += 1
            if not between and ((is_katakana(before) and is_katakana(after)) or
                                (is_kanji(before) and is_kanji(after))):
                words_split += 1
        if at != len(letters):
            sys.exit(f"phrase_quality.py: the fold's rows do not give back {paragraph[:40]!r}")
    return {
        "breaks": breaks,
        "rule violations": violations,
        "words split": words_split,
        "rows at most 3/4 full": short,
        "rows at most 3/4 full, %": round(100 * short / rows, 2) if rows else 0,
        "mean unused columns": round(unused / rows, 3) if rows else 0,
    }


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("-w", "--width", type=int, required=True)
    parser.add_argument("--make-prose", action="store_true",
                        help="write the Japanese prose of the corpus PROSE to standard output")
    parser.add_argument("prose")
    parser.add_argument("folds", nargs="*")
    args = parser.parse_args()
    with open(args.prose, encoding="utf-8") as f:
        prose = f.read()
    if args.make_prose:
        sys.stdout.write(japanese_prose(prose))
        return
    figures = {}
    for path in args.folds:
        with open(path, encoding="utf-8") as f:
            figures[path] = measure(prose, f.read(), args.width)
    json.dump(figures, sys.stdout, ensure_ascii=False, indent=1)
    print()


if __name__ == "__main__":
    main()
