#!/usr/bin/env python3
"""The Python package against the C++ library, side by side in one run,
as the Markdown tables docs/performance.md shows:

  speed    wendle.translate(bytes), the str round trip, a Translator and a
           short call, against wendle::translate on the same bytes, on one
           core, the two taking turns
  threads  wendle.translate(bytes) on 1, 2 and 4 threads at once

Builds both in build/bench-python (the release build, with clang where it
is installed, and the Python package for --python), and times each with
its own small program: bench/translate_timer.cpp and bench/python_timer.py.

Usage: bench/python_speed.py [--corpus PATH] [--runs N] [--core N] [--cores LIST] [--python PATH]
"""

import argparse
import os
import subprocess
import sys
import tempfile

from compare import ROOT, Table, make_input

BUILD = os.path.join(ROOT, "build", "bench-python")
APOSTROPHE = "\u2019".encode()


def build(python):
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DWENDLE_BUILD_TESTS=OFF", "-DWENDLE_BUILD_BENCHMARKS=ON", "-DWENDLE_BUILD_PYTHON=ON",
                    f"-DPython3_EXECUTABLE={python}", "-DWENDLE_PREFER_CLANG=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "translate_timer", "wendle_python"], check=True,
                   stdout=subprocess.DEVNULL)


def timed(command, cores):
    """(seconds a call, output size) from a timer pinned to `cores`."""
    result = subprocess.run(["taskset", "-c", cores, *command], check=True, capture_output=True, text=True,
                            env=dict(os.environ, PYTHONPATH=os.path.join(BUILD, "python")))
    seconds, size = result.stdout.split()
    return float(seconds), int(size)


class Timers:
    def __init__(self, python):
        self.python = python

    def cpp(self, path, rounds, repeat, cores):
        return timed([os.path.join(BUILD, "bench", "translate_timer"), path, str(rounds), str(repeat)], cores)

    def py(self, path, rounds, repeat, kind, cores, threads=1):
        return timed([self.python, os.path.join(ROOT, "bench", "python_timer.py"), path, str(rounds), str(repeat),
                      kind, str(threads)], cores)


def rate(seconds, size):
    return f"{size / seconds / 1e6:.0f} MB/s"


def speed_table(timers, inputs, runs, core):
    """Each row's C++ and Python timers taking turns, `runs` rounds, the
    best of each kept."""
    rows = [
        ("`translate(bytes)`", "corpus", "bytes", 20),
        ("`translate(bytes)`", "large", "bytes", 1),
        ("`translate(str)`, ASCII", "corpus", "str", 20),
        ("`translate(str)`, ASCII", "large", "str", 1),
        ("`translate(str)`, with UTF-8 apostrophes", "utf8", "str", 20),
        ("`Translator`, 1 MiB chunks, bytes", "large", "translator", 1),
        ("`translate(str)` of one line", "line", "str", 100_000),
    ]
    best = {}
    for _ in range(runs):
        for label, name, kind, repeat in rows:
            path, _ = inputs[name]
            for side, timer in (("cpp", lambda: timers.cpp(path, 3, repeat, core)),
                                ("py", lambda: timers.py(path, 3, repeat, kind, core))):
                seconds, size = timer()
                key = (label, name, side)
                best[key] = min(best.get(key, (float("inf"), size)), (seconds, size))
    table = []
    for label, name, _, _ in rows:
        _, about = inputs[name]
        (cpp, cpp_size), (py, py_size) = best[(label, name, "cpp")], best[(label, name, "py")]
        if cpp_size != py_size:
            sys.exit(f"python_speed: {label} on {about} gave {py_size} bytes, the library {cpp_size}")
        size = os.path.getsize(inputs[name][0])
        if name == "line":
            table.append([label, about, f"{cpp * 1e6:.2f} µs", f"{py * 1e6:.2f} µs", f"{cpp / py:.2f}×"])
        else:
            table.append([label, about, rate(cpp, size), rate(py, size), f"{cpp / py:.2f}×"])
    return Table("Python against C++",
                 f"One core (`taskset -c {core}`), the best of {runs} rounds, C++ and Python taking turns; each "
                 "round the best of 3 timings of a run of calls on the same bytes (the file held in memory, each "
                 "call's output kept until the timing ends). The C++ column is `wendle::translate` on the bytes, "
                 "whatever the Python call took.",
                 ["Python call", "input", "C++ `wendle::translate`", "Python", "Python against C++"], table)


def threads_table(timers, inputs, runs, cores):
    path, about = inputs["large"]
    size = os.path.getsize(path)
    counts = (1, 2, 4)
    best = {}
    for _ in range(runs):
        for count in counts:
            seconds, _ = timers.py(path, 3, 1, "bytes", cores, count)
            best[count] = min(best.get(count, float("inf")), seconds)
    rows = [[str(count), f"{count * size / best[count] / 1e6:.0f} MB/s",
             f"{best[1] * count / best[count] / count:.2f}"] for count in counts]
    return Table("Python threads",
                 f"`wendle.translate(bytes)` on {about}, each thread calling it on the same bytes object at once, "
                 f"on the cores `taskset -c {cores}`; the best of {runs} rounds of 3 timings.",
                 ["threads", "throughput", "of N × one thread"], rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus", "big.txt"))
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--core", default=str(min(os.sched_getaffinity(0))))
    parser.add_argument("--cores", default=",".join(str(core) for core in sorted(os.sched_getaffinity(0))[:4]))
    parser.add_argument("--python", default="/usr/bin/python3")
    parser.add_argument("--table", nargs="+", choices=("speed", "threads"), default=["speed", "threads"])
    args = parser.parse_args()
    if not os.path.isfile(args.corpus):
        sys.exit(f"python_speed: no corpus at {os.path.normpath(args.corpus)}; give one with --corpus")

    build(args.python)
    timers = Timers(args.python)
    with tempfile.TemporaryDirectory() as directory:
        corpus_size = os.path.getsize(args.corpus)
        large, large_size = make_input(directory, args.corpus, 100, "large.txt")
        with open(args.corpus, "rb") as f:
            utf8 = f.read().replace(b"'", APOSTROPHE)
        utf8_path = os.path.join(directory, "utf8.txt")
        with open(utf8_path, "wb") as f:
            f.write(utf8)
        line_path = os.path.join(directory, "line.txt")
        with open(line_path, "wb") as f:
            f.write(b"Hello there, this is my house; the lady thought nothing of it\n")
        name = os.path.basename(args.corpus)
        inputs = {
            "corpus": (args.corpus, f"{name} ({corpus_size / 1e6:.1f} MB)"),
            "large": (large, f"{name} repeated ({large_size / 1e6:.1f} MB)"),
            "utf8": (utf8_path, f"{name}, `'` as `’` ({len(utf8) / 1e6:.1f} MB)"),
            "line": (line_path, f"{os.path.getsize(line_path)} bytes"),
        }
        if "speed" in args.table:
            speed_table(timers, inputs, args.runs, args.core).print()
        if "threads" in args.table:
            threads_table(timers, inputs, args.runs, args.cores).print()


if __name__ == "__main__":
    main()
