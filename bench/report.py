#!/usr/bin/env python3
"""Measures `kivrande` against its goals and writes RESULTS.md.

Called by bench/run.sh after the build, the corpus and the entry-point
benchmarks; see there. Every figure in the output is measured in this run,
and every verdict is computed from a figure and its goal.
"""

import argparse
import concurrent.futures
import datetime
import json
import os
import pathlib
import platform
import re
import shlex
import shutil
import statistics
import subprocess
import sys
import time

import compare_folds

STARTED = time.monotonic()


def progress(what):
    """What the report does now, and since when it runs, on stderr."""
    print(f"[{time.monotonic() - STARTED:6.0f} s] {what}", file=sys.stderr)
import phrase_quality

# The three inputs: their labels, files in the corpus and encodings.
INPUTS = {"Japanese UTF-8": ("corpus.utf8", "utf-8"),
          "Japanese EUC-JP": ("corpus.euc", "euc-jp"),
          "Latin UTF-8": ("corpus.latin", "utf-8")}
# The fastest tools that do not lay text out by any rules: goal 1 and 2 ask
# `kivrande fold` and `kivrande fill` to be at least as fast, on every input.
BYTE_PEER_GOALS = {"fold": (1, "coreutils fold", 1.0), "fill": (2, "coreutils fmt", 1.0)}
PHRASES_GOAL = (3, 0.5)
STARTUP_GOAL_MS = 2.0
STARTUP_RUNS = 200
# goal: (its number, the least speed ratio), kept from before the peers
SPEED_GOALS = {"fold on UTF-8 / ICU peer": (6, 2.0),
               "words / fold": (7, 0.5), "classes / fold": (7, 0.5)}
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
ENTRY_POINT_GOAL = 1.05
LINE_BYTES = 100_000_000
TEXT_BYTES = 1_000_000_000
MINIMUM_RUNS = 3
KINDS_OF_DIFFERENCE = 5
# The commands to measure where `kivrande --help` lists none.
KNOWN_COMMANDS = ["classes", "fold", "fill", "join", "words", "show"]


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
            subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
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


def write_peer_table(w, speed, throughput, width):
    """kivrande beside each peer on each input, as times faster."""
    peers = [name for name, label in speed
             if not name.startswith(("kivrande", "iconv")) and label == "Japanese UTF-8"]
    w(f"`kivrande fold -w {width}` (and `fill`, beside fmt) against each peer: how many times "
      "faster kivrande is on the same bytes (below 1, slower).\n")
    w("| kivrande against | " + " | ".join(INPUTS) + " |")
    w("|---|" + "---:|" * len(INPUTS))
    for peer_name in peers:
        mine = "kivrande fill" if peer_name == "coreutils fmt" else "kivrande fold"
        cells = []
        for label in INPUTS:
            if (peer_name, label) in speed:
                cells.append(f"{throughput[(mine, label)] / throughput[(peer_name, label)]:.2f}x")
            else:
                cells.append("—")
        w(f"| {peer_name}{' (against fill)' if mine.endswith('fill') else ''} | "
          + " | ".join(cells) + " |")
    w("")


def write_widths(w, widths, throughput, speed, width):
    """fold and fill at other widths than the goals'."""
    w("## Width\n")
    w(f"MB/s of `kivrande fold` and `fill` at -w {', '.join(str(c) for c in WIDTHS)} beside "
      f"-w {width}, same rounds, same inputs.\n")
    columns = sorted(WIDTHS + [width])
    w("| command | input | " + " | ".join(f"-w {c} (MB/s)" for c in columns) + " |")
    w("|---|---|" + "---:|" * len(columns))
    for label in INPUTS:
        for command in ("fold", "fill"):
            cells = [f"{throughput[(f'kivrande {command} -w {c}', label)]:.1f}" if c != width
                     else f"{throughput[(f'kivrande {command}', label)]:.1f}" for c in columns]
            w(f"| kivrande {command} | {label} | " + " | ".join(cells) + " |")
    w("")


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


