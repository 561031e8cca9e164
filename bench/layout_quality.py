#!/usr/bin/env python3
"""layout_quality.py: what a reader sees in folds of Japanese prose, beside ICU's.

    bench/layout_quality.py [--build build] [--icu build-bench/bench/icu_fold]
                            [--corpus build-bench/corpus] [--widths 40,72] [--json FILE]
                            [--show over|loose] [--folds NAME,...]

Folds each prose set at each width with `kivrande fold`, `fill`, `fold
--phrases` and `fill --phrases` (from BUILD) and with ICU's strict line
breaking and its phrase mode (`icu_fold`, `ja@lb=strict` and
`ja@lb=strict;lw=phrase`), counts over the rows of every paragraph, and
prints the tables and the goals' verdicts as Markdown (and the figures as
JSON into FILE); with `--show`, first the rows counted as over the width
with a fitting break (`over`) or as loose (`loose`), each with the start
of the row after it, of every fold or of those `--folds` names. The prose
sets are the Japanese manual pages' and
Debian's Japanese documentation's, as `corpus.py` writes them into CORPUS
(`prose-manpages.utf8`, `prose-documents.utf8`), made from the installed
packages where CORPUS has none: their paragraphs with kana, once each, not
quoted, one a line. Columns count 2 for East Asian Wide, Fullwidth and
Ambiguous characters, on both sides (`--ambiguous 2`, as the ICU peer
counts).

The counts, over every row but a paragraph's last unless said:

- rule violations: a row that begins with a character the strict rules
  keep from a row's start, ends with one they keep from its end, or a break
  inside —— ―― …… ‥‥;
- rows over the width, every row counted, and of those how many had a
  fitting break: a place within the width where the line rules allow a
  break, by this script's own lists (the strict ones below with their ASCII
  forms: no row begins with `)` `]` `}` `.` `,` `:` `;` `?` `!` `%` or ends
  with `(` `[` `{` `$` `#`): at white space, or between two characters of
  which one is wide (kana, kanji, full-width forms), never before a
  combining mark; a break inside an ASCII token (after `/` or `-`) is not
  one;
- katakana + kanji words cut: a break between two katakana, or between two
  kanji of one phrase as `kivrande phrases` divides the paragraph (exactly
  as BudouX does), with no white space between;
- ASCII words cut: a break between two ASCII letters or digits with no
  white space between, or anywhere inside an ASCII token with a `/` (a URL
  or path) that would have fit a row by itself;
- loose rows: at most 3/4 full; mean unused columns.
"""

import argparse
import concurrent.futures
import json
import multiprocessing
import os
import pathlib
import subprocess
import sys
import unicodedata

ROOT = pathlib.Path(__file__).resolve().parent.parent
WIDTHS = (40, 72)
PROSE_SETS = {"manual pages": "prose-manpages.utf8",
              "documentation": "prose-documents.utf8"}
ICU_STRICT = "ICU strict"
ICU_PHRASE = "ICU phrase mode"
ICU_PHRASE_LOCALE = "ja@lb=strict;lw=phrase"

NO_START = set(
    "、。，．・：；？！‼⁇⁈⁉ヽヾゝゞ々〻ー―‐゠〜～"  # punctuation, iteration, dashes, prolonged sound
    "」』）］｝〕〉》】〙〗〟’”｠»"  # closing brackets
    "ぁぃぅぇぉっゃゅょゎゕゖァィゥェォッャュョヮヵヶㇰㇱㇲㇳㇴㇵㇶㇷㇸㇹㇺㇻㇼㇽㇾㇿ"  # small kana
    "｡｣､･ｰｧｨｩｪｫｬｭｮｯﾞﾟ゛゜"  # half-width forms, voiced sound marks
    "°′″℃¢％‰")
NO_END = set("「『（［｛〔〈《【〘〖〝‘“｟«｢＃№￥＄£")
INSEPARABLE = set("—―…‥")
# The same rules' ASCII forms, for where a break may fall, not for violations.
NO_START_AT_ALL = NO_START | set(")]}.,:;?!%")
NO_END_AT_ALL = NO_END | set("([{$#")


def is_kana(c):
    return "\u3041" <= c <= "\u30ff" and c != "・" or "\uff66" <= c <= "\uff9f"


