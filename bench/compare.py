#!/usr/bin/env python3
"""Runs the side-by-side comparisons and prints each measure of the program beside its anchor.

    bench/compare.py [build folder] [rounds] [rows]

rows, a regular expression, keeps the rows whose measure it finds (all by default).

Every measurement is a fresh process of a benchmark program (build/bench/<program>) that
runs one benchmark: the rows' program and anchor sides are run in a new random order in
each round, and the medians of the rounds are compared. Memory figures are each the peak
of one such process. The spread column gives the lowest and highest ratio of the rounds
(round by round, program over anchor). A pinned row runs both its sides under taskset -c on
the processors it names, as a machine with that many would.

A run that fails (an error reported by the benchmark, a crash, output that is no report)
is shown with its message and its standard error, and the comparison then ends with
status 1. A row whose program or benchmark is not built is shown as not run.

The start-up rows need an X server for the start with a large text open: run the whole
under xvfb-run. The windows are then real X windows, except in the offscreen rows, which
leave out the X server's part. Under real-time priority (chrt) the X server is given the same priority,
so that the programs do not starve it.
"""
import json
import math
import os
import random
import re
import statistics
import subprocess
import sys
from dataclasses import dataclass, field
from typing import Dict, List, Optional


@dataclass
class Row:
    label: str
    program: str  # the benchmark program in build/bench
    project: str  # benchmark names; the program's side ...
    anchor: Optional[str]  # ... and the anchor's (None: the goal is an absolute time)
    goal: str  # "<= 1.5x" (ratio of medians) or "<= 10 ms" (the program's median)
    memory_goal: str = ""  # "<= 3x", for rows whose runs report peak_MB
    anchor_program: Optional[str] = None  # when the anchor is in another program
    pin: Optional[str] = None  # processors both sides run on (taskset -c), as "0,1"


# The rows, in the order they print. A benchmark name ending in "/*" stands for every
# size the program has of it (one row each).
ROWS = [
    Row("start to main window painted and idle", "compare_startup_bench", "BM_StartUp_Project", "BM_StartUp_Anchor",
        "<= 1.5x"),
    Row("start-up, beside the same window made with Qt", "compare_startup_bench", "BM_StartUp_Project",
        "BM_StartUpFurnished_Anchor", "<= 1.2x"),
    Row("start to main window, offscreen", "compare_startup_bench", "BM_StartUpOffscreen_Project",
        "BM_StartUpOffscreen_Anchor", "<= 1.5x"),
    Row("start-up offscreen, beside the same window", "compare_startup_bench", "BM_StartUpOffscreen_Project",
        "BM_StartUpOffscreenFurnished_Anchor", "<= 1.2x"),
    Row("start with rfc5661.txt open, text painted", "compare_startup_bench", "BM_StartUpWithText_Project",
        "BM_StartUpWithText_Anchor", "<= 1.2x"),
    Row("RFC section + page index, file by file", "rfc_index_bench", "BM_RfcFiles_Project", "BM_RfcFiles_Anchor",
        "<= 2x"),
    Row("RFC section + page index, 46 MB (vs grep -cP)", "rfc_index_bench", "BM_RfcIndexJob_Project",
        "BM_RfcIndexJob_Anchor", "<= 2x"),
    Row("open 1M nodes, realistic tree", "compare_tree_open_bench", "BM_OpenRealisticTree_Project/1000000",
        "BM_OpenRealisticTree_Anchor/1000000", "<= 1.5x", "<= 3x"),
    Row("open 1M nodes, pinned to one processor", "compare_tree_open_bench", "BM_OpenRealisticTree_Project/1000000",
        "BM_OpenRealisticTree_Anchor/1000000", "<= 1.5x", pin="0"),
    Row("open 1M nodes, pinned to two processors", "compare_tree_open_bench", "BM_OpenRealisticTree_Project/1000000",
        "BM_OpenRealisticTree_Anchor/1000000", "<= 1.0x", pin="0,1"),
    Row("open 1M nodes, pinned to four processors", "compare_tree_open_bench", "BM_OpenRealisticTree_Project/1000000",
        "BM_OpenRealisticTree_Anchor/1000000", "<= 1.0x", pin="0-3"),
    Row("open 3M nodes, realistic tree", "compare_tree_open_bench", "BM_OpenRealisticTree_Project/3000000",
        "BM_OpenRealisticTree_Anchor/3000000", "<= 1.5x", "<= 3x"),
    Row("New Stage", "compare_tree_edit_bench", "BM_NewStage_Project/*", None, "<= 10 ms"),
    Row("New Article", "compare_tree_edit_bench", "BM_NewArticle_Project/*", None, "<= 10 ms"),
    Row("rename with Enter", "compare_tree_edit_bench", "BM_Rename_Project/*", None, "<= 10 ms"),
    Row("first edit after opening", "compare_tree_edit_bench", "BM_FirstEdit_Project/*", None, "<= 10 ms"),
    Row("Delete Stage", "compare_tree_edit_bench", "BM_DeleteStage_Project/*", "BM_DeleteStage_Anchor/*", "<= 3x"),
    Row("Delete Selected", "compare_tree_edit_bench", "BM_DeleteSelected_Project/*", "BM_DeleteSelected_Anchor/*",
        "<= 3x"),
    Row("Find over 1M titles", "compare_find_bench", "BM_FindRealistic_Project/1000000",
        "BM_FindRealistic_Anchor/1000000", "<= 0.5x"),
    Row("book import, 50,000 files", "books_bench", "BM_ImportBooks_Project/50000", "BM_ImportBooks_Anchor/50000",
        "<= 1.1x"),
    Row("save 10 MB HTML + 10 MB code", "compare_content_bench", "BM_SaveContent_Project", "BM_SaveContent_Anchor",
        "<= 1.15x"),
    Row("load the same article", "compare_content_bench", "BM_LoadContent_Project", "BM_LoadContent_Anchor",
        "<= 1.15x"),
]

