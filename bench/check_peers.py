#!/usr/bin/env python3
"""What `kivrande check` finds in the layouts that fill and the peers make of
the same Japanese text: the manual pages of manpages-ja (and manpages-ja-dev
where installed), rendered as man renders them, overstrikes taken out
(`groff -k -mandoc -Tutf8 | col -bx`), a blank line after each page.

Each layout is checked at the width it was made for, and the findings are
counted per rule, a table per width:

- the pages as rendered (80 columns), checked at each width;
- `kivrande fill -w N`, and `kivrande fill --phrases -w N` checked with
  `--phrases` too;
- Vim's `gq` over the whole buffer with `textwidth=N` and
  `formatoptions+=mM`, as Japanese users set it (break at a multibyte
  character, no space where such lines are joined), and with `]` added
  too (the width a hard limit, but for its line rules);
- `nkf -w -f N`, which folds each line by its own line rules;
- coreutils `fmt -w N`, which counts bytes.

Of fill's `width` findings, those on a row that holds a token of ASCII (a
URL, a path, a word) wider than the row can hold beside its indentation are
counted apart: no layout of the rules can do better there.

    bench/check_peers.py [--build build] [--widths 40,72] [--json FILE]
"""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

RULES = ["width", "start", "end", "split", "loose", "space"]


def render(page):
    zcat = subprocess.run(["zcat", "-f", page], capture_output=True)
    groff = subprocess.run(["groff", "-k", "-mandoc", "-Tutf8"], input=zcat.stdout,
                           capture_output=True)
    col = subprocess.run(["col", "-bx"], input=groff.stdout, capture_output=True)
    return col.stdout + b"\n"


def counted(kivrande, path, width, phrases, tokens_apart):
    """The findings of check at `width` per rule, and of the width findings
    those on a row that one token wider than the row takes alone."""
    args = [kivrande, "check", "-w", str(width), "--format", "json", path]
    if phrases:
        args.insert(2, "--phrases")
    run = subprocess.run(args, capture_output=True, env=dict(os.environ, LC_ALL="C"))
    counts = dict.fromkeys(RULES, 0)
    lone_tokens = 0
    for line in run.stdout.decode("ascii").splitlines():
        finding = json.loads(line)
        counts[finding["rule"]] += 1
        if tokens_apart and finding["rule"] == "width":
            row = finding["row"]
            room = width - (len(row) - len(row.lstrip()))
            if any(len(token) > room for token in re.findall(r"[!-~]+", row)):
                lone_tokens += 1
    return counts, lone_tokens


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--widths", default="40,72")
    parser.add_argument("--json")
    args = parser.parse_args()
    kivrande = os.path.join(args.build, "kivrande")
    for program in ("groff", "col", "vim", "nkf", "fmt"):
        if shutil.which(program) is None:
            sys.exit(f"check_peers: no {program} (scripts/deps bench installs what is missing)")
    pages = sorted(glob.glob("/usr/share/man/ja/man*/*"))
    if not pages:
        sys.exit("check_peers: no pages in /usr/share/man/ja (Debian package manpages-ja)")

    figures = {}
    with tempfile.TemporaryDirectory() as work:
        text = os.path.join(work, "pages.txt")
        with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool, open(text, "wb") as out:
            for rendered in pool.map(render, pages):
                out.write(rendered)
        size = os.path.getsize(text)
        print(f"{len(pages)} pages, {size / 1e6:.1f} MB rendered\n")
        for width in [int(w) for w in args.widths.split(",")]:
            layouts = [
                ("the pages as rendered", None, False),
                (f"kivrande fill -w {width}", [kivrande, "fill", "-w", str(width), text], False),
                (f"kivrande fill --phrases -w {width}",
                 [kivrande, "fill", "--phrases", "-w", str(width), text], True),
                (f"Vim gq, textwidth={width} formatoptions+=mM", "vim:mM", False),
                (f"Vim gq, textwidth={width} formatoptions+=mM]", "vim:mM]", False),
                (f"nkf -w -f{width}", ["nkf", "--ic=UTF-8", "-w", f"-f{width}", text], False),
                (f"fmt -w {width}", ["fmt", "-w", str(width), text], False),
            ]
            rows = []
            for name, command, phrases in layouts:
                laid = os.path.join(work, "laid.txt")
                if command is None:
                    laid = text
                elif isinstance(command, str):
                    shutil.copy(text, laid)
                    flags = command.split(":")[1]
                    subprocess.run(["vim", "-es", "-u", "NONE", "-i", "NONE", "-N",
                                    "--cmd", "set encoding=utf-8 fileencodings=utf-8",
                                    "-c", f"set textwidth={width} formatoptions+={flags}",
                                    "-c", "normal gggqG", "-c", "wq", laid],
                                   stdin=subprocess.DEVNULL, check=True)
                else:
                    with open(laid, "wb") as out:
                        subprocess.run(command, stdout=out, check=True)
                counts, lone = counted(kivrande, laid, width, phrases, command is not None
                                       and name.startswith("kivrande"))
                rows.append((name, counts, lone))
                figures.setdefault(str(width), {})[name] = dict(counts, lone_tokens=lone)
            print(f"At -w {width}, checked with `kivrande check -w {width}` "
                  f"(`--phrases` for fill --phrases):\n")
            print("| layout | " + " | ".join(RULES) + " | all |")
            print("|---|" + "---:|" * (len(RULES) + 1))
            for name, counts, lone in rows:
                cells = [str(counts[rule]) for rule in RULES]
                if lone:
                    cells[0] += f" ({lone} a lone token)"
                print(f"| {name} | " + " | ".join(cells) + f" | {sum(counts.values())} |")
            print()
    if args.json:
        with open(args.json, "w", encoding="utf-8") as out:
            json.dump(figures, out, indent=1)


if __name__ == "__main__":
    main()
