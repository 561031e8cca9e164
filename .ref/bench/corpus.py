#!/usr/bin/env python3
"""Makes the fold benchmark's corpus: real Japanese prose, in UTF-8 and EUC-JP.

The text is the Japanese translation of the manual pages (Debian packages
manpages-ja and manpages-ja-dev, installed with apt-get when missing). The
roff markup is stripped: requests, comments, macro definitions, tables and
example blocks (code, not prose) go; the text of font macros and headings
stays; escapes become the characters they stand for or nothing. The lines of
one paragraph are joined into one line, without a space between Japanese
characters and with one between ASCII ones, and paragraphs are separated by
a blank line. Only paragraphs with at least one kana or kanji are kept.

Tabs become spaces and other control characters are removed. Characters
that glibc's iconv cannot write as EUC-JP are dropped; the script prints how
many there were and which. The result is converted by glibc's iconv, the
conversion the tool's own locale uses, and the UTF-8 form is that EUC-JP
converted back, so that both files hold the same characters. The text is
repeated as many times as brings the UTF-8 form nearest 40 MB, so that a
fold runs long enough to time.

Beside it, a Latin-script corpus in UTF-8: Debian's licence texts
(/usr/share/common-licenses) and the English manual pages of manpages and
manpages-dev as a reader sees them, rendered by `groff -k -mandoc -Tutf8
-P-cbou` (no escape sequences, no overstriking), pages in order of their
paths until the text reaches 40 MB, or all of them repeated as many times
as brings it nearest 40 MB.

Writes into OUT: corpus.utf8, corpus.euc, corpus.latin, and corpus.txt, a
summary.
"""

import argparse
import collections
import concurrent.futures
import gzip
import os
import pathlib
import re
import shutil
import subprocess
import sys

PACKAGES = ["manpages-ja", "manpages-ja-dev"]
MAN_ROOT = pathlib.Path("/usr/share/man/ja")
LATIN_PACKAGES = ["manpages", "manpages-dev", "base-files"]
LICENCES = pathlib.Path("/usr/share/common-licenses")
RENDER = ["groff", "-k", "-mandoc", "-Tutf8", "-P-cbou"]
LATIN_BYTES_WANTED = 40_000_000

# Requests that end a paragraph; every other request is dropped silently.
BREAKS = {"PP", "P", "LP", "TP", "IP", "HP", "sp", "br", "SH", "SS", "TQ",
          "RS", "RE", "in", "ti", "bp", "nf", "fi", "EX", "EE", "TS", "TE",
          "UR", "UE", "MT", "ME", "SY", "YS", "OP"}
# Macros whose arguments are text: alternating fonts join them without
# spaces, the rest with spaces.
ALTERNATING = {"BR", "RB", "IR", "RI", "BI", "IB"}
TEXT_MACROS = {"B", "I", "SM", "SB", "SH", "SS", "IP", "TP", "UR", "MT"}

SPECIAL = {"em": "-", "en": "-", "hy": "-", "mi": "-", "bu": "*",
           "lq": '"', "rq": '"', "dq": '"', "aq": "'", "oq": "'", "cq": "'",
           "co": "(C)", "rg": "(R)", "tm": "(TM)", "ga": "`", "ha": "^",
           "ti": "~", "rs": "\\", "sl": "/", "ba": "|", "br": "|", "ul": "_",
           "mu": "x", "de": "deg", "<=": "<=", ">=": ">=", "->": "->",
           "<-": "<-", "!=": "!=", "==": "==", "pl": "+", "eq": "="}

ESCAPE = re.compile(r"""\\(?:
      f(?:\[[^\]]*\]|\(..|.)       # font
    | s[-+]?(?:\(\d\d|\[\d+\]|\d)  # size
    | \*(?:\[[^\]]*\]|\(..|.)      # string
    | n[-+]?(?:\[[^\]]*\]|\(..|.)  # number register
    | \((..)                       # special character, two letters
    | \[([^\]]*)\]                 # special character, bracketed
    | [kwhvxlLzoHSbCDNRXY]'[^']*'  # motions and the like
    | (.)                          # any other
)""", re.VERBOSE)

