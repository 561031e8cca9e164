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

# goal: (its number, the least speed ratio)
SPEED_GOALS = {"fold on UTF-8 / ICU peer": (1, 2.0), "fold on EUC-JP / coreutils fold": (2, 1.0),
               "words / fold": (3, 0.5), "classes / fold": (3, 0.5)}
MEMORY_GOAL_KIB = 16 * 1024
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
    """Peak resident KiB, whether `cap` seconds cut the run short, and the
    exit status."""
    # timeout's default TERM: with KILL it would die by its own signal before
    # waiting for the command, and the command's peak would be lost.
    result = subprocess.run(["/usr/bin/time", "-f", "%M %e", "timeout", str(cap)] + command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True)
    kib, seconds = result.stderr.strip().splitlines()[-1].split()
    capped = result.returncode == 124
    return {"kib": int(kib), "seconds": float(seconds), "capped": capped,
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
    utf8 = args.corpus / "corpus.utf8"
    euc = args.corpus / "corpus.euc"
    width = ["-w", str(args.width)]
    pinned = ["taskset", "-c", str(args.cpu)]
    speed = {
        "kivrande fold -e utf-8": (pinned + [str(tool), "fold"] + width + ["-e", "utf-8", str(utf8)], utf8),
        "ICU peer, UTF-8": (pinned + [str(peer)] + width + ["-e", "utf-8", str(utf8)], utf8),
        "kivrande words -e utf-8": (pinned + [str(tool), "words", "-e", "utf-8", str(utf8)], utf8),
        "kivrande classes -e utf-8": (pinned + [str(tool), "classes", "-e", "utf-8", str(utf8)], utf8),
        "kivrande fold -e euc-jp": (pinned + [str(tool), "fold"] + width + ["-e", "euc-jp", str(euc)], euc),
        "coreutils fold": (pinned + ["fold"] + width + [str(euc)], euc),
        "iconv -f EUC-JP -t WCHAR_T": (pinned + ["iconv", "-f", "EUC-JP", "-t", "WCHAR_T", str(euc)], euc),
    }
    print("timing", file=sys.stderr)
    times = time_runs({name: command for name, (command, _) in speed.items()},
                      args.runs, args.budget)
    medians = {name: statistics.median(runs) for name, runs in times.items()}
    throughput = {name: speed[name][1].stat().st_size / 1e6 / medians[name] for name in speed}
    speed_figures = {
        "fold on UTF-8 / ICU peer": throughput["kivrande fold -e utf-8"] / throughput["ICU peer, UTF-8"],
        "fold on EUC-JP / coreutils fold": throughput["kivrande fold -e euc-jp"] / throughput["coreutils fold"],
        "words / fold": throughput["kivrande words -e utf-8"] / throughput["kivrande fold -e utf-8"],
        "classes / fold": throughput["kivrande classes -e utf-8"] / throughput["kivrande fold -e utf-8"],
    }

    print("comparing breaks", file=sys.stderr)
    folds = {}
    for name, program in (("kivrande fold", speed["kivrande fold -e utf-8"][0]),
                          ("ICU", speed["ICU peer, UTF-8"][0])):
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

    print("measuring memory", file=sys.stderr)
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

    print("profiling", file=sys.stderr)
    profiled = {"kivrande fold -e utf-8": "fold on UTF-8 / ICU peer",
                "kivrande fold -e euc-jp": "fold on EUC-JP / coreutils fold",
                "kivrande words -e utf-8": "words / fold",
                "kivrande classes -e utf-8": "classes / fold"}
    hot = {name: profile(speed[name][0][len(pinned):], args.results, name.split()[1])
           for name, goal in profiled.items()
           if speed_figures[goal] < SPEED_GOALS[goal][1]}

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
    for goal, (number, target) in SPEED_GOALS.items():
        w(f"| {number}. {goal}, speed | {speed_figures[goal]:.2f}x | at least {target:.1f}x "
          f"| {verdict(speed_figures[goal], target, True)} |")
    if memory:
        worst_key = max(memory, key=lambda k: memory[k]["kib"])
        worst = memory[worst_key]
        capped = " (cut short)" if worst["capped"] else ""
        w(f"| 4. peak RSS of every command on both inputs (highest: `{worst_key[0]}`, "
          f"{worst_key[1]}{capped}) | {worst['kib'] / 1024:.1f} MiB | at most "
          f"{MEMORY_GOAL_KIB / 1024:.0f} MiB | {verdict(worst['kib'], MEMORY_GOAL_KIB, False)}"
          f"; {sum(m['kib'] > MEMORY_GOAL_KIB for m in memory.values())} of {len(memory)} over |")
    else:
        w(f"| 4. peak RSS | not measured: {free / 1e9:.1f} GB free in `{args.build.name}`, "
          f"{2 * needed / 1e9:.1f} GB wanted | at most {MEMORY_GOAL_KIB / 1024:.0f} MiB | not measured |")
    ratios = {name: fastest[name] / fastest[base] for name, base in entry_points}
    worst_entry = max(ratios, key=ratios.get)
    w(f"| 5. entry point / its calls through a function pointer (highest: `{worst_entry}`) | "
      f"{ratios[worst_entry]:.3f} | at most {ENTRY_POINT_GOAL:.2f} | "
      f"{verdict(ratios[worst_entry], ENTRY_POINT_GOAL, False)}; "
      f"{sum(r > ENTRY_POINT_GOAL for r in ratios.values())} of {len(ratios)} over |")
    w("")

    w("## Speed\n")
    w(f"Corpus: made by `bench/corpus.py` from the Japanese manual pages; the EUC-JP file is the "
      "UTF-8 one converted by glibc's iconv.\n")
    for line in (args.corpus / "corpus.txt").read_text().strip().splitlines():
        w(f"- {line}")
    w("")
    w("| command | runs | median (s) | fastest (s) | slowest (s) | MB/s |")
    w("|---|---:|---:|---:|---:|---:|")
    for name, runs in times.items():
        w(f"| {name} | {len(runs)} | {medians[name]:.3f} | {min(runs):.3f} | {max(runs):.3f} "
          f"| {throughput[name]:.1f} |")
    w("")
    w("`iconv -f EUC-JP -t WCHAR_T` only decodes: the floor under a fold of EUC-JP, "
      "not a goal.\n")
    w("```sh")
    for name, (command, _) in speed.items():
        w(shell(command, root) + " >/dev/null")
    w("```\n")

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
        command = speed["kivrande fold -e utf-8" if name == "kivrande fold" else "ICU peer, UTF-8"][0]
        w(shell(command, root) + f" >{path.name}")
    w(shell(["bench/compare_folds.py", "-e", "utf-8", str(utf8)] + [p.name for p in folds.values()],
            root))
    w("```\n")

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
        for name, rows in profiles.items():
            w(f"`{name}`:\n")
            w("| share | object | symbol |")
            w("|---:|---|---|")
            for share, dso, symbol in rows:
                w(f"| {share:.1f}% | {dso} | `{symbol}` |")
            w("")
    args.out.write_text("\n".join(out))
    print(f"wrote {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
