#!/usr/bin/env python3
"""End-to-end tests of the wendle program: its streams, a terminal, pipes,
and every way a run can fail.

Usage: cli_test.py PATH-TO-WENDLE
with WENDLE_INTERRUPTER, WENDLE_IO_FAULTS, WENDLE_NO_MEMORY,
WENDLE_NO_LARGE_MEMORY and WENDLE_INPUT_FAULTS naming the preloaded fault
injectors (tests/interrupting_signals.cpp, io_faults.cpp, no_memory.cpp,
no_large_memory.cpp, input_faults.cpp), as ctest sets them; WENDLE_SANITIZED set for a sanitizer
build.
"""

import errno
import fcntl
import os
import pty
import resource
import select
import signal
import subprocess
import sys
import tempfile
import termios
import threading
import time
import unittest

from filter_cases import BANNER, PIECES_AND_LINES
from process_state import wait_until_blocked_in

WENDLE = ""

# How long to wait for what should come at once, before calling it lost:
# only a program that hangs ever meets it.
PATIENCE = 60.0

# A build without the threaded path (WENDLE_NO_FILE_THREADS set) streams
# a large file on one thread, as it does any other input.
FILE_THREADS = not os.environ.get("WENDLE_NO_FILE_THREADS")

# Under an emulator (WENDLE_EMULATED set), a limit set on the process
# binds the emulator, which takes the emulated program's memory for it.
LIMITS_BIND_THE_EMULATOR = "a data limit binds qemu-user, which maps the emulated program's memory itself"


def run(data=b"", args=(), **kwargs):
    return subprocess.run([WENDLE, *args], input=data, capture_output=True, timeout=60, **kwargs)


def run_shell(script, data=b""):
    """Runs wendle as "$0" inside a shell script, for redirections."""
    return subprocess.run(["sh", "-c", script, WENDLE], input=data, capture_output=True, timeout=60)


def read_until(fd, wanted, seen=b""):
    """Reads from fd until `wanted` has arrived; returns all that was read."""
    deadline = time.monotonic() + PATIENCE
    while wanted not in seen:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise AssertionError(f"waited for {wanted!r}, got only {seen!r}")
        chunk = os.read(fd, 65536)
        if not chunk:
            raise AssertionError(f"end of output before {wanted!r}; got {seen!r}")
        seen += chunk
    return seen


def with_io_faults(**faults):
    """The environment for a run with tests/io_faults.cpp preloaded."""
    return dict(os.environ, LD_PRELOAD=os.environ["WENDLE_IO_FAULTS"], **faults)


def wait_until_polling(process):
    """Returns once the process waits in poll, the one way wendle waits for
    a stream that is not ready."""
    wait_until_blocked_in(process, ("poll", "ppoll"))


class Streams(unittest.TestCase):
    def test_banner_goes_to_standard_error_only(self):
        result = run()
        self.assertEqual(result.stderr, BANNER)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.returncode, 0)

    def test_redirected_output_holds_only_rewritten_text(self):
        with tempfile.TemporaryFile() as out:
            result = subprocess.run([WENDLE], input=b"Hello there, this is my house\n",
                                    stdout=out, stderr=subprocess.PIPE, timeout=60)
            out.seek(0)
            self.assertEqual(out.read(), b"'ello fere, vis is me 'ahse\n")
        self.assertEqual(result.stderr, BANNER)
        self.assertEqual(result.returncode, 0)

    def test_pieces_and_lines(self):
        # On POSIX hosts a carriage return is an ordinary character.
        for data, expected in PIECES_AND_LINES + [(b"the\r\n", b"ve\r\n")]:
            with self.subTest(data=data[:40]):
                result = run(data)
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.returncode, 0)

    def test_arguments_change_nothing(self):
        data = b"Hello there, this is my house\n"
        plain = run(data)
        for args in (["--help"], ["-v"], ["/nonexistent", "x y"], ["%s%n"]):
            with self.subTest(args=args):
                result = run(data, args)
                self.assertEqual(result.stdout, plain.stdout)
                self.assertEqual(result.stderr, BANNER)
                self.assertEqual(result.returncode, 0)

    def test_large_input_passes_through_whole(self):
        line = b"Hello there, this is my house and the lady is mine\n"
        result = run(line * 50000)
        self.assertEqual(result.stdout, b"'ello fere, vis is me 'ahse and ve lidy is mine\n" * 50000)
        self.assertEqual(result.returncode, 0)


