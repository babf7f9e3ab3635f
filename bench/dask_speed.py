#!/usr/bin/env python3
"""wendle.dask on a cluster of 4 workers against the program's own 4
threads, side by side on the same cores and the same file, as the
Markdown tables docs/performance.md shows: each run's wall time, and where
the cluster's time goes.

Builds the program and the Python package in build/bench-python (as
bench/python_speed.py does), makes a file of the corpus repeated to
--megabytes, starts a scheduler on its own core and 4 workers of one
thread each on --cores (python -m dask, on 127.0.0.1), and then, --runs
times, taking turns: translate_files() into parts, and
`WENDLE_THREADS=4 wendle < file > out` on the same cores. Both write to
files beside the input. The parts joined are checked against the
program's output once.

Usage: bench/dask_speed.py [--corpus PATH] [--megabytes N] [--runs N] [--cores LIST] [--scheduler-core N]
                           [--blocksize BYTES] [--python PATH]
"""

import argparse
import filecmp
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

from compare import ROOT, Table, make_input
from python_speed import BUILD

WORKERS = 4

MEASURE = r"""
import json, sys, time
import distributed
import wendle.dask
address, path, out, blocksize = sys.argv[1:5]
with distributed.Client(address) as client:
    began = time.perf_counter()
    [parts] = wendle.dask.translate_files([path], out, client=client, blocksize=int(blocksize))
    wall = time.perf_counter() - began
print(json.dumps({"wall": wall, "parts": [part._asdict() for part in parts]}))
"""


def start(command, cores, log, environment):
    return subprocess.Popen(["taskset", "-c", cores, *command], stdin=subprocess.DEVNULL, stdout=log,
                            stderr=subprocess.STDOUT, env=environment)