JAPANESE = re.compile(r"[\u3041-\u30ff\u3400-\u9fff\uff66-\uff9f]")
CONTROL = re.compile(r"[\x00-\x08\x0b-\x1f\x7f]")
UTF8_BYTES_WANTED = 40_000_000


def install_packages(packages):
    missing = [p for p in packages
               if subprocess.run(["dpkg-query", "-W", "-f=${Status}", p],
                                 capture_output=True, text=True).stdout
               != "install ok installed"]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    print("installing", " ".join(missing), file=sys.stderr)
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(sudo + ["env", "DEBIAN_FRONTEND=noninteractive", "apt-get",
                           "install", "-y", "-qq", "--no-install-recommends"]
                   + missing, check=True, stdout=subprocess.DEVNULL)


def render(page):
    """A manual page as groff lays it out for a terminal, or b"" for a page
    that is only a link to another."""
    source = gzip.decompress(page.read_bytes())
    if source.startswith(b".so "):
        return b""
    return subprocess.run(RENDER, input=source, capture_output=True,
                          env=dict(os.environ, LC_ALL="C.UTF-8")).stdout


def latin_corpus():
    """The licences, then rendered pages until LATIN_BYTES_WANTED, and a
    summary line."""
    licences = [p for p in sorted(LICENCES.iterdir()) if p.is_file()]
    text = b"".join(p.read_bytes() for p in licences)
    listed = subprocess.run(["dpkg-query", "-L"] + LATIN_PACKAGES[:2],
                            capture_output=True, text=True, check=True).stdout.split()
    pages = sorted(pathlib.Path(p) for p in listed
                   if re.match(r"/usr/share/man/man\d/.*\.gz$", p))
    rendered = 0
    workers = max(1, min(6, (os.cpu_count() or 2) - 1))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        # In batches, in order, so that the same pages are taken every time.
        for at in range(0, len(pages), 4 * workers):
            if len(text) >= LATIN_BYTES_WANTED:
                break
            for page in pool.map(render, pages[at:at + 4 * workers]):
                if page and len(text) < LATIN_BYTES_WANTED:
                    text += page
                    rendered += 1
    repetitions = max(1, round(LATIN_BYTES_WANTED / len(text)))
    text = (text * repetitions)[:LATIN_BYTES_WANTED]
    text = text[:text.rfind(b"\n") + 1]
    versions = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\n"]
                              + LATIN_PACKAGES, capture_output=True, text=True).stdout
    summary = (f"Latin: {len(licences)} licence texts under {LICENCES} and {rendered} "
               f"pages rendered by `{' '.join(RENDER)}`, from "
               + "; ".join(versions.split("\n")[:-1])
               + f"; repeated {repetitions} times; {len(text)} bytes in UTF-8\n")
    return text, summary


def unescape(text):
    def replace(match):
        two, bracketed, other = match.group(1), match.group(2), match.group(3)
        name = two or bracketed
        if name is not None:
            if name.startswith("u") and re.fullmatch(r"u[0-9A-Fa-f]{4,6}", name):
                return chr(int(name[1:], 16))
            return SPECIAL.get(name, "")
        if other is None:
            return ""
        return {"-": "-", "e": "\\", "\\": "\\", " ": " ", "~": " ", "0": " ",
                "&": "", "c": "", "|": "", "^": "", "%": "", ":": "",
                "t": " ", "\n": ""}.get(other, other)
    return ESCAPE.sub(replace, text)


def macro_text(name, arguments):
    words = re.findall(r'"((?:[^"]|"")*)"|(\S+)', arguments)
    words = [quoted.replace('""', '"') or bare for quoted, bare in words]
    return ("" if name in ALTERNATING else " ").join(words)


