#!/usr/bin/env python3
"""subtitle_quality.py: cues of real Japanese sentences laid out by `kivrande
subtitles`, beside a greedy fold of the same cues.

    bench/subtitle_quality.py [--build build] [--width 26] [--write bench/SUBTITLES.md]

The sentences are those of the Japanese manual pages (manpages-ja,
manpages-ja-dev), rendered by groff as `tool/tests/manpages_test.sh`
renders them (without overstrikes), each paragraph joined on one line by
`kivrande fill` at a width no row reaches, cut after each sentence as
`corpus.py` cuts them, those with kana, once each. A cue is one sentence or
two, by turns as a seeded random draw has it, its text on one line, as a
speech-to-text tool writes it. The cues go through `kivrande subtitles -w
WIDTH` (two lines at most) as one SubRip file, and each cue's text through
`kivrande fold -w WIDTH`, the greedy fold, one paragraph each; both count
ambiguous characters as 2 columns, as this script does.

The counts, by `layout_quality.py`'s rules (its line rules for violations
and for a fitting break, its phrases from `kivrande phrases`):

- lines over the width, and of those how many had a place within the width
  where the line rules allow a break (a piece wider than the width has
  none); of those, why no line of `subtitles` ends there, for each kind of
  place the line had: before an ASCII character that the tool's strict
  rules keep from a line's start (`) ] } ? ! : ; . , % /`) or after one
  they keep from its end (`( [ { $ #`), across white space too, which fold
  too breaks at only when nothing else fits; where joining the lines again would
  not give the text back (an ASCII character beside one that is not, with
  no white space, which the seam would put a space between; white space
  between two that are not, which it would drop); before a dialogue dash,
  which would begin a speaker's line when the cue is read again; or none of
  these;
- rule violations at the breaks;
- phrases cut: a break between two characters that are not white space,
  inside a phrase as `kivrande phrases` divides the cue's text; of them,
  katakana and kanji words split;
- the cues in more than two lines;
- of the cues both lay out in two lines, the mean difference between the
  two lines' columns, and how many have the lower line the shorter.
"""

import argparse
import concurrent.futures
import os
import pathlib
import random
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "bench"))
import corpus  # noqa: E402  pylint: disable=wrong-import-position
import layout_quality as quality  # noqa: E402  pylint: disable=wrong-import-position

MAN_ROOT = pathlib.Path("/usr/share/man/ja")
RENDER = ["groff", "-k", "-mandoc", "-Tutf8", "-P-cbou"]
SEED = 33


def render(page):
    data = subprocess.run(["zcat", "-f", str(page)], capture_output=True, check=True).stdout
    return subprocess.run(RENDER, input=data, capture_output=True).stdout + b"\n"


def sentences(tool):
    """The distinct sentences with kana of the rendered Japanese manual pages."""
    pages = sorted(MAN_ROOT.glob("man*/*"))
    if not pages:
        sys.exit(f"subtitle_quality.py: no manual pages under {MAN_ROOT} (manpages-ja)")
    with concurrent.futures.ThreadPoolExecutor(max(1, min(6, (os.cpu_count() or 2) - 1))) as pool:
        text = b"".join(pool.map(render, pages))
    joined = subprocess.run([str(tool), "fill", "-w", "100000000", "-e", "utf-8"], input=text,
                            capture_output=True, check=True).stdout.decode("utf-8", "replace")
    seen, kept = set(), []
    for line in joined.split("\n"):
        for sentence in corpus.sentences_of(line.strip()):
            if sentence not in seen and any(quality.is_kana(c) for c in sentence) and \
                    "\ufffd" not in sentence:
                seen.add(sentence)
                kept.append(sentence)
    return kept, len(pages)


def cues_of(sentences_read):
    draw = random.Random(SEED)
    cues, at = [], 0
    while at < len(sentences_read):
        count = draw.choice((1, 2))
        cues.append(" ".join(sentences_read[at:at + count]))
        at += count
    return cues


def stamp(ms):
    return f"{ms // 3600000:02}:{ms // 60000 % 60:02}:{ms // 1000 % 60:02},{ms % 1000:03}"


def timing(index):
    start = index * 4000
    return f"{stamp(start)} --> {stamp(start + 3500)}"


def laid_out(tool, cues, width):
    srt = "".join(f"{i + 1}\n{timing(i)}\n{cue}\n\n" for i, cue in enumerate(cues))
    out = subprocess.run([str(tool), "subtitles", "-w", str(width), "--ambiguous", "2",
                          "-e", "utf-8"], input=srt.encode(), capture_output=True)
    blocks = out.stdout.decode().split("\n\n")
    lines = [block.split("\n")[2:] for block in blocks if block.strip()]
    if len(lines) != len(cues):
        sys.exit(f"subtitle_quality.py: {len(cues)} cues, {len(lines)} laid out")
    reported = sum(1 for line in out.stderr.decode().split("\n") if ":CUE " in line)
    return lines, reported


def folded(tool, cues, width):
    text = "".join(cue + "\n\n" for cue in cues)
    out = subprocess.run([str(tool), "fold", "-w", str(width), "--ambiguous", "2", "-e", "utf-8"],
                         input=text.encode(), capture_output=True, check=True).stdout.decode()
    blocks = out.split("\n\n")[:len(cues)]
    return [block.split("\n") for block in blocks]


ASCII_NO_START, ASCII_NO_END = set(")]}?!:;.,%/"), set("([{$#")
WHY = ("strict ASCII rule", "seam", "dialogue dash", "other")