class Cluster:
    """A scheduler and the workers, started and stopped by their ids."""

    def __init__(self, python, directory, cores, scheduler_core, environment):
        self.processes = []
        self.environment = environment
        scheduler_file = os.path.join(directory, "scheduler.json")
        began = time.perf_counter()
        log = open(os.path.join(directory, "cluster.log"), "wb")
        self.processes.append(start([python, "-m", "dask", "scheduler", "--host", "127.0.0.1", "--port", "0",
                                     "--no-dashboard", "--scheduler-file", scheduler_file], scheduler_core, log,
                                    environment))
        for number in range(WORKERS):
            self.processes.append(start([python, "-m", "dask", "worker", "--scheduler-file", scheduler_file,
                                         "--host", "127.0.0.1", "--no-nanny", "--nthreads", "1", "--no-dashboard",
                                         "--name", f"w{number}", "--local-directory",
                                         os.path.join(directory, f"w{number}")], cores, log, environment))
        waited = subprocess.run([python, "-c", "import distributed, sys\n"
                                 "with distributed.Client(scheduler_file=sys.argv[1], timeout=120) as client:\n"
                                 f"    client.wait_for_workers({WORKERS}, timeout=120)\n", scheduler_file],
                                env=environment, timeout=300)
        if waited.returncode != 0:
            self.stop()
            sys.exit("dask_speed: the cluster did not start")
        self.start_up = time.perf_counter() - began
        with open(scheduler_file, encoding="utf-8") as f:
            self.address = json.load(f)["address"]

    def stop(self):
        for process in self.processes:
            process.terminate()
        for process in self.processes:
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpus", "big.txt"))
    parser.add_argument("--megabytes", type=int, default=1600)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--cores", default=",".join(str(core) for core in sorted(os.sched_getaffinity(0))[:WORKERS]))
    parser.add_argument("--scheduler-core", default=str(max(os.sched_getaffinity(0))))
    parser.add_argument("--blocksize", type=int, default=64 << 20)
    parser.add_argument("--python", default="/usr/bin/python3")
    args = parser.parse_args()
    if not os.path.isfile(args.corpus):
        sys.exit(f"dask_speed: no corpus at {os.path.normpath(args.corpus)}; give one with --corpus")

    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DWENDLE_BUILD_TESTS=OFF", "-DWENDLE_BUILD_BENCHMARKS=ON", "-DWENDLE_BUILD_PYTHON=ON",
                    f"-DPython3_EXECUTABLE={args.python}", "-DWENDLE_PREFER_CLANG=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", "wendle", "wendle_python"], check=True,
                   stdout=subprocess.DEVNULL)
    environment = dict(os.environ, PYTHONPATH=os.path.join(BUILD, "python"))
    with tempfile.TemporaryDirectory(dir=os.path.join(ROOT, "build")) as directory:
        path, size = make_input(directory, args.corpus, args.megabytes)
        cluster = Cluster(args.python, directory, args.cores, args.scheduler_core, environment)
        try:
            results = {"cluster": [], "program": []}
            for round_ in range(args.runs):
                out = os.path.join(directory, "parts")
                measured = subprocess.run(["taskset", "-c", args.scheduler_core, args.python, "-c", MEASURE,
                                           cluster.address, path, out, str(args.blocksize)], env=environment,
                                          check=True, capture_output=True, text=True)
                results["cluster"].append(json.loads(measured.stdout))
                program_out = os.path.join(directory, "program.txt")
                with open(path, "rb") as source, open(program_out, "wb") as sink:
                    began = time.perf_counter()
                    subprocess.run(["taskset", "-c", args.cores, os.path.join(BUILD, "wendle")], stdin=source,
                                   stdout=sink, stderr=subprocess.DEVNULL, check=True,
                                   env=dict(os.environ, WENDLE_THREADS=str(WORKERS)))
                    results["program"].append(time.perf_counter() - began)
                if round_ == 0:
                    parts = results["cluster"][0]["parts"]
                    joined = os.path.join(directory, "joined.txt")
                    with open(joined, "wb") as sink:
                        for part in parts:
                            with open(part["path"], "rb") as source:
                                shutil.copyfileobj(source, sink, 1 << 20)
                    if not filecmp.cmp(joined, program_out, shallow=False):
                        sys.exit("dask_speed: the parts joined are not the program's output")
                    os.remove(joined)
                shutil.rmtree(out)
                os.remove(program_out)
        finally:
            cluster.stop()

    best = min(results["cluster"], key=lambda run: run["wall"])
    program = min(results["program"])
    Table("Dask against the program's threads",
          f"{size / 1e6:.0f} MB of {os.path.basename(args.corpus)} repeated, file to files on this disk; "
          f"{WORKERS} workers of one thread on the cores `taskset -c {args.cores}`, the scheduler and the "
          f"client on core {args.scheduler_core}, against `WENDLE_THREADS={WORKERS}` on the same cores; "
          f"best of {args.runs}, taking turns; blocks of {args.blocksize >> 20} MiB.",
          ["run", "wall", "MB/s", "time against the program"],
          [["`translate_files`, 4 workers", f"{best['wall']:.2f} s", f"{size / best['wall'] / 1e6:.0f}",
            f"{best['wall'] / program:.1f}×"],
           ["`wendle < file > out`, 4 threads", f"{program:.2f} s", f"{size / program / 1e6:.0f}", "1.0×"]]).print()
    parts = best["parts"]
    busy = {stage: sum(part[stage] for part in parts) for stage in ("reading", "rewriting", "writing")}
    on_each = sum(busy.values()) / WORKERS
    rows = [["start-up: scheduler and workers started, until all 4 are connected (once)", f"{cluster.start_up:.2f} s",
             ""]]
    rows += [[f"{stage} in the tasks", f"{seconds / WORKERS:.2f} s", f"{seconds / WORKERS / best['wall']:.0%}"]
             for stage, seconds in (("reading the input", busy["reading"]), ("the engine", busy["rewriting"]),
                                    ("writing the parts", busy["writing"]))]
    rows.append(["the rest: the size and tidying tasks, scheduling, results to the client, workers waiting",
                 f"{best['wall'] - on_each:.2f} s", f"{(best['wall'] - on_each) / best['wall']:.0%}"])
    Table("Where the cluster's time goes",
          f"The best run above, {len(parts)} tasks: each stage's seconds summed over the tasks and shared by the "
          f"{WORKERS} workers, against the job's wall time of {best['wall']:.2f} s.",
          ["stage", "a worker's share", "of the wall time"], rows).print()


if __name__ == "__main__":
    main()
