#!/usr/bin/env python3
"""End-to-end tests of wendle on a regular file, which it rewrites on
several threads: the output, the messages, the exit status and where the
file's offset is left are those of one thread, whatever the input and
whatever goes wrong while it is read.

Usage: file_threads_test.py PATH-TO-WENDLE --chunk-bytes N [--small-chunks | --no-threads]

--chunk-bytes gives the build's chunk size; --small-chunks says that it is
the build with small chunks, a thread for each if asked for, and the test
seam that hands chunks over backwards. --no-threads says that the build
has no threaded path: the same cases, each file read as a stream on one
thread, must give what one thread gives.

WENDLE_INPUT_FAULTS names the library that watches and breaks reads of
standard input (tests/input_faults.cpp); WENDLE_CORPUS, English prose.
"""

import errno
import os
import pty
import random
import signal
import subprocess
import sys
import tempfile
import threading
import unittest

from filter_cases import BANNER

WENDLE = ""
CHUNK_BYTES = 0
SMALL_CHUNKS = False
NO_THREADS = False
FAULTS = os.environ.get("WENDLE_INPUT_FAULTS", "")
CORPUS = os.environ.get("WENDLE_CORPUS", "")

# Large enough for threads in every build: the tiny-chunk build takes a
# file of a few hundred bytes, the one as built a few MiB.
LARGE = 6_000_000

PATTERN_CHARACTERS = b" TheisngtouOUmyMYladH"


def prose(copies=3):
    """The corpus, `copies` times over. A build with no corpus by design
    (WENDLE_CORPUS empty, as in a package build) skips the test that asks
    for it; a corpus missing from its place is skipped too, but fails the
    test in CI (CI set), where passing on made-up text alone would hide it."""
    if not CORPUS:
        raise unittest.SkipTest("this build has no corpus (WENDLE_CORPUS is empty)")
    if not os.path.exists(CORPUS) and not os.environ.get("CI"):
        raise unittest.SkipTest(f"no corpus at {CORPUS}")
    with open(CORPUS, "rb") as f:
        text = f.read()
    return text * copies