class Failures(unittest.TestCase):
    def assert_failed(self, result, message):
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, BANNER + b"wendle: " + message + b"\n")

    def test_read_error(self):
        directory = os.open("/", os.O_RDONLY)
        try:
            result = subprocess.run([WENDLE], stdin=directory, capture_output=True, timeout=60)
        finally:
            os.close(directory)
        self.assert_failed(result, b"error reading standard input: " + os.strerror(errno.EISDIR).encode())
        self.assertEqual(result.stdout, b"")

    def test_standard_input_closed(self):
        result = run_shell('exec "$0" <&-')
        self.assert_failed(result, b"error reading standard input: " + os.strerror(errno.EBADF).encode())

    def test_full_device(self):
        for size in (3, 3_000_000):
            with self.subTest(size=size):
                result = run_shell('exec "$0" > /dev/full', b"hi\n" * (size // 3))
                self.assert_failed(result, b"error writing standard output: " + os.strerror(errno.ENOSPC).encode())

    def test_standard_output_closed(self):
        result = run_shell('exec "$0" >&-', b"hi\n")
        self.assert_failed(result, b"error writing standard output: " + os.strerror(errno.EBADF).encode())

    def test_nothing_to_write_to_a_closed_output_is_no_failure(self):
        result = run_shell('exec "$0" >&-')
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stderr, BANNER)

    def test_banner_that_cannot_be_written_is_ignored(self):
        result = subprocess.run(["sh", "-c", 'exec "$0" 2>/dev/full', WENDLE], input=b"the\n",
                                capture_output=True, timeout=60)
        self.assertEqual(result.stdout, b"ve\n")
        self.assertEqual(result.returncode, 0)

    def broken_pipe_run(self, sigpipe):
        read_end, write_end = os.pipe()
        os.close(read_end)

        def child_setup():
            signal.signal(signal.SIGPIPE, sigpipe)

        try:
            return subprocess.run([WENDLE], input=b"the\n" * 100000, stdout=write_end,
                                  stderr=subprocess.PIPE, preexec_fn=child_setup, timeout=60)
        finally:
            os.close(write_end)

    def test_broken_pipe_ends_the_filter_quietly(self):
        result = self.broken_pipe_run(signal.SIG_DFL)
        self.assertEqual(result.returncode, -signal.SIGPIPE)
        self.assertEqual(result.stderr, BANNER)

    def test_broken_pipe_with_sigpipe_ignored_is_a_write_error(self):
        result = self.broken_pipe_run(signal.SIG_IGN)
        self.assert_failed(result, b"error writing standard output: " + os.strerror(errno.EPIPE).encode())


class Faults(unittest.TestCase):
    def endless_input_into_broken_pipe(self, sigpipe):
        read_end, write_end = os.pipe()
        os.close(read_end)
        try:
            with open("/dev/zero", "rb") as endless:
                return subprocess.run([WENDLE], stdin=endless, stdout=write_end, stderr=subprocess.PIPE,
                                      preexec_fn=lambda: signal.signal(signal.SIGPIPE, sigpipe), timeout=60)
        finally:
            os.close(write_end)

    def test_broken_pipe_ends_an_endless_run(self):
        # A run that spun on its input instead would meet the timeout.
        ignored = self.endless_input_into_broken_pipe(signal.SIG_IGN)
        self.assertEqual(ignored.returncode, 1)
        self.assertEqual(ignored.stderr, BANNER + b"wendle: error writing standard output: "
                         + os.strerror(errno.EPIPE).encode() + b"\n")
        default = self.endless_input_into_broken_pipe(signal.SIG_DFL)
        self.assertEqual(default.returncode, -signal.SIGPIPE)

    def test_read_error_after_input_keeps_what_was_read(self):
        # Standard input gives the first bytes, then fails with EIO.
        data = b"the first\nHello there\nthe rest\n"
        for readable, expected in ((22, b"ve first\n'ello fere\n"), (15, b"ve first\n'ello\n"), (0, b"")):
            with self.subTest(readable=readable):
                result = run(data, env=with_io_faults(WENDLE_READ_FAILS_AFTER=str(readable)))
                self.assertEqual(result.stdout, expected)
                self.assertEqual(result.stderr, BANNER + b"wendle: error reading standard input: "
                                 + os.strerror(errno.EIO).encode() + b"\n")
                self.assertEqual(result.returncode, 1)

    def test_terminal_that_hangs_up_during_a_read_is_a_read_error(self):
        # A terminal whose other end has gone fails to read with EIO.
        controller, terminal = pty.openpty()
        attributes = termios.tcgetattr(terminal)
        attributes[3] &= ~termios.ECHO
        termios.tcsetattr(terminal, termios.TCSANOW, attributes)
        process = subprocess.Popen([WENDLE], stdin=terminal, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        os.close(terminal)
        os.write(controller, b"the first\nHello there\n")
        seen = read_until(process.stdout.fileno(), b"'ello fere\n")
        # Only a read already waiting when the other end goes gets EIO; one
        # begun after the hangup sees the end of the input.
        wait_until_blocked_in(process, ("read",), 0)
        os.close(controller)
        out, err = process.communicate(timeout=PATIENCE)
        self.assertEqual(seen + out, b"ve first\n'ello fere\n")
        self.assertEqual(err, BANNER + b"wendle: error reading standard input: " + os.strerror(errno.EIO).encode() + b"\n")
        self.assertEqual(process.returncode, 1)

    def test_write_that_takes_nothing_is_a_full_device(self):
        result = run(b"the house\n", env=with_io_faults(WENDLE_WRITE_RETURNS_ZERO="1"))
        self.assertEqual(result.stderr, BANNER + b"wendle: error writing standard output: "
                         + os.strerror(errno.ENOSPC).encode() + b"\n")
        self.assertEqual(result.returncode, 1)

    def interrupted_run(self, non_blocking):
        lines = [b"Hello there, this is my house number %d, the lady said\n" % i for i in range(20000)]
        expected = b"".join(b"'ello fere, vis is me 'ahse number %d, ve lidy said\n" % i for i in range(20000))
        with tempfile.TemporaryDirectory() as directory:
            report = os.path.join(directory, "interruptions")
            environment = dict(os.environ, LD_PRELOAD=os.environ["WENDLE_INTERRUPTER"],
                               WENDLE_INTERRUPTIONS=report)

            def child_setup():
                if non_blocking:
                    for fd in (0, 1):
                        fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) | os.O_NONBLOCK)

            process = subprocess.Popen([WENDLE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                       stderr=subprocess.DEVNULL, env=environment, preexec_fn=child_setup)
            if non_blocking:
                # Nothing to read yet: wendle waits in poll.
                wait_until_polling(process)

            def produce():
                data = b"".join(lines)
                at = 0
                while at < len(data):
                    step = 1 + (at * 7919) % 9000
                    process.stdin.write(data[at:at + step])
                    process.stdin.flush()
                    at += step
                process.stdin.close()

            producer = threading.Thread(target=produce)
            producer.start()
            received = process.stdout.read()
            producer.join()
            process.stdout.close()
            self.assertEqual(process.wait(timeout=PATIENCE), 0)
            self.assertEqual(len(received), len(expected))
            self.assertEqual(received, expected)
            with open(report) as f:
                words = f.read().split()
            return dict(zip(words[::2], map(int, words[1::2])))

    def test_signals_interrupting_reads_and_writes_lose_nothing(self):
        interrupted = self.interrupted_run(non_blocking=False)
        self.assertGreater(interrupted["read"], 0)
        self.assertGreater(interrupted["write"], 0)

    def test_signals_interrupting_waits_on_non_blocking_streams_lose_nothing(self):
        interrupted = self.interrupted_run(non_blocking=True)
        self.assertGreater(interrupted["poll"], 0)


def full_pipe(non_blocking):
    """A pipe filled to the brim, its reader still there but not reading;
    returns (read end, write end, the bytes it holds)."""
    read_end, write_end = os.pipe()
    fcntl.fcntl(write_end, fcntl.F_SETPIPE_SZ, 4096)
    flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
    fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    held = 0
    try:
        while True:
            held += os.write(write_end, b"x" * 4096)
    except BlockingIOError:
        pass
    if not non_blocking:
        fcntl.fcntl(write_end, fcntl.F_SETFL, flags)
    return read_end, write_end, b"x" * held


class StandardError(unittest.TestCase):
    """Standard error only informs: whatever state it is in, the filter runs
    as it would, and a failure still ends with status 1."""

    def run_with_error_stream(self, stderr, stdout):
        def child_setup():
            if stderr is None:
                os.close(2)

        return subprocess.run([WENDLE], input=b"the house\n", stdout=stdout, stderr=stderr,
                              preexec_fn=child_setup, timeout=PATIENCE)

    def check_every_outcome(self, make_error_stream):
        """Runs once with standard output taking the text, once with it
        failing; `make_error_stream` gives (descriptor or None for closed,
        a function to call after the run that returns what it received)."""
        with tempfile.TemporaryFile() as out:
            stderr, received = make_error_stream()
            result = self.run_with_error_stream(stderr, out)
            out.seek(0)
            self.assertEqual(out.read(), b"ve 'ahse\n")
            self.assertEqual(result.returncode, 0)
            received()
        with open("/dev/full", "wb") as full:
            stderr, received = make_error_stream()
            result = self.run_with_error_stream(stderr, full)
            self.assertEqual(result.returncode, 1)
            received()

    def test_closed(self):
        self.check_every_outcome(lambda: (None, lambda: None))

    def test_pipe_whose_reader_has_gone(self):
        def dead_pipe():
            read_end, write_end = os.pipe()
            os.close(read_end)
            return write_end, lambda: os.close(write_end)

        # SIGPIPE is at its default in the child: a write to the pipe would kill it.
        self.check_every_outcome(dead_pipe)

    def check_full_pipe(self, non_blocking):
        def filled():
            read_end, write_end, held = full_pipe(non_blocking)

            def received():
                os.close(write_end)
                with os.fdopen(read_end, "rb") as pipe:
                    # Nothing is added to what the pipe held, not even a part.
                    self.assertEqual(pipe.read(), held)

            return write_end, received

        self.check_every_outcome(filled)

    def test_full_pipe_that_would_block(self):
        self.check_full_pipe(non_blocking=False)

    def test_full_non_blocking_pipe(self):
        self.check_full_pipe(non_blocking=True)


class FileSizeLimit(unittest.TestCase):
    """A file-size limit (RLIMIT_FSIZE) on standard error is one more way
    for it to take no more: the write fails with EFBIG and raises SIGXFSZ,
    which is discarded. On standard output the limit is a failed write like
    any other: SIGXFSZ ends the filter, or, where it is ignored, the failure
    is reported with status 1. Each case runs on one thread, input from a
    small file, and on threads, input from a large one."""

    # Input, its output, and the environment that gives the path.
    PATHS = {
        "stream": (b"the house\n", b"ve 'ahse\n", {}),
        "threads": (b"the house\n" * (1 << 20), b"ve 'ahse\n" * (1 << 20), {"WENDLE_THREADS": "4"}),
    }
    FULL_DEVICE = b"wendle: error writing standard output: " + os.strerror(errno.ENOSPC).encode() + b"\n"

    def run_limited(self, path, limit, stdout, stderr, sigxfsz=signal.SIG_DFL):
        """Runs on `path` with the limit set and SIGXFSZ as given; returns
        the result and whether standard input was read on threads, from a
        log of its reads. The log is a pipe: no file-size limit applies."""
        data, _, settings = self.PATHS[path]
        environment = dict(os.environ, LD_PRELOAD=os.environ["WENDLE_INPUT_FAULTS"], **settings)
        if not settings:
            environment.pop("WENDLE_THREADS", None)

        def child_setup():
            signal.signal(signal.SIGXFSZ, sigxfsz)
            resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))

        log_read, log_write = os.pipe()
        # Room for every line the log gets: the run never waits on it.
        fcntl.fcntl(log_write, fcntl.F_SETPIPE_SZ, 1 << 20)
        environment["WENDLE_FAULT_LOG"] = f"/proc/self/fd/{log_write}"
        try:
            with tempfile.TemporaryFile() as source:
                source.write(data)
                source.seek(0)
                result = subprocess.run([WENDLE], stdin=source, stdout=stdout, stderr=stderr, env=environment,
                                        pass_fds=(log_write,), preexec_fn=child_setup, timeout=PATIENCE)
        finally:
            os.close(log_write)
        with os.fdopen(log_read) as log:
            calls = {line.split()[0] for line in log}
        return result, "pread" in calls

    def check_error_stream(self, path, limit, error_file, already):
        """Runs with standard error `error_file`, which holds `already`
        bytes, once with output taken and once with it failing; the file
        gets what fits under the limit."""
        _, expected, _ = self.PATHS[path]
        for output, status, message in ((subprocess.PIPE, 0, b""), ("/dev/full", 1, self.FULL_DEVICE)):
            with self.subTest(path=path, limit=limit, output=output), open("/dev/full", "wb") as full:
                error_file.seek(0)
                error_file.truncate()
                error_file.write(b"x" * already)
                error_file.flush()
                result, on_threads = self.run_limited(path, limit, full if output == "/dev/full" else output,
                                                      error_file)
                self.assertEqual(result.returncode, status)
                self.assertEqual(on_threads, path == "threads" and FILE_THREADS)
                if status == 0:
                    self.assertTrue(result.stdout == expected, "output differs")
                error_file.seek(0)
                self.assertEqual(error_file.read(), (b"x" * already + BANNER + message)[:max(limit, already)])

    def test_limit_on_standard_error_never_stops_the_filter(self):
        # Nothing fits; the banner is cut short; the banner fits and the
        # message meets the limit at once, or after a few bytes.
        limits = (0, 100, len(BANNER), len(BANNER) + 5)
        if os.environ.get("WENDLE_THREAD_SANITIZER"):
            # Its runtime's own file at start-up would meet a limit of 0.
            limits = limits[1:]
        for path in self.PATHS:
            for limit in limits:
                with tempfile.TemporaryFile() as error_file:
                    self.check_error_stream(path, limit, error_file, already=0)

    def test_log_already_over_the_limit_is_left_as_it_was(self):
        with tempfile.TemporaryDirectory() as directory:
            log_path = os.path.join(directory, "log")
            for path in self.PATHS:
                with open(log_path, "wb"):
                    pass
                with open(log_path, "a+b") as log:
                    self.check_error_stream(path, 1024, log, already=2000)

    def test_limit_on_standard_output_is_a_failed_write(self):
        for path in self.PATHS:
            for sigxfsz, status, message in (
                    (signal.SIG_DFL, -signal.SIGXFSZ, b""),
                    (signal.SIG_IGN, 1, b"wendle: error writing standard output: "
                     + os.strerror(errno.EFBIG).encode() + b"\n")):
                with self.subTest(path=path, sigxfsz=sigxfsz), tempfile.TemporaryFile() as out:
                    result, on_threads = self.run_limited(path, 4, out, subprocess.PIPE, sigxfsz)
                    self.assertEqual(result.returncode, status)
                    self.assertEqual(on_threads, path == "threads" and FILE_THREADS)
                    self.assertEqual(result.stderr, BANNER + message)
                    out.seek(0)
                    self.assertEqual(out.read(), self.PATHS[path][1][:4])


