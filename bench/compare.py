#!/usr/bin/env python3
"""Measures wendle and prints each result as the Markdown table that
docs/performance.md shows, row for row.

The tables, in order (--table chooses some by name):
  programs  wendle against cat, the plain implementation and a sed script
  threads   a file with WENDLE_THREADS at 1, 2, 4 and every core
  streams   through a pipe against cat through one, and dense input
  pipes     a pipe from cat and from a producer writing 1 MiB at a time, on
            400 MB and 1.6 GB, wendle against cat in its place, with a
            pipe after it or not; with --against, another build of wendle
            taking turns with this one
  latency   a slow producer's lines through wendle and through cat, each
            from its write into the pipe to its arrival at the reader
  work      instructions per byte of the corpus, and peak memory
  engine    the engine alone, each kernel and the streaming translator
  scaling   threads on 400 MB and 1.6 GB against N times one thread and cat,
            with context switches per chunk and peak memory
  sizes     the fastest thread count for files of 4 to 64 MB, and the rule's
  avx512    where the processor runs them, the AVX-512 lanes against the
            program built with the AVX2 lanes fixed, on a file, cat beside
  lanes128  the 128-bit lanes with SSSE3 against the SSE2 kernel they take
            over from where AVX2 is missing, in the engine, taking turns
  aarch64   instructions per byte of the aarch64 program, the NEON lanes
            and the portable kernel, counted under qemu-aarch64

Builds what it needs in build/bench (the release build, with clang where it
is installed), makes an input of at least 100 MB from the corpus, and runs
every program --runs times, the programs taking turns, keeping each one's
best time (the pipes table also its median). All write to /dev/null.

Usage: bench/compare.py [--corpus PATH] [--megabytes N] [--runs N] [--against PATH] [--table NAME ...]
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")


class Bench:
    """What every table measures with: the programs and the inputs."""

    def __init__(self, args, directory):
        self.corpus = args.corpus
        self.runs = args.runs
        self.megabytes = args.megabytes
        self.directory = directory
        self.wendle = [os.path.join(BUILD, "wendle")]
        self.against = os.path.abspath(args.against) if args.against else None
        self.input_path, self.size = make_input(directory, args.corpus, args.megabytes)
        self.input_name = f"{self.size / 1e6:.1f} MB of {os.path.basename(args.corpus)} repeated"


class Table:
    """A Markdown table: a heading, a line on how it was measured, rows."""

    def __init__(self, heading, about, columns, rows):
        self.heading = heading
        self.about = about
        self.columns = columns
        self.rows = rows

    def print(self):
        print(f"### {self.heading}")
        print()
        print(self.about)
        print()
        print("| " + " | ".join(self.columns) + " |")
        print("|" + "---|" * len(self.columns))
        for row in self.rows:
            print("| " + " | ".join(row) + " |")
        print()


# The release program again with the AVX2 lanes fixed, for the AVX-512
# lanes to be measured against.
AVX2_LANES_BUILD = os.path.join(ROOT, "build", "bench-avx2-lanes")


def build(directory=BUILD, flags=()):
    subprocess.run(["cmake", "-S", ROOT, "-B", directory, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DWENDLE_BUILD_TESTS=OFF", "-DWENDLE_BUILD_BENCHMARKS=ON",
                    "-DWENDLE_PREFER_CLANG=ON", *flags],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", directory], check=True, stdout=subprocess.DEVNULL)


def chosen_kernel(directory):
    """The kernel the engine built in `directory` chooses on this processor."""
    engine = os.path.join(directory, "bench", "engine_benchmark")
    listed = subprocess.run([engine, "--benchmark_list_tests=true"], capture_output=True, text=True,
                            check=True).stdout.split()
    kernels = [name.split("/")[1] for name in listed if name.startswith("block/") and name.count("/") == 1]
    return kernels[-1]


def run(command, input_path, env=None):
    """Runs a command on the input; returns its wall time in seconds."""
    with open(input_path, "rb") as source, open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(command, stdin=source, stdout=sink, stderr=subprocess.DEVNULL, env=env, check=True)
        return time.perf_counter() - start


def shell_time(script, input_path):
    """Wall time of a shell pipeline that reads "$1"; output to /dev/null."""
    with open(os.devnull, "wb") as sink:
        start = time.perf_counter()
        subprocess.run(["sh", "-c", script, "sh", input_path], stdout=sink, stderr=subprocess.DEVNULL, check=True)
        return time.perf_counter() - start


def times_of_turns(timers, runs):
    """Each timer's times over `runs` rounds, the timers taking turns."""
    times = {label: [] for label in timers}
    for _ in range(runs):
        for label, timer in timers.items():
            times[label].append(timer())
    return times