def paragraphs_of(source):
    """The paragraphs of one page's roff source, each a list of lines."""
    paragraph = []
    skipping = None  # the request that ends the block being skipped
    for line in source.splitlines():
        if skipping:
            if line.startswith(skipping):
                skipping = None
            continue
        if line.startswith((".\\\"", "'\\\"", "\\\"")):
            continue
        if line.startswith((".", "'")):
            match = re.match(r"[.']\s*(\S*)\s*(.*)", line)
            name, arguments = match.group(1), match.group(2)
            if name in ("de", "de1", "am", "ig"):
                skipping = ".."
                continue
            if name in ("nf", "EX", "TS"):
                skipping = {"nf": ".fi", "EX": ".EE", "TS": ".TE"}[name]
            if name in BREAKS or skipping:
                if paragraph:
                    yield paragraph
                paragraph = []
            if name in TEXT_MACROS or name in ALTERNATING:
                text = macro_text(name, arguments)
                if text and name in ("SH", "SS"):
                    yield [text]  # a heading stands alone
                elif text:
                    paragraph.append(text)
            continue
        if not line.strip():
            if paragraph:
                yield paragraph
            paragraph = []
            continue
        paragraph.append(line)
    if paragraph:
        yield paragraph


def join_lines(lines):
    joined = ""
    for line in lines:
        line = line.strip()
        if not line:
            continue
        if joined and (joined[-1].isascii() and line[0].isascii()):
            joined += " "
        joined += line
    return joined


def unencodable(characters):
    """The characters glibc's iconv cannot write as EUC-JP."""
    ordered = sorted(characters - {"\n"})
    result = subprocess.run(["iconv", "-c", "-f", "UTF-8", "-t", "EUC-JP"],
                            input="\n".join(ordered).encode(),
                            capture_output=True)
    written = result.stdout.split(b"\n")
    if len(written) != len(ordered):
        sys.exit("corpus.py: iconv lost lines while probing characters")
    return {c for c, out in zip(ordered, written) if not out}


def iconv(data, source, target):
    return subprocess.run(["iconv", "-f", source, "-t", target], input=data,
                          capture_output=True, check=True).stdout


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("out", type=pathlib.Path)
    args = parser.parse_args()

    install_packages(PACKAGES + LATIN_PACKAGES)
    pages = sorted(MAN_ROOT.glob("man*/*.gz"))
    if not pages:
        sys.exit(f"corpus.py: no manual pages under {MAN_ROOT}")

    texts = []
    for page in pages:
        source = gzip.decompress(page.read_bytes()).decode("utf-8", "replace")
        if source.startswith(".so "):
            continue  # a link to another page
        for lines in paragraphs_of(source):
            text = join_lines(unescape(line) for line in lines)
            text = CONTROL.sub("", text.replace("\t", " ")).replace("\ufffd", "")
            if JAPANESE.search(text):
                texts.append(text)
    text = "\n\n".join(texts) + "\n"

    dropped = unencodable(set(text))
    counts = collections.Counter(c for c in text if c in dropped)
    text = "".join(c for c in text if c not in dropped)
    euc = iconv(text.encode(), "UTF-8", "EUC-JP")
    utf8 = iconv(euc, "EUC-JP", "UTF-8")
    repetitions = max(1, round(UTF8_BYTES_WANTED / len(utf8)))

    args.out.mkdir(parents=True, exist_ok=True)
    (args.out / "corpus.utf8").write_bytes(utf8 * repetitions)
    (args.out / "corpus.euc").write_bytes(euc * repetitions)

    versions = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\n"]
                              + PACKAGES, capture_output=True, text=True).stdout
    common = ", ".join(f"U+{ord(c):04X} x{n}" for c, n in counts.most_common(8))
    summary = (
        f"source: {len(pages)} pages under {MAN_ROOT} from "
        + "; ".join(versions.split("\n")[:-1]) + "\n"
        f"paragraphs: {len(texts)}\n"
        f"characters: {len(text)}\n"
        f"repeated: {repetitions} times\n"
        f"bytes: {len(utf8) * repetitions} in UTF-8, {len(euc) * repetitions} in EUC-JP\n"
        f"dropped, no EUC-JP form: {sum(counts.values())} occurrences of "
        f"{len(counts)} characters" + (f" (most: {common})" if common else "") + "\n")
    latin, latin_summary = latin_corpus()
    (args.out / "corpus.latin").write_bytes(latin)
    summary += latin_summary
    (args.out / "corpus.txt").write_text(summary)
    sys.stdout.write(summary)


if __name__ == "__main__":
    main()
