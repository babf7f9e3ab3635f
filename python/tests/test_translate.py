"""wendle.translate: what it takes and gives, and the same bytes as the
program on texts that cross many of the engine's blocks."""

import array
import mmap
import os
import random
import re

import pytest

import wendle
from conftest import run_program

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")

LINE = b"Hello there, this is my house\n"
RESPELLED = b"'ello fere, vis is me 'ahse\n"


def mapped(data):
    memory = mmap.mmap(-1, len(data))
    memory.write(data)
    return memory


BYTES_LIKE = [
    ("bytes", bytes),
    ("bytearray", bytearray),
    ("memoryview", memoryview),
    ("memoryview of a slice", lambda data: memoryview(b"xx" + data + b"yy")[2:-2]),
    ("array of bytes", lambda data: array.array("B", data)),
    ("array of 2-byte items", lambda data: array.array("H", data)),
    ("mmap", mapped),
]


@pytest.mark.parametrize("make", [make for _, make in BYTES_LIKE], ids=[name for name, _ in BYTES_LIKE])
def test_anything_bytes_like_gives_bytes(make):
    # 30 bytes: the 2-byte items hold them whole.
    result = wendle.translate(make(LINE))
    assert type(result) is bytes
    assert result == RESPELLED


def test_a_buffer_that_is_not_contiguous_is_refused():
    with pytest.raises(BufferError):
        wendle.translate(memoryview(LINE)[::2])


@pytest.mark.parametrize("value", [None, 3, 2.5, ["the"], object()], ids=repr)
def test_anything_else_is_a_type_error_that_names_it(value):
    with pytest.raises(TypeError, match=re.escape(type(value).__name__)):
        wendle.translate(value)


STRINGS = [
    ("ASCII", "Hello there, this is my house"),
    ("Latin-1", "café the house"),
    ("two-byte and three-byte", "ça thé – the mouth"),
    ("astral", "the house 🏠 thing"),
    ("byte-order mark", "\ufeffHello there"),
    ("zero", "ab\0the"),
    ("empty", ""),
]


@pytest.mark.parametrize("text", [text for _, text in STRINGS], ids=[name for name, _ in STRINGS])
def test_a_str_is_its_utf8_respelled_and_decoded(text):
    result = wendle.translate(text)
    assert type(result) is str
    assert result == run_program(text.encode()).decode()


def test_a_str_subclass_is_a_str():
    class Named(str):
        pass

    assert wendle.translate(Named("the mouth")) == "ve mahv\n"


@pytest.mark.parametrize("text", ["\ud800", "the \udfff house", "\ud83d\ude00", "é\udc80"], ids=ascii)
def test_a_lone_surrogate_raises_as_str_encode_does(text):
    with pytest.raises(UnicodeEncodeError) as expected:
        text.encode()
    with pytest.raises(UnicodeEncodeError) as raised:
        wendle.translate(text)
    assert raised.value.args == expected.value.args


def test_empty_bytes_give_empty_bytes():
    assert wendle.translate(b"") == b""


def awkward_text(size, seed):
    """Prose with long lines, multibyte characters at cuts, zero bytes and
    carriage returns, `size` bytes or a little more."""
    rng = random.Random(seed)
    units = ["the ", "This ", "thought ", "house ", "Hat ", "lady ", "my ", "é", "€", "🏠", "\0", "\r\n", "\n",
             "The ", "OU ", "just ", "nothing "]
    out, length = [], 0
    while length < size:
        unit = rng.choice(units) if rng.random() < 0.98 else "a" * rng.randrange(150, 600)
        out.append(unit)
        length += len(unit.encode())
    return "".join(out)


@pytest.mark.parametrize("ascii_only", [True, False], ids=["ASCII", "UTF-8"])
def test_a_text_across_many_blocks_is_what_the_program_writes(ascii_only):
    text = awkward_text(3_000_000, seed=5)
    if ascii_only:
        text = text.encode("ascii", "replace").decode()
    expected = run_program(text.encode())
    assert wendle.translate(text.encode()) == expected
    assert wendle.translate(text) == expected.decode()


def test_the_version_is_the_librarys_in_pythons_form():
    with open(os.path.join(ROOT, "CMakeLists.txt"), encoding="utf-8") as f:
        build = f.read()
    version = re.search(r"project\(wendle VERSION (\S+)", build).group(1)
    development = re.search(r'set\(WENDLE_DEVELOPMENT "?(\d*)"?\)', build).group(1)
    assert wendle.__version__ == (f"{version}.dev{development}" if development else version)


def test_the_kernel_is_named():
    assert wendle.kernel() in {"scalar", "sse2", "ssse3", "avx2", "avx512", "neon"}


def test_the_rules_are_the_table_the_engine_applies():
    rules = wendle.rules()
    assert len(rules) == 17
    assert rules[0] == wendle.Rule("piece_start", "H", "'")
    assert {rule.place for rule in rules[1:]} == {"anywhere"}
    for rule in rules:
        # A pattern alone is a piece that its own rule rewrites first.
        assert wendle.translate(rule.pattern) == rule.replacement + "\n", rule
        assert wendle.translate("x" + rule.pattern) == "x" + (rule.pattern if rule.place == "piece_start"
                                                              else rule.replacement) + "\n", rule
