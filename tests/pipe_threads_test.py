#!/usr/bin/env python3
"""End-to-end tests of wendle on a pipe, which it rewrites on several
threads: cut into blocks as it arrives, each block rewritten by one thread
and written in turn. The output, the messages and the exit status are
those of one thread, whatever the input and whatever goes wrong.

Usage: pipe_threads_test.py PATH-TO-WENDLE [--backwards-hand-over | --no-threads]

--backwards-hand-over says that the build hands its first blocks over in
the opposite order of their own when WENDLE_TEST_HAND_OVER_BACKWARDS asks
(tests/backwards_hand_over.cpp), so that blocks are finished out of order
and wait in flight for the first. --no-threads says that the build has no
threaded path: every case must give what one thread gives, read on the
main thread alone.

WENDLE_INPUT_FAULTS names the library that logs each read of standard
input with the thread that made it (tests/input_faults.cpp), WENDLE_IO_FAULTS
the one that makes reads and writes fail (tests/io_faults.cpp),
WENDLE_INTERRUPTER the one that cuts calls short with signals
(tests/interrupting_signals.cpp); WENDLE_CORPUS, English prose.
"""

import errno
import fcntl
import os
import pty
import random
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import threading
import unittest

from filter_cases import BANNER
from process_state import wait_until_blocked_in

WENDLE = ""
BACKWARDS = False
NO_THREADS = False
INPUT_FAULTS = os.environ.get("WENDLE_INPUT_FAULTS", "")
IO_FAULTS = os.environ.get("WENDLE_IO_FAULTS", "")
INTERRUPTER = os.environ.get("WENDLE_INTERRUPTER", "")
CORPUS = os.environ.get("WENDLE_CORPUS", "")

PATIENCE = 120

# Blocks 0 to 9 handed over from the last to the first: each block kept
# back holds an output buffer, so 11 of them are needed (three a thread),
# and a read error or the end of the input must come after block 10. A
# block is at most 128 KiB.
BLOCK = 128 << 10
HELD_BACK = 10
PAST_THE_HELD_BLOCKS = (HELD_BACK + 1) * BLOCK

EPIPE_MESSAGE = b"wendle: error writing standard output: " + os.strerror(errno.EPIPE).encode() + b"\n"
EIO_MESSAGE = b"wendle: error reading standard input: " + os.strerror(errno.EIO).encode() + b"\n"
ENOSPC_MESSAGE = b"wendle: error writing standard output: " + os.strerror(errno.ENOSPC).encode() + b"\n"