def write_line_kinds(w, line_kinds, commands, root, cap):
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
    w(f"/usr/bin/time -f '%M' timeout {cap} taskset -c CPU build-bench/kivrande COMMAND -e utf-8 "
      f"build-bench/line-kinds/line-kind-{small >> 20}MiB >/dev/null   # and {large >> 20}MiB")
    w("```\n")


# ---- phrases beside ICU's phrase mode ------------------------------------

PHRASE_WIDTH = 40
ICU_PHRASE_LOCALE = "ja@lb=strict;lw=phrase"


def phrase_commands(tool, peer, prose):
    """The folds compared: kivrande counting Ambiguous characters 2 columns, as the peer does."""
    kivrande = [str(tool)]
    on = ["-w", str(PHRASE_WIDTH), "--ambiguous", "2", "-e", "utf-8", str(prose)]
    icu = [str(peer), "-w", str(PHRASE_WIDTH), "-e", "utf-8"]
    return {
        f"kivrande fold -w {PHRASE_WIDTH}": kivrande + ["fold"] + on,
        f"kivrande fold -w {PHRASE_WIDTH} --phrases": kivrande + ["fold", "--phrases"] + on,
        f"kivrande fill -w {PHRASE_WIDTH}": kivrande + ["fill"] + on,
        f"kivrande fill -w {PHRASE_WIDTH} --phrases": kivrande + ["fill", "--phrases"] + on,
        "ICU ja@lb=strict": icu + [str(prose)],
        f"ICU {ICU_PHRASE_LOCALE}": icu + ["-l", ICU_PHRASE_LOCALE, str(prose)],
    }


def measure_phrases(tool, peer, corpus, folder):
    """Each fold's figures on the Japanese prose of the corpus, or {} without --phrases."""
    if "--phrases" not in subprocess.run([str(tool), "fold", "--help"], capture_output=True,
                                         text=True).stdout:
        return {}, {}
    folder.mkdir(parents=True, exist_ok=True)
    prose = folder / "prose.utf8"
    text = phrase_quality.japanese_prose(corpus.read_text(encoding="utf-8"))
    prose.write_text(text, encoding="utf-8")
    commands = phrase_commands(tool, peer, prose)
    figures = {}
    for name, command in commands.items():
        fold = subprocess.run(command, capture_output=True, check=True).stdout.decode("utf-8")
        figures[name] = phrase_quality.measure(text, fold, PHRASE_WIDTH)
    shutil.rmtree(folder)
    return figures, commands