def is_katakana(c):
    return "\u30a1" <= c <= "\u30fa" or c == "ー" or "\uff66" <= c <= "\uff9d"


def is_kanji(c):
    return "\u4e00" <= c <= "\u9fff" or "\u3400" <= c <= "\u4dbf" or c in "々〆"


def is_ascii_word(c):
    return c.isascii() and c.isalnum()


def columns_of(c):
    return 2 if unicodedata.east_asian_width(c) in "WFA" else 1


def is_wide(c):
    return unicodedata.east_asian_width(c) in "WF"


def columns(text):
    return sum(columns_of(c) for c in text)


def japanese_prose(text):
    """The paragraphs with kana, once each, not quoted, one a line."""
    seen, kept = set(), []
    for line in text.split("\n"):
        # Not a quoted one ("> "), whose rows fill writes with the quote.
        line = line.strip()
        if (line and not line.startswith(">") and line not in seen and
                any(is_kana(c) for c in line)):
            seen.add(line)
            kept.append(line)
    return kept


def may_break(before, after, spaced):
    """Whether the line rules allow a row to end after `before`, the next to
    begin with `after`, white space between them or not."""
    if after in NO_START_AT_ALL or before in NO_END_AT_ALL:
        return False
    if unicodedata.combining(after) or unicodedata.category(after) in ("Mn", "Me", "Cf"):
        return False
    if spaced:
        return True
    if before == after and before in INSEPARABLE:
        return False
    return is_wide(before) or is_wide(after)


class Paragraph:
    """A source paragraph: its characters but white space, whether white
    space comes before each, where its phrases begin, and its ASCII tokens
    with a `/` that fit a row by themselves."""

    def __init__(self, text, phrase_starts):
        self.letters, self.spaced = [], []
        space = False
        for c in text:
            if c.isspace():
                space = True
            else:
                self.letters.append(c)
                self.spaced.append(space)
                space = False
        self.phrase_starts = phrase_starts
        self.text = text

    def path_tokens(self, width):
        """Letter index -> whether it is inside a URL or path token that fits
        `width`, past its first character."""
        inside = set()
        start = 0
        letters, spaced = self.letters, self.spaced
        for i in range(1, len(letters) + 1):
            ends = (i == len(letters) or spaced[i] or not letters[i].isascii()
                    or not letters[i - 1].isascii())
            if ends:
                token = letters[start:i]
                if "/" in token and any(is_ascii_word(c) for c in token) and \
                        columns(token) <= width:
                    inside.update(range(start + 1, i))
                start = i
        return inside


def measure(paragraphs, fold, width, show=None):
    """The counts of one fold of `paragraphs` (Paragraph), its text `fold`;
    with `show` ("over" or "loose"), under "shown" the rows of that count,
    each with the start of the next."""
    blocks = [block.split("\n") for block in fold.split("\n\n") if block.strip("\n")]
    if len(blocks) != len(paragraphs):
        sys.exit(f"layout_quality.py: {len(paragraphs)} paragraphs, but {len(blocks)} in the fold")
    counts = dict.fromkeys(("rows", "breaks", "rule violations", "rows over the width",
                            "over the width with a fitting break",
                            "katakana + kanji words cut", "ASCII words cut", "loose rows"), 0)
    unused = 0
    shown_rows = []
    for paragraph, rows in zip(paragraphs, blocks):
        rows = [row for row in rows if row != ""]
        letters, spaced = paragraph.letters, paragraph.spaced
        paths = None
        at = 0
        for index, row in enumerate(rows):
            first = at
            used = columns(row)
            if used > width:
                counts["rows over the width"] += 1
                fitting = fits_a_break(row, letters, spaced, first, width)
                counts["over the width with a fitting break"] += fitting
                if fitting and show == "over":
                    shown_rows.append((row, rows[index + 1] if index + 1 < len(rows) else ""))
            at += sum(1 for c in row if not c.isspace())
            if index == len(rows) - 1:
                break
            counts["rows"] += 1
            counts["breaks"] += 1
            unused += max(0, width - used)
            counts["loose rows"] += used * 4 <= width * 3
            if show == "loose" and used * 4 <= width * 3:
                shown_rows.append((row, rows[index + 1]))
            before, after, between = letters[at - 1], letters[at], spaced[at]
            if (rows[index + 1].lstrip()[:1] in NO_START or row.rstrip()[-1:] in NO_END or
                    (not between and before == after and before in INSEPARABLE)):
                counts["rule violations"] += 1
            if between:
                continue
            if (is_katakana(before) and is_katakana(after)) or (
                    is_kanji(before) and is_kanji(after) and at not in paragraph.phrase_starts):
                counts["katakana + kanji words cut"] += 1
            if is_ascii_word(before) and is_ascii_word(after):
                counts["ASCII words cut"] += 1
            elif before.isascii() and after.isascii():
                if paths is None:
                    paths = paragraph.path_tokens(width)
                counts["ASCII words cut"] += at in paths
        if at != len(letters):
            sys.exit(f"layout_quality.py: the fold's rows do not give back {paragraph.text[:40]!r}")
    counts["mean unused columns"] = round(unused / counts["rows"], 3) if counts["rows"] else 0.0
    if show is not None:
        counts["shown"] = shown_rows
    return counts


