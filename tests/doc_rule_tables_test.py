#!/usr/bin/env python3
"""The rule tables of the guide and of the manual page, as a reader sees
them, against the engine's own table: every rule, in order, with a space
shown as the web page shows it, an open box.

Usage: doc_rule_tables_test.py PATH-TO-RULE-TABLE SOURCE-DIR
(rule_table, built from tests/rule_table.cpp, prints the engine's table.)
"""

import os
import re
import shutil
import subprocess
import sys
import unittest

RULE_TABLE = SOURCE = ""

SPACE = "\u2423"

# A row of the guide's table: | number | pattern | replacement |, code spans
# and all.
GUIDE_ROW = re.compile(r"^ *\| (\d+) \| (.+?) \| (.+?) \|$", re.MULTILINE)


def engine_rows():
    """The engine's table as the docs show it: number, pattern, replacement."""
    printed = subprocess.run([RULE_TABLE], capture_output=True, text=True, check=True, timeout=60).stdout
    rows = []
    for number, line in enumerate(printed.splitlines()):
        applies, pattern, replacement = line.split("\t")
        pattern, replacement = pattern.replace(" ", SPACE), replacement.replace(" ", SPACE)
        if applies == "piece_start":
            pattern += ", first in a piece"
        rows.append((str(number), pattern, replacement))
    return rows


def guide_rows():
    with open(os.path.join(SOURCE, "docs", "guide.md"), encoding="utf-8") as f:
        return [tuple(cell.replace("`", "") for cell in row) for row in GUIDE_ROW.findall(f.read())]


def manual_rows():
    """The rows of the manual page's rule table, as mandoc renders it for a
    UTF-8 terminal: the lines under its heading, up to the blank line."""
    rendered = subprocess.run(["mandoc", "-T", "utf8", os.path.join(SOURCE, "man", "wendle.1")],
                              capture_output=True, text=True, check=True, timeout=60).stdout
    lines = re.sub(".\b", "", rendered).splitlines()
    start = next(at for at, line in enumerate(lines) if line.split() == ["Rule", "Pattern", "Becomes"]) + 1
    rows = []
    for line in lines[start:]:
        if not line.strip():
            break
        rows.append(tuple(re.split(r"\s{2,}", line.strip())))
    return rows


class RuleTables(unittest.TestCase):
    def setUp(self):
        self.engine = engine_rows()
        self.assertEqual(len(self.engine), 17)

    def test_the_guide_shows_the_engine_table(self):
        self.assertEqual(guide_rows(), self.engine)

    @unittest.skipUnless(shutil.which("mandoc"), "mandoc is not installed")
    def test_the_manual_page_shows_the_engine_table(self):
        self.assertEqual(manual_rows(), self.engine)


if __name__ == "__main__":
    RULE_TABLE, SOURCE = sys.argv[1:3]
    del sys.argv[1:3]
    unittest.main(verbosity=2)
