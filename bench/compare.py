#!/usr/bin/env python3
"""Runs the side-by-side comparisons and prints each measure of the program beside its anchor.

    bench/compare.py [build folder] [repetitions]

The pairs run interleaved in random order, repeated, and the medians are compared. The
start with a large text open needs an X server: run the whole under xvfb-run to get it.
"""
import json
import os
import subprocess
import sys

PROGRAMS = ["compare_tree_open_bench", "compare_find_bench", "compare_content_bench", "compare_startup_bench"]
MEASURES = [  # benchmark name (without _Project/_Anchor), what it is, the goal for the ratio
    ("BM_OpenTree/10000", "open 10,000 nodes (read + shown)", "<= 2x"),
    ("BM_OpenTree/100000", "open 100,000 nodes (read + shown)", "<= 2x"),
    ("BM_OpenTree/1000000", "open 1,000,000 nodes (read + shown)", "<= 2x, memory <= 3x"),
    ("BM_Find", "Find, 90,000 hits in 100,000 titles", "<= 1.5x"),
    ("BM_SaveContent", "save 10 MB HTML + 10 MB code", "<= 1.15x"),
    ("BM_LoadContent", "load the same article", "<= 1.15x"),
    ("BM_StartUp", "start to main window idle (offscreen)", "<= 1.5x"),
    ("BM_StartUpWithText", "start with rfc5661.txt open (X server)", "<= 1.2x"),
]


def split(name):
    """('BM_OpenTree/1000000', 'Project') from 'BM_OpenTree_Project/1000000/iterations:1/real_time'."""
    head, _, rest = name.partition("/")
    base, _, side = head.rpartition("_")
    size = rest.split("/")[0] if rest and rest.split("/")[0].isdigit() else ""
    return (base + "/" + size if size else base), side


def run(build, repetitions):
    medians = {}
    for program in PROGRAMS:
        path = os.path.join(build, "bench", program)
        # The programs' windows talk on stderr (the toolkit's platform notes); the figures
        # come as JSON on stdout.
        output = subprocess.run(
            [path, "--benchmark_format=json", "--benchmark_repetitions=%d" % repetitions,
             "--benchmark_enable_random_interleaving=true", "--benchmark_report_aggregates_only=true"],
            check=False, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
        for entry in json.loads(output)["benchmarks"]:
            if entry.get("aggregate_name") != "median" or entry.get("error_occurred"):
                continue
            measure, side = split(entry["run_name"])
            medians[(measure, side)] = (entry["real_time"], entry.get("peak_MB"))
    return medians


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repetitions = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    medians = run(build, repetitions)
    print("%-42s %12s %12s %7s %10s %10s  %s" % ("measure", "program ms", "anchor ms", "ratio", "program MB",
                                                 "anchor MB", "goal"))
    for measure, label, goal in MEASURES:
        project, anchor = medians.get((measure, "Project")), medians.get((measure, "Anchor"))
        if not project or not anchor:
            print("%-42s %12s %12s %7s %10s %10s  %s" % (label, "-", "-", "-", "", "", goal + " (not run)"))
            continue
        memory = ["%10.0f" % side[1] if side[1] is not None else "%10s" % "" for side in (project, anchor)]
        print("%-42s %12.1f %12.1f %6.2fx %s %s  %s" % (label, project[0], anchor[0], project[0] / anchor[0],
                                                          memory[0], memory[1], goal))


if __name__ == "__main__":
    main()
