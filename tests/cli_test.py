#!/usr/bin/env python3
"""End-to-end tests of the wendle program: its streams, a terminal, pipes,
and every way a run can fail.

Usage: cli_test.py PATH-TO-WENDLE
"""

import errno
import fcntl
import os
import platform
import pty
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

WENDLE = ""

# How long to wait for output that should come at once, before calling it lost.
PATIENCE = 10.0


def run(data=b"", args=(), **kwargs):
    return subprocess.run([WENDLE, *args], input=data, capture_output=True, timeout=60, **kwargs)


def run_shell(script, data=b""):
    """Runs wendle as "$0" inside a shell script, for redirections."""
    return subprocess.run(["sh", "-c", script, WENDLE], input=data, capture_output=True, timeout=60)


# read(2)'s number in /proc/<pid>/syscall.
READ_SYSCALL = {"x86_64": 0, "aarch64": 63}.get(platform.machine())


def wait_until_reading_standard_input(pid):
    """Returns once the process sleeps in a read of descriptor 0."""
    if READ_SYSCALL is None:
        raise unittest.SkipTest(f"read's system call number on {platform.machine()} is not known here")
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
        if len(fields) > 1 and fields[0] == str(READ_SYSCALL) and int(fields[1], 16) == 0:
            return
        time.sleep(0.001)
    raise AssertionError("the program never waited to read its standard input")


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
        wait_until_reading_standard_input(process.pid)
        os.close(controller)
        out, err = process.communicate(timeout=PATIENCE)
        self.assertEqual(seen + out, b"ve first\n'ello fere\n")
        self.assertEqual(err, BANNER + b"wendle: error reading standard input: " + os.strerror(errno.EIO).encode() + b"\n")
        self.assertEqual(process.returncode, 1)

    @unittest.skipUnless(os.environ.get("WENDLE_INTERRUPTER"), "no signal interrupter built")
    def test_signals_interrupting_reads_and_writes_lose_nothing(self):
        lines = [b"Hello there, this is my house number %d, the lady said\n" % i for i in range(20000)]
        expected = b"".join(b"'ello fere, vis is me 'ahse number %d, ve lidy said\n" % i for i in range(20000))
        environment = dict(os.environ, LD_PRELOAD=os.environ["WENDLE_INTERRUPTER"])
        process = subprocess.Popen([WENDLE], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=environment)

        def produce():
            # Uneven writes with pauses, so that wendle waits on its reads.
            data = b"".join(lines)
            at = 0
            while at < len(data):
                step = 1 + (at * 7919) % 9000
                process.stdin.write(data[at:at + step])
                process.stdin.flush()
                at += step
                if (at // step) % 5 == 0:
                    time.sleep(0.001)
            process.stdin.close()

        producer = threading.Thread(target=produce)
        producer.start()
        received = b""
        while True:
            time.sleep(0.0005)  # a slow reader, so that wendle waits on its writes
            chunk = os.read(process.stdout.fileno(), 8192)
            if not chunk:
                break
            received += chunk
        producer.join()
        process.stdout.close()
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertEqual(len(received), len(expected))
        self.assertEqual(received, expected)


class Timing(unittest.TestCase):
    def test_non_blocking_output_loses_nothing(self):
        read_end, write_end = os.pipe()
        flags = fcntl.fcntl(write_end, fcntl.F_GETFL)
        fcntl.fcntl(write_end, fcntl.F_SETFL, flags | os.O_NONBLOCK)
        data = b"Hello there, this is my house\n" * 40000
        expected = b"'ello fere, vis is me 'ahse\n" * 40000
        with tempfile.TemporaryFile() as source:
            source.write(data)
            source.seek(0)
            process = subprocess.Popen([WENDLE], stdin=source, stdout=write_end,
                                       stderr=subprocess.DEVNULL)
        os.close(write_end)
        received = b""
        while True:
            time.sleep(0.002)  # a slow reader, so that the pipe fills
            chunk = os.read(read_end, 4096)
            if not chunk:
                break
            received += chunk
        os.close(read_end)
        self.assertEqual(process.wait(timeout=60), 0)
        self.assertEqual(len(received), len(expected))
        self.assertEqual(received, expected)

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
