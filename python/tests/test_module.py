"""The package as a module: what the extension exports, the typing stub
against what the package has, and the documentation help() shows."""

import ast
import os
import pydoc
import subprocess

import wendle
from wendle import _wendle


def test_the_extension_exports_only_its_init_function():
    listed = subprocess.run([os.environ["WENDLE_NM"], "-D", "--defined-only", _wendle.__file__], capture_output=True,
                            text=True, check=True).stdout
    assert [line.split()[-1] for line in listed.splitlines()] == ["PyInit__wendle"]


def stub_names():
    stub = os.path.join(os.path.dirname(wendle.__file__), "__init__.pyi")
    with open(stub, encoding="utf-8") as f:
        tree = ast.parse(f.read())
    names = set()
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            names.add(node.name)
        elif isinstance(node, ast.AnnAssign):
            names.add(node.target.id)
    return names


def test_the_stub_declares_what_the_package_exports():
    assert stub_names() == set(wendle.__all__)
    assert all(hasattr(wendle, name) for name in wendle.__all__)


def test_the_package_says_it_is_typed():
    assert os.path.isfile(os.path.join(os.path.dirname(wendle.__file__), "py.typed"))


def test_help_shows_each_call_with_its_parameters_and_documentation():
    shown = pydoc.render_doc(wendle, renderer=pydoc.plaintext)
    for expected in ["translate(text, /)", "Respells a whole text", "class Translator", "__init__(output)", "feed(chunk, /)",
                     "continue_text()", "translate_stream(infile:", "outfile:",
                     "kernel()", "rules()", "class Rule"]:
        assert expected in shown
