#!/usr/bin/env python3
"""wendle under GNU parallel: a text split only right after line feeds,
rewritten in parts by separate wendle processes and joined in order, gives
the bytes one wendle gives for the whole.

Usage: parallel_test.py PATH-TO-WENDLE PATH-TO-PARALLEL CORPUS
"""

import subprocess
import sys
import tempfile
import unittest

WENDLE = PARALLEL = CORPUS = ""


class UnderParallel(unittest.TestCase):
    def test_parts_joined_in_order_are_the_whole(self):
        with open(CORPUS, "rb") as f:
            text = f.read()
        with tempfile.TemporaryFile() as source:
            # A few copies, and a last line without its line feed.
            source.write(text * 4 + b"the last")
            source.seek(0)
            whole = subprocess.run([WENDLE], stdin=source, capture_output=True, check=True, timeout=300).stdout
            source.seek(0)
            parts = subprocess.run([PARALLEL, "--pipe", "-k", "--block", "1M", WENDLE], stdin=source,
                                   capture_output=True, check=True, timeout=300).stdout
        self.assertGreater(len(whole), 10_000_000)
        self.assertEqual(len(parts), len(whole))
        self.assertTrue(parts == whole, "outputs differ")


if __name__ == "__main__":
    WENDLE, PARALLEL, CORPUS = sys.argv[1:4]
    del sys.argv[1:4]
    unittest.main(verbosity=2)
