"""Every case of tests/filter_cases.json, the cases the program and the
npm package are held to: through translate() as bytes and as a str, a
Translator fed a byte at a time, and translate_stream."""

import io

import pytest

import wendle
from filter_cases import PIECES_AND_LINES

CASES = pytest.mark.parametrize("text, expected", PIECES_AND_LINES,
                                ids=[f"case{number}" for number in range(len(PIECES_AND_LINES))])


@CASES
def test_bytes(text, expected):
    assert wendle.translate(text) == expected


@CASES
def test_str(text, expected):
    try:
        string = text.decode()
    except UnicodeDecodeError:
        pytest.skip("not UTF-8: no str stands for it")
    assert wendle.translate(string) == expected.decode()


@CASES
def test_translator_a_byte_at_a_time(text, expected):
    out = []
    with wendle.Translator(out.append) as translator:
        for at in range(len(text)):
            translator.feed(text[at:at + 1])
    assert b"".join(out) == expected


@CASES
def test_translate_stream(text, expected):
    out = io.BytesIO()
    wendle.translate_stream(io.BytesIO(text), out, chunk_size=7)
    assert out.getvalue() == expected
