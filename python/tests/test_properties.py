"""Property tests against the native program: random bytes and strings,
random cuts into chunks (inside characters too) and into line-aligned
parts, and random misuse of a Translator.

The seed is fixed, so CI runs the same examples every time; for a longer
run, give another seed and more examples:

  WENDLE_HYPOTHESIS_SEED=7 WENDLE_HYPOTHESIS_EXAMPLES=5000 ctest --preset python -R python_properties
"""

import os

import pytest
from hypothesis import HealthCheck, given, seed, settings
from hypothesis import strategies as st

import wendle
from conftest import continued, run_program

SEED = int(os.environ.get("WENDLE_HYPOTHESIS_SEED", "32"))
settings.register_profile("wendle", max_examples=int(os.environ.get("WENDLE_HYPOTHESIS_EXAMPLES", "150")),
                          deadline=None, database=None, print_blob=True,
                          suppress_health_check=[HealthCheck.too_slow, HealthCheck.data_too_large])
settings.load_profile("wendle")

MARK = "\ufeff"
# What the rules, the cuts and the start of a text turn on.
FRAGMENTS = ["the ", "The ", "This ", " this ", "Th", "th", "ing ", "st ", "ou", "OU", " my ", " MY ", "lady", " h",
             " H", "H", "\n", "\r\n", "\0", " ", MARK, "é", "€", "🏠"]
BYTE_FRAGMENTS = [fragment.encode() for fragment in FRAGMENTS] + [b"\xe2\x82", b"\xc3", b"\x80", b"\xf0\x9f"]

byte_texts = st.builds(
    lambda mark, parts: (MARK.encode() if mark else b"") + b"".join(parts),
    st.booleans(),
    st.lists(st.one_of(st.sampled_from(BYTE_FRAGMENTS), st.binary(max_size=6),
                       st.integers(150, 420).map(lambda n: b"a" * n)), max_size=50))
str_texts = st.builds(
    lambda mark, parts: (MARK if mark else "") + "".join(parts),
    st.booleans(),
    st.lists(st.one_of(st.sampled_from(FRAGMENTS), st.text(max_size=6),
                       st.integers(150, 420).map(lambda n: "a" * n)), max_size=50))
surrogates = st.characters(min_codepoint=0xD800, max_codepoint=0xDFFF)


def cut(sequence, places):
    """`sequence` cut at the given places (any places, in any order)."""
    ends = sorted({place % (len(sequence) + 1) for place in places})
    starts = [0] + ends
    return [sequence[start:end] for start, end in zip(starts, ends + [len(sequence)])]


@seed(SEED)
@given(byte_texts)
def test_bytes_are_respelled_as_the_program_does(data):
    assert wendle.translate(data) == run_program(data)


@seed(SEED)
@given(str_texts)
def test_a_str_is_respelled_as_the_program_does_its_utf8(text):
    assert wendle.translate(text) == run_program(text.encode()).decode()


@seed(SEED)
@given(st.lists(st.one_of(st.sampled_from(FRAGMENTS), surrogates), max_size=20).map("".join))
def test_a_str_with_surrogates_raises_as_str_encode_does(text):
    try:
        encoded = text.encode()
    except UnicodeEncodeError as expected:
        try:
            wendle.translate(text)
        except UnicodeEncodeError as raised:
            assert raised.args == expected.args
        else:
            raise AssertionError("no UnicodeEncodeError")
    else:
        assert wendle.translate(text) == run_program(encoded).decode()


@seed(SEED)
@given(byte_texts, st.lists(st.integers(min_value=0), max_size=12), st.booleans())
def test_byte_chunks_cut_anywhere_give_the_programs_output(data, places, continuing):
    out = []
    with wendle.Translator(out.append) as translator:
        if continuing:
            translator.continue_text()
        for chunk in cut(data, places):
            translator.feed(chunk)
    assert b"".join(out) == (continued(data) if continuing else run_program(data))


@seed(SEED)
@given(str_texts, st.lists(st.integers(min_value=0), max_size=12))
def test_str_chunks_cut_anywhere_give_the_programs_output(text, places):
    out = []
    with wendle.Translator(out.append) as translator:
        for chunk in cut(text, places):
            translator.feed(chunk)
    assert "".join(out) == run_program(text.encode()).decode()


@seed(SEED)
@given(byte_texts, st.lists(st.integers(min_value=0), max_size=8))
def test_parts_cut_at_line_starts_continue_the_text(data, places):
    # As wendle.dask cuts a file: the first part starts the text, the
    # others continue it, and joined they are the whole.
    line_starts = [0] + [at + 1 for at, byte in enumerate(data) if byte == 0x0A]
    chosen = sorted({line_starts[place % len(line_starts)] for place in places} | {0})
    parts = [data[start:end] for start, end in zip(chosen, chosen[1:] + [len(data)])]
    out = []
    for number, part in enumerate(parts):
        with wendle.Translator(out.append) as translator:
            if number > 0:
                translator.continue_text()
            translator.feed(part)
    assert b"".join(out) == run_program(data)


class Boom(Exception):
    pass


# A step of a text: a chunk, and what the callback does on its next call
# during that feed: nothing, raise, or call a method of its own
# Translator. "other kind" feeds a str where the text takes bytes.
REENTRANT = ["feed", "finish", "reset", "continue_text", "close"]
steps = st.tuples(byte_texts, st.sampled_from([None, "raise", "other kind"] + REENTRANT))
texts = st.tuples(st.booleans(), st.lists(steps, max_size=5), st.sampled_from(["finish", "reset", "finish raising"]))


@seed(SEED)
@given(st.lists(texts, min_size=1, max_size=4))
def test_misuse_changes_nothing_and_a_raising_callback_leaves_it_empty(plan):
    armed = []  # what the callback does on its next call, if anything
    delivered = []

    def output(piece):
        delivered.append(piece)
        if not armed:
            return
        action = armed.pop()
        if action == "raise":
            raise Boom()
        with pytest.raises(RuntimeError, match="from inside"):
            getattr(translator, action)(*([b"x"] if action == "feed" else []))

    translator = wendle.Translator(output)
    for continuing, steps_of_text, ending in plan:
        delivered.clear()
        if continuing:
            translator.continue_text()
        fed = b""
        whole = True
        for chunk, action in steps_of_text:
            if action == "other kind":
                if fed:
                    with pytest.raises(TypeError, match="one kind"):
                        translator.feed("the other kind")
                action = None
            armed[:] = [action] if action else []
            fed += chunk
            try:
                translator.feed(chunk)
            except Boom:
                whole = False
                break
        if whole:
            armed[:] = ["raise"] if ending == "finish raising" else []
            if ending == "reset":
                translator.reset()
                whole = False
            else:
                try:
                    translator.finish()
                except Boom:
                    whole = False
        expected = continued(fed) if continuing else run_program(fed)
        got = b"".join(delivered)
        # What went out before the text was dropped is all of it there was.
        assert got == expected if whole else expected.startswith(got)
    translator.close()
