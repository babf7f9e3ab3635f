"""wendle.dask on a real cluster: a scheduler and three worker processes
on 127.0.0.1, a file of 100 MB that only an exact split gets right
(awkward_file.py), and its parts joined against what the program writes;
then the same job with a worker killed while it holds a task.

Every process the test starts is stopped by its id when the module's
tests end, failed or not, and every wait is bounded."""

import json
import os
import shutil
import subprocess
import threading
import time

import distributed
import pytest

import wendle
import wendle.dask
from awkward_file import write_awkward_file
from cluster import LocalProcesses
from conftest import program_path
from stop_at_first_block import StopAtFirstBlock

BLOCK = 4 << 20
BLOCKS = 25  # 104,857,600 bytes
BOUND = 180  # seconds, for any one wait on the cluster
WORKERS = ("w0", "w1", "held")


@pytest.fixture(scope="module")
def awkward(tmp_path_factory):
    """The file, and what the program writes for it."""
    folder = tmp_path_factory.mktemp("input")
    path = folder / "awkward.txt"
    write_awkward_file(path, BLOCK, BLOCKS)
    expected = folder / "expected.txt"
    with open(path, "rb") as source, open(expected, "wb") as out:
        subprocess.run([program_path()], stdin=source, stdout=out, stderr=subprocess.DEVNULL, check=True,
                       timeout=BOUND)
    yield path, expected
    shutil.rmtree(folder)


@pytest.fixture(scope="module")
def cluster(tmp_path_factory):
    folder = tmp_path_factory.mktemp("cluster")
    # The workers import the package from the build tree, and the plugin.
    here = os.path.dirname(os.path.abspath(__file__))
    environment = dict(os.environ, PYTHONPATH=os.pathsep.join([os.environ["PYTHONPATH"], here]))
    processes = LocalProcesses(str(folder), environment)
    try:
        processes.start_scheduler(BOUND)
        for name in WORKERS:
            processes.start_worker(name)
        with distributed.Client(processes.address, timeout=BOUND) as client:
            client.wait_for_workers(len(WORKERS), timeout=BOUND)
            yield processes, client
    finally:
        processes.stop()


def same_bytes(parts, expected):
    """Whether the parts joined are the expected file; else where the
    first difference is."""
    with open(expected, "rb") as want:
        offset = 0
        for part in parts:
            with open(part.path, "rb") as got:
                while chunk := got.read(1 << 20):
                    wanted = want.read(len(chunk))
                    if chunk != wanted:
                        at = next((i for i, (a, b) in enumerate(zip(chunk, wanted)) if a != b), len(wanted))
                        return f"the first difference is at byte {offset + at}, in {part.path}"
                    offset += len(chunk)
        rest = len(want.read())
        return f"{rest} bytes of the program's output are missing" if rest else None


def assert_parts_are_the_programs_output(parts, folder, path, expected):
    assert [part.path for part in parts] == [os.path.join(folder, f"part-{n:05d}") for n in range(BLOCKS)]
    # Each part once, nothing half written left beside them.
    assert sorted(os.listdir(folder)) == [os.path.basename(part.path) for part in parts]
    assert [(part.start, part.end) for part in parts] == list(zip([0] + [part.end for part in parts[:-1]],
                                                                  [part.end for part in parts]))
    assert parts[-1].end == os.path.getsize(path)
    assert [os.path.getsize(part.path) for part in parts] == [part.size for part in parts]
    # The block wholly inside the line longer than a block is empty.
    assert any(part.start == part.end for part in parts)
    assert same_bytes(parts, expected) is None


def test_a_split_by_bytes_would_differ(awkward):
    # The file has teeth: each block of bytes respelled as a text of its
    # own, joined, is not the program's output.
    path, expected = awkward
    data = path.read_bytes()
    split = b"".join(wendle.translate(data[at:at + BLOCK]) for at in range(0, len(data), BLOCK))
    assert split != expected.read_bytes()


def test_the_parts_joined_are_what_the_program_writes(cluster, awkward, tmp_path):
    _, client = cluster
    path, expected = awkward
    [parts] = wendle.dask.translate_files([path], tmp_path, client=client, blocksize=BLOCK)
    assert_parts_are_the_programs_output(parts, tmp_path / path.name, path, expected)
    shutil.rmtree(tmp_path / path.name)


class Job(threading.Thread):
    """translate_files on a thread of its own, for the test to act while
    it runs."""

    def __init__(self, *arguments):
        super().__init__(daemon=True)
        self.arguments = arguments
        self.parts = self.error = None
        self.start()

    def run(self):
        try:
            self.parts = wendle.dask.translate_files(*self.arguments)
        except BaseException as error:  # handed to the test's thread
            self.error = error


def wait_for_report(report, job):
    deadline = time.monotonic() + BOUND
    while not os.path.exists(report):
        assert job.is_alive(), f"the job ended before the worker to be killed started a task: {job.error!r}"
        assert time.monotonic() < deadline, "the worker to be killed started no task"
        time.sleep(0.02)
    with open(report, encoding="utf-8") as f:
        return json.load(f)


def test_a_worker_killed_while_it_holds_a_task_loses_no_part_and_doubles_none(cluster, awkward, tmp_path):
    processes, client = cluster
    path, expected = awkward
    report = str(tmp_path / "held.json")
    client.register_worker_plugin(StopAtFirstBlock("held", report), name="stop-at-first-block")
    out = tmp_path / "out"
    job = Job([path], out, client, BLOCK)
    try:
        held = wait_for_report(report, job)
        assert held["pid"] == processes.pid("held")
        assert held["key"].startswith("wendle-part-")
    finally:
        processes.kill("held")
    job.join(BOUND)
    assert not job.is_alive(), "the job did not end once the worker was killed"
    assert job.error is None, repr(job.error)
    [parts] = job.parts
    assert_parts_are_the_programs_output(parts, out / path.name, path, expected)
    assert processes.processes["held"].returncode == -9
    shutil.rmtree(out)