class SameFile(unittest.TestCase):
    def check(self, script, status, stderr, after):
        with tempfile.TemporaryDirectory() as directory:
            path = os.path.join(directory, "f")
            with open(path, "wb") as f:
                f.write(b"the house\nthe lady\n")
            os.link(path, os.path.join(directory, "link"))
            result = run_shell(f"cd {directory} && {script}")
            self.assertEqual(result.returncode, status)
            self.assertEqual(result.stderr, BANNER + stderr)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), after)

    def test_input_file_as_output_is_refused_while_input_remains(self):
        unchanged = b"the house\nthe lady\n"
        for script in ('exec "$0" < f >> f', 'exec "$0" < f 1<> f', 'exec "$0" < f >> link',
                       '{ dd bs=1 count=4 of=/dev/null 2>/dev/null; exec "$0"; } < f >> f'):
            with self.subTest(script=script):
                self.check(script, 1, b"wendle: input file is output file\n", unchanged)

    def test_same_file_with_nothing_left_to_read_is_no_failure(self):
        # The shell empties f before wendle starts.
        self.check('exec "$0" < f > f', 0, b"", b"")
        # Another program has read the shared input to its end.
        self.check('{ cat > /dev/null; exec "$0"; } < f >> f', 0, b"", b"the house\nthe lady\n")


