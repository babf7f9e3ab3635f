#!/usr/bin/env python3
"""Runs two builds of engine_benchmark by turns, several rounds, and prints
each benchmark's best throughput in both, side by side, and the ratio
after/before of each round: the way to compare the engine before and
after a change on a machine that is not idle. A change makes a benchmark
slower for certain only where every round's ratio says so.

Usage: bench/interleave.py BEFORE AFTER [--rounds N] [--filter REGEX]
                           [--rename BEFORE_NAME=AFTER_NAME ...] [--cpu N]
                           [--each]

BEFORE and AFTER are engine_benchmark programs; --rename pairs a name in
BEFORE's output with the one AFTER gives the same benchmark (a kernel that
changed its name); --cpu pins both to one core with taskset. --each has
the two take turns benchmark by benchmark within a round, rather than
program by program, so that on a machine whose load changes from minute
to minute each pair of runs meets the same load.
"""

import argparse
import json
import re
import subprocess


def names(program, regex):
    result = subprocess.run([program, f"--benchmark_filter={regex}", "--benchmark_list_tests=true"], check=True,
                            capture_output=True, text=True)
    return result.stdout.split()


def run_once(program, regex, cpu):
    command = [program, f"--benchmark_filter={regex}", "--benchmark_format=json", "--benchmark_min_time=0.2"]
    if cpu is not None:
        command = ["taskset", "-c", str(cpu)] + command
    result = subprocess.run(command, check=True, capture_output=True, text=True)
    return {b["name"]: b["bytes_per_second"] for b in json.loads(result.stdout)["benchmarks"]}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--filter", default=".")
    parser.add_argument("--rename", action="append", default=[])
    parser.add_argument("--cpu", type=int)
    parser.add_argument("--each", action="store_true")
    args = parser.parse_args()
    renamed = dict(pair.split("=", 1) for pair in args.rename)
    original = {after: before for before, after in renamed.items()}
    # What each run measures: everything the filter takes, or one benchmark.
    if args.each:
        filters = [("^" + re.escape(original.get(name, name)) + "$", "^" + re.escape(name) + "$")
                   for name in names(args.after, args.filter)]
    else:
        filters = [(args.filter, args.filter)]

    best = {"before": {}, "after": {}}
    rounds = []
    for _ in range(args.rounds):
        speeds = {"before": {}, "after": {}}
        for before_filter, after_filter in filters:
            for side, program, regex in (("before", args.before, before_filter), ("after", args.after, after_filter)):
                for name, speed in run_once(program, regex, args.cpu).items():
                    name = renamed.get(name, name) if side == "before" else name
                    speeds[side][name] = speed
                    best[side][name] = max(best[side].get(name, 0.0), speed)
        rounds.append(speeds)

    print(f"{'benchmark':44} {'before MB/s':>12} {'after MB/s':>12} {'after/before':>13}  each round")
    for name, after in best["after"].items():
        before = best["before"].get(name)
        if before:
            each = " ".join(f"{r['after'][name] / r['before'][name]:.3f}" for r in rounds
                            if name in r["after"] and name in r["before"])
            print(f"{name:44} {before / 1e6:12.0f} {after / 1e6:12.0f} {after / before:13.3f}  {each}")


if __name__ == "__main__":
    main()
