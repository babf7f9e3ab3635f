#!/usr/bin/env python3
"""Times wendle against cat, the plain implementation and a sed script on the
same input, counts wendle's instructions per byte of the corpus, and
measures its peak memory. Then times wendle on a file with 1, 2, 4 and all
the cores' threads, through a pipe against cat through one, and on dense
input (th repeated, and " the " repeated), and measures its peak memory on
the file rewritten on threads at the size given and at four times it.
Last, threads on 400 MB and 1.6 GB files against one thread and cat, with
context switches per chunk and peak memory, and the fastest thread count
for files of 4 to 64 MB against the count wendle's rule gives.

Builds what it needs in build/bench, makes an input of at least 100 MB from
the corpus, and runs every program --runs times, the programs taking turns,
keeping each one's best time. All write to /dev/null.

Usage: bench/compare.py [--corpus PATH] [--megabytes N] [--runs N]
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")


def build():
    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DWENDLE_BUILD_TESTS=OFF", "-DWENDLE_BUILD_BENCHMARKS=ON",
                    "-DWENDLE_PREFER_CLANG=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD], check=True, stdout=subprocess.DEVNULL)


def run(command, input_path, env=None):
    """Runs a command on the input; returns its wall time in seconds."""
    with open(input_path, "rb") as source, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(command, stdin=source, stdout=sink, stderr=subprocess.DEVNULL, env=env, check=True)
        return time.perf_counter() - start


def peak_memory(command, input_path, env=None):
    """Peak resident KiB of a command, measured by a small helper."""
    with open(input_path, "rb") as source:
        result = subprocess.run([os.path.join(BUILD, "bench", "peak_memory"), *command], stdin=source,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, check=True, text=True)
    return int(result.stderr)


def same_output(a, b, input_path):
    with open(input_path, "rb") as source:
        first = subprocess.run(a, stdin=source, capture_output=True).stdout
    with open(input_path, "rb") as source:
        second = subprocess.run(b, stdin=source, capture_output=True, env=dict(os.environ, LC_ALL="C")).stdout
    return first == second


def make_input(directory, corpus, megabytes, name="input.txt"):
    with open(corpus, "rb") as f:
        text = f.read()
    if not text.endswith(b"\n"):
        text += b"\n"
    path = os.path.join(directory, name)
    with open(path, "wb") as f:
        written = 0
        while written < megabytes * 1_000_000:
            f.write(text)
            written += len(text)
    return path, written


def make_single_line(directory, corpus, size):
    """One line of `size` bytes of prose, with no line feed at all."""
    with open(corpus, "rb") as f:
        text = f.read().replace(b"\n", b" ")
    path = os.path.join(directory, "line.txt")
    with open(path, "wb") as f:
        left = size
        while left > 0:
            chunk = text[:left]
            f.write(chunk)
            left -= len(chunk)
    return path


def best_time(command, input_path, runs, env=None):
    return min(run(command, input_path, env) for _ in range(runs))


def shell_time(script, input_path):
    """Wall time of a shell pipeline that reads "$1"; output to /dev/null."""
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(["sh", "-c", script, "sh", input_path], stdout=sink, stderr=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def print_rates(title, rows, size):
    print(title)
    print(f"  {'':<34} {'seconds':>9} {'MB/s':>9}")
    for label, seconds in rows:
        print(f"  {label:<34} {seconds:9.3f} {size / seconds / 1e6:9.1f}")


def thread_rows(wendle, input_path, size, runs):
    """wendle on a file with WENDLE_THREADS at 1, 2, 4 and every core."""
    cores = len(os.sched_getaffinity(0))
    counts = sorted({1, 2, 4, cores})
    best = {count: float("inf") for count in counts}
    for _ in range(runs):
        for count in counts:
            env = dict(os.environ, WENDLE_THREADS=str(count))
            best[count] = min(best[count], run(wendle, input_path, env))
    print_rates(f"a file on threads ({cores} cores; best of {runs}):",
                [(f"WENDLE_THREADS={count}", best[count]) for count in counts], size)


def pipe_rows(wendle, input_path, size, runs):
    """wendle reading a pipe, against cat doing the same."""
    pipelines = [("cat f | wendle", f'cat "$1" | {wendle[0]}'), ("cat f | cat", 'cat "$1" | cat')]
    best = {label: float("inf") for label, _ in pipelines}
    for _ in range(runs):
        for label, script in pipelines:
            best[label] = min(best[label], shell_time(script, input_path))
    print_rates(f"through a pipe (best of {runs}):", [(label, best[label]) for label, _ in pipelines], size)
    print(f"  cat f | wendle takes {best['cat f | wendle'] / best['cat f | cat']:.2f}x the time of cat f | cat")


def dense_rows(wendle, directory, megabytes, runs):
    """wendle on input where nearly every position holds a candidate."""
    rows = []
    for label, unit in (("th repeated", b"th"), ('" the " repeated', b" the ")):
        path = os.path.join(directory, "dense.txt")
        with open(path, "wb") as f:
            f.write(unit * (megabytes * 1_000_000 // len(unit)))
        for threads in ("1", None):
            env = dict(os.environ)
            if threads:
                env["WENDLE_THREADS"] = threads
            name = f"{label}, {'one thread' if threads else 'threads'}"
            rows.append((name, best_time(wendle, path, runs, env)))
        os.remove(path)
    print_rates(f"dense input, {megabytes} MB (best of {runs}):", rows, megabytes * 1_000_000)


def threaded_memory_rows(wendle, directory, corpus, megabytes):
    """Peak memory of wendle on files at the size given and four times it."""
    print("peak resident memory of wendle on a file, on threads:")
    for size in (megabytes, 4 * megabytes):
        path, written = make_input(directory, corpus, size, "sized.txt")
        peak = max(peak_memory(wendle, path) for _ in range(3))
        print(f"  {written / 1e6:.1f} MB input{'':<18} {peak:6d} KiB")
        os.remove(path)


def chunk_bytes():
    """The chunk size the threaded path is built with, from its source."""
    with open(os.path.join(ROOT, "src", "file_filter.cpp")) as f:
        match = re.search(r"^constexpr std::int64_t chunk_bytes = std::int64_t\{1\} << (\d+);$", f.read(), re.M)
    return 1 << int(match.group(1))


def context_switches(command, input_path, env):
    """Context switches of a run, counted by perf stat; None without perf."""
    if not shutil.which("perf"):
        return None
    with open(input_path, "rb") as source:
        result = subprocess.run(["perf", "stat", "-x,", "-e", "context-switches", *command], stdin=source,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, text=True)
    for line in result.stderr.splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2] == "context-switches" and fields[0].isdigit():
            return int(fields[0])
    return None


def scaling_rows(wendle, directory, corpus, runs):
    """wendle on 400 MB and 1.6 GB files on 1, 2, 4, 8 and every core's
    threads against N times one thread, and cat on the same file; context
    switches per chunk and peak memory on every core's threads."""
    cores = len(os.sched_getaffinity(0))
    counts = sorted({1, 2, 4, 8, cores} & set(range(1, cores + 1)))
    per_chunk = chunk_bytes()
    for megabytes in (400, 1600):
        path, size = make_input(directory, corpus, megabytes, "scaling.txt")
        best = {count: float("inf") for count in ["cat", *counts]}
        for _ in range(runs):
            best["cat"] = min(best["cat"], run(["cat"], path))
            for count in counts:
                best[count] = min(best[count], run(wendle, path, dict(os.environ, WENDLE_THREADS=str(count))))
        print(f"threads on {size / 1e6:.0f} MB ({cores} cores; best of {runs}, taking turns):")
        print(f"  {'':<22} {'seconds':>9} {'MB/s':>9} {'of N x one':>11} {'of cat':>8}")
        print(f"  {'cat':<22} {best['cat']:9.3f} {size / best['cat'] / 1e6:9.1f}")
        for count in counts:
            share = best[1] / best[count] / count
            print(f"  {f'WENDLE_THREADS={count}':<22} {best[count]:9.3f} {size / best[count] / 1e6:9.1f} "
                  f"{share:10.2f}x {best[count] / best['cat']:7.2f}x")
        env = dict(os.environ, WENDLE_THREADS=str(cores))
        switches = context_switches(wendle, path, env)
        chunks = size / per_chunk
        if switches is None:
            print("  context switches: perf not found, not counted")
        else:
            print(f"  context switches on {cores} threads: {switches}, {switches / chunks:.3f} per "
                  f"{per_chunk >> 10} KiB chunk")
        peak = max(peak_memory(wendle, path, env) for _ in range(3))
        print(f"  peak resident memory on {cores} threads: {peak} KiB")
        os.remove(path)
        print()


