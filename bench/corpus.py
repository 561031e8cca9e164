#!/usr/bin/env python3
"""Makes the fold benchmark's corpus: real Japanese prose, in UTF-8 and EUC-JP.

The text is the Japanese translation of the manual pages (Debian packages
manpages-ja and manpages-ja-dev), then Debian's Japanese documentation
(debian-reference-ja, debian-policy-ja, developers-reference-ja,
maint-guide-ja, debian-faq-ja), all installed with apt-get when missing.
The roff markup is stripped: requests, comments, macro definitions, tables
and example blocks (code, not prose) go; the text of font macros and
headings stays; escapes become the characters they stand for or nothing.
The documents' HTML is read with Python's html.parser: the text of each
block (paragraph, list item, heading, table cell) is a paragraph; code
blocks, scripts, navigation, tables of contents and the packages' index and
search pages go, and so does a document's second copy as one page
(developers-reference.html), and a paragraph seen before. The lines of one
paragraph are joined into one line, without a space between Japanese
characters and with one between ASCII ones, and paragraphs are separated by
a blank line. Only paragraphs with at least one kana or kanji are kept.

Tabs become spaces and other control characters are removed. Characters
that glibc's iconv cannot write as EUC-JP are dropped; the script prints how
many there were and which. The result is converted by glibc's iconv, the
conversion the tool's own locale uses, and the UTF-8 form is that EUC-JP
converted back, so that both files hold the same characters. The text is
repeated as many times as brings the UTF-8 form nearest 40 MB, so that a
fold runs long enough to time.

The same text comes in a second shape, short paragraphs: every paragraph
cut after each sentence (after 。 ！ ？ and the closing brackets that follow
them), each sentence a paragraph of its own, repeated in the same way. And a
third: ten million lines of one character each, the text's characters but
white space in their order, in UTF-8.

Beside it, a Latin-script corpus in UTF-8: Debian's licence texts
(/usr/share/common-licenses) and the English manual pages of manpages and
manpages-dev as a reader sees them, rendered by `groff -k -mandoc -Tutf8
-P-cbou` (no escape sequences, no overstriking), pages in order of their
paths until the text reaches 40 MB, or all of them repeated as many times
as brings it nearest 40 MB.

Writes into OUT: corpus.utf8, corpus.euc (long paragraphs), short.utf8,
short.euc (short paragraphs), lines.utf8 (one character a line),
corpus.latin, prose-manpages.utf8 and prose-documents.utf8 (the Japanese
prose of each source for the layout measures, see layout_quality.py), and
corpus.txt, a summary.
"""

import argparse
import collections
import concurrent.futures
import gzip
import html.parser
import os
import pathlib
import re
import shutil
import subprocess
import sys

PACKAGES = ["manpages-ja", "manpages-ja-dev"]
MAN_ROOT = pathlib.Path("/usr/share/man/ja")
DOCUMENT_PACKAGES = ["debian-reference-ja", "debian-policy-ja", "developers-reference-ja",
                     "maint-guide-ja", "debian-faq-ja"]
# Pages that only list or search the others, and a document's copy as one page.
NOT_PROSE_PAGES = re.compile(r"(index|genindex|search)(\.ja)?\.html$|^developers-reference\.html$")
ONE_CHARACTER_LINES = 10_000_000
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


class DocumentText(html.parser.HTMLParser):
    """The text of an HTML page's blocks, one string per block."""

    BLOCKS = {"p", "li", "dd", "dt", "td", "th", "h1", "h2", "h3", "h4", "h5", "h6", "div",
              "tr", "table", "ul", "ol", "dl", "br", "blockquote", "caption", "section",
              "body", "hr", "figure", "figcaption"}
    SKIPPED_TAGS = {"script", "style", "pre", "head", "nav", "textarea", "select"}
    SKIPPED_CLASSES = {"related", "sphinxsidebar", "footer", "navheader", "navfooter", "toc",
                       "searchformwrapper", "highlight", "headerlink", "literallayout",
                       "programlisting", "screen", "synopsis"}
    VOID = {"br", "img", "meta", "link", "hr", "input", "wbr", "col", "area", "base", "source"}

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.blocks, self.current, self.open, self.skip_at = [], [], [], None

    def flush(self):
        if self.current and self.skip_at is None:
            self.blocks.append("".join(self.current))
        self.current = []

    def handle_starttag(self, tag, attrs):
        if tag in self.BLOCKS:
            self.flush()
        if tag in self.VOID:
            return
        classes = set((dict(attrs).get("class") or "").split())
        if self.skip_at is None and (tag in self.SKIPPED_TAGS or classes & self.SKIPPED_CLASSES):
            self.skip_at = len(self.open)
        self.open.append(tag)

    def handle_endtag(self, tag):
        if tag in self.BLOCKS:
            self.flush()
        if tag not in self.open:
            return
        while self.open:  # closes what the page left open inside it
            if self.open.pop() == tag:
                break
        if self.skip_at is not None and len(self.open) <= self.skip_at:
            self.skip_at = None

    def handle_data(self, data):
        if self.skip_at is None:
            self.current.append(data)