@unittest.skipIf(os.environ.get("WENDLE_SANITIZED"), "a sanitizer's runtime owns memory")
class Memory(unittest.TestCase):
    def assert_out_of_memory(self, result):
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, BANNER + b"wendle: " + os.strerror(errno.ENOMEM).encode() + b"\n")
        self.assertEqual(result.returncode, 1)

    def test_no_memory_at_all(self):
        self.assert_out_of_memory(run(b"the house\n", env=dict(os.environ, LD_PRELOAD=os.environ["WENDLE_NO_MEMORY"])))

    @unittest.skipIf(os.environ.get("WENDLE_EMULATED"), LIMITS_BIND_THE_EMULATOR)
    def test_data_limit_leaving_no_room_for_the_buffers(self):
        # Room to load the program, not for the buffers it takes as it starts.
        limit = 256 << 10
        result = run(b"the house\n", preexec_fn=lambda: resource.setrlimit(resource.RLIMIT_DATA, (limit, limit)))
        self.assert_out_of_memory(result)

    def test_no_large_block_of_memory_changes_no_byte(self):
        # The fastest kernel wants a table of 1 MiB; without it, another
        # does the same job.
        text = (b"Hello there, this is my house.\nThe lady sings thist OUT loud, This is MY hat;\n"
                b"Thou art fading, the thing is lost \xe2\x80\x94 \nHmm what is th the  the\n") * 4000
        expected = run(text)
        self.assertEqual(expected.returncode, 0)
        self.assertIn(b"'ello fere, vis is me 'ahse.\n", expected.stdout)
        result = run(text, env=dict(os.environ, LD_PRELOAD=os.environ["WENDLE_NO_LARGE_MEMORY"]))
        self.assertEqual((result.returncode, result.stderr), (0, BANNER))
        self.assertEqual(result.stdout, expected.stdout)

    def test_no_memory_for_threads_on_a_large_file(self):
        # A file large enough for threads, and threads asked for: with no
        # memory for them, the run says so like any other.
        limit = 256 << 10
        environments = (
            ("no heap", dict(os.environ, LD_PRELOAD=os.environ["WENDLE_NO_MEMORY"], WENDLE_THREADS="4"), None),
            ("data limit", dict(os.environ, WENDLE_THREADS="4"),
             lambda: resource.setrlimit(resource.RLIMIT_DATA, (limit, limit))),
        )
        with tempfile.TemporaryFile() as source:
            source.write(b"the house\n" * (1 << 20))
            for name, environment, limits in environments:
                with self.subTest(name):
                    if limits and os.environ.get("WENDLE_EMULATED"):
                        self.skipTest(LIMITS_BIND_THE_EMULATOR)
                    source.seek(0)
                    result = subprocess.run([WENDLE], stdin=source, capture_output=True, timeout=60,
                                            env=environment, preexec_fn=limits)
                    self.assert_out_of_memory(result)


