#!/usr/bin/env python3
"""One-line breaks of the code, and the tests that catch each.

Each mutant of the list replaces one piece of text of one file by another.
They are applied one at a time to a copy of the working tree, which is built
(the default preset) and run through ctest without the manual-page test; a
mutant is reported with the tests that failed, or as SURVIVED where none did.
Exits 1 when a mutant survived or did not build.

The list (default checks/mutants.txt) holds blocks of four lines, a blank
line after each: a description, the file, the text as it is, and the text
that replaces it. The text must stand exactly once in the file: where the
code has moved from under a mutant, the check stops before it builds
anything, naming every such mutant, so that the list cannot rot unseen.

Usage: mutants.py [--jobs N] [--keep DIR] [--only WORD] [LIST]
The copy is made in a temporary directory, or in DIR with --keep, where a
second run builds only what changed. --only runs the mutants whose
description holds WORD.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parent.parent


def read_list(path):
    blocks = [b for b in re.split(r"\n\s*\n", path.read_text(encoding="utf-8")) if b.strip()]
    mutants = []
    for block in blocks:
        lines = [line for line in block.splitlines() if not line.startswith("#")]
        if not lines:
            continue
        if len(lines) != 4:
            sys.exit(f"mutants: a block of {len(lines)} lines, not 4:\n{block}")
        mutants.append(tuple(lines))
    return mutants


def stale_mutants(mutants):
    stale = []
    for description, file, before, _ in mutants:
        path = ROOT / file
        count = path.read_text(encoding="utf-8").count(before) if path.is_file() else 0
        if count != 1:
            where = f"{count} times" if path.is_file() else "no such file"
            stale.append(f"  {description} ({file}: {where})")
    return stale


def copy_tree(target):
    def ignore(directory, names):
        if pathlib.Path(directory) != ROOT:
            return []
        return [n for n in names if n == ".git" or n == "build" or n.startswith("build-")]

    def copy_if_changed(source, destination):
        # A file written anew is newer than what was built from it, so a
        # kept copy rebuilds what a mutant of the last run left behind.
        if not (pathlib.Path(destination).exists() and
                pathlib.Path(destination).read_bytes() == pathlib.Path(source).read_bytes()):
            shutil.copy(source, destination)
        return destination

    shutil.copytree(ROOT, target, ignore=ignore, dirs_exist_ok=True, copy_function=copy_if_changed)


def run(command, cwd):
    return subprocess.run(command, cwd=cwd, capture_output=True, text=True, errors="replace")


def failed_tests(output):
    names = []
    in_list = False
    for line in output.splitlines():
        if line.startswith("The following tests FAILED"):
            in_list = True
        elif in_list:
            found = re.match(r"\s*\d+ - (.+?) \((Failed|Timeout|SEGFAULT|Subprocess aborted|Not Run|Exception)\)", line)
            if found:
                names.append(found.group(1))
    return names


def main():
    parser = argparse.ArgumentParser(description="Applies one-line breaks and reports survivors.")
    parser.add_argument("list", nargs="?", default=str(ROOT / "checks" / "mutants.txt"))
    parser.add_argument("--jobs", type=int, default=6)
    parser.add_argument("--keep")
    parser.add_argument("--only")
    args = parser.parse_args()

    mutants = read_list(pathlib.Path(args.list))
    stale = stale_mutants(mutants)
    if stale:
        sys.exit("mutants: the text of these mutants does not stand exactly once in its file;"
                 " aim them again at the code as it is now:\n" + "\n".join(stale))
    if args.only:
        mutants = [m for m in mutants if args.only in m[0]]
    work = pathlib.Path(args.keep) if args.keep else pathlib.Path(tempfile.mkdtemp(prefix="kivrande-mutants-"))
    source = work / "source"
    copy_tree(source)
    configure = run(["cmake", "--preset", "default"], source)
    if configure.returncode != 0:
        sys.exit("mutants: configuring the copy failed\n" + configure.stderr)
    build = ["cmake", "--build", "--preset", "default", "-j", str(args.jobs)]
    test = ["ctest", "--preset", "default", "-j", str(args.jobs), "-E", "manpages"]
    if run(build, source).returncode != 0 or run(test, source).returncode != 0:
        sys.exit("mutants: the unchanged copy does not build or pass its tests")

    bad = 0
    for description, file, before, after in mutants:
        path = source / file
        original = path.read_text(encoding="utf-8")
        path.write_text(original.replace(before, after), encoding="utf-8")
        try:
            built = run(build, source)
            if built.returncode != 0:
                print(f"NO BUILD     {description}")
                bad += 1
                continue
            tested = run(test, source)
            caught = failed_tests(tested.stdout)
            if caught:
                print(f"caught       {description}: {', '.join(caught)}")
            else:
                print(f"SURVIVED     {description}")
                bad += 1
        finally:
            path.write_text(original, encoding="utf-8")
        sys.stdout.flush()
    if not args.keep:
        shutil.rmtree(work)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