def fits_a_break(row, letters, spaced, first, width):
    """Whether a row that runs past the width had a place within it to break."""
    used = 0
    k = first
    trailing = 0  # columns of the white space at the end of what is counted
    for c in row:
        if c.isspace():
            trailing += columns_of(c)
            continue
        if k > first and used <= width and \
                may_break(letters[k - 1], letters[k], spaced[k]):
            return True
        used += trailing + columns_of(c)
        trailing = 0
        if used > width:
            return False
        k += 1
    return False


# ---- running the folds ----------------------------------------------------

def fold_commands(tool, icu, prose, width):
    """name -> command line, for the six folds compared."""
    kivrande = ["-w", str(width), "--ambiguous", "2", "-e", "utf-8", str(prose)]
    peer = [str(icu), "-w", str(width), "-e", "utf-8"]
    return {
        ICU_STRICT: peer + [str(prose)],
        ICU_PHRASE: peer + ["-l", ICU_PHRASE_LOCALE, str(prose)],
        "kivrande fold": [str(tool), "fold"] + kivrande,
        "kivrande fill": [str(tool), "fill"] + kivrande,
        "kivrande fold --phrases": [str(tool), "fold", "--phrases"] + kivrande,
        "kivrande fill --phrases": [str(tool), "fill", "--phrases"] + kivrande,
    }


def phrase_starts(tool, lines):
    """For each line, the letter indexes where `kivrande phrases` begins a
    phrase."""
    out = subprocess.run([str(tool), "phrases", "-e", "utf-8"],
                         input="".join(line + "\n" for line in lines).encode(),
                         capture_output=True, check=True).stdout.decode()
    divided = out.split("\n\n")[:len(lines)]
    starts = []
    for line, block in zip(lines, divided):
        phrases = block.split("\n")
        if "".join(phrases) != line:
            sys.exit(f"layout_quality.py: phrases do not give back {line[:40]!r}")
        at, here = 0, set()
        for phrase in phrases:
            here.add(at)
            at += sum(1 for c in phrase if not c.isspace())
        starts.append(here)
    if len(starts) != len(lines):
        sys.exit("layout_quality.py: `kivrande phrases` gave fewer lines than it read")
    return starts


# The prose sets, made before the workers fork, so that each has them; and
# the rows to show, of which folds.
_paragraphs = {}
_show = None
_shown_folds = None


def _measure_job(job):
    prose_set, width, name, path = job
    fold = pathlib.Path(path).read_text(encoding="utf-8")
    show = _show if _shown_folds is None or name in _shown_folds else None
    return job, measure(_paragraphs[prose_set], fold, width, show)


def prose_texts(corpus):
    """Prose set -> its paragraphs, from `corpus` or, failing that, the packages."""
    texts = {}
    missing = [name for name, file in PROSE_SETS.items()
               if corpus is None or not (corpus / file).exists()]
    if missing:
        sys.path.insert(0, str(ROOT / "bench"))
        import corpus as corpus_module  # pylint: disable=import-outside-toplevel
        corpus_module.install_packages(corpus_module.PACKAGES + corpus_module.DOCUMENT_PACKAGES)
        made = {"manual pages": lambda: corpus_module.manpage_paragraphs()[0],
                "documentation": lambda: corpus_module.document_paragraphs()[0]}
    for name, file in PROSE_SETS.items():
        if name in missing:
            texts[name] = japanese_prose("\n".join(made[name]()))
        else:
            texts[name] = japanese_prose((corpus / file).read_text(encoding="utf-8"))
    return texts