def document_pages():
    """The HTML pages of the documentation packages that hold prose, by package."""
    pages = {}
    for package in DOCUMENT_PACKAGES:
        listed = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True,
                                check=True).stdout.split("\n")
        pages[package] = sorted(
            pathlib.Path(p) for p in listed
            if p.endswith(".html") and pathlib.Path(p).is_file()
            and not NOT_PROSE_PAGES.search(pathlib.Path(p).name))
    return pages


def document_paragraphs():
    """The Japanese paragraphs of the documentation, each once, in order, and a
    summary line."""
    pages = document_pages()
    seen, kept = set(), []
    for package_pages in pages.values():
        for page in package_pages:
            parser = DocumentText()
            parser.feed(page.read_text(encoding="utf-8", errors="replace"))
            parser.close()
            parser.flush()
            for block in parser.blocks:
                text = join_lines(re.sub(r"[ \t\r\f\v]+", " ", line)
                                  for line in block.split("\n"))
                text = CONTROL.sub("", text).replace("\ufffd", "")
                if JAPANESE.search(text) and text not in seen:
                    seen.add(text)
                    kept.append(text)
    versions = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\n"]
                              + DOCUMENT_PACKAGES, capture_output=True, text=True).stdout
    summary = (f"documents: {sum(len(p) for p in pages.values())} HTML pages ("
               + ", ".join(f"{len(p)} of {name}" for name, p in pages.items()) + ") from "
               + "; ".join(versions.split("\n")[:-1])
               + f"; {len(kept)} distinct paragraphs\n")
    return kept, summary


def manpage_paragraphs():
    """The Japanese paragraphs of the manual pages, in order, and the number of pages."""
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
    return texts, len(pages)


SENTENCE = re.compile(r".*?(?:[。！？][」』）)］]*|$)")


def sentences_of(paragraph):
    """A paragraph cut after each sentence's end."""
    return [s.strip() for s in SENTENCE.findall(paragraph) if s.strip()]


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

    install_packages(PACKAGES + DOCUMENT_PACKAGES + LATIN_PACKAGES)
    manpages, pages = manpage_paragraphs()
    documents, documents_summary = document_paragraphs()
    texts = manpages + documents
    text = "\n\n".join(texts) + "\n"

    dropped = unencodable(set(text))
    counts = collections.Counter(c for c in text if c in dropped)
    text = "".join(c for c in text if c not in dropped)
    shapes = {}
    for name, shaped in (("corpus", text),
                         ("short", "\n\n".join(s for p in text.split("\n\n")
                                                for s in sentences_of(p)) + "\n")):
        euc = iconv(shaped.encode(), "UTF-8", "EUC-JP")
        utf8 = iconv(euc, "EUC-JP", "UTF-8")
        shapes[name] = (euc, utf8, max(1, round(UTF8_BYTES_WANTED / len(utf8))),
                        shaped.count("\n\n") + 1)

    args.out.mkdir(parents=True, exist_ok=True)
    for name, (euc, utf8, repetitions, _) in shapes.items():
        (args.out / f"{name}.utf8").write_bytes(utf8 * repetitions)
        (args.out / f"{name}.euc").write_bytes(euc * repetitions)
    characters = [c for c in shapes["corpus"][1].decode() if not c.isspace()]
    one_a_line = "\n".join(characters[i % len(characters)] for i in range(ONE_CHARACTER_LINES))
    lines = (one_a_line + "\n").encode()
    (args.out / "lines.utf8").write_bytes(lines)
    for name, paragraphs in (("manpages", manpages), ("documents", documents)):
        (args.out / f"prose-{name}.utf8").write_text(
            "".join(p + "\n\n" for p in paragraphs), encoding="utf-8")

    versions = subprocess.run(["dpkg-query", "-W", "-f=${Package} ${Version}\n"]
                              + PACKAGES, capture_output=True, text=True).stdout
    common = ", ".join(f"U+{ord(c):04X} x{n}" for c, n in counts.most_common(8))
    euc, utf8, repetitions, _ = shapes["corpus"]
    short_euc, short_utf8, short_repetitions, short_paragraphs = shapes["short"]
    summary = (
        f"source: {pages} pages under {MAN_ROOT} from "
        + "; ".join(versions.split("\n")[:-1]) + f"; {len(manpages)} paragraphs\n"
        + documents_summary +
        f"paragraphs: {len(texts)}\n"
        f"characters: {len(text)}\n"
        f"repeated: {repetitions} times\n"
        f"bytes: {len(utf8) * repetitions} in UTF-8, {len(euc) * repetitions} in EUC-JP\n"
        f"dropped, no EUC-JP form: {sum(counts.values())} occurrences of "
        f"{len(counts)} characters" + (f" (most: {common})" if common else "") + "\n"
        f"short paragraphs: {short_paragraphs} sentences, repeated {short_repetitions} times; "
        f"{len(short_utf8) * short_repetitions} bytes in UTF-8, "
        f"{len(short_euc) * short_repetitions} in EUC-JP\n"
        f"one character a line: {ONE_CHARACTER_LINES} lines; {len(lines)} bytes in UTF-8\n")
    latin, latin_summary = latin_corpus()
    (args.out / "corpus.latin").write_bytes(latin)
    summary += latin_summary
    (args.out / "corpus.txt").write_text(summary)
    sys.stdout.write(summary)


if __name__ == "__main__":
    main()