def why_unbroken(row, letters, spaced, first, width):
    """The kinds of the places within the width where the line rules of
    layout_quality.py allow `row`, wider than the width, a break."""
    kinds, used, trailing, k = set(), 0, 0, first
    for c in row:
        if c.isspace():
            trailing += quality.columns_of(c)
            continue
        if k > first and used <= width and quality.may_break(letters[k - 1], letters[k], spaced[k]):
            before, after = letters[k - 1], letters[k]
            following = letters[k + 1] if k + 1 < len(letters) else ""
            if after in ASCII_NO_START or before in ASCII_NO_END:
                kinds.add("strict ASCII rule")
            elif (not spaced[k] and before.isascii() != after.isascii()) or \
                    (spaced[k] and not before.isascii() and not after.isascii()):
                kinds.add("seam")
            elif after in "-‐－" and following != "-":
                kinds.add("dialogue dash")
            else:
                kinds.add("other")
        used += trailing + quality.columns_of(c)
        trailing = 0
        if used > width:
            break
        k += 1
    return kinds


def measure(paragraphs, layouts, width):
    counts = dict.fromkeys(("lines", "breaks", "lines over the width",
                            "over the width with a fitting break"), 0)
    for kind in WHY:
        counts[f"of those, with a place of this kind: {kind}"] = 0
    counts.update(dict.fromkeys(("rule violations", "phrases cut", "katakana + kanji words split",
                                 "cues in more than two lines"), 0))
    two_lines = {}
    for index, (paragraph, rows) in enumerate(zip(paragraphs, layouts)):
        rows = [row for row in rows if row != ""]
        letters, spaced = paragraph.letters, paragraph.spaced
        at = 0
        counts["lines"] += len(rows)
        counts["cues in more than two lines"] += len(rows) > 2
        if len(rows) == 2:
            two_lines[index] = (quality.columns(rows[0]), quality.columns(rows[1]))
        for number, row in enumerate(rows):
            if quality.columns(row) > width:
                counts["lines over the width"] += 1
                kinds = why_unbroken(row, letters, spaced, at, width)
                counts["over the width with a fitting break"] += bool(kinds)
                for kind in kinds:
                    counts[f"of those, with a place of this kind: {kind}"] += 1
            at += sum(1 for c in row if not c.isspace())
            if number == len(rows) - 1:
                break
            counts["breaks"] += 1
            before, after, between = letters[at - 1], letters[at], spaced[at]
            if (rows[number + 1].lstrip()[:1] in quality.NO_START or
                    row.rstrip()[-1:] in quality.NO_END or
                    (not between and before == after and before in quality.INSEPARABLE)):
                counts["rule violations"] += 1
            if not between and at not in paragraph.phrase_starts:
                counts["phrases cut"] += 1
                counts["katakana + kanji words split"] += (
                    (quality.is_katakana(before) and quality.is_katakana(after)) or
                    (quality.is_kanji(before) and quality.is_kanji(after)))
        if at != len(letters):
            sys.exit(f"subtitle_quality.py: the lines do not give back {paragraph.text[:40]!r}")
    return counts, two_lines


def report(tool, width):
    read, pages = sentences(tool)
    cues = cues_of(read)
    starts = quality.phrase_starts(tool, cues)
    paragraphs = [quality.Paragraph(cue, s) for cue, s in zip(cues, starts)]
    subtitles, reported = laid_out(tool, cues, width)
    folds = folded(tool, cues, width)
    figures = {f"kivrande subtitles -w {width}": measure(paragraphs, subtitles, width),
               f"kivrande fold -w {width}": measure(paragraphs, folds, width)}
    both = set.intersection(*(set(two) for _, two in figures.values()))
    lines = [f"{len(read)} sentences of {pages} rendered pages, in {len(cues)} cues of one "
             f"sentence or two (seed {SEED}); `kivrande subtitles` reported {reported} cues.",
             "", "| | " + " | ".join(figures) + " |", "|---|" + "---|" * len(figures)]
    for key in next(iter(figures.values()))[0]:
        lines.append(f"| {key} | " + " | ".join(str(c[key]) for c, _ in figures.values()) + " |")
    lines.append(f"| cues in two lines by both | {len(both)} | {len(both)} |")
    means, shorter = [], []
    for _, two in figures.values():
        means.append(sum(abs(two[i][0] - two[i][1]) for i in both) / max(1, len(both)))
        shorter.append(sum(two[i][1] < two[i][0] for i in both))
    lines.append("| of those, mean difference of the two lines' columns | " +
                 " | ".join(f"{m:.2f}" for m in means) + " |")
    lines.append("| of those, the lower line the shorter | " +
                 " | ".join(str(s) for s in shorter) + " |")
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n", 1)[0])
    parser.add_argument("--build", default="build", type=pathlib.Path)
    parser.add_argument("--width", default=26, type=int)
    parser.add_argument("--write", type=pathlib.Path,
                        help="write the figures, with how they were made")
    arguments = parser.parse_args()
    tool = (arguments.build / "kivrande").resolve()
    figures = report(tool, arguments.width)
    print(figures, end="")
    if arguments.write:
        commit = subprocess.run(["git", "-C", str(ROOT), "rev-parse", "--short", "HEAD"],
                                capture_output=True, text=True).stdout.strip()
        arguments.write.write_text(
            "# Subtitles beside a greedy fold\n\n"
            f"`bench/subtitle_quality.py --build {arguments.build} --width {arguments.width}`, "
            f"at {commit or 'a tree without git'}; the script's docstring says how each count "
            "is made.\n\n" + figures, encoding="utf-8")


if __name__ == "__main__":
    main()