def run(tool, icu, corpus, widths, folder):
    """Figures: prose set -> width -> fold -> counts; and the commands, with
    `PROSE` for the prose file."""
    folder.mkdir(parents=True, exist_ok=True)
    texts = prose_texts(corpus)
    jobs, commands = [], {}
    with concurrent.futures.ThreadPoolExecutor(max(1, min(6, (os.cpu_count() or 2) - 1))) as pool:
        starts = {name: pool.submit(phrase_starts, tool, lines) for name, lines in texts.items()}
        folds = {}
        for number, (name, lines) in enumerate(texts.items()):
            prose = folder / f"prose-{number}.utf8"
            prose.write_text("".join(line + "\n\n" for line in lines), encoding="utf-8")
            for width in widths:
                for fold_name, command in fold_commands(tool, icu, prose, width).items():
                    path = folder / f"fold-{number}-{width}-{len(folds)}.utf8"
                    folds[(name, width, fold_name)] = pool.submit(_fold_into, command, path)
                    jobs.append((name, width, fold_name, str(path)))
                    commands[fold_name] = command
        for future in folds.values():
            future.result()
        for name, lines in texts.items():
            _paragraphs[name] = [Paragraph(line, s)
                                 for line, s in zip(lines, starts[name].result())]
    figures = {name: {width: {} for width in widths} for name in texts}
    context = multiprocessing.get_context("fork")
    with concurrent.futures.ProcessPoolExecutor(max(1, min(6, (os.cpu_count() or 2) - 1)),
                                                mp_context=context) as pool:
        for (name, width, fold_name, _), counts in pool.map(_measure_job, jobs):
            figures[name][width][fold_name] = counts
    for name in texts:
        for width in widths:
            figures[name][width] = {fold_name: figures[name][width][fold_name]
                                    for fold_name in fold_commands(tool, icu, "", width)}
            for counts in figures[name][width].values():
                counts["paragraphs"] = len(texts[name])
    for path in folder.glob("*.utf8"):
        path.unlink()
    return figures, commands


def _fold_into(command, path):
    with open(path, "wb") as out:
        subprocess.run(command, stdout=out, check=True)


# ---- goals and tables -------------------------------------------------------

PLAIN = ("kivrande fold", "kivrande fill")
PHRASES = ("kivrande fold --phrases", "kivrande fill --phrases")


def goals(by_fold):
    """(fold, what, figure, target text, met) for one prose set at one width."""
    strict, phrase = by_fold[ICU_STRICT], by_fold[ICU_PHRASE]
    rows = []
    for name, icu, icu_name in [(n, strict, ICU_STRICT) for n in PLAIN] + \
                               [(n, phrase, ICU_PHRASE) for n in PHRASES]:
        f = by_fold[name]
        rows.append((name, "rule violations", f["rule violations"], "0",
                     f["rule violations"] == 0))
        rows.append((name, "rows over the width with a fitting break",
                     f["over the width with a fitting break"], "0",
                     f["over the width with a fitting break"] == 0))
        if name in PHRASES:
            limit = icu["katakana + kanji words cut"] / 2
            rows.append((name, "katakana + kanji words cut", f["katakana + kanji words cut"],
                         f"at most {limit:g} (½ of {icu_name})",
                         f["katakana + kanji words cut"] <= limit))
        loose = icu["loose rows"] * (1.5 if name in PLAIN else 1)
        rows.append((name, "loose rows", f["loose rows"],
                     f"at most {loose:g} ({'1.5× ' if name in PLAIN else ''}{icu_name})",
                     f["loose rows"] <= loose))
        unused = icu["mean unused columns"] * (1.1 if name in PLAIN else 1)
        rows.append((name, "mean unused columns", f["mean unused columns"],
                     f"at most {unused:.2f} ({'1.1× ' if name in PLAIN else ''}{icu_name})",
                     f["mean unused columns"] <= unused))
        cut = icu["ASCII words cut"] / 4
        rows.append((name, "ASCII words cut", f["ASCII words cut"],
                     f"at most {cut:g} (¼ of {icu_name})", f["ASCII words cut"] <= cut))
    return rows


def shown(figure):
    return f"{figure:.2f}" if isinstance(figure, float) else str(figure)


