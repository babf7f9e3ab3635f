"""What the package's tests share: the native program, the oracle every
output is held to, and the test build of the module with the engine
hold. CTest names them in the environment (python/tests/CMakeLists.txt):

  WENDLE_PROGRAM          the program built beside the package
  WENDLE_HELD_MODULE_DIR  the folder of the test build, _wendle_held

The package itself comes from PYTHONPATH, the build tree's.
"""

import os
import subprocess
import sys

import pytest

SOURCE_TESTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests")
sys.path.insert(0, os.path.normpath(SOURCE_TESTS))


def program_path():
    return os.environ["WENDLE_PROGRAM"]


def run_program(data: bytes) -> bytes:
    """What `wendle < file` writes for `data`, the banner left out."""
    return subprocess.run([program_path()], input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          check=True, timeout=120).stdout


def continued(data: bytes) -> bytes:
    """What the program writes for `data` as the continuation of a text:
    behind a first line, where a byte-order mark is ordinary bytes."""
    return run_program(b"x\n" + data)[2:]


@pytest.fixture(scope="session")
def held():
    """The module built with the engine hold."""
    sys.path.insert(0, os.environ["WENDLE_HELD_MODULE_DIR"])
    import _wendle_held
    return _wendle_held