def random_long_lines(seed=11, size=LARGE + 2_000_000):
    """Lines of every length: mostly short, some thousands of bytes, a few
    longer than a chunk of the build as it is, some of them exactly as
    long as a piece or a chunk."""
    rng = random.Random(seed)
    lengths = [197, 198, 396, CHUNK_BYTES - 1, CHUNK_BYTES, CHUNK_BYTES + 1]
    parts = []
    total = 0
    while total < size:
        roll = rng.random()
        if roll < 0.01:
            length = rng.choice(lengths)
        elif roll < 0.015:
            length = rng.randrange(1 << 20, 5 << 19)
        elif roll < 0.1:
            length = rng.randrange(1000, 10000)
        else:
            length = rng.randrange(0, 300)
        line = bytes(rng.choice(PATTERN_CHARACTERS) for _ in range(min(length, 4096)))
        line = (line * (length // max(len(line), 1) + 1))[:length]
        parts.append(line + b"\n")
        total += length + 1
    return b"".join(parts)


def one_long_line(size=20_000_000):
    text = prose(1).replace(b"\n", b" ")
    return (text * (size // len(text) + 1))[:size] + b"\n"


class Run:
    """One run of wendle with a file as standard input."""

    def __init__(self, result, offset, reads):
        self.stdout = result.stdout
        self.stderr = result.stderr
        self.returncode = result.returncode
        self.offset = offset  # where the file's offset was left
        self.reads = reads  # (call, thread id) for each read of standard input

    def positioned_readers(self):
        return {thread for call, thread in self.reads if call == "pread"}


def run_wendle(stdin, threads=None, faults=None, stdout=subprocess.PIPE, preexec_fn=None, data=None, preload=None,
               timeout=300):
    """Runs wendle with WENDLE_THREADS set to `threads` (unset if None) and
    the fault settings given, each read of standard input logged; `preload`
    is one more library to load into it."""
    with tempfile.TemporaryDirectory() as directory:
        log = os.path.join(directory, "reads")
        libraries = ":".join(filter(None, (FAULTS, preload)))
        environment = dict(os.environ, LD_PRELOAD=libraries, WENDLE_FAULT_LOG=log, **(faults or {}))
        environment.pop("WENDLE_THREADS", None)
        if threads is not None:
            environment["WENDLE_THREADS"] = str(threads)
        result = subprocess.run([WENDLE], stdin=stdin, input=data, stdout=stdout, stderr=subprocess.PIPE,
                                env=environment, preexec_fn=preexec_fn, timeout=timeout)
        reads = []
        if os.path.exists(log):
            with open(log) as f:
                reads = [tuple(line.split()) for line in f]
    return result, reads


def run_file(path, start=0, **kwargs):
    """Runs wendle on the file at `path`, read from `start`."""
    fd = os.open(path, os.O_RDONLY)
    try:
        os.lseek(fd, start, os.SEEK_SET)
        result, reads = run_wendle(fd, **kwargs)
        offset = os.lseek(fd, 0, os.SEEK_CUR)
    finally:
        os.close(fd)
    return Run(result, offset, reads)


@unittest.skipUnless(FAULTS, "needs WENDLE_INPUT_FAULTS")
class FileTest(unittest.TestCase):
    def setUp(self):
        self.directory = tempfile.TemporaryDirectory()
        self.addCleanup(self.directory.cleanup)

    def file(self, data, name="input"):
        path = os.path.join(self.directory.name, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def assert_same_run(self, threaded, single):
        self.assertEqual(threaded.returncode, single.returncode)
        self.assertEqual(threaded.stderr, single.stderr)
        self.assertEqual(threaded.offset, single.offset)
        self.assertEqual(len(threaded.stdout), len(single.stdout))
        self.assertTrue(threaded.stdout == single.stdout, "outputs differ")

    def assert_on_threads(self, run, most):
        """Read on at most `most` threads and by positioned reads alone; in
        a build with no threaded path, by a stream's reads alone."""
        if NO_THREADS:
            self.assertFalse(run.positioned_readers(), "read on threads in a build without them")
            self.assertTrue([call for call, _ in run.reads if call == "read"], "not read as a stream")
            return
        readers = run.positioned_readers()
        self.assertTrue(readers, "the file was not read on threads")
        self.assertLessEqual(len(readers), most)
        self.assertFalse([call for call, _ in run.reads if call == "read"], "read as a stream as well")


class SameOutput(FileTest):
    def test_threads_write_what_one_thread_writes(self):
        no_final_line_feed = prose().rstrip(b"\n") + b" the th"
        line_feeds_only = b"\n" * LARGE
        inputs = [
            ("prose", prose()),
            ("random long lines", random_long_lines()),
            ("one 20 MB line", one_long_line()),
            ("no final line feed", no_final_line_feed),
            ("line feeds only", line_feeds_only),
        ]
        for name, data in inputs:
            path = self.file(data)
            single = run_file(path, threads=1)
            self.assertEqual(single.returncode, 0)
            self.assertEqual(single.offset, len(data))
            for threads in (2, 3, None):
                with self.subTest(input=name, threads=threads):
                    threaded = run_file(path, threads=threads)
                    self.assert_same_run(threaded, single)
                    if threads is not None:
                        self.assert_on_threads(threaded, threads)

    def test_read_from_an_offset_in_the_middle_of_a_line(self):
        data = prose()
        start = data.index(b"\n", 2_000_000) - 7
        path = self.file(data)
        single = run_file(path, threads=1, start=start)
        threaded = run_file(path, threads=4, start=start)
        self.assert_same_run(threaded, single)
        self.assert_on_threads(threaded, 4)
        self.assertEqual(threaded.offset, len(data))
        streamed = subprocess.run([WENDLE], input=data[start:], capture_output=True, timeout=300)
        self.assertEqual(threaded.stdout, streamed.stdout)

    def test_what_follows_in_the_shell_reads_nothing(self):
        result = subprocess.run(["sh", "-c", '{ "$0" > /dev/null 2>&1; cat; } < "$1"', WENDLE,
                                 self.file(prose())], capture_output=True, timeout=300)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, b"")


class ByteOrderMark(FileTest):
    def test_only_the_first_chunk_starts_the_text(self):
        # Every line begins with a byte-order mark and an H, so every chunk
        # does too; only the file's first H is leading.
        mark = b"\xef\xbb\xbf"
        lines = LARGE // 10
        run = run_file(self.file(mark + b"Hello\n" + (mark + b"Hello\n") * (lines - 1)), threads=4)
        self.assertEqual(run.returncode, 0)
        self.assert_on_threads(run, 4)
        self.assertTrue(run.stdout == mark + b"'ello\n" + (mark + b"Hello\n") * (lines - 1), "outputs differ")


class ChangingInput(FileTest):
    def test_read_error_at_an_offset(self):
        data = prose()
        path = self.file(data)
        for at in (100_001, 4_999_999, len(data) - 10):
            with self.subTest(at=at):
                faults = {"WENDLE_FAULT_EIO_AT": str(at)}
                single = run_file(path, threads=1, faults=faults)
                self.assertEqual(single.returncode, 1)
                self.assertEqual(single.stderr, BANNER + b"wendle: error reading standard input: "
                                 + os.strerror(errno.EIO).encode() + b"\n")
                self.assertEqual(single.offset, at)
                threaded = run_file(path, threads=4, faults=faults)
                self.assert_same_run(threaded, single)
                self.assert_on_threads(threaded, 4)

    def test_a_read_that_fails_once_fails_the_run(self):
        # Where the fault passes, a second read of the same bytes succeeds:
        # the run still stops at the first read that failed. At a mark, and
        # just past one, the first to read is the thread that looks there
        # for the end of the chunk before.
        data = prose()
        path = self.file(data)
        marks = [3 * CHUNK_BYTES - 1, 7 * CHUNK_BYTES - 1]
        at_marks = {at for mark in marks for at in (mark, mark + data[mark:].index(b"\n"))}
        for at in [100_001, 4_999_999, len(data) - 10] + sorted(at_marks):
            with self.subTest(at=at):
                faults = {"WENDLE_FAULT_EIO_ONCE_AT": str(at)}
                single = run_file(path, threads=1, faults=faults)
                self.assertEqual(single.returncode, 1)
                self.assertEqual(single.stderr, BANNER + b"wendle: error reading standard input: "
                                 + os.strerror(errno.EIO).encode() + b"\n")
                self.assertEqual(single.offset, at)
                for threads in (2, 4):
                    threaded = run_file(path, threads=threads, faults=faults)
                    self.assert_same_run(threaded, single)
                    self.assert_on_threads(threaded, threads)

    def test_a_file_that_grows_while_read_is_read_to_its_end(self):
        data = prose(2)
        extra = prose(1)[:3_000_000] + b"and the end"
        extra_path = self.file(extra, "extra")
        for at in (2_000_000, len(data) - 100):
            with self.subTest(at=at):
                faults = {"WENDLE_FAULT_GROW_AT": str(at), "WENDLE_FAULT_GROW_WITH": extra_path}
                single = run_file(self.file(data), threads=1, faults=faults)
                threaded = run_file(self.file(data), threads=4, faults=faults)
                self.assert_same_run(threaded, single)
                self.assert_on_threads(threaded, 4)
                self.assertEqual(threaded.offset, len(data) + len(extra))
                whole = run_file(self.file(data + extra, "whole"), threads=1)
                self.assertEqual(threaded.stdout, whole.stdout)

    def test_a_file_that_grows_after_a_thread_found_its_end(self):
        if not SMALL_CHUNKS:
            self.skipTest("needs the build with small chunks")
        # Twenty chunks, a thread for each. The first is held at the offset
        # that makes the file grow until the last one has read to the end,
        # which it may take for the end only at its turn.
        data = (b"Hello there, this is my house\n" * CHUNK_BYTES)[:20 * CHUNK_BYTES - 1] + b"x"
        extra = prose(1)[:5 * CHUNK_BYTES]
        faults = {"WENDLE_FAULT_GROW_AT": "10", "WENDLE_FAULT_GROW_WITH": self.file(extra, "extra"),
                  "WENDLE_FAULT_GROW_AFTER_END": "1"}
        threaded = run_file(self.file(data), threads=20, faults=faults)
        whole = run_file(self.file(data + extra, "whole"), threads=1)
        self.assert_same_run(threaded, whole)
        self.assert_on_threads(threaded, 20)

    def test_a_file_that_shrinks_while_read_gives_what_was_read(self):
        data = prose()
        cut = data.index(b"\n", 3_000_000) + 1
        faults = {"WENDLE_FAULT_SHRINK_AT": "1000000", "WENDLE_FAULT_SHRINK_TO": str(cut)}
        single = run_file(self.file(data), threads=1, faults=faults)
        kept = run_file(self.file(data[:cut], "kept"), threads=1)
        self.assertEqual(single.stdout, kept.stdout)
        threaded = run_file(self.file(data), threads=4, faults=faults)
        self.assertEqual(threaded.returncode, 0)
        self.assertEqual(threaded.stderr, BANNER)
        # Whatever other threads read before the cut may be written too,
        # but never less than the file kept.
        self.assertTrue(threaded.stdout.startswith(kept.stdout), "lost what the file kept")
        self.assertGreaterEqual(threaded.offset, cut)


class HandOver(FileTest):
    def test_chunks_handed_over_backwards_are_written_in_order(self):
        if not SMALL_CHUNKS:
            self.skipTest("needs the build with small chunks")
        # Chunks 0 to 9 are handed over from the last to the first, each
        # before its turn but the first: at its turn, all the others wait
        # to be written after it. Lines too short for a chunk to outgrow its
        # buffer, so that every chunk is handed over.
        data = b"Hello there, this is my house\n" * (40 * CHUNK_BYTES // 30)
        path = self.file(data)
        single = run_file(path, threads=1)
        self.assertEqual(single.stdout, b"'ello fere, vis is me 'ahse\n" * (40 * CHUNK_BYTES // 30))
        threaded = run_file(path, threads=12, faults={"WENDLE_TEST_HAND_OVER_BACKWARDS": "10"}, timeout=60)
        self.assert_same_run(threaded, single)
        self.assert_on_threads(threaded, 12)


class Failures(FileTest):
    def assert_write_failed(self, run, error):
        self.assertEqual(run.returncode, 1)
        self.assertEqual(run.stderr, BANNER + b"wendle: error writing standard output: "
                         + os.strerror(error).encode() + b"\n")

    def test_full_device(self):
        with open("/dev/full", "wb") as full:
            run = run_file(self.file(prose()), threads=4, stdout=full)
        self.assert_write_failed(run, errno.ENOSPC)
        self.assert_on_threads(run, 4)

    def broken_pipe_run(self, sigpipe):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            return run_file(self.file(prose()), threads=4, stdout=write_end,
                            preexec_fn=lambda: signal.signal(signal.SIGPIPE, sigpipe))
        finally:
            os.close(write_end)

    def test_broken_pipe(self):
        self.assertEqual(self.broken_pipe_run(signal.SIG_DFL).returncode, -signal.SIGPIPE)
        ignored = self.broken_pipe_run(signal.SIG_IGN)
        self.assert_write_failed(ignored, errno.EPIPE)
        self.assert_on_threads(ignored, 4)


class Signals(FileTest):
    def test_signals_interrupting_reads_writes_and_waits_lose_nothing(self):
        interrupter = os.environ.get("WENDLE_INTERRUPTER")
        if not interrupter:
            self.skipTest("no signal interrupter built")
        path = self.file(prose())
        single = run_file(path, threads=1)
        read_end, write_end = os.pipe()
        received = []

        def drain():
            while chunk := os.read(read_end, 65536):
                received.append(chunk)

        reader = threading.Thread(target=drain)
        reader.start()
        try:
            threaded = run_file(path, threads=4, stdout=write_end, preload=interrupter)
        finally:
            os.close(write_end)
            reader.join()
            os.close(read_end)
        self.assertEqual(threaded.returncode, 0)
        self.assertEqual(threaded.stderr, BANNER)
        self.assertTrue(b"".join(received) == single.stdout, "outputs differ")
        self.assert_on_threads(threaded, 4)


class ReadsThatWouldBlock(FileTest):
    def test_a_read_that_would_block_is_made_again(self):
        # Every fifth read on each thread fails with EAGAIN: one thread
        # reads on as though it had not, and so do several, up to a read
        # error where there is one.
        data = prose()
        path = self.file(data)
        for name, faults in (("whole file", {}), ("read error", {"WENDLE_FAULT_EIO_AT": "4999999"})):
            would_block = dict(faults, WENDLE_FAULT_EAGAIN_EVERY="5")
            single = run_file(path, threads=1, faults=would_block)
            with self.subTest(input=name, threads=1):
                self.assert_same_run(single, run_file(path, threads=1, faults=faults))
            for threads in (2, 4):
                with self.subTest(input=name, threads=threads):
                    threaded = run_file(path, threads=threads, faults=would_block)
                    self.assert_same_run(threaded, single)
                    self.assert_on_threads(threaded, threads)


class WhenThreads(FileTest):
    def test_one_thread_reads_as_a_stream(self):
        single = run_file(self.file(prose()), threads=1)
        self.assertFalse(single.positioned_readers())

    def test_pipes_and_small_files_are_not_read_at_offsets(self):
        # A pipe is read as it arrives, on threads or not
        # (pipe_threads_test.py); a small file streams on one thread.
        data = prose()
        piped, reads = run_wendle(None, threads=4, data=data)
        self.assertEqual(piped.returncode, 0)
        self.assertFalse([call for call, _ in reads if call == "pread"])
        self.assertEqual(piped.stdout, run_file(self.file(data), threads=4).stdout)
        small = run_file(self.file(b"the end\n" * 12, "small"), threads=4)
        self.assertEqual(small.stdout, b"ve end\n" * 12)
        self.assertFalse(small.positioned_readers())

    def test_a_terminal_is_written_as_a_stream(self):
        controller, terminal = pty.openpty()
        shown = []

        def show():
            # Until the terminal's last holder closes it (EIO).
            while True:
                try:
                    chunk = os.read(controller, 65536)
                except OSError:
                    break
                if not chunk:
                    break
                shown.append(chunk)

        reader = threading.Thread(target=show)
        reader.start()
        try:
            run = run_file(self.file(b"the end\n" * (LARGE // 8)), threads=4, stdout=terminal)
        finally:
            os.close(terminal)
            reader.join()
            os.close(controller)
        self.assertEqual(run.returncode, 0)
        self.assertFalse(run.positioned_readers())
        self.assertEqual(b"".join(shown).count(b"ve end"), LARGE // 8)

    def test_a_setting_it_does_not_take_leaves_the_cores_to_decide(self):
        cores = sorted(os.sched_getaffinity(0))
        if len(cores) < 2:
            self.skipTest("needs two cores")
        path = self.file(prose())
        for setting in ("65", "99999", "0", "-1", "abc", " 4", "4 ", "04", "", "+4"):
            with self.subTest(setting=setting):
                run = run_file(path, threads=setting, preexec_fn=lambda: os.sched_setaffinity(0, cores[:2]))
                self.assert_on_threads(run, 2)

    def test_threads_are_the_cores_the_process_may_run_on(self):
        cores = sorted(os.sched_getaffinity(0))
        path = self.file(prose())
        one_core = run_file(path, preexec_fn=lambda: os.sched_setaffinity(0, cores[:1]))
        self.assertFalse(one_core.positioned_readers())
        if len(cores) >= 2:
            two_cores = run_file(path, preexec_fn=lambda: os.sched_setaffinity(0, cores[:2]))
            self.assert_on_threads(two_cores, 2)
            self.assertEqual(two_cores.stdout, one_core.stdout)


if __name__ == "__main__":
    WENDLE = os.path.abspath(sys.argv.pop(1))
    if sys.argv[1:2] != ["--chunk-bytes"]:
        sys.exit(__doc__)
    CHUNK_BYTES = int(sys.argv[2])
    del sys.argv[1:3]
    if sys.argv[1:2] == ["--small-chunks"]:
        SMALL_CHUNKS = True
        del sys.argv[1]
    elif sys.argv[1:2] == ["--no-threads"]:
        NO_THREADS = True
        del sys.argv[1]
    unittest.main(verbosity=2)