def write_tables(w, figures, heading="###"):
    """The counts and the goals, per prose set and width, as Markdown."""
    for name, by_width in figures.items():
        for width, by_fold in by_width.items():
            paragraphs = next(iter(by_fold.values()))["paragraphs"]
            w(f"{heading} {heading_of(name)}, `-w {width}` ({paragraphs} paragraphs)\n")
            w(f"| -w {width} | rule violations | rows over the width | katakana + kanji words "
              "cut | ASCII words cut | loose rows | mean unused columns |")
            w("|---|---:|---:|---:|---:|---:|---:|")
            for fold, f in by_fold.items():
                over = f["rows over the width"]
                over_text = (f"{over} ({f['over the width with a fitting break']} with a "
                             "fitting break)" if over else "0")
                w(f"| {fold} | {f['rule violations']} | {over_text} | "
                  f"{f['katakana + kanji words cut']} | {f['ASCII words cut']} | "
                  f"{f['loose rows']} | {f['mean unused columns']:.2f} |")
            w("")
            rows = goals(by_fold)
            met = sum(1 for row in rows if row[4])
            w(f"Goals, {met} of {len(rows)} met:\n")
            w("| fold | count | figure | target | verdict |")
            w("|---|---|---:|---|---|")
            for fold, what, figure, target, ok in rows:
                w(f"| {fold} | {what} | {shown(figure)} | {target} | "
                  f"{'met' if ok else 'missed'} |")
            w("")


def write_shown(w, figures):
    """The rows --show asked for, each fold's under a heading, each row
    between bars so that white space at its ends shows, the start of the
    next row after an arrow; and takes them out of the figures."""
    for name, by_width in figures.items():
        for width, by_fold in by_width.items():
            for fold, counts in by_fold.items():
                rows = counts.pop("shown", None)
                if not rows:
                    continue
                w(f"{heading_of(name)}, `-w {width}`, {fold}: {len(rows)} rows\n")
                w("```")
                for row, after in rows:
                    w(f"|{row}|{' ' * max(0, width - columns(row))} -> {after[:16]}")
                w("```\n")


def heading_of(name):
    return name[0].upper() + name[1:]


def goal_summary(figures):
    """(met, total) over every prose set and width."""
    rows = [row for by_width in figures.values() for by_fold in by_width.values()
            for row in goals(by_fold)]
    return sum(1 for row in rows if row[4]), len(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=pathlib.Path, default=ROOT / "build",
                        help="the build tree whose kivrande is measured (build)")
    parser.add_argument("--icu", type=pathlib.Path,
                        default=ROOT / "build-bench" / "bench" / "icu_fold",
                        help="the ICU peer (build-bench/bench/icu_fold)")
    parser.add_argument("--corpus", type=pathlib.Path, default=ROOT / "build-bench" / "corpus",
                        help="where corpus.py wrote the prose sets (build-bench/corpus)")
    parser.add_argument("--widths", default=",".join(str(w) for w in WIDTHS))
    parser.add_argument("--json", type=pathlib.Path, help="also write the figures here")
    parser.add_argument("--show", choices=("over", "loose"),
                        help="first print the rows over the width with a fitting break, or the "
                             "loose ones, each with the start of the next")
    parser.add_argument("--folds", help="with --show, only these folds (comma-separated names)")
    args = parser.parse_args()
    global _show, _shown_folds  # pylint: disable=global-statement
    _show = args.show
    _shown_folds = None if args.folds is None else set(args.folds.split(","))
    tool = args.build / "kivrande"
    for program, how in ((tool, f"build it: cmake --build {args.build}"),
                         (args.icu, "build it: bench/run.sh --quality does")):
        if not program.exists():
            sys.exit(f"layout_quality.py: no {program}; {how}")
    widths = [int(w) for w in args.widths.split(",")]
    figures, _ = run(tool, args.icu, args.corpus, widths, args.build / "layout-quality")
    out = []
    if args.show:
        write_shown(out.append, figures)
    write_tables(out.append, figures)
    met, total = goal_summary(figures)
    out.append(f"{met} of {total} goals met.")
    print("\n".join(out))
    if args.json:
        args.json.write_text(json.dumps(figures, ensure_ascii=False, indent=1) + "\n")


if __name__ == "__main__":
    main()