class Waiting(unittest.TestCase):
    """Streams that make wendle wait: each test holds back until wendle is
    waiting in poll, so the wait happens however fast the machine is."""

    def test_non_blocking_output_loses_nothing(self):
        read_end, write_end = os.pipe()
        flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
        fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        # More output than the pipe has room for once wendle has grown it
        # (1 MiB), from a file small enough to stream.
        data = b"Hello there, this is my house\n" * 100000
        expected = b"'ello fere, vis is me 'ahse\n" * 100000
        with tempfile.TemporaryFile() as source:
            source.write(data)
            source.seek(0)
            process = subprocess.Popen([WENDLE], stdin=source, stdout=write_end,
                                       stderr=subprocess.DEVNULL)
        os.close(write_end)
        # Its input is a file, so it can only be waiting for room in the full pipe.
        wait_until_polling(process)
        with os.fdopen(read_end, "rb") as output:
            received = output.read()
        self.assertEqual(process.wait(timeout=PATIENCE), 0)
        self.assertEqual(len(received), len(expected))
        self.assertEqual(received, expected)

    def test_non_blocking_input_loses_nothing(self):
        read_end, write_end = os.pipe()
        flags = fcntl.fcntl(read_end, fcntl.F_GETFL)
        fcntl.fcntl(read_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        process = subprocess.Popen([WENDLE], stdin=read_end, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        os.close(read_end)
        seen = b""
        with os.fdopen(write_end, "wb", buffering=0) as producer:
            for part, rewritten in ((b"the first\nthe sec", b"ve first\n"), (b"ond\n", b"ve second\n"),
                                    (b"Hello there\n" * 2000, b"'ello fere\n" * 2000)):
                # All it was given is written and the pipe is empty: wendle waits for input.
                wait_until_polling(process)
                producer.write(part)
                seen = read_until(process.stdout.fileno(), rewritten, seen)
        seen += process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=PATIENCE), 0)
        self.assertEqual(seen, b"ve first\nve second\n" + b"'ello fere\n" * 2000)

    def test_pipe_sees_each_line_while_the_producer_holds_the_next(self):
        process = subprocess.Popen([WENDLE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        out = process.stdout.fileno()
        process.stdin.write(b"the first\n")
        process.stdin.flush()
        seen = read_until(out, b"ve first\n")
        process.stdin.write(b"the second\nthe th")
        process.stdin.flush()
        seen = read_until(out, b"ve second\n", seen)
        process.stdin.write(b"ird\n")
        process.stdin.close()
        seen += process.stdout.read()
        process.stdout.close()
        self.assertEqual(seen, b"ve first\nve second\nve fird\n")
        self.assertEqual(process.wait(timeout=60), 0)

    def test_pipe_sees_a_long_line_in_pieces_before_its_line_feed(self):
        # 400 bytes with no line feed: its first two pieces of 198 bytes are
        # settled, and come out while the producer holds the rest.
        line = b"the " * 100
        expected = run(line + b"the end\n").stdout
        first_two = b"".join(expected.splitlines(keepends=True)[:2])
        process = subprocess.Popen([WENDLE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL)
        process.stdin.write(line)
        process.stdin.flush()
        seen = read_until(process.stdout.fileno(), first_two)
        process.stdin.write(b"the end\n")
        process.stdin.close()
        seen += process.stdout.read()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=PATIENCE), 0)
        self.assertEqual(seen, expected)

    def test_terminal_sees_each_line_before_the_next_is_typed(self):
        controller, terminal = pty.openpty()
        attributes = termios.tcgetattr(terminal)
        attributes[3] &= ~termios.ECHO  # the typing itself would be shown too
        termios.tcsetattr(terminal, termios.TCSANOW, attributes)
        process = subprocess.Popen([WENDLE], stdin=terminal, stdout=terminal,
                                   stderr=subprocess.DEVNULL)
        os.close(terminal)
        try:
            os.write(controller, b"Hello there\n")
            seen = read_until(controller, b"'ello fere\r\n")
            os.write(controller, b"this is my house\n")
            seen = read_until(controller, b"vis is me 'ahse\r\n", seen)
            os.write(controller, b"\x04")  # end of input at a terminal
            self.assertEqual(process.wait(timeout=PATIENCE), 0)
            self.assertEqual(seen, b"'ello fere\r\nvis is me 'ahse\r\n")
        finally:
            if process.poll() is None:
                process.kill()
            os.close(controller)


if __name__ == "__main__":
    WENDLE = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
