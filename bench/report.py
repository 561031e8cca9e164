#!/usr/bin/env python3
"""Measures `kivrande` against its goals and writes RESULTS.md.

Called by bench/run.sh after the builds, the corpus and the entry-point
benchmarks; see there. Every figure in the output is measured in this run,
and every verdict is computed from a figure and its goal. The verdicts are
those of the first build given (`--tree`), the one users run; the other
builds' figures stand beside them.
"""

import argparse
import concurrent.futures
import datetime
import json
import os
import pathlib
import platform
import random
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

import compare_folds
import layout_quality

STARTED = time.monotonic()


def progress(what):
    """What the report does now, and since when it runs, on stderr."""
    print(f"[{time.monotonic() - STARTED:6.0f} s] {what}", file=sys.stderr)


# The inputs: their labels, files in the corpus and encodings. The first
# three are the long paragraphs and the rendered pages; then the same prose
# in short paragraphs, and one character a line.
INPUTS = {"Japanese UTF-8": ("corpus.utf8", "utf-8"),
          "Japanese EUC-JP": ("corpus.euc", "euc-jp"),
          "Latin UTF-8": ("corpus.latin", "utf-8"),
          "Japanese UTF-8, short paragraphs": ("short.utf8", "utf-8"),
          "Japanese EUC-JP, short paragraphs": ("short.euc", "euc-jp"),
          "one character a line": ("lines.utf8", "utf-8")}
LONG_INPUTS = list(INPUTS)[:3]
# Short names for the columns of wide tables.
SHORT_LABELS = {"Japanese UTF-8": "Japanese UTF-8", "Japanese EUC-JP": "Japanese EUC-JP",
                "Latin UTF-8": "Latin UTF-8", "Japanese UTF-8, short paragraphs": "short, UTF-8",
                "Japanese EUC-JP, short paragraphs": "short, EUC-JP",
                "one character a line": "1 char a line"}
# The fastest tools that do not lay text out by any rules: `kivrande fold`
# and `kivrande fill` are to be at least this many times as fast on every input.
BYTE_PEER_GOALS = {"fold": (1, "coreutils fold", 1.0), "fill": (2, "coreutils fmt", 1.2)}
PHRASES_GOAL = (3, 0.5)
# The floor's goals: the most times the floor's time each command may take,
# on the inputs of FLOOR_GOAL_INPUTS.
FLOOR_GOALS = {"kivrande fold": 1.5, "kivrande fold --phrases": 2.0, "kivrande words": 2.0,
               "kivrande fill": 2.5, "kivrande phrases": 4.0}
FLOOR_GOAL_INPUTS = ["Japanese UTF-8", "Latin UTF-8"]
FLOOR = "floor"
STARTUP_GOAL_MS = 2.0
STARTUP_RUNS = 200
# goal: (its number, the least speed ratio), on the Japanese UTF-8 input
SPEED_GOALS = {"fold on UTF-8 / ICU peer": (7, 2.0), "words / fold": (8, 0.5),
               "check / fold": (11, 0.5)}