def best_of_turns(timers, runs):
    """Each timer's best over `runs` rounds, the timers taking turns."""
    return {label: min(times) for label, times in times_of_turns(timers, runs).items()}


def peak_memory(command, input_path, env=None):
    """Peak resident KiB of a command, measured by a small helper."""
    with open(input_path, "rb") as source:
        result = subprocess.run([os.path.join(BUILD, "bench", "peak_memory"), *command], stdin=source,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, check=True, text=True)
    return int(result.stderr)


def peak_memory_piped(command, input_path, env=None):
    """Peak resident KiB of a command whose standard input is a pipe from
    cat, measured by the same helper."""
    with open(input_path, "rb") as source:
        feeder = subprocess.Popen(["cat"], stdin=source, stdout=subprocess.PIPE)
        result = subprocess.run([os.path.join(BUILD, "bench", "peak_memory"), *command], stdin=feeder.stdout,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env, check=True, text=True)
        feeder.stdout.close()
        feeder.wait()
    return int(result.stderr)


def same_output(a, b, input_path, env):
    with open(input_path, "rb") as source:
        first = subprocess.run(a, stdin=source, capture_output=True).stdout
    with open(input_path, "rb") as source:
        second = subprocess.run(b, stdin=source, capture_output=True, env=env).stdout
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


def rate_row(label, seconds, size):
    return [label, f"{seconds:.3f} s", f"{size / seconds / 1e6:.0f}"]


def programs_table(bench):
    """wendle against cat, the plain implementation and a sed script."""
    sed_env = dict(os.environ, LC_ALL="C")
    programs = {
        "`cat`": (["cat"], None),
        "**wendle**": (bench.wendle, None),
        "plain implementation": ([os.path.join(BUILD, "bench", "plain_wendle")], None),
        "sed script": (["sed", "-f", os.path.join(ROOT, "bench", "wendle.sed")], sed_env),
    }
    for label, (command, env) in list(programs.items())[2:]:
        if not same_output(bench.wendle, command, bench.input_path, env):
            sys.exit(f"compare: the {label} does not give wendle's output")
    best = best_of_turns({label: lambda c=command, e=env: run(c, bench.input_path, e)
                          for label, (command, env) in programs.items()}, bench.runs)
    rows = [rate_row(label, best[label], bench.size) + [f"{best[label] / best['**wendle**']:.1f}×"]
            for label in programs]
    return Table("Against other programs",
                 f"{bench.input_name}, file to `/dev/null`, best of {bench.runs}, the programs taking turns; "
                 f"wendle with its default threads.",
                 ["program", f"best of {bench.runs}", "MB/s", "time against wendle"], rows)


def threads_table(bench):
    """wendle on a file with WENDLE_THREADS at 1, 2, 4 and every core."""
    cores = len(os.sched_getaffinity(0))
    counts = sorted({1, 2, 4, cores})
    best = best_of_turns({count: lambda n=count: run(bench.wendle, bench.input_path,
                                                     dict(os.environ, WENDLE_THREADS=str(n)))
                          for count in counts}, bench.runs)
    rows = [rate_row(f"`WENDLE_THREADS={count}`" + (" (every core)" if count == cores else ""), best[count],
                     bench.size) for count in counts]
    return Table("Threads",
                 f"{bench.input_name}, file to `/dev/null`, best of {bench.runs}, taking turns; "
                 f"{cores} cores to run on.",
                 ["run", f"best of {bench.runs}", "MB/s"], rows)


