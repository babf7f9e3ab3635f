"""wendle.Translator: the C++ translator's contract in Python's terms.
Calls from inside its own callback, a callback that raises, a closed
Translator, the with block, one kind of chunk a text, and the start of a
text."""

import gc
import weakref

import pytest

import wendle
from conftest import continued, run_program

MARK = "\ufeff"


class Collected:
    """A callback that keeps what it is given, and can be told to do
    something more on a given call."""

    def __init__(self):
        self.pieces = []
        self.on_call = {}  # call number: what to do then, given the Translator

    def __call__(self, piece):
        self.pieces.append(piece)
        action = self.on_call.pop(len(self.pieces), None)
        if action:
            action()

    def joined(self):
        return type(self.pieces[0])().join(self.pieces) if self.pieces else None


def translator_and_output():
    output = Collected()
    return wendle.Translator(output), output


def test_output_reaches_the_callback_before_the_call_returns():
    translator, output = translator_and_output()
    translator.feed(b"the first\nthe sec")
    assert output.pieces == [b"ve first\n"]
    translator.feed(b"ond")
    assert output.pieces == [b"ve first\n"]
    translator.finish()
    assert output.pieces == [b"ve first\n", b"ve second\n"]


@pytest.mark.parametrize("chunk, piece_type", [("the end", str), (b"the end", bytes), (bytearray(b"the end"), bytes),
                                               (memoryview(b"the end"), bytes)],
                         ids=["str", "bytes", "bytearray", "memoryview"])
def test_the_output_is_of_the_chunks_kind(chunk, piece_type):
    translator, output = translator_and_output()
    translator.feed(chunk)
    translator.finish()
    assert [type(piece) for piece in output.pieces] == [piece_type]


# Each call made from inside the callback, on the callback's own Translator.
REENTRANT_CALLS = {
    "feed bytes": lambda translator: translator.feed(b"the extra\n"),
    "feed str": lambda translator: translator.feed("the extra\n"),
    "finish": lambda translator: translator.finish(),
    "continue_text": lambda translator: translator.continue_text(),
    "reset": lambda translator: translator.reset(),
    "close": lambda translator: translator.close(),
    "__exit__": lambda translator: translator.__exit__(None, None, None),
    "__exit__ after an exception": lambda translator: translator.__exit__(ValueError, ValueError(), None),
}


@pytest.mark.parametrize("call", REENTRANT_CALLS.values(), ids=REENTRANT_CALLS.keys())
def test_a_call_from_inside_the_callback_raises_and_changes_nothing(call):
    translator, output = translator_and_output()
    refused = []

    def call_from_inside():
        with pytest.raises(RuntimeError, match="from inside this Translator's own output callback") as raised:
            call(translator)
        refused.append(raised.value)

    output.on_call[1] = call_from_inside
    text = b"the first\nthe second, unfinished"
    translator.feed(text)
    assert len(refused) == 1
    translator.finish()
    assert output.joined() == run_program(text)
    assert not translator.closed


class Boom(Exception):
    pass


def raise_boom():
    raise Boom()


# What starts a text, then the call in which the callback raises.
RAISING_CALLS = {
    "feed": (b"the first\n", lambda translator: translator.feed(b"the second\nthe unfinished")),
    "finish": (b"the first\nthe unfinished", lambda translator: translator.finish()),
    "feed str": ("the first\n", lambda translator: translator.feed("the second\nthe unfinished")),
}


@pytest.mark.parametrize("start, call", RAISING_CALLS.values(), ids=RAISING_CALLS.keys())
def test_a_callback_that_raises_leaves_the_translator_empty_and_usable(start, call):
    translator, output = translator_and_output()
    translator.continue_text()
    translator.feed(start)
    output.on_call[len(output.pieces) + 1] = raise_boom
    with pytest.raises(Boom):
        call(translator)
    delivered = len(output.pieces)
    # Empty, as it was made: the start of a text again, of either kind,
    # and nothing of the text before comes out.
    translator.feed(MARK + "Hello")
    translator.finish()
    assert output.pieces[delivered:] == [MARK + "'ello\n"]


def test_what_the_callback_took_before_it_raised_is_all_that_was_delivered():
    text = b"the house\n" * 30_000  # many of the engine's blocks
    translator, output = translator_and_output()
    output.on_call[2] = raise_boom
    with pytest.raises(Boom):
        translator.feed(text)
    delivered = b"".join(output.pieces)
    assert len(output.pieces) == 2
    assert run_program(text).startswith(delivered)


