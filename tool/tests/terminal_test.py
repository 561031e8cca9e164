#!/usr/bin/env python3
"""The tool with its standard output on a terminal, a pseudo-terminal here:
each line's rows must show while the input is still open, whether the input
is a pipe (as from `tail -f`) or the terminal itself (as typed).

    terminal_test.py KIVRANDE
"""
import errno
import os
import select
import subprocess
import sys
import termios
import time

TOOL = sys.argv[1]
LINES = [
    "日本語の文章を、端末の幅で折り返します。",
    "A second line, typed after the first one showed.",
]
COMMANDS = [
    ["fold", "-w", "12"],
    # Lines that fit go out as they were read, by a way of their own.
    ["fold", "-w", "80"],
    ["show", "-w", "12"],
    ["words"],
    ["classes"],
    ["phrases"],
]
# How long a failing run waits for rows that never come: not a speed goal.
PATIENCE = 10
ENVIRONMENT = {"PATH": os.environ.get("PATH", ""), "LC_ALL": "C.UTF-8"}


def written(command, lines):
    """What the command writes for the lines read from a file."""
    text = "".join(line + "\n" for line in lines).encode()
    return subprocess.run([TOOL] + command, input=text, stdout=subprocess.PIPE,
                          env=ENVIRONMENT, check=True).stdout


def text(shown):
    return bytes(shown).decode(errors="backslashreplace")


def read_until(master, shown, want):
    """Reads the terminal until it has shown `want`; false if it stops short."""
    deadline = time.monotonic() + PATIENCE
    while len(shown) < len(want):
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([master], [], [], left)[0]:
            return False
        try:
            chunk = os.read(master, 4096)
        except OSError as error:  # every end of the terminal closed
            if error.errno != errno.EIO:
                raise
            return False
        if not chunk:
            return False
        shown += chunk
    return True


def rest(master, shown):
    """What the terminal shows until its last other end is closed."""
    while True:
        try:
            chunk = os.read(master, 4096)
        except OSError as error:
            if error.errno != errno.EIO:
                raise
            return
        if not chunk:
            return
        shown += chunk


def terminal():
    """A pseudo-terminal that neither echoes input nor rewrites output, and
    the byte that types an end of file on it."""
    master, slave = os.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    return master, slave, attributes[6][termios.VEOF]


def start(command, typed):
    """The tool writing to a terminal, its input typed on it or piped:
    the terminal's master side, where the input goes, the process and
    the character that ends typed input."""
    master, slave, end_of_file = terminal()
    if typed:
        reader, writer = slave, master
    else:
        reader, writer = os.pipe()
    tool = subprocess.Popen([TOOL] + command, stdin=reader, stdout=slave,
                            stderr=subprocess.PIPE, env=ENVIRONMENT)
    os.close(slave)
    if not typed:
        os.close(reader)
    return master, writer, tool, end_of_file


def run(command, typed):
    """Feeds the lines one at a time; None, or what went wrong."""
    master, writer, tool, end_of_file = start(command, typed)
    shown = bytearray()
    failure = None
    try:
        for count, line in enumerate(LINES, 1):
            os.write(writer, (line + "\n").encode())
            want = written(command, LINES[:count])
            if not read_until(master, shown, want) or shown != want:
                failure = (f"after line {count}, with the input still open, the terminal"
                           f" showed {text(shown)!r}, not {text(want)!r}")
                break
    finally:
        # The end of the input: end of file typed at a line's start, or
        # the pipe closed.
        if typed:
            os.write(writer, end_of_file)
        else:
            os.close(writer)
        _, errors = tool.communicate(timeout=PATIENCE)
        rest(master, shown)
        os.close(master)
    if failure is None and tool.returncode != 0:
        failure = f"exit status {tool.returncode}: {errors!r}"
    if failure is None and bytes(shown) != written(command, LINES):
        failure = f"the terminal showed {text(shown)!r} in all"
    return failure


def run_fill(typed):
    """One paragraph of a character a line, four rows of it: with the
    input still open, the rows that the text shows the end of, the first
    two, must show (a row is laid out with the next, so the second shows
    once the third's end does). None, or what went wrong."""
    command = ["fill", "-w", "10"]
    lines = ["あ"] * 15 + list("abcdefgh")
    master, writer, tool, end_of_file = start(command, typed)
    shown = bytearray()
    want = b"".join(written(command, lines).splitlines(keepends=True)[:2])
    failure = None
    try:
        for line in lines:
            os.write(writer, (line + "\n").encode())
        if not read_until(master, shown, want) or shown[:len(want)] != want:
            failure = (f"with the input still open, the terminal showed {text(shown)!r},"
                       f" not {text(want)!r}")
    finally:
        if typed:
            os.write(writer, end_of_file)
        else:
            os.close(writer)
        tool.communicate(timeout=PATIENCE)
        rest(master, shown)
        os.close(master)
    return failure


def main():
    status = 0
    for command in COMMANDS:
        for typed in (False, True):
            failure = run(command, typed)
            if failure is not None:
                source = "typed on the terminal" if typed else "from a pipe"
                print(f"FAIL: {' '.join(command)}, input {source}: {failure}")
                status = 1
    for typed in (False, True):
        failure = run_fill(typed)
        if failure is not None:
            source = "typed on the terminal" if typed else "from a pipe"
            print(f"FAIL: fill -w 10, input {source}: {failure}")
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main())