def streams_table(bench):
    """Through a pipe against cat through one, and dense input."""
    pipelines = {"`cat f \\| wendle`": f'cat "$1" | {bench.wendle[0]}', "`cat f \\| cat`": 'cat "$1" | cat'}
    best = best_of_turns({label: lambda s=script: shell_time(s, bench.input_path)
                          for label, script in pipelines.items()}, bench.runs)
    rows = [rate_row(label, best[label], bench.size) for label in pipelines]
    dense_size = bench.megabytes * 1_000_000
    for label, unit in (("`th` repeated", b"th"), ("` the ` repeated", b" the ")):
        path = os.path.join(bench.directory, "dense.txt")
        with open(path, "wb") as f:
            f.write(unit * (dense_size // len(unit)))
        rows.append(rate_row(label, min(run(bench.wendle, path) for _ in range(bench.runs)), dense_size))
        os.remove(path)
    return Table("Streams and dense input",
                 f"{bench.input_name} through a pipe; then {bench.megabytes} MB of one unit repeated, one line with "
                 f"no line feed, so one thread rewrites it. Best of {bench.runs}.",
                 ["run", f"best of {bench.runs}", "MB/s"], rows)


def stream_threads():
    """The most threads wendle takes for a stream with WENDLE_THREADS unset:
    the cores this process may run on, at most 12 (src/driver/threads/
    thread_count.hpp). It starts them only as input comes faster than those
    running take it."""
    return min(len(os.sched_getaffinity(0)), 12)


def threads_seen(wendle, source, input_path, env, after):
    """The most threads a run of wendle on a pipe from `source` (a command
    reading "$1") had at once, to /dev/null or through `cat` if `after`,
    looked at every millisecond from /proc while it ran."""
    with open(os.devnull, "wb") as sink:
        producer = subprocess.Popen(["sh", "-c", source, "sh", input_path], stdout=subprocess.PIPE)
        consumer = subprocess.Popen(["cat"], stdin=subprocess.PIPE, stdout=sink) if after else None
        filtering = subprocess.Popen(wendle, stdin=producer.stdout, stdout=consumer.stdin if consumer else sink,
                                     stderr=subprocess.DEVNULL, env=env)
        producer.stdout.close()
        if consumer:
            consumer.stdin.close()
        most = 0
        while filtering.poll() is None:
            try:
                most = max(most, len(os.listdir(f"/proc/{filtering.pid}/task")))
            except FileNotFoundError:
                break
            time.sleep(0.001)
        for process in (producer, consumer):
            if process:
                process.wait()
    return most


def pipes_table(bench):
    """A pipe from `cat f` and from a producer that writes the corpus from
    memory in 1 MiB writes, into wendle or into cat in its place, to
    /dev/null or through one more cat; on 400 MB and 1.6 GB. With
    --against, the other build's wendle takes its turns beside this one's.
    The median beside the best: on a machine that others share, the best
    of a few runs moves by more than two builds differ. And round by round:
    each run's time over that of `cat` in its place in the same round, the
    median of those, which the machine's drift from round to round moves
    least."""
    producer = os.path.join(BUILD, "bench", "pipe_producer")
    wendle = bench.wendle[0]
    rows = []
    peaks = None
    builds = {"wendle": wendle, **({"wendle, --against": bench.against} if bench.against else {})}
    for megabytes in (400, 1600):
        path, size = make_input(bench.directory, bench.corpus, megabytes, "piped.txt")
        sources = {"cat f": 'cat "$1"', "prod": f"{producer} {bench.corpus} {size}"}
        # The other build on one thread would run the same streaming path.
        programs = {"cat": ("cat", None), "wendle": (wendle, None), "wendle, one thread": (wendle, "1"),
                    **({"wendle, --against": (bench.against, None)} if bench.against else {})}
        pipelines = {}
        for source, command in sources.items():
            for after in ("", " | cat"):
                for program, (name, threads) in programs.items():
                    setting = f"WENDLE_THREADS={threads} " if threads else ""
                    pipelines[(source, program, after)] = f"{command} | {setting}{name}{after}"
        times = times_of_turns({key: lambda s=script, p=path: shell_time(s, p) for key, script in pipelines.items()},
                               bench.runs)
        best = {key: min(measured) for key, measured in times.items()}
        median = {key: statistics.median(measured) for key, measured in times.items()}
        unset = {key: value for key, value in os.environ.items() if key != "WENDLE_THREADS"}
        for source, command in sources.items():
            for after in ("", " | cat"):
                against = best[(source, "cat", after)]
                median_against = median[(source, "cat", after)]
                for program, (name, threads) in programs.items():
                    key = (source, program, after)
                    used = ""
                    if program in builds:
                        used = f"{threads_seen([name], command, path, unset, after)} of {stream_threads()}"
                    elif program != "cat":
                        used = "1"
                    shown = f"{source} | {'cat' if program == 'cat' else 'wendle'}{after}".replace("|", "\\|")
                    build_name = " (`--against`)" if program == "wendle, --against" else ""
                    paired = statistics.median(mine / theirs for mine, theirs
                                               in zip(times[key], times[(source, "cat", after)]))
                    ratios = ("" if program == "cat"
                              else f"{best[key] / against:.2f}×, {median[key] / median_against:.2f}×, {paired:.2f}×")
                    rows.append([f"{size / 1e6:.0f} MB", f"`{shown}`{build_name}", used, f"{best[key]:.3f} s",
                                 f"{median[key]:.3f} s", f"{size / best[key] / 1e6:.0f}", ratios])
        if megabytes == 1600:
            peaks = pipe_peaks(bench, path, size)
        os.remove(path)
    return [Table("Pipes",
                 f"{os.path.basename(bench.corpus)} repeated, through a pipe from `cat f` or from `prod` "
                 "(`bench/pipe_producer.cpp`, which writes the corpus from memory in 1 MiB writes), into wendle "
                 "or into `cat` in its place, to `/dev/null` or through one more `cat`; "
                 f"{bench.runs} runs, taking turns; {len(os.sched_getaffinity(0))} cores to run on. Threads: with "
                 "`WENDLE_THREADS` unset, the most a run had at once (one more run, looked at every millisecond) "
                 "of the most it may start; or `WENDLE_THREADS=1`.",
                 ["input", "pipeline", "threads", f"best of {bench.runs}", f"median of {bench.runs}", "MB/s (best)",
                  "time against `cat` in its place (best, median, round by round)"],
                 rows), peaks]


def pipe_peaks(bench, path, size):
    """wendle's peak resident memory on a pipe from cat, on its default
    threads and on 12."""
    rows = []
    for threads in (None, 12):
        env = {key: value for key, value in os.environ.items() if key != "WENDLE_THREADS"}
        if threads:
            env["WENDLE_THREADS"] = str(threads)
        peak = max(peak_memory_piped(bench.wendle, path, env) for _ in range(3))
        count = f"`WENDLE_THREADS={threads}`" if threads else f"`WENDLE_THREADS` unset (at most {stream_threads()})"
        rows.append([f"`cat f \\| wendle`, {size / 1e6:.0f} MB", count, f"{peak} KiB"])
    return Table("Pipes: memory",
                 "Peak resident memory by `bench/peak_memory`, the largest of three runs.",
                 ["run", "threads", "peak memory"], rows)


def latency_table(bench):
    """A slow producer's lines through wendle on one thread and on its
    default threads, and through cat: each line timed from its write into
    the pipe to its arrival at the reader, the next written only then."""
    timer = os.path.join(BUILD, "bench", "line_latency")
    lines = 1000
    programs = {
        "`cat`": ["cat"],
        "wendle, `WENDLE_THREADS=1`": ["env", "WENDLE_THREADS=1", *bench.wendle],
        f"wendle, {stream_threads()} threads (`WENDLE_THREADS` unset)": ["env", "-u", "WENDLE_THREADS", *bench.wendle],
    }
    times = {label: [] for label in programs}
    for _ in range(bench.runs):
        for label, command in programs.items():
            result = subprocess.run([timer, str(lines), *command], check=True, capture_output=True, text=True)
            times[label] += [float(value) for value in result.stdout.split()[2:]]
    rows = []
    for label, measured in times.items():
        measured.sort()
        rows.append([label, f"{measured[len(measured) // 2]:.1f}", f"{measured[int(len(measured) * 0.99)]:.1f}",
                     f"{measured[-1]:.1f}"])
    return Table("A slow producer's latency",
                 f"Microseconds from a line's write into the pipe to its arrival at the reader "
                 f"(`bench/line_latency.cpp`), {lines} lines a run, {bench.runs} runs taking turns, "
                 f"the next line written only once the last has arrived.",
                 ["through", "median", "99th percentile", "worst"], rows)


def instructions(bench, input_path):
    """wendle's instructions on the input, counted by callgrind."""
    out = os.path.join(bench.directory, "callgrind.out")
    with open(input_path, "rb") as source:
        report = subprocess.run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={out}", *bench.wendle],
                                stdin=source, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                check=True, text=True).stderr
    return int(report.split("Collected :")[1].split()[0])


def work_table(bench):
    """Instructions per byte of the corpus, and peak resident memory."""
    rows = []
    if shutil.which("valgrind"):
        corpus_size = os.path.getsize(bench.corpus)
        counted = instructions(bench, bench.corpus)
        rows.append([f"instructions on `{os.path.basename(bench.corpus)}` ({corpus_size:,} bytes), "
                     f"start-up included", f"{counted:,}: {counted / corpus_size:.2f} a byte"])
        rows.append(["instructions on empty input: the start-up and the banner", f"{instructions(bench, os.devnull):,}"])
    # The smallest input is the corpus once, whatever its size.
    small, once_size = make_input(bench.directory, bench.corpus, 1, "small.txt")
    line = make_single_line(bench.directory, bench.corpus, 256 << 20)
    inputs = [(f"{once_size / 1e6:.1f} MB input (the corpus once)", small),
              (f"{bench.size / 1e6:.1f} MB input", bench.input_path)]
    larger, larger_size = make_input(bench.directory, bench.corpus, 4 * bench.megabytes, "larger.txt")
    inputs.append((f"{larger_size / 1e6:.1f} MB input", larger))
    inputs.append(("one 256 MiB line with no line feed", line))
    for label, path in inputs:
        peak = max(peak_memory(bench.wendle, path) for _ in range(3))
        rows.append([f"peak resident memory, {label}", f"{peak} KiB"])
    for path in (small, line, larger):
        os.remove(path)
    return Table("Instructions and memory",
                 "Instructions by `valgrind --tool=callgrind`, exact and the same from run to run in the same "
                 "environment (the start-up reads it); peak resident memory by `bench/peak_memory`, "
                 "the largest of three runs, with wendle's default threads.",
                 ["measure", "figure"], rows)


def engine_input_and_runner(name):
    """Which input a benchmark of engine_benchmark ran on, and what ran on it.

    Its names: block/KERNEL[/paragraphs], translator[/paragraphs],
    dense_block/UNIT/KERNEL/SIZE, dense_translator/UNIT/SIZE and
    sparse_block/digits/KERNEL/SIZE."""
    parts = name.split("/")
    if parts[0] in ("block", "translator"):
        runner = parts[1] if parts[0] == "block" else "translator"
        return ("the corpus as paragraphs" if parts[-1] == "paragraphs" else "the corpus"), runner
    runner = parts[2] if parts[0] in ("dense_block", "sparse_block") else "translator"
    unit = {"th": "th", "the": " the ", "digits": "0123456789"}[parts[1]]
    size = int(parts[-1])
    size_label = f"{size >> 20} MiB" if size >= 1 << 20 else f"{size >> 10} KiB"
    return f"`{unit}` repeated, {size_label}", runner


def engine_table(bench):
    """The engine alone, on one core: each kernel and the translator."""
    core = min(os.sched_getaffinity(0))
    result = subprocess.run(["taskset", "-c", str(core), os.path.join(BUILD, "bench", "engine_benchmark"),
                             "--benchmark_repetitions=3", "--benchmark_format=json"],
                            check=True, capture_output=True, text=True)
    best = {}
    runners = []
    for entry in json.loads(result.stdout)["benchmarks"]:
        if entry.get("run_type") == "iteration":
            key = engine_input_and_runner(entry["run_name"])
            best[key] = max(best.get(key, 0.0), entry["bytes_per_second"])
            if key[1] not in runners:
                runners.append(key[1])
    inputs = list(dict.fromkeys(name for name, _ in best))
    rows = [[name] + [f"{best[(name, runner)] / (1 << 30):.2f}" if (name, runner) in best else ""
                      for runner in runners] for name in inputs]
    return Table("The engine alone",
                 f"GiB/s by `engine_benchmark` on one core (`taskset -c {core}`), the best of three repetitions: "
                 f"each kernel's block pass, and the streaming translator on the kernel this processor runs. "
                 f"The paragraphs are the corpus a paragraph a line, with UTF-8 dashes and apostrophes.",
                 ["input"] + [f"`{runner}`" for runner in runners], rows)


def avx512_table(bench):
    """The AVX-512 lanes against the program built with the AVX2 lanes fixed,
    on one thread and on 2, 4 and every core's threads, cat beside them."""
    if chosen_kernel(BUILD) != "avx512":
        return Table("AVX-512 lanes", "Not timed: this processor cannot run the AVX-512 lanes.", ["run"], [])
    # Flags given turn the project's hardening off; it stays on, as in the
    # build compared with.
    build(AVX2_LANES_BUILD, ['-DCMAKE_CXX_FLAGS=-DWENDLE_KERNEL=\\"avx2\\"', "-DWENDLE_HARDENING=ON"])
    avx2 = [os.path.join(AVX2_LANES_BUILD, "wendle")]
    cores = len(os.sched_getaffinity(0))
    counts = sorted({1, 2, 4, cores})
    timers = {"`cat`": lambda: run(["cat"], bench.input_path)}
    for count in counts:
        env = dict(os.environ, WENDLE_THREADS=str(count))
        timers[("avx512", count)] = lambda e=env: run(bench.wendle, bench.input_path, e)
        timers[("avx2", count)] = lambda e=env: run(avx2, bench.input_path, e)
    best = best_of_turns(timers, bench.runs)
    rows = [rate_row("`cat`", best["`cat`"], bench.size) + [""]]
    for count in counts:
        for kernel, label in (("avx512", "AVX-512 lanes"), ("avx2", "AVX2 lanes")):
            ratio = f"{best[('avx2', count)] / best[('avx512', count)]:.2f}×" if kernel == "avx512" else ""
            rows.append(rate_row(f"{label}, `WENDLE_THREADS={count}`", best[(kernel, count)], bench.size) + [ratio])
    return Table("AVX-512 lanes",
                 f"{bench.input_name}, file to `/dev/null`, best of {bench.runs}, the programs taking turns; "
                 f"{cores} cores to run on.",
                 ["run", f"best of {bench.runs}", "MB/s", "AVX-512 against AVX2"], rows)


def lanes128_table(bench):
    """The 128-bit lanes with SSSE3 against the SSE2 kernel, each block pass
    in engine_benchmark, the two taking turns round after round."""
    core = min(os.sched_getaffinity(0))
    kernels = ("sse2", "ssse3")
    best = {}
    for _ in range(bench.runs):
        for kernel in kernels:
            result = subprocess.run(["taskset", "-c", str(core), os.path.join(BUILD, "bench", "engine_benchmark"),
                                     f"--benchmark_filter=^((block|sparse_block/digits)/{kernel}(/.*)?|"
                                     f"dense_block/[a-z]+/{kernel}/.*)$", "--benchmark_format=json"],
                                    check=True, capture_output=True, text=True)
            for entry in json.loads(result.stdout)["benchmarks"]:
                key = engine_input_and_runner(entry["run_name"])
                best[key] = max(best.get(key, 0.0), entry["bytes_per_second"])
    inputs = list(dict.fromkeys(name for name, runner in best if runner in kernels))
    rows = []
    for name in inputs:
        sse2, ssse3 = best.get((name, "sse2")), best.get((name, "ssse3"))
        if sse2 and ssse3:
            rows.append([name, f"{sse2 / (1 << 30):.2f}", f"{ssse3 / (1 << 30):.2f}", f"{ssse3 / sse2:.2f}×"])
    return Table("128-bit lanes",
                 f"GiB/s by `engine_benchmark` on one core (`taskset -c {core}`), best of {bench.runs} rounds, "
                 "the two kernels taking turns: each one's block pass.",
                 ["input", "`sse2`", "`ssse3`", "`ssse3` against `sse2`"], rows)


# The aarch64 program, as the arm64 preset builds it but without the
# tests, and again with the portable kernel fixed.
ARM64_BUILD = os.path.join(ROOT, "build", "bench-arm64")
ARM64_SCALAR_BUILD = os.path.join(ROOT, "build", "bench-arm64-scalar")
ARM64_SYSROOT = "/usr/aarch64-linux-gnu"


def build_arm64(directory, flags=()):
    subprocess.run(["cmake", "-S", ROOT, "-B", directory, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DWENDLE_BUILD_TESTS=OFF", f"-DCMAKE_TOOLCHAIN_FILE={ROOT}/cmake/aarch64-linux-gnu.cmake",
                    *flags], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", directory, "--target", "wendle"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(directory, "wendle")


def emulated_instructions(program, data, log):
    """The instructions qemu-aarch64 executes running `program` on `data`:
    each instruction a translation block of its own, every block logged."""
    subprocess.run(["qemu-aarch64", "-L", ARM64_SYSROOT, "-singlestep", "-d", "nochain,exec", "-D", log, program],
                   input=data, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    with open(log, "rb") as f:
        return sum(1 for line in f if line.startswith(b"Trace"))


def aarch64_table(bench):
    """Instructions per byte of the aarch64 program under qemu-aarch64, as
    the difference of two input sizes so that the start-up and the squeeze
    table's making are left out. The emulator's time says nothing of a
    processor's, so no speed."""
    if not shutil.which("qemu-aarch64") or not shutil.which("aarch64-linux-gnu-g++"):
        return Table("aarch64", "Not counted: needs g++-aarch64-linux-gnu and qemu-user.", ["input"], [])
    programs = [("`neon`", build_arm64(ARM64_BUILD)),
                ("`scalar`", build_arm64(ARM64_SCALAR_BUILD, ['-DCMAKE_CXX_FLAGS=-DWENDLE_KERNEL=\\"scalar\\"',
                                                             "-DWENDLE_HARDENING=ON"]))]
    small, large = 16 << 10, 256 << 10
    with open(bench.corpus, "rb") as f:
        prose = f.read(large)
    inputs = [("the corpus", prose), ("`th` repeated", b"th"), ("` the ` repeated", b" the ")]
    log = os.path.join(bench.directory, "qemu.log")
    rows = []
    for label, unit in inputs:
        text = (unit * (large // len(unit) + 1))[:large]
        row = [label]
        for _, program in programs:
            extra = emulated_instructions(program, text, log) - emulated_instructions(program, text[:small], log)
            row.append(f"{extra / (large - small):.2f}")
        rows.append(row)
    os.remove(log)
    return Table("aarch64",
                 f"Instructions a byte of the aarch64 program under `qemu-aarch64 -singlestep -d nochain,exec`, "
                 f"{large >> 10} KiB of each input less {small >> 10} KiB; the first {large >> 10} KiB of the "
                 f"corpus. Speed on ARM hardware is not measured.",
                 ["input", *[label for label, _ in programs]], rows)


def chunk_bytes():
    """The chunk size the threaded path is built with, as the build's
    cache holds it (cmake/file_threads.cmake)."""
    with open(os.path.join(BUILD, "CMakeCache.txt")) as f:
        match = re.search(r"^WENDLE_FILE_CHUNK_BYTES:INTERNAL=(\d+)$", f.read(), re.M)
    return int(match.group(1))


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


def split_into_parts(path, count):
    """The file cut at line ends into `count` parts of about equal size,
    each a file of its own beside it."""
    with open(path, "rb") as f:
        text = f.read()
    parts, start = [], 0
    for number in range(1, count + 1):
        end = len(text) if number == count else text.index(b"\n", len(text) * number // count) + 1
        part = f"{path}.{number}-of-{count}"
        with open(part, "wb") as f:
            f.write(text[start:end])
        parts.append(part)
        start = end
    return parts


def run_at_once(command, input_paths, env):
    """Runs a command on each input at once; the wall time until all end."""
    sources = [open(path, "rb") for path in input_paths]
    try:
        with open(os.devnull, "wb") as sink:
            start = time.perf_counter()
            running = [subprocess.Popen(command, stdin=source, stdout=sink, stderr=subprocess.DEVNULL, env=env)
                       for source in sources]
            if any(process.wait() != 0 for process in running):
                raise RuntimeError(f"{command[0]} failed on a part")
            return time.perf_counter() - start
    finally:
        for source in sources:
            source.close()


def scaling_table(bench):
    """wendle on 400 MB and 1.6 GB files on 1, 2, 4, 8 and every core's
    threads against N times one thread, against N one-thread runs at once
    on the file's N parts (what N cores of this machine give to N separate
    programs), and against cat on the same file; context switches per
    chunk and peak memory on every core's threads."""
    cores = len(os.sched_getaffinity(0))
    counts = sorted({1, 2, 4, 8, cores} & set(range(1, cores + 1)))
    per_chunk = chunk_bytes()
    one_thread = dict(os.environ, WENDLE_THREADS="1")
    rows = []
    for megabytes in (400, 1600):
        path, size = make_input(bench.directory, bench.corpus, megabytes, "scaling.txt")
        parts = {count: split_into_parts(path, count) for count in counts if count > 1}
        timers = {"cat": lambda p=path: run(["cat"], p)}
        for count in counts:
            timers[count] = lambda p=path, n=count: run(bench.wendle, p, dict(os.environ, WENDLE_THREADS=str(n)))
            if count > 1:
                timers[f"parts {count}"] = lambda n=count: run_at_once(bench.wendle, parts[n], one_thread)
        best = best_of_turns(timers, bench.runs)
        name = f"{size / 1e6:.0f} MB"
        rows.append([name, "`cat`", f"{size / best['cat'] / 1e6:.0f}", "", "", "1.00×", "", ""])
        env = dict(os.environ, WENDLE_THREADS=str(cores))
        for count in counts:
            share = best[1] / best[count] / count
            against_parts = f"{best[f'parts {count}'] / best[count]:.2f}" if count > 1 else ""
            switches = peak = ""
            if count == cores:
                counted = context_switches(bench.wendle, path, env)
                switches = "not counted" if counted is None else f"{counted / (size / per_chunk):.3f}"
                peak = f"{max(peak_memory(bench.wendle, path, env) for _ in range(3))} KiB"
            rows.append([name, f"`WENDLE_THREADS={count}`", f"{size / best[count] / 1e6:.0f}", f"{share:.2f}",
                         against_parts, f"{best[count] / best['cat']:.2f}×", switches, peak])
        for files in parts.values():
            for part in files:
                os.remove(part)
        os.remove(path)
    return Table("Threads that scale",
                 f"{os.path.basename(bench.corpus)} repeated, file to `/dev/null`, best of {bench.runs}, taking "
                 f"turns; {cores} cores to run on. N separate one-thread runs at once, each on its Nth of the "
                 "file, show what N cores give here; above 1.00, wendle's N threads finished first. Context "
                 f"switches (`perf stat`) per {per_chunk >> 10} KiB chunk and peak memory on every core's threads.",
                 ["file", "run", "MB/s", "of N × one thread", "of N runs at once", "time against `cat`",
                  "switches a chunk", "peak memory"], rows)


def sizes_table(bench):
    """wendle on files of 4 to 64 MB on each number of threads, and with
    the count its own rule gives (WENDLE_THREADS unset)."""
    cores = len(os.sched_getaffinity(0))
    counts = sorted({1, 2, 4, 6, 8, 12} & set(range(1, cores + 1)))
    rule_env = {key: value for key, value in os.environ.items() if key != "WENDLE_THREADS"}
    rows = []
    for megabytes in (4, 8, 16, 32, 64):
        path, size = make_input(bench.directory, bench.corpus, megabytes, "sized.txt")
        timers = {count: lambda p=path, n=count: run(bench.wendle, p, dict(os.environ, WENDLE_THREADS=str(n)))
                  for count in counts}
        timers["rule"] = lambda p=path: run(bench.wendle, p, rule_env)
        best = best_of_turns(timers, 3 * bench.runs)
        rows.append([f"{size / 1e6:.0f} MB"] + [f"{best[name] * 1e3:.2f}" for name in [*counts, "rule"]])
        os.remove(path)
    return Table("Threads for a file's size",
                 f"Milliseconds, best of {3 * bench.runs}, taking turns; `WENDLE_THREADS` at each count, and "
                 "unset (the rule's own count).",
                 ["file", *[str(count) for count in counts], "rule"], rows)


TABLES = {
    "programs": programs_table,
    "threads": threads_table,
    "streams": streams_table,
    "pipes": pipes_table,
    "latency": latency_table,
    "work": work_table,
    "engine": engine_table,
    "scaling": scaling_table,
    "sizes": sizes_table,
    "avx512": avx512_table,
    "lanes128": lanes128_table,
    "aarch64": aarch64_table,
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus", "big.txt"))
    parser.add_argument("--megabytes", type=int, default=100)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--against", help="another build's wendle, for the pipes table to take turns with")
    parser.add_argument("--table", nargs="+", choices=TABLES, default=list(TABLES))
    args = parser.parse_args()
    if not os.path.isfile(args.corpus):
        sys.exit(f"compare: no corpus at {os.path.normpath(args.corpus)}; give one with --corpus")

    build()
    with tempfile.TemporaryDirectory() as directory:
        bench = Bench(args, directory)
        for name in args.table:
            tables = TABLES[name](bench)
            for table in tables if isinstance(tables, list) else [tables]:
                table.print()


if __name__ == "__main__":
    main()