MEMORY_GOAL_KIB = 16 * 1024
WIDTHS = [20, 1000]
GROWTH = [4, 16]
GROWTH_RUNS = 1
# Lines that offer no break at all, each made at two sizes: the time of the
# larger over the smaller's says whether the time is linear (2.0).
LINE_KIND_BYTES = (32 << 20, 64 << 20)
LINE_KINDS = {
    "a run of spaces": lambda n: b"x" + b" " * n + b"y\n",
    "NUL bytes": lambda n: b"x" + b"\0" * n + b"y\n",
    "U+200B": lambda n: ("x" + "\u200b" * (n // 3) + "y\n").encode(),
    "one cluster of combining marks": lambda n: ("a" + "\u0301" * (n // 2) + "\n").encode(),
    "one token": lambda n: b"a" * n + b"\n",
    "/dev/zero bytes, no newline": lambda n: b"\0" * n,
}
LINEAR_RATIO_GOAL = 2.5
LINE_KIND_RUNS = 2
LINE_BYTES = 100_000_000
TEXT_BYTES = 1_000_000_000
MINIMUM_RUNS = 3
KINDS_OF_DIFFERENCE = 5
# The commands to measure where `kivrande --help` lists none.
KNOWN_COMMANDS = ["classes", "fold", "fill", "join", "words", "show"]
PEER = "peer"  # the tree of a command that is not kivrande


def load_benchmarks(path):
    """Fastest and median ns per case, and each case's label, in the order
    the cases were registered (random interleaving shuffles the output)."""
    data = json.loads(pathlib.Path(path).read_text())
    ordered = sorted(data["benchmarks"], key=lambda b: b["family_index"])

    def statistic(name):
        return {b["run_name"]: b["real_time"] for b in ordered
                if b.get("aggregate_name") == name}
    labels = {b["run_name"]: b.get("label", "") for b in ordered}
    context = dict(data["context"], repetitions=ordered[0]["repetitions"])
    return context, statistic("min"), statistic("median"), labels


def time_runs(commands, runs, budget):
    """Wall times of each command, run in turn. The first round warms the
    page cache and is not counted; a command stops once it has `runs` runs,
    or `MINIMUM_RUNS` runs taking `budget` seconds together."""
    times = {name: [] for name in commands}
    rounds = [None] + list(range(runs))
    for counted in rounds:
        for name, command in commands.items():
            taken = times[name]
            if counted is not None and len(taken) >= MINIMUM_RUNS and sum(taken) >= budget:
                continue
            start = time.perf_counter()
            result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
            # check's status 1 says that it found something, which it wrote.
            found = name[1] == "kivrande check" and result.returncode == 1
            if result.returncode != 0 and not found:
                raise subprocess.CalledProcessError(result.returncode, command, stderr=result.stderr)
            if counted is not None:
                taken.append(time.perf_counter() - start)
    return times


def peak_rss(command, cap):
    """Peak resident KiB, wall seconds, whether `cap` seconds cut the run
    short, and the exit status."""
    # timeout's default TERM: with KILL it would die by its own signal before
    # waiting for the command, and the command's peak would be lost. The
    # time is the report's own clock around the run: GNU time's %e counts
    # hundredths, too coarse for runs of a few of them.
    start = time.perf_counter()
    result = subprocess.run(["/usr/bin/time", "-f", "%M", "timeout", str(cap)] + command,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    seconds = time.perf_counter() - start
    kib = result.stderr.strip().splitlines()[-1]
    capped = result.returncode == 124
    return {"kib": int(kib), "seconds": seconds, "capped": capped,
            "status": result.returncode}


def profile(command, results, name):
    """The hottest symbols by perf, or None where perf cannot run."""
    data = results / f"perf-{name}.data"
    try:
        subprocess.run(["perf", "record", "-q", "-F", "999", "-o", str(data), "--"] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        report = subprocess.run(["perf", "report", "-i", str(data), "--no-children",
                                 "--stdio", "--sort", "dso,symbol"],
                                capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    finally:
        data.unlink(missing_ok=True)
    rows = []
    for line in report.splitlines():
        match = re.match(r"\s+([\d.]+)%\s+(\S+)\s+\[\.\]\s+(.+)", line)
        if match:
            symbol = re.split(r"\s{2,}", match.group(3).strip())[0]
            rows.append((float(match.group(1)), match.group(2), symbol))
    return rows[:8] or None


def make_memory_inputs(corpus, folder):
    """One line of LINE_BYTES of prose, and TEXT_BYTES of the corpus's
    ordinary lines, both made by repeating the UTF-8 corpus."""
    text = corpus.read_bytes()
    folder.mkdir(parents=True, exist_ok=True)
    line = folder / "one-line-100MB.utf8"
    prose = text.replace(b"\n", b" ") * (LINE_BYTES // len(text) + 1)
    # Decoding drops the character the cut went through, and only that.
    line.write_bytes(prose[:LINE_BYTES].decode("utf-8", "ignore").encode() + b"\n")
    lines = folder / "lines-1GB.utf8"
    with open(lines, "wb") as out:
        written = 0
        while written + len(text) <= TEXT_BYTES:
            out.write(text)
            written += len(text)
        rest = text[:TEXT_BYTES - written]
        out.write(rest[:rest.rfind(b"\n") + 1])
    return {"one line of 100 MB": line, "1 GB of lines": lines}


def tool_commands(tool, width):
    """Every command `kivrande --help` lists, with a width where it takes one."""
    help_text = subprocess.run([str(tool), "--help"], capture_output=True, text=True).stdout
    listed = re.findall(r"^  (\w+)  ", help_text.split("Commands:", 1)[-1].split("\n\n")[0],
                        re.MULTILINE) or KNOWN_COMMANDS
    commands = {}
    for name in listed:
        own_help = subprocess.run([str(tool), name, "--help"], capture_output=True,
                                  text=True).stdout
        commands[name] = [name] + (["-w", str(width)] if "--width" in own_help else [])
    return commands


def spawn_times(command, runs, cpu):
    """Wall seconds of `runs` runs of a command that reads nothing, pinned to
    `cpu` by the benchmark's own affinity (no taskset to time as well)."""
    before = os.sched_getaffinity(0)
    os.sched_setaffinity(0, {cpu})
    times = []
    try:
        with open(os.devnull, "wb") as null:
            actions = [(os.POSIX_SPAWN_DUP2, null.fileno(), 1)]
            for _ in range(runs):
                start = time.perf_counter()
                pid = os.posix_spawn(command[0], command, os.environ, file_actions=actions)
                os.waitpid(pid, 0)
                times.append(time.perf_counter() - start)
    finally:
        os.sched_setaffinity(0, before)
    return times


def repeated_input(path, times, folder):
    """`path` written `times` over into `folder`."""
    out = folder / f"{path.name}.x{times}"
    data = path.read_bytes()
    with open(out, "wb") as file:
        for _ in range(times):
            file.write(data)
    return out


def measure_growth(commands, folder, runs, cpu):
    """Median wall seconds of each command on its input repeated GROWTH
    times, one input at a time. `commands`: name -> (command without its
    file, file)."""
    folder.mkdir(parents=True, exist_ok=True)
    medians = {}
    for times in GROWTH:
        inputs = {}
        for name, (command, path) in commands.items():
            if path not in inputs:
                inputs[path] = repeated_input(path, times, folder)
            # No warm-up round: the file was just written, so it is in the page cache.
            pinned = ["taskset", "-c", str(cpu)] + command + [str(inputs[path])]
            taken = []
            for _ in range(runs):
                start = time.perf_counter()
                subprocess.run(pinned, stdout=subprocess.DEVNULL, check=True)
                taken.append(time.perf_counter() - start)
            medians[(name, times)] = statistics.median(taken)
        for path in inputs.values():
            path.unlink()
    return medians


def measure_line_kinds(tool, commands, folder, cap, cpu):
    """Peak RSS and wall time of every command on each line kind at both
    sizes, one run after another on the pinned CPU, so that the two times
    of a ratio are taken alike; a kind at a time."""
    folder.mkdir(parents=True, exist_ok=True)
    results = {}
    for kind, make in LINE_KINDS.items():
        paths = {}
        for size in LINE_KIND_BYTES:
            paths[size] = folder / f"line-kind-{size >> 20}MiB"
            paths[size].write_bytes(make(size))
        for name, arguments in commands.items():
            for size, path in paths.items():
                command = ["taskset", "-c", str(cpu), str(tool)] + arguments + ["-e", "utf-8",
                                                                            str(path)]
                # The faster of two runs: a short run is easily slowed by
                # what else the machine does. The peak is the higher.
                runs = [peak_rss(command, cap) for _ in range(LINE_KIND_RUNS)]
                fastest = min(runs, key=lambda m: m["seconds"])
                results[(name, kind, size)] = dict(fastest, kib=max(m["kib"] for m in runs))
        for path in paths.values():
            path.unlink()
    return results


def verdict(figure, goal, at_least):
    """'met', or 'missed' with how far the figure is from the goal."""
    if figure != figure:  # not measured
        return "not measured"
    if (figure >= goal) if at_least else (figure <= goal):
        return "met"
    if at_least:
        return f"missed: {(1 - figure / goal) * 100:.0f}% short, needs {goal / figure:.2f}x"
    return f"missed: {(figure / goal - 1) * 100:.0f}% over ({figure / goal:.2f}x the limit)"


def shell(command, root):
    """A command as it would be typed at the root of the worktree."""
    def relative(word):
        path = pathlib.Path(word)
        if path.is_absolute() and path.is_relative_to(root):
            return str(path.relative_to(root))
        return word
    return shlex.join(relative(w) for w in command)


def write_growth(w, growth, medians, width):
    """Time over input size: the input repeated, against the corpus once."""
    w("## Growth\n")
    w(f"Wall time at -w {width} ({GROWTH_RUNS} run{'s, the median' if GROWTH_RUNS > 1 else ''}, "
      "pinned, no warm-up as the file was just written) on each input repeated "
      + ", ".join(f"{t}" for t in GROWTH) + " times (written into the build tree and deleted "
      "afterwards), over the time on the input once: linear time gives the number of "
      "repetitions.\n")
    w("| command | input | 1x (s) | " + " | ".join(f"{t}x (s) | {t}x / 1x" for t in GROWTH) + " |")
    w("|---|---|---:|" + "---:|---:|" * len(GROWTH))
    for (name, label) in dict.fromkeys(key for key, _ in growth):
        once = medians[(name, label)]
        cells = [f"{growth[((name, label), t)]:.3f} | {growth[((name, label), t)] / once:.2f}"
                 for t in GROWTH]
        w(f"| {name} | {label} | {once:.3f} | " + " | ".join(cells) + " |")
    w("")


def line_kind_ratios(line_kinds):
    """(command, kind) -> the larger size's time over the smaller's."""
    small, large = LINE_KIND_BYTES
    ratios = {}
    for (name, kind, size), m in line_kinds.items():
        if size != large:
            continue
        before = line_kinds[(name, kind, small)]
        ratios[(name, kind)] = {"ratio": m["seconds"] / max(before["seconds"], 0.01),
                                "capped": m["capped"]}
    return ratios


def write_line_kinds(w, line_kinds, commands, root, cap, tool, build):
    """Peak RSS and the time ratio of every command on each line kind."""
    small, large = LINE_KIND_BYTES
    w("### Lines without a break\n")
    w(f"Each command on one line that offers no break, made at {small >> 20} MiB and "
      f"{large >> 20} MiB in the build tree and deleted afterwards, UTF-8, one run after another "
      f"pinned to the CPU of the timed runs, {LINE_KIND_RUNS} times: the higher peak RSS "
      f"(GNU time `%M`) and the lower wall time (the report's clock around the run); runs cut "
      f"short after {cap} s. "
      f"Linear time gives a ratio of 2.\n")
    w(f"| command | line | peak at {small >> 20} MiB (MiB) | peak at {large >> 20} MiB (MiB) "
      f"| {small >> 20} MiB (s) | {large >> 20} MiB (s) | ratio | verdict |")
    w("|---|---|---:|---:|---:|---:|---:|---|")
    ratios = line_kind_ratios(line_kinds)
    for kind in LINE_KINDS:
        for name in commands:
            a, b = line_kinds[(name, kind, small)], line_kinds[(name, kind, large)]
            ratio = ratios[(name, kind)]

            def note(m):
                return (f" (cut short at {cap} s)" if m["capped"]
                        else f" (failed, status {m['status']})" if m["status"] else "")
            verdicts = [verdict(max(a["kib"], b["kib"]), MEMORY_GOAL_KIB, False),
                        verdict(ratio["ratio"], LINEAR_RATIO_GOAL, False)]
            w(f"| {name} | {kind} | {a['kib'] / 1024:.1f} | {b['kib'] / 1024:.1f} "
              f"| {a['seconds']:.3f}{note(a)} | {b['seconds']:.3f}{note(b)} "
              f"| {ratio['ratio']:.2f} | memory {verdicts[0]}; time {verdicts[1]} |")
    w("")
    w("```sh")
    w(shell(["/usr/bin/time", "-f", "%M", "timeout", str(cap), "taskset", "-c", "CPU", str(tool),
             "COMMAND", "-e", "utf-8", str(build / "line-kinds" / f"line-kind-{small >> 20}MiB")],
            root) + f" >/dev/null   # and {large >> 20}MiB")
    w("```\n")


# ---- the builds ------------------------------------------------------------

def describe_tree(folder):
    """A build tree's type, compiler flags, link flags and C++ runtime, from
    its CMake cache."""
    cache = {}
    for line in (folder / "CMakeCache.txt").read_text().splitlines():
        match = re.match(r"([A-Za-z_0-9]+):[A-Z]+=(.*)", line)
        if match:
            cache[match.group(1)] = match.group(2)
    kind = cache.get("CMAKE_BUILD_TYPE", "") or "None"
    flags = " ".join(f for f in (cache.get("CMAKE_CXX_FLAGS", ""),
                                 cache.get(f"CMAKE_CXX_FLAGS_{kind.upper()}", "")) if f)
    return {"type": kind, "flags": flags.strip() or "(none)",
            "link flags": cache.get("CMAKE_EXE_LINKER_FLAGS", "").strip() or "(none)",
            "static runtime": cache.get("KIVRANDE_STATIC_CXX_RUNTIME", "ON") == "ON"}


# ---- the floor ---------------------------------------------------------------

def check_floor(floor, tool, corpus, folder, width):
    """The floor's output beside `kivrande fold`'s where both must be the
    same: lines that need no break (both give them back), and lines of ASCII
    letters and of kanji without white space (both cut at the width, as no
    line rule is at stake). What was compared, and the differences found."""
    folder.mkdir(parents=True, exist_ok=True)
    random.seed(72)
    fits = []
    for name in ("corpus.utf8", "corpus.latin"):
        with open(corpus / name, encoding="utf-8") as f:
            for number, line in enumerate(f):
                if number >= 200_000:
                    break
                line = line.rstrip("\n")
                # At most 2 columns a character: width // 2 of them fit.
                fits += [line[i:i + width // 2] for i in range(0, len(line), width // 2)]
    letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
    kanji = "日本語文字列漢字表示設定変更確認環境情報処理開始終了"
    cut = [("".join(random.choice(letters) for _ in range(random.randint(1, 5 * width))), 1)
           for _ in range(2000)]
    cut += [("".join(random.choice(kanji) for _ in range(random.randint(1, 5 * width // 2))), 2)
            for _ in range(2000)]
    differences = []
    cases = {"no break needed": ("\n".join(fits) + "\n", None),
             "ASCII letters and kanji, no white space": (
                 "\n".join(text for text, _ in cut) + "\n",
                 "".join("".join(text[i:i + width // each] + "\n"
                                 for i in range(0, len(text), width // each))
                         for text, each in cut))}
    for case, (text, expected) in cases.items():
        path = folder / "floor-check.utf8"
        path.write_text(text, encoding="utf-8")
        outputs = {name: subprocess.run(command + [str(path)], capture_output=True,
                                        check=True).stdout.decode("utf-8", "replace")
                   for name, command in (("floor", [str(floor), "-w", str(width)]),
                                         ("kivrande fold", [str(tool), "fold", "-w", str(width),
                                                            "-e", "utf-8"]))}
        wanted = text if expected is None else expected
        for name, output in outputs.items():
            if output != wanted:
                got, want = output.split("\n"), wanted.split("\n")
                at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                          min(len(got), len(want)))
                differences.append(f"{name}, {case}, row {at + 1}: "
                                   f"{got[at][:40] if at < len(got) else ''!r}")
        path.unlink()
    compared = {"no break needed": len(fits), "ASCII letters and kanji, no white space": len(cut)}
    return compared, differences


# ---- tables ------------------------------------------------------------------

def write_peer_table(w, throughput, labels, width):
    """kivrande beside each peer on each input, as times faster."""
    peers = list(dict.fromkeys(name for tree, name, label in throughput
                               if tree == PEER and name != FLOOR and not name.startswith("iconv")))
    w(f"`kivrande fold -w {width}` (and `fill`, beside fmt) of the default build against each "
      "peer: how many times faster kivrande is on the same bytes (below 1, slower).\n")
    w("| kivrande against | " + " | ".join(SHORT_LABELS[label] for label in labels) + " |")
    w("|---|" + "---:|" * len(labels))
    for peer_name in peers:
        mine = "kivrande fill" if peer_name == "coreutils fmt" else "kivrande fold"
        cells = []
        for label in labels:
            theirs = throughput.get((PEER, peer_name, label))
            ours = throughput.get((DEFAULT_TREE[0], mine, label))
            cells.append(f"{ours / theirs:.2f}x" if theirs and ours else "—")
        w(f"| {peer_name}{' (against fill)' if mine.endswith('fill') else ''} | "
          + " | ".join(cells) + " |")
    w("")


def write_widths(w, throughput, width):
    """fold and fill at other widths than the goals'."""
    tree = DEFAULT_TREE[0]
    w("## Width\n")
    w(f"MB/s of `kivrande fold` and `fill` of the default build at -w "
      f"{', '.join(str(c) for c in WIDTHS)} beside -w {width}, same rounds, same inputs.\n")
    columns = sorted(WIDTHS + [width])
    w("| command | input | " + " | ".join(f"-w {c} (MB/s)" for c in columns) + " |")
    w("|---|---|" + "---:|" * len(columns))
    for label in LONG_INPUTS:
        for command in ("fold", "fill"):
            cells = [f"{throughput[(tree, f'kivrande {command} -w {c}', label)]:.1f}"
                     if c != width else f"{throughput[(tree, f'kivrande {command}', label)]:.1f}"
                     for c in columns]
            w(f"| kivrande {command} | {label} | " + " | ".join(cells) + " |")
    w("")


def write_builds(w, trees, descriptions, throughput, over_floor, startups, root):
    """Each build's speed on every input, and its start-up."""
    w("## Builds\n")
    w("The same commands of each build, in the same rounds: MB/s, and in brackets the time "
      "over the floor's on the same input (UTF-8 inputs).\n")
    w("| build | type | compiler flags | link flags | C++ runtime | start-up (ms) |")
    w("|---|---|---|---|---|---:|")
    for tree, folder in trees.items():
        d = descriptions[tree]
        w(f"| {tree} (`{shell([str(folder)], root)}`) | {d['type']} | `{d['flags']}` | `{d['link flags']}` "
          f"| {'static' if d['static runtime'] else 'shared'} | {startups[tree]:.2f} |")
    w("")
    # The commands every build ran.
    names = [name for name in dict.fromkeys(n for t, n, _ in throughput if t in trees)
             if all(any(t == tree and n == name for t, n, _ in throughput) for tree in trees)]
    w("| command | build | " + " | ".join(SHORT_LABELS[label] for label in INPUTS) + " |")
    w("|---|---|" + "---:|" * len(INPUTS))
    for name in names:
        for tree in trees:
            cells = []
            for label in INPUTS:
                key = (tree, name, label)
                if key not in throughput:
                    cells.append("—")
                    continue
                ratio = over_floor.get(key)
                cells.append(f"{throughput[key]:.1f}" + (f" ({ratio:.2f})" if ratio else ""))
            w(f"| {name} | {tree} | " + " | ".join(cells) + " |")
    w("")


def write_floor(w, floor_check, throughput, root, floor_commands):
    w("## The floor\n")
    w("`bench/floor_fold.c`: the least any fold of UTF-8 must do, done as fast as this machine "
      "allows: it validates UTF-8 (nibble lookups with byte shuffles, AVX2 or SSSE3 as the "
      "processor has, else a byte at a time), counts columns 16 bytes a step (printable ASCII 1, "
      "the three-byte forms of U+3000-U+9FFF 2, but the few there that are narrow or of no "
      "width; every other character, a newline, or a step that would pass the width a "
      "character at a time through utf8proc's widths) and writes a newline before the "
      "character that would pass the width, with no line rules at all. Every speed goal "
      "against it is a time over its time on the same input.\n")
    compared, differences = floor_check
    w("Its output beside `kivrande fold`'s, where both must be the same: "
      + "; ".join(f"{name}, {count} lines" for name, count in compared.items()) + ": "
      + ("the same, and as expected." if not differences else
         "**differs**: " + "; ".join(differences[:4])) + "\n")
    w("| input | floor (MB/s) |")
    w("|---|---:|")
    for label in INPUTS:
        if (PEER, FLOOR, label) in throughput:
            w(f"| {label} | {throughput[(PEER, FLOOR, label)]:.1f} |")
    w("")
    w("```sh")
    for command in floor_commands:
        w(shell(command, root) + " >/dev/null")
    w("```\n")


DEFAULT_TREE = ["default"]  # the name of the build whose figures the goals judge


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=pathlib.Path, required=True,
                        help="the benchmarks' tree: the peers and the entry points")
    parser.add_argument("--tree", action="append", required=True, metavar="NAME=DIR",
                        help="a build of kivrande to time; the first is the one judged")
    parser.add_argument("--corpus", type=pathlib.Path, required=True)
    parser.add_argument("--results", type=pathlib.Path, required=True)
    parser.add_argument("--width", type=int, required=True)
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("--budget", type=float, required=True,
                        help="seconds of timed runs after which a command stops")
    parser.add_argument("--cap", type=int, required=True,
                        help="seconds after which a memory run is cut short")
    parser.add_argument("--cpu", type=int, required=True)
    parser.add_argument("--command", required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    args = parser.parse_args()
    root = pathlib.Path(__file__).resolve().parent.parent

    trees = {}
    for given in args.tree:
        name, _, folder = given.partition("=")
        trees[name] = pathlib.Path(folder)
    DEFAULT_TREE[0] = judged = next(iter(trees))
    descriptions = {name: describe_tree(folder) for name, folder in trees.items()}
    tools = {name: folder / "kivrande" for name, folder in trees.items()}
    tool = tools[judged]
    peer = args.build / "bench" / "icu_fold"
    unibreak = args.build / "bench" / "unibreak_fold"
    floor = args.build / "bench" / "floor_fold"
    utf8 = args.corpus / "corpus.utf8"
    euc = args.corpus / "corpus.euc"
    width = ["-w", str(args.width)]
    pinned = ["taskset", "-c", str(args.cpu)]

    progress("checking the floor")
    floor_check = check_floor(floor, tool, args.corpus, args.build / "floor-check", args.width)

    # (tree, command, input) -> (the command line, its input file)
    speed = {}
    for label, (name, encoding) in INPUTS.items():
        path = args.corpus / name
        tool_on = ["-e", encoding, str(path)]
        japanese = label.startswith("Japanese")
        long_input = label in LONG_INPUTS
        for tree, kivrande in tools.items():
            for command in (["fold"], ["fill"], ["fold", "--phrases"]):
                speed[(tree, "kivrande " + " ".join(command), label)] = (
                    pinned + [str(kivrande)] + command + width + tool_on, path)
            if label == "Japanese UTF-8":
                speed[(tree, "kivrande check", label)] = (
                    pinned + [str(kivrande), "check"] + width + tool_on, path)
            if label in FLOOR_GOAL_INPUTS:
                for command in ("words", "phrases"):
                    speed[(tree, f"kivrande {command}", label)] = (
                        pinned + [str(kivrande), command] + tool_on, path)
        speed[(PEER, "coreutils fold", label)] = (pinned + ["fold"] + width + [str(path)], path)
        speed[(PEER, "coreutils fmt", label)] = (pinned + ["fmt"] + width + [str(path)], path)
        if encoding == "utf-8":
            speed[(PEER, FLOOR, label)] = (pinned + [str(floor)] + width + [str(path)], path)
        if long_input:
            speed[(PEER, "ICU peer", label)] = (pinned + [str(peer)] + width + tool_on, path)
            speed[(PEER, "libunibreak peer", label)] = (
                pinned + [str(unibreak)] + width + tool_on, path)
        if japanese and long_input:
            codes = ["-w", "-W"] if encoding == "utf-8" else ["-e", "-E"]
            speed[(PEER, f"nkf -f{args.width}", label)] = (
                pinned + ["nkf"] + codes + [f"-f{args.width}", str(path)], path)
    speed[(judged, "kivrande classes", "Japanese UTF-8")] = (
        pinned + [str(tool), "classes", "-e", "utf-8", str(utf8)], utf8)
    speed[(PEER, "iconv -f EUC-JP -t WCHAR_T", "Japanese EUC-JP")] = (
        pinned + ["iconv", "-f", "EUC-JP", "-t", "WCHAR_T", str(euc)], euc)
    # The same layouts at other widths, in the same rounds.
    for columns in WIDTHS:
        for label in LONG_INPUTS:
            name, encoding = INPUTS[label]
            path = args.corpus / name
            for command in ("fold", "fill"):
                speed[(judged, f"kivrande {command} -w {columns}", label)] = (
                    pinned + [str(tool), command, "-w", str(columns), "-e", encoding, str(path)],
                    path)
    progress(f"timing {len(speed)} commands")
    load_before = os.getloadavg()
    times = time_runs({key: command for key, (command, _) in speed.items()},
                      args.runs, args.budget)
    load_after = os.getloadavg()
    medians = {key: statistics.median(runs) for key, runs in times.items()}
    throughput = {key: speed[key][1].stat().st_size / 1e6 / medians[key] for key in speed}
    # The time of each command over the floor's on the same input.
    over_floor = {(tree, name, label): medians[(tree, name, label)] / medians[(PEER, FLOOR, label)]
                  for tree, name, label in speed if (PEER, FLOOR, label) in medians}

    def ratio(a, b, label="Japanese UTF-8", tree=judged):
        return throughput[(tree, a, label)] / throughput[(PEER if b.startswith("ICU") else tree,
                                                           b, label)]
    speed_figures = {"fold on UTF-8 / ICU peer": ratio("kivrande fold", "ICU peer"),
                     "words / fold": ratio("kivrande words", "kivrande fold"),
                     "check / fold": ratio("kivrande check", "kivrande fold")}
    retired = {"classes / fold": ratio("kivrande classes", "kivrande fold")}
    # command -> input -> kivrande's speed over its byte-counting peer's
    byte_peer_figures = {command: {label: throughput[(judged, f"kivrande {command}", label)]
                                   / throughput[(PEER, peer_name, label)] for label in INPUTS}
                         for command, (_, peer_name, _) in BYTE_PEER_GOALS.items()}
    phrases_figures = {label: ratio("kivrande fold --phrases", "kivrande fold", label)
                       for label in LONG_INPUTS}

    progress("timing start-up")
    startup_command = [str(tool), "fold"] + width + ["/dev/null"]
    startups = {tree: statistics.median(spawn_times([str(kivrande), "fold"] + width
                                                    + ["/dev/null"], STARTUP_RUNS, args.cpu)) * 1e3
                for tree, kivrande in tools.items()}
    startup = startups[judged]
    floor_command = [shutil.which("true") or "/bin/true"]
    startup_floor = statistics.median(spawn_times(floor_command, STARTUP_RUNS, args.cpu)) * 1e3

    progress("timing growth")
    growth_commands = {(f"kivrande {command}", label): (
        [str(tool), command] + width + ["-e", INPUTS[label][1]], args.corpus / INPUTS[label][0])
        for label in LONG_INPUTS for command in ("fold", "fill")}
    growth = measure_growth(growth_commands, args.build / "growth-inputs", GROWTH_RUNS, args.cpu)

    progress("comparing breaks")
    folds = {}
    for name, program in (("kivrande fold", speed[(judged, "kivrande fold", "Japanese UTF-8")][0]),
                          ("ICU", speed[(PEER, "ICU peer", "Japanese UTF-8")][0])):
        folds[name] = args.results / f"{name.split()[0]}-fold-{args.width}.utf8"
        with open(folds[name], "wb") as out:
            subprocess.run(program, stdout=out, check=True)
    text = compare_folds.read(utf8, "utf-8")
    agreement = compare_folds.compare(text, compare_folds.read(folds["kivrande fold"], "utf-8"),
                                      compare_folds.read(folds["ICU"], "utf-8"),
                                      ("kivrande fold", "ICU"), KINDS_OF_DIFFERENCE)
    del text
    for path in folds.values():
        path.unlink()

    progress("measuring the layout beside ICU")
    quality, quality_commands = layout_quality.run(tool, peer, args.corpus,
                                                   layout_quality.WIDTHS,
                                                   args.build / "layout-quality")

    progress("measuring memory")
    memory_folder = args.build / "memory-inputs"
    needed = LINE_BYTES + TEXT_BYTES
    free = shutil.disk_usage(args.build).free
    commands = tool_commands(tool, args.width)
    memory, memory_commands = {}, {}
    if free >= 2 * needed:
        inputs = make_memory_inputs(utf8, memory_folder)
        jobs = {(name, label): [str(tool)] + arguments + ["-e", "utf-8", str(path)]
                for label, path in inputs.items() for name, arguments in commands.items()}
        workers = max(1, min(6, (os.cpu_count() or 2) - 1))
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            futures = {key: pool.submit(peak_rss, command, args.cap)
                       for key, command in jobs.items()}
            memory = {key: future.result() for key, future in futures.items()}
        memory_commands = jobs
        shutil.rmtree(memory_folder)
    progress("measuring lines without a break")
    line_kinds = measure_line_kinds(tool, commands, args.build / "line-kinds", args.cap, args.cpu)
    every_peak = [(m["kib"], key) for key, m in memory.items()] + [
        (m["kib"], (key[0], f"{key[1]}, {key[2] >> 20} MiB")) for key, m in line_kinds.items()]

    # ---- verdicts ------------------------------------------------------------
    goal_rows = []  # (goal, figure text, target text, verdict)
    for command, (number, peer_name, target) in BYTE_PEER_GOALS.items():
        for label, figure in byte_peer_figures[command].items():
            goal_rows.append((f"{number}. `kivrande {command} -w {args.width}` / {peer_name} "
                              f"-w {args.width}, {label}, speed", f"{figure:.2f}x",
                              f"at least {target:.1f}x", verdict(figure, target, True)))
    number, target = PHRASES_GOAL
    for label, figure in phrases_figures.items():
        goal_rows.append((f"{number}. `fold --phrases` / plain fold, {label}, speed",
                          f"{figure:.2f}x", f"at least {target:.1f}x",
                          verdict(figure, target, True)))
    floor_note = "" if not floor_check[1] else " (the floor's check failed: see The floor)"
    for name, limit in FLOOR_GOALS.items():
        for label in FLOOR_GOAL_INPUTS:
            figure = over_floor[(judged, name, label)]
            goal_rows.append((f"4. `{name}` time / the floor's, {label}{floor_note}",
                              f"{figure:.2f}x", f"at most {limit:.1f}x",
                              verdict(figure, limit, False)))
    goal_rows.append((f"5. start-up, `{shell(startup_command, root)}`, median of {STARTUP_RUNS}",
                      f"{startup:.2f} ms", f"at most {STARTUP_GOAL_MS:.1f} ms",
                      verdict(startup, STARTUP_GOAL_MS, False)))
    if every_peak:
        kib, (name, label) = max(every_peak)
        goal_rows.append((f"6. peak RSS of every command on every memory input and line kind "
                          f"(highest: `{name}`, {label})", f"{kib / 1024:.1f} MiB",
                          f"at most {MEMORY_GOAL_KIB / 1024:.0f} MiB",
                          f"{verdict(kib, MEMORY_GOAL_KIB, False)}; "
                          f"{sum(k > MEMORY_GOAL_KIB for k, _ in every_peak)} of "
                          f"{len(every_peak)} over"))
    for goal, (number, target) in SPEED_GOALS.items():
        goal_rows.append((f"{number}. {goal}, speed, Japanese UTF-8",
                          f"{speed_figures[goal]:.2f}x", f"at least {target:.1f}x",
                          verdict(speed_figures[goal], target, True)))
    kind_ratios = line_kind_ratios(line_kinds)
    if kind_ratios:
        (name, kind), worst = max(kind_ratios.items(), key=lambda item: item[1]["ratio"])
        goal_rows.append((f"9. time on a line without a break, {LINE_KIND_BYTES[1] >> 20} MiB / "
                          f"{LINE_KIND_BYTES[0] >> 20} MiB (highest: `{name}`, {kind})",
                          f"{worst['ratio']:.2f}{' (cut short)' if worst['capped'] else ''}",
                          f"at most {LINEAR_RATIO_GOAL:.1f}",
                          f"{verdict(worst['ratio'], LINEAR_RATIO_GOAL, False)}; "
                          f"{sum(r['ratio'] > LINEAR_RATIO_GOAL for r in kind_ratios.values())} "
                          f"of {len(kind_ratios)} over"))
    for prose_set, by_width in quality.items():
        for columns, by_fold in by_width.items():
            rows = layout_quality.goals(by_fold)
            met = sum(1 for row in rows if row[4])
            missed = [f"{fold.removeprefix('kivrande ')}: {what}"
                      for fold, what, _, _, ok in rows if not ok]
            goal_rows.append((f"10. layout beside ICU, {prose_set}, `-w {columns}` (see Layout "
                              "beside ICU)", f"{met} of {len(rows)} met", "all",
                              "met" if not missed else "missed: " + ", ".join(missed)))

    progress("profiling")
    missed = [(judged, f"kivrande {command}", label)
              for command, (_, _, target) in BYTE_PEER_GOALS.items()
              for label, figure in byte_peer_figures[command].items() if figure < target]
    missed += [(judged, name, label) for name, limit in FLOOR_GOALS.items()
               for label in FLOOR_GOAL_INPUTS if over_floor[(judged, name, label)] > limit]
    hot = {key: profile(speed[key][0][len(pinned):], args.results,
                        "-".join(key[1:]).replace(" ", "-").replace("/", "").replace(",", ""))
           for key in dict.fromkeys(missed)}

    builtin = load_benchmarks(args.results / "builtin.json")
    configured = load_benchmarks(args.results / "configured.json")
    context = builtin[0]
    fastest, median_ns, labels = ({**builtin[i], **configured[i]} for i in (1, 2, 3))
    entry_points = [(name, labels[name]) for name in fastest if "baseline" not in name]

    # ---- the report --------------------------------------------------------
    out = []
    w = out.append
    cpu = next((line.split(":", 1)[1].strip()
                for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines()
                if line.startswith("model name")), platform.processor())
    commit = subprocess.run(["git", "-C", str(root), "describe", "--always", "--dirty"],
                            capture_output=True, text=True).stdout.strip()
    compiler = subprocess.run(["c++", "--version"], capture_output=True,
                              text=True).stdout.splitlines()[0]

    def loads(values):
        return ", ".join(f"{x:.1f}" for x in values)

    w("# Benchmark results\n")
    w(f"Made by `{args.command}` on {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC "
      f"at commit `{commit}`.\n")
    w(f"- Machine: {os.cpu_count()} cores, {cpu}; Linux {platform.release()}; load average "
      f"{loads(context.get('load_avg', []))} when the entry-point benchmarks began, "
      f"{loads(load_before)} when the commands' timed runs began and {loads(load_after)} when "
      f"they ended (the machine is shared: other builds may run beside). Every timed run is "
      f"pinned to CPU {args.cpu} (`taskset -c {args.cpu}`).")
    w(f"- Builds: the goals judge **{judged}** (`{shell([str(trees[judged])], root)}`: "
      f"{descriptions[judged]['type']}, `{descriptions[judged]['flags']}`), the build users run; "
      + "; ".join(f"{tree} (`{shell([str(folder)], root)}`: {descriptions[tree]['type']}, "
                  f"`{descriptions[tree]['flags']}`)" for tree, folder in trees.items()
                  if tree != judged)
      + f" stand beside it (see Builds). The peers, the floor and the entry-point benchmarks "
      f"are built Release in `{args.build.name}`. {compiler}; Google Benchmark from Debian's "
      "libbenchmark-dev.")
    w(f"- Speed: wall time, median of up to {args.runs} runs of each command in turn after one "
      f"warm-up round, a command stopping after {MINIMUM_RUNS} runs once its runs have taken "
      f"{args.budget:.0f} s; output to /dev/null; MB/s counts input bytes, 1 MB = 10^6 bytes. "
      f"Entry points: ns per call, fastest of {context['repetitions']} repetitions interleaved "
      "at random.\n")

    w("## Goals\n")
    w(f"Of the {judged} build. Goals 4 and 10 are the tool's next targets: many are expected "
      "to be missed for now.\n")
    w("| goal | figure | target | verdict |")
    w("|---|---:|---:|---|")
    for goal, figure, target, judged_text in goal_rows:
        w(f"| {goal} | {figure} | {target} | {judged_text} |")
    w("")
    w("No longer goals, kept as information: `classes` against `fold` (a diagnostic whose "
      f"output is many times its input): {retired['classes / fold']:.2f}x on Japanese UTF-8; "
      "the entry points against their calls through a function pointer (a few nanoseconds "
      "either way): see Entry points.\n")

    w("## Speed\n")
    w("Corpus: made by `bench/corpus.py`: the Japanese manual pages and documentation, the "
      "EUC-JP file the UTF-8 one converted by glibc's iconv, both in long paragraphs and cut "
      "into sentences, and one character a line; the Latin text from Debian's licences and "
      "English manual pages as groff renders them, with their runs of spaces.\n")
    for line in (args.corpus / "corpus.txt").read_text().strip().splitlines():
        w(f"- {line}")
    w("")
    w(f"Commands of the {judged} build and the peers; \"÷ floor\" is the median time over the "
      "floor's on the same input.\n")
    w("| command | input | runs | median (s) | fastest (s) | slowest (s) | MB/s | ÷ floor |")
    w("|---|---|---:|---:|---:|---:|---:|---:|")
    shown_keys = [key for key in speed if key[0] in (judged, PEER) and " -w " not in key[1]]
    for key in sorted(shown_keys, key=lambda k: list(INPUTS).index(k[2])):
        runs = times[key]
        over = over_floor.get(key)
        w(f"| {key[1]} | {key[2]} | {len(runs)} | {medians[key]:.3f} | {min(runs):.3f} "
          f"| {max(runs):.3f} | {throughput[key]:.1f} | {f'{over:.2f}' if over else '—'} |")
    w("")
    w("`iconv -f EUC-JP -t WCHAR_T` only decodes: the floor under a fold of EUC-JP, "
      "not a goal.\n")
    write_peer_table(w, throughput, list(INPUTS), args.width)
    w("```sh")
    for key in shown_keys:
        w(shell(speed[key][0], root) + " >/dev/null")
    w("```\n")
    write_builds(w, trees, descriptions, throughput, over_floor, startups, root)
    write_floor(w, floor_check, throughput, root,
                [speed[key][0] for key in speed if key[1] == FLOOR])
    write_widths(w, throughput, args.width)
    write_growth(w, growth, {(name, label): medians[(judged, name, label)]
                             for name, label in growth_commands}, args.width)
    w("## Start-up\n")
    w(f"Median wall time of {STARTUP_RUNS} runs, each spawned by the report and waited for, "
      f"pinned to CPU {args.cpu}: `{shell(startup_command, root)}` **{startup:.2f} ms**; "
      f"a process that does nothing, `{shell(floor_command, root)}`, {startup_floor:.2f} ms "
      "on the same machine, the floor under any start-up. Each build's: "
      + ", ".join(f"{tree} {ms:.2f} ms" for tree, ms in startups.items()) + ".\n")

    w(f"## Where `kivrande fold` and ICU break (`-w {args.width}`, UTF-8 corpus)\n")
    a = agreement
    w(f"ICU broke {a['breaks_b']} times, `kivrande fold` {a['breaks_a']} times; "
      f"{a['shared']} breaks are at the same place: **{a['shared'] / a['breaks_b'] * 100:.1f}%** "
      f"of ICU's ({a['shared'] / a['breaks_a'] * 100:.1f}% of kivrande's). Of the "
      f"{a['lines_broken']} input lines either broke, {a['lines_broken_alike']} "
      f"({a['lines_broken_alike'] / a['lines_broken'] * 100:.1f}%) are broken alike. "
      "A break is placed at the first character of the next row, after the white space "
      "dropped there.\n")
    w(f"The {KINDS_OF_DIFFERENCE} most frequent kinds of the first difference in a line "
      "(the character before the break, white space dropped, `|`, the character after):\n")
    w("| kind | lines | example |")
    w("|---|---:|---|")
    for d in a["differences"]:
        example = d["example"].replace("|", "\\|")
        w(f"| {d['kind'].replace('|', chr(92) + '|')} | {d['lines']} | `{example}` |")
    w("")
    w("```sh")
    for name, path in folds.items():
        key = (judged, "kivrande fold", "Japanese UTF-8") if name == "kivrande fold" else \
            (PEER, "ICU peer", "Japanese UTF-8")
        w(shell(speed[key][0], root) + f" >{path.name}")
    w(shell(["bench/compare_folds.py", "-e", "utf-8", str(utf8)] + [p.name for p in folds.values()],
            root))
    w("```\n")

    write_quality(w, quality, quality_commands, root, tool, peer, args.corpus)

    w("## Peak memory\n")
    if memory:
        w(f"Peak resident set size (GNU time `%M`) on one line of {LINE_BYTES / 1e6:.0f} MB and "
          f"on {TEXT_BYTES / 1e9:.0f} GB of the corpus's lines, both UTF-8, made by repeating "
          f"the corpus into `{args.build.name}/{memory_folder.name}/` and deleted afterwards; "
          f"runs cut short after {args.cap} s give the peak until then.\n")
        labels_in_order = list(dict.fromkeys(label for _, label in memory))
        w("| command | " + " | ".join(f"{label} (MiB)" for label in labels_in_order) + " | verdict |")
        w("|---|" + "---:|" * len(labels_in_order) + "---|")
        for name in commands:
            cells = []
            for label in labels_in_order:
                m = memory[(name, label)]
                note = f" (cut short at {args.cap} s)" if m["capped"] else (
                    f" (failed, status {m['status']})" if m["status"] else "")
                cells.append(f"{m['kib'] / 1024:.1f}{note}")
            highest = max(memory[(name, label)]["kib"] for label in labels_in_order)
            w(f"| {name} | " + " | ".join(cells) + f" | {verdict(highest, MEMORY_GOAL_KIB, False)} |")
        w("")
        w("```sh")
        for command in memory_commands.values():
            w(shell(["/usr/bin/time", "-f", "%M", "timeout", str(args.cap)]
                    + command, root) + " >/dev/null")
        w("```\n")
    else:
        w(f"Not measured: {free / 1e9:.1f} GB free in `{args.build}`, "
          f"{2 * needed / 1e9:.1f} GB wanted for the inputs.\n")

    write_line_kinds(w, line_kinds, commands, root, args.cap, tool, args.build)

    w("## Entry points\n")
    w("Information, no longer a goal. Each case beside a baseline that makes the calls the "
      "case must make, and nothing else, "
      "through a function pointer as a call into a module is made: for `_wdchkind_` the "
      "locale calls its class costs, in order; for `_wdbindf_` and `_wddelim_` one pass "
      "over 2 x 128 list slots (and for a `_wddelim_` kana pair two `jisx0201r` tests); for "
      "`_mcfiller_` the conversion and test of the filler, or the call alone when it is unset. "
      "Full lists: both line lists at 127 entries through `CTYPE_ITOL.*` and `CTYPE_IEOL.*`, "
      "and `MC_FILLER` set, in a second process. Built Release, in "
      f"`{args.build.name}`.\n")
    ratios = {name: fastest[name] / fastest[base] for name, base in entry_points}
    w("| case | entry point (ns) | baseline's calls | baseline (ns) | ratio | ratio of medians |")
    w("|---|---:|---|---:|---:|---:|")
    for name, base in entry_points:
        w(f"| {name} | {fastest[name]:.1f} | {labels[base]} | {fastest[base]:.1f} "
          f"| {ratios[name]:.3f} | {median_ns[name] / median_ns[base]:.3f} |")
    w("")
    w("```sh")
    w(f"taskset -c {args.cpu} {args.build.name}/bench/kivrande_bench --setting=builtin|configured "
      f"--benchmark_repetitions={context['repetitions']} --benchmark_enable_random_interleaving=true "
      "--benchmark_min_time=0.02")
    w("```\n")

    profiles = {key: rows for key, rows in hot.items() if rows}
    if profiles:
        w("## Where the missed goals' time goes\n")
        w(f"`perf record -F 999` of the {judged} build, self time, top symbols.\n")
        for (_, name, label), rows in profiles.items():
            w(f"`{name}`, {label}:\n")
            w("| share | object | symbol |")
            w("|---:|---|---|")
            for share, dso, symbol in rows:
                w(f"| {share:.1f}% | {dso} | `{symbol}` |")
            w("")
    args.out.write_text("\n".join(out))
    print(f"wrote {args.out}", file=sys.stderr)


def write_quality(w, figures, commands, root, tool, peer, corpus):
    """The layout beside ICU's, per prose set and width, with the goals."""
    w("## Layout beside ICU\n")
    w("What a reader sees (`bench/layout_quality.py`, which runs on its own in seconds, see "
      "`bench/README.md`): the Japanese prose of the manual pages and of the documentation, "
      "each paragraph with kana once, not quoted, one a line, folded by each program; ICU 72's "
      "strict line breaking and its phrase mode measured in the same run. Counts over every "
      "row but a paragraph's last (rows over the width: every row). A rule violation is a row "
      "that begins with a character the strict rules keep from a row's start, ends with one "
      "they keep from its end, or a break inside —— ―― …… ‥‥; a fitting break is a place "
      "within the width where those rules (and their ASCII forms) allow a break: at white "
      "space, or beside a wide character, never inside an ASCII token; katakana + kanji words "
      "cut are breaks between two katakana, or between two kanji of one phrase as `kivrande "
      "phrases` divides the paragraph (as BudouX does); ASCII words cut are breaks between two "
      "ASCII letters or digits, or inside a URL or path that would have fit a row by itself; "
      "a loose row is at most 3/4 full. Ambiguous characters take 2 columns on both sides, as "
      "in the ICU peer.\n")
    w("Goals: plain `fold` and `fill`: no violation, no row over the width where a break "
      "fitted, mean unused columns at most 1.1x ICU strict's, loose rows at most 1.5x its, "
      "ASCII words cut at most 1/4 of its; `--phrases`: no violation, no row over the width "
      "where a break fitted, katakana + kanji words cut at most 1/2 of ICU phrase mode's, "
      "loose rows and mean unused columns at most its, ASCII words cut at most 1/4 of its.\n")
    layout_quality.write_tables(w, figures)
    w("```sh")
    w(shell(["bench/layout_quality.py", "--build", str(tool.parent), "--icu", str(peer),
             "--corpus", str(corpus)], root))
    w("# runs, for each prose set as PROSE and each width as W:")
    for command in commands.values():
        words = ["W" if i > 0 and command[i - 1] == "-w" else word
                 for i, word in enumerate(command[:-1])]
        w(shell(words + ["PROSE"], root))
    w("```\n")


if __name__ == "__main__":
    main()