TO_MS = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}


@dataclass
class Measure:
    program: str
    name: str  # the benchmark's name with its size, as it is listed
    pin: Optional[str] = None  # run under taskset -c pin
    times: List[float] = field(default_factory=list)  # ms, one per round
    peaks: List[float] = field(default_factory=list)  # MB, one per round, when reported
    failures: List[str] = field(default_factory=list)


def listed(build: str, program: str, cache: Dict[str, Optional[List[str]]]) -> Optional[List[str]]:
    """The benchmark names a program lists (without run options), or None when it is not built."""
    if program not in cache:
        path = os.path.join(build, "bench", program)
        if not os.access(path, os.X_OK):
            cache[program] = None
        else:
            done = subprocess.run([path, "--benchmark_list_tests=true"], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, text=True, check=False)
            if done.returncode != 0:
                raise SystemExit("%s could not list its benchmarks:\n%s" % (program, done.stderr))
            cache[program] = [strip_options(line) for line in done.stdout.split()]
    return cache[program]


def strip_options(name: str) -> str:
    """'BM_X/1000/iterations:1/real_time' -> 'BM_X/1000'."""
    return "/".join(part for part in name.split("/") if ":" not in part and part not in ("real_time", "manual_time"))


def expand(build, row, cache):
    """The (label, project measure name, anchor measure name) rows that a row stands for;
    a missing side is None with the reason in place of the name."""
    names = {}
    for side, program, name in (("project", row.program, row.project),
                                ("anchor", row.anchor_program or row.program, row.anchor)):
        if name is None:
            continue
        available = listed(build, program, cache)
        if available is None:
            names[side] = ("missing", "no %s" % program)
        elif name.endswith("/*"):
            base = name[:-1]
            names[side] = ("sizes", sorted({n for n in available if n.startswith(base)}, key=size_of))
        else:
            names[side] = ("one", [name] if name in available else [])
    project = names.get("project")
    if project[0] == "missing":
        return [(row.label, None, None, project[1])]
    sizes = project[1]
    if not sizes:
        return [(row.label, None, None, "no %s in %s" % (row.project, row.program))]
    rows = []
    for name in sizes:
        label = row.label if len(sizes) == 1 and not row.project.endswith("/*") else "%s, %s" % (row.label, name.split("/")[-1])
        if row.anchor is None:
            rows.append((label, name, None, None))
            continue
        anchor_side = names["anchor"]
        anchor_name = row.anchor[:-1] + name.split("/")[-1] if row.anchor.endswith("/*") else row.anchor
        if anchor_side[0] == "missing":
            rows.append((label, name, None, anchor_side[1]))
        elif anchor_name not in anchor_side[1]:
            rows.append((label, name, None, "no %s in %s" % (anchor_name, row.anchor_program or row.program)))
        else:
            rows.append((label, name, anchor_name, None))
    return rows


def size_of(name):
    last = name.split("/")[-1]
    return int(last) if last.isdigit() else 0


def run_once(build: str, measure: Measure) -> None:
    """One fresh process running one benchmark; adds its time and peak, or its failure."""
    path = os.path.join(build, "bench", measure.program)
    pattern = "^%s(/|$)" % re.escape(measure.name)
    pinned = ["taskset", "-c", measure.pin] if measure.pin else []
    done = subprocess.run(pinned + [path, "--benchmark_filter=" + pattern, "--benchmark_format=json"],
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, check=False)
    what = "%s %s%s" % (measure.program, measure.name, " on processors " + measure.pin if measure.pin else "")
    try:
        report = json.loads(done.stdout)
        entries = [e for e in report.get("benchmarks", []) if e.get("run_type", "iteration") == "iteration"]
    except ValueError:
        entries = []
    problem = None
    if done.returncode != 0:
        problem = "ended with status %d" % done.returncode if done.returncode > 0 else "ended by signal %d" % -done.returncode
    elif len(entries) != 1:
        problem = "gave %d results instead of one" % len(entries)
    elif entries[0].get("error_occurred"):
        problem = entries[0].get("error_message", "an error without message")
    if problem:
        tail = "\n".join(done.stderr.strip().splitlines()[-15:])
        measure.failures.append("%s: %s%s" % (what, problem, ("\n    " + tail.replace("\n", "\n    ")) if tail else ""))
        return
    entry = entries[0]
    measure.times.append(entry["real_time"] * TO_MS[entry.get("time_unit", "ns")])
    if "peak_MB" in entry:
        measure.peaks.append(entry["peak_MB"])