def prose(size=3_000_000):
    with open(CORPUS, "rb") as f:
        text = f.read()
    return (text * (size // len(text) + 1))[:size]


def random_lines(seed=5, size=3_000_000):
    """Lines of every length, most short, some longer than a piece, a few
    longer than a block, so that every way a block is cut is taken."""
    rng = random.Random(seed)
    words = [b"the", b"Hello", b"house", b"this", b"my", b"lady", b"thing", b"lost", b"\xe2\x80\x94"]
    parts, total = [], 0
    while total < size:
        roll = rng.random()
        length = (rng.randrange(100_000, 300_000) if roll < 0.003 else rng.randrange(198, 20_000) if roll < 0.1
                  else rng.randrange(0, 120))
        line = b" ".join(rng.choice(words) for _ in range(length // 4 + 1))[:length]
        parts.append(line + b"\n")
        total += length + 1
    return b"".join(parts)


class Run:
    def __init__(self, process, stdout, stderr, reads):
        self.pid = process.pid
        self.returncode = process.returncode
        self.stdout = stdout
        self.stderr = stderr
        self.readers = {thread for call, thread in reads if call == "read"}
        self.threads_started = sum(1 for call, _ in reads if call == "thread")


def run_piped(data, threads, settings=None, stdout=subprocess.PIPE, preexec_fn=None, preload=(), hold_open=False):
    """Runs wendle with `data` written into a pipe on its standard input, by
    a thread of this process, and WENDLE_THREADS set to `threads`; each read
    of standard input logged. With `hold_open` the pipe stays open after
    the data, as a producer's that has nothing more to say yet, until
    wendle ends."""
    with tempfile.TemporaryDirectory() as directory:
        log = os.path.join(directory, "reads")
        environment = dict(os.environ, LD_PRELOAD=":".join([*preload, INPUT_FAULTS]), WENDLE_FAULT_LOG=log,
                           WENDLE_THREADS=str(threads), **(settings or {}))
        process = subprocess.Popen([WENDLE], stdin=subprocess.PIPE, stdout=stdout, stderr=subprocess.PIPE,
                                   env=environment, preexec_fn=preexec_fn)
        ended = threading.Event()

        def produce():
            try:
                process.stdin.write(data)
                process.stdin.flush()
                if hold_open:
                    ended.wait(PATIENCE)
            except BrokenPipeError:
                pass
            finally:
                try:
                    process.stdin.close()
                except BrokenPipeError:
                    pass

        producer = threading.Thread(target=produce)
        producer.start()
        errors = []
        collector = threading.Thread(target=lambda: errors.append(process.stderr.read()))
        collector.start()
        out = process.stdout.read() if stdout == subprocess.PIPE else b""
        process.wait(timeout=PATIENCE)
        ended.set()
        producer.join()
        collector.join()
        process.stderr.close()
        if process.stdout is not None:
            process.stdout.close()
        reads = []
        if os.path.exists(log):
            with open(log) as f:
                reads = [tuple(line.split()) for line in f]
    return Run(process, out, errors[0], reads)


@unittest.skipUnless(INPUT_FAULTS and IO_FAULTS and INTERRUPTER and CORPUS,
                     "needs WENDLE_INPUT_FAULTS, WENDLE_IO_FAULTS, WENDLE_INTERRUPTER and WENDLE_CORPUS")
class PipeTest(unittest.TestCase):
    def assert_same_run(self, threaded, single):
        self.assertEqual(threaded.returncode, single.returncode)
        self.assertEqual(threaded.stderr, single.stderr)
        self.assertEqual(len(threaded.stdout), len(single.stdout))
        self.assertTrue(threaded.stdout == single.stdout, "outputs differ")

    def assert_on_threads(self, run, most):
        """Read by at most `most` threads, the main thread first among them;
        in a build without the threaded path, by the main thread alone."""
        if NO_THREADS:
            self.assertEqual(run.readers, {str(run.pid)})
            self.assertEqual(run.threads_started, 0)
            return
        self.assertIn(str(run.pid), run.readers)
        self.assertLessEqual(len(run.readers), most)
        self.assertLess(run.threads_started, most)

    def held_back(self):
        """The settings and thread count that have the first blocks handed
        over backwards, in the build that can."""
        return ({"WENDLE_TEST_HAND_OVER_BACKWARDS": str(HELD_BACK)}, 12) if BACKWARDS else ({}, 12)


class SameOutput(PipeTest):
    def test_threads_write_what_one_thread_writes(self):
        mark = b"\xef\xbb\xbf"
        inputs = [
            ("prose", prose()),
            ("lines of every length", random_lines()),
            ("one 1 MB line", prose(1_000_000).replace(b"\n", b" ")),
            ("no final line feed", prose(1_000_000) + b"the th"),
            ("line feeds only", b"\n" * 1_000_000),
            # Only the first H is leading: a mark in the middle is three
            # ordinary bytes, whichever block it begins.
            ("a mark and an H on every line", (mark + b"Hello there\n") * 100_000),
        ]
        for name, data in inputs:
            single = run_piped(data, 1)
            self.assertEqual((single.returncode, single.stderr), (0, BANNER))
            self.assertEqual(single.readers, {str(single.pid)}, "one thread reads on the main thread")
            for threads in (2, 12):
                with self.subTest(input=name, threads=threads):
                    threaded = run_piped(data, threads)
                    self.assert_same_run(threaded, single)
                    self.assert_on_threads(threaded, threads)


class HandOver(PipeTest):
    def test_blocks_finished_out_of_order_are_written_in_order(self):
        if not BACKWARDS:
            self.skipTest("needs the build that hands blocks over backwards")
        # Blocks 0 to 9 are kept back until block 10 has been handed over,
        # then handed over from the last to the first: the first, at its
        # turn, finds ten blocks waiting after it.
        data = b"Hello there, this is my house\n" * (2 * PAST_THE_HELD_BLOCKS // 30)
        single = run_piped(data, 1)
        settings, threads = self.held_back()
        threaded = run_piped(data, threads, settings)
        self.assert_same_run(threaded, single)
        self.assert_on_threads(threaded, threads)


class ReadError(PipeTest):
    def test_read_error_after_blocks_keeps_what_was_read(self):
        # Standard input gives the first bytes, then fails with EIO: in the
        # middle of a line, and right after one; with blocks in flight,
        # handed over backwards, in the build that can.
        data = prose()
        at_line_end = data.index(b"\n", PAST_THE_HELD_BLOCKS + 100_000) + 1
        for readable in (PAST_THE_HELD_BLOCKS + 54_321, at_line_end):
            failing = {"WENDLE_READ_FAILS_AFTER": str(readable)}
            single = run_piped(data, 1, failing, preload=(IO_FAULTS,))
            self.assertEqual(single.returncode, 1)
            self.assertEqual(single.stderr, BANNER + EIO_MESSAGE)
            self.assertTrue(single.stdout == run_piped(data[:readable], 1).stdout, "lost what was read")
            settings, most = self.held_back()
            for threads, extra in ((2, {}), (most, settings)):
                with self.subTest(readable=readable, threads=threads, held_back=bool(extra)):
                    threaded = run_piped(data, threads, dict(failing, **extra), preload=(IO_FAULTS,))
                    self.assert_same_run(threaded, single)
                    self.assert_on_threads(threaded, threads)


class GivenOutput(PipeTest):
    """Into a pipe, a block's output is given to the pipe with vmsplice, not
    copied: the bytes are the same as a write's, however that call goes,
    and the buffer they were in is rewritten into while the pipe still
    holds them unread."""

    def test_output_is_the_same_however_the_giving_goes(self):
        data = prose()
        single = run_piped(data, 1)
        for threads in (2, 12):
            with self.subTest(case="refused, and written instead", threads=threads):
                threaded = run_piped(data, threads, {"WENDLE_VMSPLICE_REFUSED": "1"}, preload=(IO_FAULTS,))
                self.assert_same_run(threaded, single)
            with self.subTest(case="cut short by signals", threads=threads), \
                    tempfile.TemporaryDirectory() as directory:
                report = os.path.join(directory, "interruptions")
                threaded = run_piped(data, threads, {"WENDLE_INTERRUPTIONS": report}, preload=(INTERRUPTER,))
                self.assert_same_run(threaded, single)
                with open(report) as f:
                    words = f.read().split()
                interrupted = dict(zip(words[::2], map(int, words[1::2])))
                if not NO_THREADS:
                    self.assertGreater(interrupted["vmsplice"], 0)

    def test_a_pipe_that_takes_nothing_is_a_full_device(self):
        for threads in (1, 2, 12):
            with self.subTest(threads=threads):
                run = run_piped(prose(), threads, {"WENDLE_WRITE_RETURNS_ZERO": "1"}, preload=(IO_FAULTS,))
                self.assertEqual((run.returncode, run.stderr, run.stdout), (1, BANNER + ENOSPC_MESSAGE, b""))


class ConsumerGone(PipeTest):
    """A reader that goes away while blocks are in flight: the run ends as
    one thread's does, killed by SIGPIPE or, where that is ignored, with
    the failed write reported, though the producer has nothing more to say
    and keeps the pipe open."""

    def consumer_run(self, sigpipe, read_first, threads, settings):
        read_end, write_end = os.pipe()
        received = []

        def consume():
            while len(b"".join(received)) < read_first:
                chunk = os.read(read_end, 65536)
                if not chunk:
                    break
                received.append(chunk)
            os.close(read_end)

        if read_first == 0:
            os.close(read_end)
        else:
            consumer = threading.Thread(target=consume)
            consumer.start()
        try:
            run = run_piped(prose(4_000_000), threads, settings, stdout=write_end, hold_open=True,
                            preexec_fn=lambda: signal.signal(signal.SIGPIPE, sigpipe))
        finally:
            os.close(write_end)
        if read_first != 0:
            consumer.join()
        return run, b"".join(received)

    def test_a_consumer_that_closes_ends_the_run(self):
        expected = run_piped(prose(4_000_000), 1).stdout
        settings, most = self.held_back()
        for sigpipe, status, message in ((signal.SIG_DFL, -signal.SIGPIPE, b""),
                                         (signal.SIG_IGN, 1, EPIPE_MESSAGE)):
            for read_first in (0, 65536):
                for threads, extra in ((1, {}), (2, {}), (most, settings)):
                    with self.subTest(sigpipe=sigpipe, read_first=read_first, threads=threads,
                                      held_back=bool(extra)):
                        run, received = self.consumer_run(sigpipe, read_first, threads, extra)
                        self.assertEqual(run.returncode, status)
                        self.assertEqual(run.stderr, BANNER + message)
                        self.assertGreaterEqual(len(received), read_first)
                        self.assertTrue(expected.startswith(received), "wrote what one thread would not")

    def test_a_consumer_that_goes_while_input_is_awaited_ends_the_run(self):
        # All the input is in its pipe before wendle starts, and the pipe is
        # held open: a producer with nothing more to say yet. Standard output
        # is a socket with little room, whose consumer takes the output of
        # the first four blocks and then no more: so the first thread,
        # reading four full blocks in a row with more waiting, has started
        # another, and wendle has read all there is and waits for more (on
        # threads, in poll) while a write waits for room (in write). Then
        # the consumer goes: the failed write ends the run at once, the wait
        # for input with it.
        for sigpipe, status, message in ((signal.SIG_DFL, -signal.SIGPIPE, b""),
                                         (signal.SIG_IGN, 1, EPIPE_MESSAGE)):
            for threads in (1, 2, 12):
                with self.subTest(sigpipe=sigpipe, threads=threads):
                    read_end, write_end = os.pipe()
                    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 1 << 20)
                    # Less than the pipe holds: eight blocks, nearly, whose
                    # output the output buffers of two threads hold, all but
                    # the four blocks taken.
                    data = prose(fcntl.fcntl(write_end, fcntl.F_GETPIPE_SZ) - 4096)
                    taken = len(run_piped(data[:4 * BLOCK], 1).stdout)
                    os.write(write_end, data)
                    consumer, output = socket.socketpair()
                    output.setsockopt(socket.SOL_SOCKET, socket.SO_SNDBUF, 4096)
                    consumer.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
                    process = subprocess.Popen([WENDLE], stdin=read_end, stdout=output.fileno(),
                                               stderr=subprocess.PIPE, env=dict(os.environ, WENDLE_THREADS=str(threads)),
                                               preexec_fn=lambda s=sigpipe: signal.signal(signal.SIGPIPE, s))
                    os.close(read_end)
                    output.close()
                    received = []

                    def take(wanted=taken):
                        while wanted > 0:
                            chunk = consumer.recv(min(wanted, 65536))
                            if not chunk:
                                break
                            received.append(chunk)
                            wanted -= len(chunk)

                    taker = threading.Thread(target=take, daemon=True)
                    taker.start()
                    try:
                        taker.join(PATIENCE)
                        self.assertEqual(sum(map(len, received)), taken)
                        wait_until_blocked_in(process, ("write",), patience=PATIENCE)
                        if threads > 1 and not NO_THREADS:
                            wait_until_blocked_in(process, ("poll", "ppoll"), patience=PATIENCE)
                        consumer.close()
                        errors = process.stderr.read()
                        process.stderr.close()
                        self.assertEqual(process.wait(timeout=PATIENCE), status)
                    finally:
                        os.close(write_end)
                    self.assertEqual(errors, BANNER + message)


def quiet_terminal():
    """A terminal that does not echo what is typed: (controller, terminal)."""
    controller, terminal = pty.openpty()
    attributes = termios.tcgetattr(terminal)
    attributes[3] &= ~termios.ECHO
    termios.tcsetattr(terminal, termios.TCSANOW, attributes)
    return controller, terminal


def read_terminal(controller):
    """What the terminal shows until its last holder closes it (EIO)."""
    shown = []
    while True:
        try:
            chunk = os.read(controller, 65536)
        except OSError:
            break
        if not chunk:
            break
        shown.append(chunk)
    return b"".join(shown)


class WhenThreads(PipeTest):
    def filled_pipe_run(self, threads):
        """A run on a pipe filled before wendle starts, its writer gone:
        every read but the last takes a whole block and leaves input
        waiting."""
        read_end, write_end = os.pipe()
        fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 1 << 20)
        data = prose(fcntl.fcntl(write_end, fcntl.F_GETPIPE_SZ))
        os.write(write_end, data)
        os.close(write_end)
        with tempfile.TemporaryDirectory() as directory:
            log = os.path.join(directory, "reads")
            result = subprocess.run([WENDLE], stdin=read_end, capture_output=True, timeout=PATIENCE,
                                    env=dict(os.environ, LD_PRELOAD=INPUT_FAULTS, WENDLE_FAULT_LOG=log,
                                             WENDLE_THREADS=str(threads)))
            os.close(read_end)
            with open(log) as f:
                started = sum(1 for line in f if line.startswith("thread "))
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout == run_piped(data, 1).stdout, "outputs differ")
        return started

    def test_threads_start_only_as_input_comes_faster(self):
        # Blocks read one after another with input left waiting, and no
        # other thread to take it, start a thread (four in a row do, of the
        # eight blocks the pipe holds); a run on one thread starts none, and
        # neither does input that a read takes whole: a few lines, or a
        # producer that writes a line only once the last has come out.
        started = self.filled_pipe_run(12)
        if NO_THREADS:
            self.assertEqual(started, 0)
        else:
            self.assertGreaterEqual(started, 1)
            self.assertLessEqual(started, 11)
        self.assertEqual(self.filled_pipe_run(1), 0)
        self.assertEqual(run_piped(b"the house\n" * 10, 12).threads_started, 0)
        with tempfile.TemporaryDirectory() as directory:
            log = os.path.join(directory, "reads")
            process = subprocess.Popen([WENDLE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL,
                                       env=dict(os.environ, LD_PRELOAD=INPUT_FAULTS, WENDLE_FAULT_LOG=log,
                                                WENDLE_THREADS="12"))
            for line in range(100):
                process.stdin.write(b"the house %d\n" % line)
                process.stdin.flush()
                self.assertEqual(process.stdout.readline(), b"ve 'ahse %d\n" % line)
            process.stdin.close()
            self.assertEqual(process.stdout.read(), b"")
            process.stdout.close()
            self.assertEqual(process.wait(timeout=PATIENCE), 0)
            with open(log) as f:
                self.assertFalse([line for line in f if line.startswith("thread ")])

    def test_a_terminal_on_either_end_is_streamed_on_one_thread(self):
        # Typed at a terminal, each line is read as typed, and a terminal
        # shows each line as it is rewritten: today's streaming on one
        # thread, whatever WENDLE_THREADS says.
        with self.subTest(end="output"):
            controller, terminal = quiet_terminal()
            shown = []
            reader = threading.Thread(target=lambda: shown.append(read_terminal(controller)))
            reader.start()
            try:
                run = run_piped(b"the house\n" * 1000, 4, stdout=terminal)
            finally:
                os.close(terminal)
                reader.join()
                os.close(controller)
            self.assertEqual(run.returncode, 0)
            self.assertEqual(run.readers, {str(run.pid)})
            self.assertEqual(shown[0], b"ve 'ahse\r\n" * 1000)
        with self.subTest(end="input"), tempfile.TemporaryDirectory() as directory:
            controller, terminal = quiet_terminal()
            log = os.path.join(directory, "reads")
            process = subprocess.Popen([WENDLE], stdin=terminal, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                       env=dict(os.environ, LD_PRELOAD=INPUT_FAULTS, WENDLE_FAULT_LOG=log,
                                                WENDLE_THREADS="4"))
            os.close(terminal)
            try:
                os.write(controller, b"the house\n" * 10 + b"\x04")
                out = process.stdout.read()
                self.assertEqual(process.wait(timeout=PATIENCE), 0)
            finally:
                process.stdout.close()
                os.close(controller)
            self.assertEqual(out, b"ve 'ahse\n" * 10)
            with open(log) as f:
                self.assertEqual({line.split()[1] for line in f}, {str(process.pid)})


if __name__ == "__main__":
    WENDLE = os.path.abspath(sys.argv.pop(1))
    if sys.argv[1:2] == ["--backwards-hand-over"]:
        BACKWARDS = True
        del sys.argv[1]
    elif sys.argv[1:2] == ["--no-threads"]:
        NO_THREADS = True
        del sys.argv[1]
    unittest.main(verbosity=2)
