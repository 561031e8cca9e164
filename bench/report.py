#!/usr/bin/env python3
"""Measures `kivrande fold` against the ICU peer and writes RESULTS.md.

Called by bench/run.sh after the build, the corpus and the entry-point
benchmarks; see there. Times both folds on the corpus in alternation, finds
where their breaks agree, takes the tool's peak memory on 1 MiB and 50 MiB,
profiles the tool where perf works, and writes every figure, with the goals
and how far each is from its goal, to the output file.
"""

import argparse
import datetime
import json
import os
import pathlib
import platform
import re
import statistics
import subprocess
import sys
import time

import compare_folds

WDCHKIND_GOAL = 1.05  # entry point / its locale calls
MEMORY_GOAL_KIB = 512  # "the same within a few hundred kilobytes"

NOTES = {
    "vdc": "`vdc` and `udc` are defined but empty in the stand-in locale "
           "(glibc's EUC-JP charmap maps no vendor- or user-defined "
           "characters), so class 9 is measured through `jisx0212` and "
           "class 10 has no member to measure.",
}


def load_benchmarks(path):
    data = json.loads(pathlib.Path(path).read_text())
    # Random interleaving shuffles the output; the report keeps the order
    # in which the cases were registered.
    ordered = sorted(data["benchmarks"], key=lambda b: b["family_index"])
    def statistic(name):
        return {b["run_name"]: b["real_time"] for b in ordered
                if b.get("aggregate_name") == name}
    labels = {b["run_name"]: b["label"] for b in ordered if b.get("label")}
    context = dict(data["context"], repetitions=ordered[0]["repetitions"])
    return context, statistic("min"), statistic("median"), labels


def time_runs(commands, runs):
    """Median wall time of each command, run in turn after one warm-up each."""
    for command in commands.values():
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    times = {name: [] for name in commands}
    for _ in range(runs):
        for name, command in commands.items():
            start = time.perf_counter()
            subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
            times[name].append(time.perf_counter() - start)
    return times


def peak_rss_kib(command):
    result = subprocess.run(["/usr/bin/time", "-v"] + command,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            text=True, check=True)
    match = re.search(r"Maximum resident set size \(kbytes\): (\d+)", result.stderr)
    return int(match.group(1))