def thread_count_rows(wendle, directory, corpus, runs):
    """wendle on files of 4 to 64 MB on each number of threads, and with
    the count its own rule gives (WENDLE_THREADS unset)."""
    cores = len(os.sched_getaffinity(0))
    counts = sorted({1, 2, 4, 6, 8, 12} & set(range(1, cores + 1)))
    print(f"threads for a file's size (best of {3 * runs} runs, in milliseconds, taking turns):")
    print(f"  {'':<8} " + " ".join(f"{count:>7}" for count in counts) + f" {'rule':>7}")
    for megabytes in (4, 8, 16, 32, 64):
        path, size = make_input(directory, corpus, megabytes, "sized.txt")
        envs = [(count, dict(os.environ, WENDLE_THREADS=str(count))) for count in counts]
        envs.append(("rule", {key: value for key, value in os.environ.items() if key != "WENDLE_THREADS"}))
        best = {name: float("inf") for name, _ in envs}
        for _ in range(3 * runs):
            for name, env in envs:
                best[name] = min(best[name], run(wendle, path, env))
        print(f"  {f'{size / 1e6:.0f} MB':<8} " + " ".join(f"{best[name] * 1e3:7.2f}" for name, _ in envs))
        os.remove(path)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus", "big.txt"))
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    if not os.path.isfile(args.corpus):
        sys.exit(f"compare: no corpus at {os.path.normpath(args.corpus)}; give one with --corpus")

    build()
    wendle = [os.path.join(BUILD, "wendle")]
    plain = [os.path.join(BUILD, "bench", "plain_wendle")]
    sed = ["sed", "-f", os.path.join(ROOT, "bench", "wendle.sed")]
    sed_env = dict(os.environ, LC_ALL="C")
    programs = [("cat", ["cat"], None), ("wendle", wendle, None), ("plain", plain, None), ("sed", sed, sed_env)]

    with tempfile.TemporaryDirectory() as directory:
        input_path, size = make_input(directory, args.corpus, args.megabytes)
        for name, command, _ in programs[2:]:
            if not same_output(wendle, command, input_path):
                sys.exit(f"compare: {name} does not give wendle's output")

        best = {name: float("inf") for name, _, _ in programs}
        for _ in range(args.runs):
            for name, command, env in programs:
                best[name] = min(best[name], run(command, input_path, env))

        print(f"input: {size / 1e6:.1f} MB of {os.path.basename(args.corpus)} repeated; "
              f"best of {args.runs} runs each, taking turns")
        print(f"{'program':<8} {'seconds':>9} {'MB/s':>9} {'wendle is':>11}")
        for name, _, _ in programs:
            rate = size / best[name] / 1e6
            print(f"{name:<8} {best[name]:9.3f} {rate:9.1f} {best[name] / best['wendle']:10.1f}x")

        print()
        if shutil.which("valgrind"):
            out = os.path.join(directory, "callgrind.out")
            with open(args.corpus, "rb") as source:
                report = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *wendle],
                                        stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        check=True, text=True).stderr
            counted = int(report.split("Collected :")[1].split()[0])
            corpus_size = os.path.getsize(args.corpus)
            print(f"instructions (callgrind) on {os.path.basename(args.corpus)}: {counted:,} for {corpus_size:,} bytes, "
                  f"{counted / corpus_size:.2f} per byte, start-up included")
        else:
            print("instructions: valgrind not found, not counted")

        print()
        print("peak resident memory of wendle:")
        # The smallest input is the corpus once, whatever its size.
        small, once_size = make_input(directory, args.corpus, 1, "small.txt")
        line = make_single_line(directory, args.corpus, 256 << 20)
        for label, path in ((f"{once_size / 1e6:.1f} MB input", small), (f"{size / 1e6:.1f} MB input", input_path),
                            ("one 256 MiB line, no line feed", line)):
            peak = max(peak_memory(wendle, path) for _ in range(3))
            print(f"  {label:<32} {peak:6d} KiB")

        print()
        thread_rows(wendle, input_path, size, args.runs)
        print()
        pipe_rows(wendle, input_path, size, args.runs)
        print()
        dense_rows(wendle, directory, args.megabytes, args.runs)
        print()
        threaded_memory_rows(wendle, directory, args.corpus, args.megabytes)
        print()
        scaling_rows(wendle, directory, args.corpus, args.runs)
        thread_count_rows(wendle, directory, args.corpus, args.runs)


if __name__ == "__main__":
    main()
