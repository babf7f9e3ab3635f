#!/usr/bin/env python3
"""The commands the README and the guide give a user to type, run as
written against the built program, named `wendle` on the PATH: the
README's examples, each printing what the README shows, and the lines
that hide the banner but keep a failure's line, each in the shells its
block is for (a `bash` block in bash, an `sh` block in sh and in bash).

Usage: doc_commands_test.py PATH-TO-WENDLE SOURCE-DIR
"""

import errno
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import unittest

from filter_cases import BANNER

WENDLE = SOURCE = ""

# A fenced block, in a list item or not: its indentation, language and body.
FENCED = re.compile(r"^( *)```(\w*)[^\n]*\n(.*?)^\1```$", re.MULTILINE | re.DOTALL)

# The lines that keep a failure's line from standard error and drop the banner.
KEEPS_FAILURES = re.compile(r"^wendle < in\.txt > out\.txt 2>(?!/dev/null)")

SHELLS = {"bash": ("bash",), "sh": ("sh", "bash")}

# What in.txt holds for the commands, and what it becomes.
IN_TEXT = b"The lady thought nothing of it\n"
OUT_TEXT = b"Ve lidy fahght novin of it\n"


def fenced_blocks(name):
    """Each fenced block of a Markdown file of the source tree, as its
    language and its lines, a list item's indentation taken off."""
    with open(os.path.join(SOURCE, name), encoding="utf-8") as f:
        text = f.read()
    return [(language, [line[len(indent):] for line in body.splitlines()])
            for indent, language, body in FENCED.findall(text)]


def transcript(name):
    """The commands of a file's `$ ` examples, each with the output shown
    under it."""
    examples = []
    for language, lines in fenced_blocks(name):
        if language != "sh" or not lines[0].startswith("$ "):
            continue
        for line in lines:
            if line.startswith("$ "):
                examples.append((line[2:], []))
            else:
                examples[-1][1].append(line)
    return [(command, "".join(line + "\n" for line in shown).encode()) for command, shown in examples]


def failure_keeping_lines(name):
    """The lines of a file that hide the banner but keep a failure's line,
    each with the language of its block."""
    return [(language, line) for language, lines in fenced_blocks(name) if language in SHELLS
            for line in lines if KEEPS_FAILURES.match(line)]


class Directory:
    """A folder to run a command in, with `wendle` on the PATH."""

    def __init__(self, directory):
        self.path = directory
        programs = os.path.join(directory, "bin")
        os.mkdir(programs)
        os.symlink(os.path.abspath(WENDLE), os.path.join(programs, "wendle"))
        self.environment = dict(os.environ, PATH=programs + os.pathsep + os.environ["PATH"])

    def run(self, shell, command, file_size_limit=None):
        def limit():
            if file_size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))

        return subprocess.run([shell, "-c", command], cwd=self.path, env=self.environment, capture_output=True,
                              stdin=subprocess.DEVNULL, preexec_fn=limit, timeout=60)

    def read(self, name):
        with open(os.path.join(self.path, name), "rb") as f:
            return f.read()


class ReadmeExamples(unittest.TestCase):
    def test_each_example_prints_what_the_readme_shows(self):
        examples = transcript("README.md")
        self.assertIn("wendle < in.txt > out.txt", [command for command, _ in examples])
        for command, shown in examples:
            with self.subTest(command=command), tempfile.TemporaryDirectory() as directory:
                place = Directory(directory)
                with open(os.path.join(directory, "in.txt"), "wb") as f:
                    f.write(IN_TEXT)
                result = place.run("sh", command)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout, shown)
                # The banner shows unless the command sends it away.
                self.assertEqual(result.stderr, b"" if "2>/dev/null" in command else BANNER)
                if os.path.exists(os.path.join(directory, "out.txt")):
                    self.assertEqual(place.read("out.txt"), OUT_TEXT)


class FailureLines(unittest.TestCase):
    """Each line run where wendle succeeds, where it fails with its line,
    and where a signal ends it: its status is wendle's, and of what wendle
    writes to standard error only the failure line shows."""

    FAILURE_LINE = f"wendle: error reading standard input: {os.strerror(errno.EISDIR)}\n".encode()

    def lines(self):
        readme, guide = failure_keeping_lines("README.md"), failure_keeping_lines("docs/guide.md")
        self.assertEqual([language for language, _ in readme], ["bash"])
        self.assertEqual(sorted(language for language, _ in guide), ["bash", "sh"])
        return readme + guide

    def check(self, make_input, status, stderr, output, file_size_limit=None):
        for language, line in self.lines():
            for shell in SHELLS[language]:
                with self.subTest(shell=shell, line=line), tempfile.TemporaryDirectory() as directory:
                    place = Directory(directory)
                    make_input(os.path.join(directory, "in.txt"))
                    result = place.run(shell, line, file_size_limit)
                    self.assertEqual(result.returncode, status)
                    self.assertEqual(result.stdout, b"")
                    if stderr is None:
                        self.assertNotRegex(result.stderr, rb"(?m)^wendle:")
                        self.assertNotIn(b"Quillmoor", result.stderr)
                    else:
                        self.assertEqual(result.stderr, stderr)
                    self.assertEqual(place.read("out.txt"), output)

    @staticmethod
    def text(copies):
        def make(path):
            with open(path, "wb") as f:
                f.write(IN_TEXT * copies)
        return make

    def test_a_run_that_succeeds_shows_nothing(self):
        self.check(self.text(1), 0, b"", OUT_TEXT)

    def test_a_run_that_fails_shows_its_line_and_keeps_its_status(self):
        self.check(os.mkdir, 1, self.FAILURE_LINE, b"")

    def test_a_run_ended_by_a_signal_keeps_the_signal_status(self):
        # A file-size limit that the banner fits under and the output does
        # not: SIGXFSZ ends wendle at the write that reaches it. The shell
        # reports the signal on standard error, or into wendle.err, where
        # the limit is wide enough for its report too.
        limit = 4096
        copies = 2 * limit // len(IN_TEXT)
        self.check(self.text(copies), 128 + signal.SIGXFSZ, None, (OUT_TEXT * copies)[:limit], file_size_limit=limit)

if __name__ == "__main__":
    WENDLE, SOURCE = sys.argv[1:3]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