def same_priority_for_the_x_server() -> Optional[str]:
    """Under a real-time policy, gives the X server of DISPLAY the same policy and priority
    (every thread of it), as the programs it serves have; a note of what was done."""
    policy = os.sched_getscheduler(0)
    if policy not in (os.SCHED_FIFO, os.SCHED_RR):
        return None
    display = os.environ.get("DISPLAY", "")
    number = re.match(r"^[^:]*:(\d+)", display)
    if not number:
        return None
    lock = "/tmp/.X%s-lock" % number.group(1)
    try:
        with open(lock) as handle:
            server = int(handle.read().strip())
        priority = os.sched_getparam(0).sched_priority
        for thread in os.listdir("/proc/%d/task" % server):
            os.sched_setscheduler(int(thread), policy, os.sched_param(priority))
    except (OSError, ValueError) as error:
        raise SystemExit("the X server of %s could not be given the programs' real-time priority: %s" % (display, error))
    return "X server (pid %d) runs at the programs' real-time priority (%s %d)" % (
        server, "FIFO" if policy == os.SCHED_FIFO else "RR", priority)


def ratio_text(value):
    return "%6.2fx" % value if value is not None else "%7s" % "-"


def goal_met(goal: str, value: Optional[float]) -> str:
    match = re.match(r"<=\s*([\d.]+)\s*(x|ms)", goal)
    if value is None or not match:
        return ""
    return "met" if value <= float(match.group(1)) else "NOT met"


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    wanted = re.compile(sys.argv[3] if len(sys.argv) > 3 else "")
    note = same_priority_for_the_x_server()
    if note:
        print(note)
    cache = {}
    table = []  # (label, project Measure or None, anchor Measure or None, reason not run, row)
    for row in (row for row in ROWS if wanted.search(row.label)):
        for label, project, anchor, missing in expand(build, row, cache):
            table.append((label,
                          Measure(row.program, project, row.pin) if project else None,
                          Measure(row.anchor_program or row.program, anchor, row.pin) if anchor else None,
                          missing, row))
    measures = [m for entry in table for m in entry[1:3] if m is not None]
    for _ in range(rounds):
        random.shuffle(measures)
        for measure in measures:
            run_once(build, measure)

    header = "%-46s %10s %10s %7s %-8s %-8s %15s %8s %8s %7s %-6s" % (
        "measure", "program ms", "anchor ms", "ratio", "goal", "", "spread (ratio)", "prog MB", "anch MB", "ratio", "goal")
    print(header)
    failures = []
    for label, project, anchor, missing, row in table:
        for measure in (project, anchor):
            if measure is not None:
                failures.extend(measure.failures)
        if project is None or (row.anchor is not None and anchor is None):
            print("%-46s (not run: %s)" % (label, missing))
            continue
        if project.failures or (anchor is not None and anchor.failures):
            print("%-46s FAILED (see below)" % label)
            continue
        p = statistics.median(project.times)
        if anchor is None:
            print("%-46s %10.1f %10s %7s %-8s %-8s" % (label, p, "-", "-", row.goal, goal_met(row.goal, p)))
            continue
        a = statistics.median(anchor.times)
        ratio = p / a if a > 0 else math.inf
        per_round = sorted(x / y for x, y in zip(project.times, anchor.times) if y > 0)
        spread = "%.2f-%.2fx" % (per_round[0], per_round[-1]) if per_round else ""
        memory = ""
        if project.peaks and anchor.peaks:
            pm, am = statistics.median(project.peaks), statistics.median(anchor.peaks)
            memory_ratio = pm / am if am > 0 else None
            memory = "%8.1f %8.1f %s %-6s %s" % (pm, am, ratio_text(memory_ratio), row.memory_goal,
                                                 goal_met(row.memory_goal, memory_ratio))
        print("%-46s %10.1f %10.1f %s %-8s %-8s %15s %s" % (label, p, a, ratio_text(ratio), row.goal,
                                                             goal_met(row.goal, ratio), spread, memory))
    print("(%d rounds; medians; every measurement a fresh process)" % rounds)
    if failures:
        print("\nFAILED RUNS:")
        for failure in failures:
            print("  " + failure)
        sys.exit(1)


if __name__ == "__main__":
    main()