def test_a_callback_that_raises_in_close_still_closes():
    translator, output = translator_and_output()
    translator.feed(b"the unfinished")
    output.on_call[1] = raise_boom
    with pytest.raises(Boom):
        translator.close()
    assert translator.closed


@pytest.mark.parametrize("call", [lambda t: t.feed(b"x"), lambda t: t.finish(), lambda t: t.continue_text(),
                                  lambda t: t.reset(), lambda t: t.__enter__()],
                         ids=["feed", "finish", "continue_text", "reset", "__enter__"])
def test_a_closed_translator_raises_value_error(call):
    translator, _ = translator_and_output()
    translator.close()
    with pytest.raises(ValueError, match="closed Translator"):
        call(translator)


def test_close_finishes_and_closing_again_does_nothing():
    translator, output = translator_and_output()
    translator.feed(b"the end")
    translator.close()
    translator.close()
    assert output.pieces == [b"ve end\n"]
    assert translator.closed


def test_a_with_block_finishes_and_closes():
    output = Collected()
    with wendle.Translator(output) as translator:
        translator.feed("the end")
    assert output.pieces == ["ve end\n"]
    assert translator.closed


def test_a_with_block_that_raises_drops_what_is_held():
    output = Collected()
    with pytest.raises(Boom):
        with wendle.Translator(output) as translator:
            translator.feed("the first\nthe unfinished")
            raise Boom()
    assert output.pieces == ["ve first\n"]
    assert translator.closed


@pytest.mark.parametrize("first, other", [(b"the first\n", "the other"), ("the first\n", b"the other"),
                                          (b"the first\n", ""), ("the first\n", b"")],
                         ids=["str after bytes", "bytes after str", "empty str after bytes", "empty bytes after str"])
def test_the_other_kind_of_chunk_is_refused_and_changes_nothing(first, other):
    translator, output = translator_and_output()
    translator.feed(first)
    with pytest.raises(TypeError, match="one text takes one kind"):
        translator.feed(other)
    translator.feed(first[:4])
    translator.finish()
    assert output.joined() == wendle.translate(first + first[:4])


def test_a_new_text_may_be_of_the_other_kind():
    translator, output = translator_and_output()
    for text in (b"the first", "the second", b"", "the third"):
        translator.feed(text)
        translator.finish()
    assert output.pieces == [b"ve first\n", "ve second\n", "ve fird\n"]


def test_an_empty_chunk_first_sets_no_kind():
    translator, output = translator_and_output()
    translator.feed(b"")
    translator.feed("the end")
    translator.finish()
    assert output.pieces == ["ve end\n"]


@pytest.mark.parametrize("text", [MARK + "Hello there\n", MARK + "H", "Hat\n", MARK + MARK + "Hat"], ids=ascii)
def test_continue_text_takes_a_mark_as_ordinary_bytes(text):
    translator, output = translator_and_output()
    translator.continue_text()
    translator.feed(text.encode())
    translator.finish()
    # The next text is a start again.
    translator.feed(text.encode())
    translator.finish()
    assert output.pieces == [continued(text.encode()), run_program(text.encode())]


def test_reset_drops_what_is_held():
    translator, output = translator_and_output()
    translator.feed(b"the first\nthe unfinished")
    translator.reset()
    translator.finish()
    translator.feed("the next")
    translator.finish()
    assert output.pieces == [b"ve first\n", "ve next\n"]


def test_the_output_must_be_callable():
    with pytest.raises(TypeError, match="callable"):
        wendle.Translator(b"not callable")


def test_a_translator_whose_callback_refers_back_to_it_is_collected():
    class Holder:
        def __init__(self):
            self.translator = wendle.Translator(self.take)

        def take(self, piece):
            pass

    holder = Holder()
    holder.translator.feed(b"the unfinished")
    gone = weakref.ref(holder)
    del holder
    gc.collect()
    assert gone() is None


@pytest.mark.parametrize("size", [1, 3, 64, 65_536, 1 << 20], ids=lambda size: f"{size}-byte chunks")
def test_the_output_does_not_depend_on_the_chunks(size):
    text = ("Hello there, the lady thought nothing of it " * 20 + "\n" + "é€🏠 the " * 30 + "\n") * 200
    data = text.encode()
    output = Collected()
    with wendle.Translator(output) as translator:
        for at in range(0, len(data), size):
            translator.feed(data[at:at + size])
    assert output.joined() == run_program(data)