def profile(command, results):
    """The tool's hottest symbols by perf, or None where perf cannot run."""
    data = results / "perf.data"
    try:
        subprocess.run(["perf", "record", "-q", "-o", str(data), "--"] + command,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
        report = subprocess.run(["perf", "report", "-i", str(data), "--no-children",
                                 "--stdio", "--sort", "dso,symbol"],
                                capture_output=True, text=True, check=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    rows = []
    for line in report.splitlines():
        match = re.match(r"\s+([\d.]+)%\s+(\S+)\s+\[\.\]\s+(.+)", line)
        if match:
            symbol = re.split(r"\s{2,}", match.group(3).strip())[0]
            rows.append((float(match.group(1)), match.group(2), symbol))
    return rows[:10] or None


def fold_diagnosis(hot):
    """Why the tool is slow and what would help, as far as its profile says."""
    if not hot:
        return " No profile was taken (perf is missing or not allowed)."

    def share(match):
        return sum(p for p, dso, symbol in hot if match(dso, symbol))

    per_character = any("mbrtowc" in sym or "wcrtomb" in sym for _, _, sym in hot)
    conversion = share(lambda dso, sym: "gconv" in sym or dso.startswith("EUC-JP")
                       or "mbrtowc" in sym or "wcrtomb" in sym or "iconv" in sym)
    module = share(lambda dso, sym: dso == "kivrande.so")
    classify = share(lambda dso, sym: "iswspace" in sym or "wcwidth" in sym)
    text = (f" By its profile (in the fold section), {conversion:.0f}% of its time "
            "goes into converting between EUC-JP and wide characters, "
            f"{classify:.0f}% into `iswspace` and `wcwidth` and {module:.0f}% into "
            "the module.")
    fixes = []
    if per_character and conversion >= 20:
        fixes.append("convert a line at a time (`mbsrtowcs`/`wcsrtombs`, or `iconv` "
                     "over the buffer) rather than with a `mbrtowc`/`wcrtomb` call per "
                     "character, so that glibc sets its converter up once per line")
    if classify >= 10:
        fixes.append("answer width and white space for ASCII without a call")
    if module >= 10:
        fixes.append("ask `_wdbindf_` only where a break is wanted, searching back "
                     "from the width for the last allowed break: a call or two per "
                     "row instead of one per character")
    if fixes:
        text += " What would close it: " + "; ".join(fixes) + "."
    return text


def ratio(a, b):
    return a / b if b else float("nan")


def percent_over(r):
    return f"{(r - 1) * 100:+.1f}%"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", type=pathlib.Path, required=True)
    parser.add_argument("--corpus", type=pathlib.Path, required=True)
    parser.add_argument("--results", type=pathlib.Path, required=True)
    parser.add_argument("--width", type=int, required=True)
    parser.add_argument("--runs", type=int, required=True)
    parser.add_argument("--command", required=True)
    parser.add_argument("--out", type=pathlib.Path, required=True)
    args = parser.parse_args()

    context, fastest, medians, calls = load_benchmarks(args.results / "builtin.json")
    _, configured_fastest, configured_medians, _ = load_benchmarks(
        args.results / "configured.json")
    fastest.update(configured_fastest)
    medians.update(configured_medians)

    tool = args.build / "kivrande"
    peer = args.build / "bench" / "icu_fold"
    corpus = args.corpus / "corpus.euc"
    corpus_bytes = corpus.stat().st_size
    have_tool = tool.exists()
    def fold(program, path):
        subcommand = ["fold"] if program == tool else []
        return [str(program)] + subcommand + ["-w", str(args.width), str(path)]

    commands = {"ICU peer (icu_fold)": fold(peer, corpus)}
    if have_tool:
        commands = {"kivrande fold": fold(tool, corpus), **commands}
    print("timing the folds", file=sys.stderr)
    times = time_runs(commands, args.runs)

    agreement = None
    if have_tool:
        print("comparing breaks", file=sys.stderr)
        outputs = {}
        for name, program in (("kivrande", tool), ("icu", peer)):
            outputs[name] = args.results / f"{name}-fold-{args.width}.euc"
            with open(outputs[name], "wb") as out:
                subprocess.run(fold(program, corpus), stdout=out, check=True)
        read = lambda p: p.read_bytes().decode("euc_jp", "surrogateescape")
        text = read(corpus)
        k, k_remapped = compare_folds.breaks_of(text, read(outputs["kivrande"]), "kivrande fold")
        i, i_remapped = compare_folds.breaks_of(text, read(outputs["icu"]), "icu_fold")
        agreement = {"kivrande": len(k), "icu": len(i), "shared": len(k & i),
                     "icu_remapped": i_remapped, "kivrande_remapped": k_remapped}

    print("measuring memory", file=sys.stderr)
    memory = {}
    for size in ("1m", "50m"):
        path = args.corpus / f"corpus-{size}.euc"
        memory[size] = {"bytes": path.stat().st_size,
                        "icu": peak_rss_kib(fold(peer, path))}
        if have_tool:
            memory[size]["kivrande"] = peak_rss_kib(fold(tool, path))

    hot = profile(fold(tool, corpus), args.results) if have_tool else None

    # ---- the report --------------------------------------------------------
    out = []
    w = out.append
    nproc = os.cpu_count()
    cpu = next((line.split(":", 1)[1].strip()
                for line in pathlib.Path("/proc/cpuinfo").read_text().splitlines()
                if line.startswith("model name")), platform.processor())
    commit = subprocess.run(["git", "-C", str(pathlib.Path(__file__).parent), "describe",
                             "--always", "--dirty"], capture_output=True, text=True).stdout.strip()
    compiler = subprocess.run(["c++", "--version"], capture_output=True,
                              text=True).stdout.splitlines()[0]
    shortfalls = []

    w("# Benchmark results\n")
    w(f"Made by `{args.command}` on {datetime.datetime.now(datetime.timezone.utc):%Y-%m-%d %H:%M} UTC "
      f"at commit `{commit}`.\n")
    repetitions = context["repetitions"]
    load = ", ".join(f"{x:.1f}" for x in context.get("load_avg", []))
    w(f"- Machine: {nproc} cores (`nproc`), {cpu}; Linux {platform.release()}; "
      f"load average {load} when the entry-point benchmarks began.")
    w(f"- Build: Release (`-O3`), {compiler}; Google Benchmark "
      f"(Debian's libbenchmark-dev, which calls itself a "
      f"{context.get('library_build_type', '?')} build: only its own "
      "bookkeeping, not the timed loops, which are compiled here).")
    w(f"- Entry points: {repetitions} repetitions each, interleaved at random; ns per "
      "call of the fastest repetition (a busy machine only ever adds time, "
      "so the fastest is the steadiest estimate of a call's own cost; the "
      "ratio of the medians is given beside it). Folds: median of "
      f"{args.runs} runs each, in alternation, after one warm-up run each.\n")

    # _wdchkind_
    w("## `_wdchkind_` against its locale calls\n")
    w("Each case beside a baseline that makes exactly the calls its class "
      "costs, in the same order (`iswalpha`/`iswdigit` for ASCII; one "
      "`wctype` and one `iswctype` per class test otherwise), and nothing "
      f"else. Goal: entry point / baseline at most {WDCHKIND_GOAL:.2f}.\n")
    w("| class | case | calls | entry point (ns) | baseline (ns) | ratio | ratio of medians | goal |")
    w("|---|---|---|---:|---:|---:|---:|---|")
    missed_ascii, missed_classes = [], []
    for name in fastest:
        if not name.startswith("wdchkind/"):
            continue
        label = name.split("/", 1)[1]
        base = "wdchkind baseline/" + label
        r = ratio(fastest[name], fastest[base])
        number, case = label.split(" ", 1)
        ok = r <= WDCHKIND_GOAL
        if not ok:
            missed = missed_ascii if "ASCII" in case else missed_classes
            missed.append((label, r, fastest[name] - fastest[base]))
        w(f"| {number} | {case} | {calls.get(base, '')} | {fastest[name]:.1f} | "
          f"{fastest[base]:.1f} | {r:.3f} | {ratio(medians[name], medians[base]):.3f} | "
          f"{'met' if ok else 'missed, ' + percent_over(r)} |")
    w("")
    w("ASCII letters: the 52 letters in turn, one per call. " + NOTES["vdc"] + "\n")
    called = [(name.split("/", 1)[1], fastest[name]) for name in fastest
              if name.startswith("wdchkind baseline called/")]
    if called:
        w("The ASCII cases once more, with the baseline's calls made through a "
          "function pointer, as a call into a module is:\n")
        w("| case | entry point (ns) | baseline behind a function pointer (ns) | ratio |")
        w("|---|---:|---:|---:|")
        for label, through in called:
            entry = fastest["wdchkind/" + label]
            w(f"| {label} | {entry:.1f} | {through:.1f} | {ratio(entry, through):.3f} |")
        w("")

    def listed(missed):
        return ", ".join(f"{label} ({percent_over(r)}, {gap:+.1f} ns)" for label, r, gap in missed)

    called_note = ""
    if called:
        ratios = [ratio(fastest["wdchkind/" + label], through) for label, through in called]
        called_note = (" With the call put into the baseline (behind a function "
                       f"pointer), the entry point takes {min(ratios):.2f} to "
                       f"{max(ratios):.2f} of it (the table below the class table).")
    if missed_ascii:
        shortfalls.append(
            f"`_wdchkind_` is over its 5% budget for ASCII: {listed(missed_ascii)}. "
            "The floor of these cases is one or two table lookups, a few ns; "
            "what the entry point adds is the call itself (through the "
            "host's function pointer into the loaded module), the once-only "
            "initialization check and the ASCII test, a fixed "
            f"{max(gap for _, _, gap in missed_ascii):.1f} ns here, which is "
            "more than 5% of so small a floor." + called_note + " None of it is "
            "work of the module's that could go: only a host that made the "
            "tests itself, without a call into a module, would close it, or "
            "a budget for these cases in ns instead of a share.")
    if missed_classes:
        shortfalls.append(
            f"`_wdchkind_` is over its 5% budget where it makes class tests: "
            f"{listed(missed_classes)}. The entry point makes the same calls "
            "as its baseline and little else, so a gap of this size is "
            "unexpected; compare the ratio of the medians, and rerun on a "
            "quieter machine before looking for a cause in the module.")

    # _wdbindf_ and _wddelim_
    w("## `_wdbindf_` and `_wddelim_` against one pass over the line lists\n")
    w("The baseline is one straight pass over 2 x 128 slots (two arrays of "
      "128 wide characters, each slot compared with one of the two "
      "characters; the pass never stops early, so what the slots hold does "
      "not change its cost), kept from being optimized away. Goal: "
      "`_wdbindf_` no slower than that pass (ratio at most 1.00). "
      "`_wddelim_` is reported beside it: for two non-ASCII characters "
      "outside the lists it adds up to two class tests of `jisx0201r` (a "
      "`wctype` and an `iswctype` each).\n")
    w("| entry point | case | built-in lists (ns) | ratio to pass | full lists, 127 + 127 (ns) | ratio to pass |")
    w("|---|---|---:|---:|---:|---:|")
    pass_builtin = fastest["list pass baseline/built-in lists/2 x 128 slots"]
    pass_full = fastest["list pass baseline/full lists/2 x 128 slots"]
    bind_missed = []
    for entry in ("wdbindf", "wddelim"):
        for name in fastest:
            if not name.startswith(entry + "/built-in lists/"):
                continue
            case = name.split("/", 2)[2]
            full = fastest[f"{entry}/full lists/{case}"]
            rb, rf = ratio(fastest[name], pass_builtin), ratio(full, pass_full)
            if entry == "wdbindf":
                for lists, r, gap in (("built-in", rb, fastest[name] - pass_builtin),
                                      ("full", rf, full - pass_full)):
                    if r > 1.0:
                        bind_missed.append((f"{case}, {lists} lists", r, gap))
            w(f"| `_{entry}_` | {case} | {fastest[name]:.1f} | {rb:.2f} | {full:.1f} | {rf:.2f} |")
    w(f"| baseline | one pass over 2 x 128 slots | {pass_builtin:.1f} | 1.00 | {pass_full:.1f} | 1.00 |")
    w("")
    if bind_missed:
        shortfalls.append(
            "`_wdbindf_` is slower than the straight pass: " + listed(bind_missed) +
            ". Beyond its scans of the two line lists it pays the call through "
            "the host, the once-only initialization check, the ASCII test and, "
            "for a pair without a line rule, the scan of the punctuation list. "
            "A scan that stops at each list's terminator, rounded up to whole "
            "vector blocks, looks at fewer slots than the pass whenever the "
            "lists are not full, and can absorb that fixed cost.")

    # _mcfiller_
    w("## `_mcfiller_`\n")
    w("| MC_FILLER | entry point (ns) | baseline: `mbtowc` + `iswprint` (ns) |")
    w("|---|---:|---:|")
    w(f"| unset | {fastest['mcfiller/MC_FILLER unset']:.1f} | (no calls) |")
    w(f"| set, to a two-byte character | {fastest['mcfiller/MC_FILLER set']:.1f} | "
      f"{fastest['mcfiller baseline/MC_FILLER set']:.1f} |")
    w("")

    # fold against ICU
    corpus_note = (args.corpus / "corpus.txt").read_text().strip().splitlines()
    w("## `kivrande fold` against ICU\n")
    w(f"`-w {args.width}` on the corpus: {corpus_bytes / 1e6:.1f} MB of EUC-JP, made by "
      "`bench/corpus.py` from the Japanese manual pages:\n")
    for line in corpus_note:
        w(f"- {line}")
    w("")
    w("The peer, `bench/icu_fold.cpp`, folds with ICU's line `BreakIterator` for "
      "`ja@lb=strict`, to the same width by the same rules (East Asian width "
      "Wide, Fullwidth and Ambiguous count 2 columns; white space at a break "
      "dropped, indentation kept; a stretch with no allowed break breaks at "
      "the width), reading and writing EUC-JP with ICU's converter. Output "
      "goes to /dev/null; MB/s counts input bytes, 1 MB = 10^6 bytes.\n")
    w("| program | median (s) | fastest (s) | slowest (s) | throughput (MB/s) |")
    w("|---|---:|---:|---:|---:|")
    throughput = {}
    for name, runs in times.items():
        median = statistics.median(runs)
        throughput[name] = corpus_bytes / 1e6 / median
        w(f"| {name} | {median:.3f} | {min(runs):.3f} | {max(runs):.3f} | {throughput[name]:.1f} |")
    w("")
    if have_tool:
        r = throughput["kivrande fold"] / throughput["ICU peer (icu_fold)"]
        r_fastest = min(times["ICU peer (icu_fold)"]) / min(times["kivrande fold"])
        w(f"Ratio kivrande / ICU, medians: **{r:.2f}** (goal: at least 1.00: "
          f"{'met' if r >= 1 else 'missed'}); fastest runs: {r_fastest:.2f}.\n")
        if r < 1:
            shortfalls.append(
                f"`kivrande fold` runs at {r:.2f} times the ICU peer's throughput "
                f"({throughput['kivrande fold']:.1f} against "
                f"{throughput['ICU peer (icu_fold)']:.1f} MB/s), "
                f"{(1 - r) * 100:.0f}% short." + fold_diagnosis(hot))
        w("Breaks:\n")
        a = agreement
        w(f"- ICU broke {a['icu']} times, `kivrande fold` {a['kivrande']} times; "
          f"{a['shared']} breaks are at the same place: **{a['shared'] / a['icu'] * 100:.1f}%** of ICU's "
          f"({a['shared'] / a['kivrande'] * 100:.1f}% of kivrande's).")
        w("- A break is placed at the first character of the next row, after "
          "the white space dropped there. Once the two disagree within a "
          "line, the rows after it start at different places, so a single "
          "difference of rule moves the breaks after it too. The differences "
          "that start most of them: the module's line lists hold only the "
          "full-width brackets, so `kivrande fold` lets an ASCII \"(\" end a "
          "row and an ASCII \")\" begin one, where ICU keeps them with their "
          "neighbours; ICU never breaks before a slash, even after a space, "
          "but does break after slashes and hyphens inside paths, options and "
          "URLs, where the module binds every pair of ASCII characters.")
        if a["icu_remapped"] or a["kivrande_remapped"]:
            w(f"- ICU's EUC-JP converter wrote {a['icu_remapped']} characters back as "
              "other bytes than it read (JIS X 0212's tilde 8F A2 B7 comes back as "
              "JIS X 0208's wave dash A1 C1); the comparison lines the rows up by "
              "position, so they count like the others.")
        w("")
    else:
        w("**Not measured: `kivrande fold` was not built** "
          f"(no `{tool}`); rerun `bench/run.sh` once the tool builds.\n")
        shortfalls.append("The tool was not built, so its speed, its breaks and its "
                          "memory are not measured.")

    if hot:
        w("Where `kivrande fold` spends its time (`perf record`, self time, top symbols):\n")
        w("| share | object | symbol |")
        w("|---:|---|---|")
        for share, dso, symbol in hot:
            w(f"| {share:.1f}% | {dso} | `{symbol}` |")
        w("")

    # memory
    w("## Peak memory\n")
    w("Peak resident set size (`/usr/bin/time -v`), `-w "
      f"{args.width}`. The 50 MiB input is the 1 MiB input 50 times over, so "
      "both hold the same longest line and only the amount of text differs. "
      f"Goal for the tool: the same on both within a few hundred kilobytes "
      f"(here: {MEMORY_GOAL_KIB} KiB).\n")
    w("| input | bytes | kivrande fold (KiB) | ICU peer (KiB) |")
    w("|---|---:|---:|---:|")
    for size, label in (("1m", "1 MiB"), ("50m", "50 MiB")):
        m = memory[size]
        w(f"| {label} | {m['bytes']} | {m.get('kivrande', 'not built')} | {m['icu']} |")
    w("")
    if have_tool:
        growth = memory["50m"]["kivrande"] - memory["1m"]["kivrande"]
        ok = abs(growth) <= MEMORY_GOAL_KIB
        w(f"Difference for the tool: {growth:+d} KiB ({'met' if ok else 'missed'}).\n")
        if not ok:
            shortfalls.append(f"The tool's peak memory grows by {growth} KiB from 1 MiB "
                              "to 50 MiB of the same text, more than the "
                              f"{MEMORY_GOAL_KIB} KiB allowed: it does not stream.")

    w("## Goals\n")
    if shortfalls:
        w("Not met:\n")
        for s in shortfalls:
            w(f"- {s}")
    else:
        w("All goals met.")
    w("")
    args.out.write_text("\n".join(out))
    print(f"wrote {args.out}", file=sys.stderr)


if __name__ == "__main__":
    main()
