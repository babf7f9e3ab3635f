"""The examples of docs/python.md, run as written: each ```python NAME
block is run as a script in a folder of its own, and what it prints must
be its ```text NAME block."""

import os
import re
import subprocess
import sys

import pytest

DOCS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs", "python.md")
with open(DOCS, encoding="utf-8") as _docs:
    _BLOCKS = re.findall(r"^```(python|text) (\S+)\n(.*?)^```$", _docs.read(), re.M | re.S)
EXAMPLES = {name: text for kind, name, text in _BLOCKS if kind == "python"}
OUTPUTS = {name: text for kind, name, text in _BLOCKS if kind == "text"}


def test_every_example_has_its_output():
    assert EXAMPLES and set(EXAMPLES) == set(OUTPUTS)


@pytest.mark.parametrize("name", sorted(EXAMPLES))
def test_the_example_prints_what_the_docs_show(name, tmp_path):
    (tmp_path / name).write_text(EXAMPLES[name], encoding="utf-8")
    result = subprocess.run([sys.executable, name], cwd=tmp_path, capture_output=True, text=True, timeout=300)
    assert result.returncode == 0, result.stderr
    assert result.stdout == OUTPUTS[name]
