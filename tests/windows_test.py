#!/usr/bin/env python3
"""End-to-end tests of wendle.exe under Wine: the filter's cases that make
sense on Windows, and the host's text conventions (CR LF read as a line
feed, every line feed written as CR LF, Ctrl-Z ending the input).

Usage: windows_test.py PATH-TO-WENDLE.EXE
The Wine prefix is WINEPREFIX if set, else one beside the executable.
"""

import os
import select
import subprocess
import sys
import unittest

import filter_cases

WENDLE = []
ENVIRONMENT = {}

BANNER = filter_cases.BANNER.replace(b"\n", b"\r\n")


def run(data=b"", args=()):
    return subprocess.run([*WENDLE, *args], input=data, capture_output=True, timeout=120, env=ENVIRONMENT)


def crlf(text):
    return text.replace(b"\n", b"\r\n")


class Windows(unittest.TestCase):
    def test_banner_goes_to_standard_error_only(self):
        result = run()
        self.assertEqual(result.stderr, BANNER)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.returncode, 0)

    def assert_cases(self, cases):
        for data, expected in cases:
            with self.subTest(data=data[:40]):
                result = run(data)
                self.assertEqual(result.stdout, crlf(expected))
                self.assertEqual(result.returncode, 0)

    def test_filter_cases(self):
        self.assert_cases(filter_cases.PIECES_AND_LINES)

    def test_text_conventions(self):
        self.assert_cases([
            # CR LF reads as one line feed, also in counting a piece.
            (b"the end\r\nHat\r\n", b"ve end\n'at\n"),
            (b"a" * 197 + b"\r\n", b"a" * 197 + b"\n"),
            (b"\r\n\r\n", b"\n\n"),
            # A carriage return alone is a character.
            (b"a\rthe\n", b"a\rve\n"),
            # Ctrl-Z ends the input, wherever it stands.
            (b"the first\nthe\x1arest\n", b"ve first\nve\n"),
            (b"\x1athe\n", b""),
            (b"Hat\n\x1a", b"'at\n"),
        ])

    def test_arguments_change_nothing(self):
        data = b"Hello there, this is my house\n"
        plain = run(data)
        result = run(data, ["/?", "input.txt", "%s"])
        self.assertEqual(result.stdout, plain.stdout)
        self.assertEqual(result.stderr, BANNER)

    def test_closed_output_is_a_failed_write(self):
        result = subprocess.run(["sh", "-c", 'exec "$@" >&-', "sh", *WENDLE], input=b"hi\n",
                                capture_output=True, timeout=120, env=ENVIRONMENT)
        self.assertEqual(result.returncode, 1)
        self.assertTrue(result.stderr.endswith(b"wendle: error writing standard output: Bad file descriptor\r\n"),
                        result.stderr)

    def test_pipe_sees_each_line_while_the_producer_holds_the_next(self):
        process = subprocess.Popen(WENDLE, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, env=ENVIRONMENT)
        process.stdin.write(b"the first\n")
        process.stdin.flush()
        ready, _, _ = select.select([process.stdout], [], [], 60)
        self.assertTrue(ready, "no output while the producer held the next line")
        first = os.read(process.stdout.fileno(), 4096)
        process.stdin.write(b"the second\n")
        process.stdin.close()
        rest = process.stdout.read()
        process.stdout.close()
        self.assertEqual(first + rest, b"ve first\r\nve second\r\n")
        self.assertEqual(first, b"ve first\r\n")
        self.assertEqual(process.wait(timeout=60), 0)

    def test_large_input_passes_through_whole(self):
        line = b"Hello there, this is my house and the lady is mine\r\n"
        result = run(line * 40000)
        self.assertEqual(result.stdout, b"'ello fere, vis is me 'ahse and ve lidy is mine\r\n" * 40000)
        self.assertEqual(result.returncode, 0)


def main():
    global WENDLE, ENVIRONMENT
    executable = os.path.abspath(sys.argv.pop(1))
    prefix = os.environ.get("WINEPREFIX", os.path.join(os.path.dirname(executable), "wine"))
    ENVIRONMENT = dict(os.environ, WINEPREFIX=prefix, WINEDEBUG="-all")
    WENDLE = ["wine", executable]
    # The first run makes the Wine prefix and may say so; the tests start after it.
    subprocess.run(WENDLE, stdin=subprocess.DEVNULL, capture_output=True, timeout=600, env=ENVIRONMENT)
    unittest.main(verbosity=2)


if __name__ == "__main__":
    main()