def write_phrases(w, figures, commands, root, paragraphs):
    w(f"## Phrases beside ICU's phrase mode (`-w {PHRASE_WIDTH}`)\n")
    if not figures:
        w("Not measured: `kivrande fold` has no `--phrases`.\n")
        return
    w(f"The corpus's Japanese prose: its {paragraphs} distinct paragraphs with kana, not "
      "quoted, one per line (`bench/phrase_quality.py`). A rule violation is a row that "
      "begins with a character the strict rules keep from a row's start, ends with one they "
      "keep from its end, or a break inside —— ―― …… ‥‥; a word split is a row end between two "
      "katakana or two kanji with no white space between; rows at most 3/4 full and the "
      "unused columns count every row but a paragraph's last. Ambiguous characters take 2 "
      "columns on both sides, as in the ICU peer.\n")
    names = list(figures)
    w("| fold | breaks | rule violations | words split | rows at most 3/4 full | "
      "mean unused columns |")
    w("|---|---:|---:|---:|---:|---:|")
    for name in names:
        f = figures[name]
        w(f"| {name} | {f['breaks']} | {f['rule violations']} | {f['words split']} | "
          f"{f['rows at most 3/4 full']} ({f['rows at most 3/4 full, %']:.2f}%) | "
          f"{f['mean unused columns']:.2f} |")
    w("")
    icu = figures[f"ICU {ICU_PHRASE_LOCALE}"]
    w(f"Against `{ICU_PHRASE_LOCALE}`:\n")
    w("| fold | count | figure | target | verdict |")
    w("|---|---|---:|---:|---|")
    for name in (f"kivrande fold -w {PHRASE_WIDTH} --phrases",
                 f"kivrande fill -w {PHRASE_WIDTH} --phrases"):
        f = figures[name]
        for count, figure, target, text in (
                ("rule violations", f["rule violations"], 0,
                 f"0 (ICU: {icu['rule violations']})"),
                ("words split", f["words split"], icu["words split"],
                 f"at most {icu['words split']}"),
                ("rows at most 3/4 full, %", f["rows at most 3/4 full, %"],
                 icu["rows at most 3/4 full, %"] / 2,
                 f"at most {icu['rows at most 3/4 full, %'] / 2:.2f}"),
                ("mean unused columns", f["mean unused columns"], icu["mean unused columns"],
                 f"at most {icu['mean unused columns']:.2f}")):
            judged = (verdict(figure, target, False) if target else
                      "met" if figure == 0 else f"missed: {figure}")
            shown = f"{figure:.2f}" if isinstance(figure, float) else str(figure)
            w(f"| {name} | {count} | {shown} | {text} | {judged} |")
    w("")
    w("```sh")
    w(shell(["bench/phrase_quality.py", "-w", str(PHRASE_WIDTH), "--make-prose",
             "CORPUS.utf8"], root) + " >prose.utf8")
    for name, command in commands.items():
        w(shell(command[:-1] + ["prose.utf8"], root) + f" >'{name}'")
    w(shell(["bench/phrase_quality.py", "-w", str(PHRASE_WIDTH), "prose.utf8"], root)
      + " " + " ".join(f"'{name}'" for name in commands))
    w("```\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=pathlib.Path, required=True)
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

    tool = args.build / "kivrande"
    peer = args.build / "bench" / "icu_fold"
    unibreak = args.build / "bench" / "unibreak_fold"
    utf8 = args.corpus / "corpus.utf8"
    euc = args.corpus / "corpus.euc"
    width = ["-w", str(args.width)]
    pinned = ["taskset", "-c", str(args.cpu)]
    phrases = "--phrases" in subprocess.run([str(tool), "fold", "--help"], capture_output=True,
                                            text=True).stdout
    # (command, input) -> (the command line, its input file)
    speed = {}
    for label, (name, encoding) in INPUTS.items():
        path = args.corpus / name
        tool_on = ["-e", encoding, str(path)]
        japanese = label.startswith("Japanese")
        speed[("kivrande fold", label)] = (pinned + [str(tool), "fold"] + width + tool_on, path)
        speed[("coreutils fold", label)] = (pinned + ["fold"] + width + [str(path)], path)
        speed[("kivrande fill", label)] = (pinned + [str(tool), "fill"] + width + tool_on, path)
        speed[("coreutils fmt", label)] = (pinned + ["fmt"] + width + [str(path)], path)
        if phrases:
            speed[("kivrande fold --phrases", label)] = (
                pinned + [str(tool), "fold", "--phrases"] + width + tool_on, path)
        speed[("ICU peer", label)] = (pinned + [str(peer)] + width + tool_on, path)
        speed[("libunibreak peer", label)] = (pinned + [str(unibreak)] + width + tool_on, path)
        if japanese:
            codes = ["-w", "-W"] if encoding == "utf-8" else ["-e", "-E"]
            speed[(f"nkf -f{args.width}", label)] = (
                pinned + ["nkf"] + codes + [f"-f{args.width}", str(path)], path)
    speed[("kivrande words", "Japanese UTF-8")] = (
        pinned + [str(tool), "words", "-e", "utf-8", str(utf8)], utf8)
    speed[("kivrande classes", "Japanese UTF-8")] = (
        pinned + [str(tool), "classes", "-e", "utf-8", str(utf8)], utf8)
    speed[("iconv -f EUC-JP -t WCHAR_T", "Japanese EUC-JP")] = (
        pinned + ["iconv", "-f", "EUC-JP", "-t", "WCHAR_T", str(euc)], euc)
    # The same layouts at other widths, in the same rounds.
    widths = {}
    for columns in WIDTHS:
        for label, (name, encoding) in INPUTS.items():
            path = args.corpus / name
            for command in ("fold", "fill"):
                widths[(f"kivrande {command} -w {columns}", label)] = (
                    pinned + [str(tool), command, "-w", str(columns), "-e", encoding, str(path)],
                    path)
    progress("timing")
    every = {**speed, **widths}
    times = time_runs({key: command for key, (command, _) in every.items()},
                      args.runs, args.budget)
    medians = {key: statistics.median(runs) for key, runs in times.items()}
    throughput = {key: every[key][1].stat().st_size / 1e6 / medians[key] for key in every}
    speed_figures = {
        "fold on UTF-8 / ICU peer": throughput[("kivrande fold", "Japanese UTF-8")]
        / throughput[("ICU peer", "Japanese UTF-8")],
        "words / fold": throughput[("kivrande words", "Japanese UTF-8")]
        / throughput[("kivrande fold", "Japanese UTF-8")],
        "classes / fold": throughput[("kivrande classes", "Japanese UTF-8")]
        / throughput[("kivrande fold", "Japanese UTF-8")],
    }
    # command -> input -> kivrande's speed over its byte-counting peer's
    byte_peer_figures = {command: {label: throughput[(f"kivrande {command}", label)]
                                   / throughput[(peer_name, label)] for label in INPUTS}
                         for command, (_, peer_name, _) in BYTE_PEER_GOALS.items()}
    phrases_figures = ({label: throughput[("kivrande fold --phrases", label)]
                        / throughput[("kivrande fold", label)] for label in INPUTS}
                       if phrases else {})

    progress("timing start-up")
    startup_command = [str(tool), "fold"] + width + ["/dev/null"]
    startup = statistics.median(spawn_times(startup_command, STARTUP_RUNS, args.cpu)) * 1e3
    floor_command = [shutil.which("true") or "/bin/true"]
    startup_floor = statistics.median(spawn_times(floor_command, STARTUP_RUNS, args.cpu)) * 1e3

    progress("timing growth")
    growth_commands = {(f"kivrande {command}", label): (
        [str(tool), command] + width + ["-e", encoding], args.corpus / name)
        for label, (name, encoding) in INPUTS.items() for command in ("fold", "fill")}
    growth = measure_growth(growth_commands, args.build / "growth-inputs", GROWTH_RUNS, args.cpu)

    progress("comparing breaks")
    folds = {}
    for name, program in (("kivrande fold", speed[("kivrande fold", "Japanese UTF-8")][0]),
                          ("ICU", speed[("ICU peer", "Japanese UTF-8")][0])):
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

    progress("measuring phrases")
    phrase_figures, phrase_folds = measure_phrases(tool, peer, utf8, args.build / "phrases")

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

    progress("profiling")
    missed = [(f"kivrande {command}", label)
              for command, (_, _, target) in BYTE_PEER_GOALS.items()
              for label, figure in byte_peer_figures[command].items() if figure < target]
    missed += [("kivrande fold", "Japanese UTF-8") if goal == "fold on UTF-8 / ICU peer" else
               (f"kivrande {goal.split()[0]}", "Japanese UTF-8")
               for goal, (_, target) in SPEED_GOALS.items() if speed_figures[goal] < target]
    hot = {key: profile(speed[key][0][len(pinned):], args.results,
                        "-".join(key).replace(" ", "-").replace("/", ""))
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
    load = ", ".join(f"{x:.1f}" for x in context.get("load_avg", []))

    w("# Benchmark results\n")
    w(f"Made by `{args.command}` on {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC "
      f"at commit `{commit}`.\n")
    w(f"- Machine: {os.cpu_count()} cores, {cpu}; Linux {platform.release()}; load average "
      f"{load} when the entry-point benchmarks began. Every timed run is pinned to CPU "
      f"{args.cpu} (`taskset -c {args.cpu}`).")
    w(f"- Build: Release, {compiler}; Google Benchmark from Debian's libbenchmark-dev.")
    w(f"- Speed: wall time, median of up to {args.runs} runs of each command in turn after one "
      f"warm-up round, a command stopping after {MINIMUM_RUNS} runs once its runs have taken "
      f"{args.budget:.0f} s; output to /dev/null; MB/s counts input bytes, 1 MB = 10^6 bytes. "
      f"Entry points: ns per call, fastest of {context['repetitions']} repetitions interleaved "
      "at random.\n")

    w("## Goals\n")
    w("| goal | figure | target | verdict |")
    w("|---|---:|---:|---|")
    for command, (number, peer_name, target) in BYTE_PEER_GOALS.items():
        for label, figure in byte_peer_figures[command].items():
            w(f"| {number}. `kivrande {command} -w {args.width}` / {peer_name} -w {args.width}, "
              f"{label}, speed | {figure:.2f}x | at least {target:.1f}x "
              f"| {verdict(figure, target, True)} |")
    number, target = PHRASES_GOAL
    if phrases_figures:
        for label, figure in phrases_figures.items():
            w(f"| {number}. `fold --phrases` / plain fold, {label}, speed | {figure:.2f}x "
              f"| at least {target:.1f}x | {verdict(figure, target, True)} |")
    else:
        w(f"| {number}. `fold --phrases` / plain fold, speed | `kivrande fold` has no "
          f"`--phrases` | at least {target:.1f}x | not measured |")
    w(f"| 4. start-up, `{shell(startup_command, root)}`, median of {STARTUP_RUNS} | "
      f"{startup:.2f} ms | at most {STARTUP_GOAL_MS:.1f} ms "
      f"| {verdict(startup, STARTUP_GOAL_MS, False)} |")
    if every_peak:
        kib, (name, label) = max(every_peak)
        w(f"| 5. peak RSS of every command on every memory input and line kind (highest: "
          f"`{name}`, {label}) | {kib / 1024:.1f} MiB | at most {MEMORY_GOAL_KIB / 1024:.0f} MiB "
          f"| {verdict(kib, MEMORY_GOAL_KIB, False)}; "
          f"{sum(k > MEMORY_GOAL_KIB for k, _ in every_peak)} of {len(every_peak)} over |")
    for goal, (number, target) in SPEED_GOALS.items():
        w(f"| {number}. {goal}, speed, Japanese UTF-8 | {speed_figures[goal]:.2f}x "
          f"| at least {target:.1f}x | {verdict(speed_figures[goal], target, True)} |")
    ratios = {name: fastest[name] / fastest[base] for name, base in entry_points}
    worst_entry = max(ratios, key=ratios.get)
    w(f"| 8. entry point / its calls through a function pointer (highest: `{worst_entry}`) | "
      f"{ratios[worst_entry]:.3f} | at most {ENTRY_POINT_GOAL:.2f} | "
      f"{verdict(ratios[worst_entry], ENTRY_POINT_GOAL, False)}; "
      f"{sum(r > ENTRY_POINT_GOAL for r in ratios.values())} of {len(ratios)} over |")
    kind_ratios = line_kind_ratios(line_kinds)
    if kind_ratios:
        (name, kind), ratio = max(kind_ratios.items(), key=lambda item: item[1]["ratio"])
        w(f"| 9. time on a line without a break, {LINE_KIND_BYTES[1] >> 20} MiB / "
          f"{LINE_KIND_BYTES[0] >> 20} MiB (highest: `{name}`, {kind}) | "
          f"{ratio['ratio']:.2f}{' (cut short)' if ratio['capped'] else ''} | at most "
          f"{LINEAR_RATIO_GOAL:.1f} | {verdict(ratio['ratio'], LINEAR_RATIO_GOAL, False)}; "
          f"{sum(r['ratio'] > LINEAR_RATIO_GOAL for r in kind_ratios.values())} of "
          f"{len(kind_ratios)} over |")
    w("")

    w("## Speed\n")
    w("Corpus: made by `bench/corpus.py`: the Japanese manual pages, and the EUC-JP file the "
      "UTF-8 one converted by glibc's iconv; the Latin text from Debian's licences and English "
      "manual pages.\n")
    for line in (args.corpus / "corpus.txt").read_text().strip().splitlines():
        w(f"- {line}")
    w("")
    w("| command | input | runs | median (s) | fastest (s) | slowest (s) | MB/s |")
    w("|---|---|---:|---:|---:|---:|---:|")
    for key in speed:
        runs = times[key]
        w(f"| {key[0]} | {key[1]} | {len(runs)} | {medians[key]:.3f} | {min(runs):.3f} "
          f"| {max(runs):.3f} | {throughput[key]:.1f} |")
    w("")
    w("`iconv -f EUC-JP -t WCHAR_T` only decodes: the floor under a fold of EUC-JP, "
      "not a goal.\n")
    write_peer_table(w, speed, throughput, args.width)
    w("```sh")
    for command, _ in speed.values():
        w(shell(command, root) + " >/dev/null")
    w("```\n")
    write_widths(w, widths, throughput, speed, args.width)
    write_growth(w, growth, medians, args.width)
    w("## Start-up\n")
    w(f"Median wall time of {STARTUP_RUNS} runs, each spawned by the report and waited for, "
      f"pinned to CPU {args.cpu}: `{shell(startup_command, root)}` **{startup:.2f} ms**; "
      f"a process that does nothing, `{shell(floor_command, root)}`, {startup_floor:.2f} ms "
      "on the same machine, the floor under any start-up.\n")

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
        command = speed[("kivrande fold" if name == "kivrande fold" else "ICU peer", "Japanese UTF-8")][0]
        w(shell(command, root) + f" >{path.name}")
    w(shell(["bench/compare_folds.py", "-e", "utf-8", str(utf8)] + [p.name for p in folds.values()],
            root))
    w("```\n")

    write_phrases(w, phrase_figures, phrase_folds, root,
                  f"{phrase_figures[next(iter(phrase_figures))]['paragraphs']}"
                  if phrase_figures else "")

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

    write_line_kinds(w, line_kinds, commands, root, args.cap)

    w("## Entry points\n")
    w("Each case beside a baseline that makes the calls the case must make, and nothing else, "
      "through a function pointer as a call into a module is made: for `_wdchkind_` the "
      "locale calls its class costs, in order; for `_wdbindf_` and `_wddelim_` one pass "
      "over 2 x 128 list slots (and for a `_wddelim_` kana pair two `jisx0201r` tests); for "
      "`_mcfiller_` the conversion and test of the filler, or the call alone when it is unset. "
      "Full lists: both line lists at 127 entries through `CTYPE_ITOL.*` and `CTYPE_IEOL.*`, "
      "and `MC_FILLER` set, in a second process.\n")
    w("| case | entry point (ns) | baseline's calls | baseline (ns) | ratio | ratio of medians | verdict |")
    w("|---|---:|---|---:|---:|---:|---|")
    for name, base in entry_points:
        w(f"| {name} | {fastest[name]:.1f} | {labels[base]} | {fastest[base]:.1f} | {ratios[name]:.3f} | {median_ns[name] / median_ns[base]:.3f} "
          f"| {verdict(ratios[name], ENTRY_POINT_GOAL, False)} |")
    w("")
    w("```sh")
    w(f"taskset -c {args.cpu} {args.build.name}/bench/kivrande_bench --setting=builtin|configured "
      f"--benchmark_repetitions={context['repetitions']} --benchmark_enable_random_interleaving=true "
      "--benchmark_min_time=0.02")
    w("```\n")

    profiles = {name: rows for name, rows in hot.items() if rows}
    if profiles:
        w("## Where the missed goals' time goes\n")
        w("`perf record -F 999`, self time, top symbols.\n")
        for (name, label), rows in profiles.items():
            w(f"`{name}`, {label}:\n")
            w("| share | object | symbol |")
            w("|---:|---|---|")
            for share, dso, symbol in rows:
                w(f"| {share:.1f}% | {dso} | `{symbol}` |")
            w("")
    args.out.write_text("\n".join(out))
    print(f"wrote {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
