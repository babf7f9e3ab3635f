"""Threads. The engine runs with the GIL let go: the test build of the
module (_wendle_held) can hold a call at the engine, and while it is held
another Python thread runs to its end. No test here depends on timing:
each wait is bounded only so that a broken build fails instead of
hanging."""

import threading

import pytest

import wendle
from conftest import run_program

BOUND = 20  # seconds; reached only when the GIL is not let go


class Held:
    """A call of the test build held at the engine on a thread of its own."""

    def __init__(self, module, call):
        self.module = module
        self.result = None
        module._hold_next_call()
        self.thread = threading.Thread(target=self._run, args=(call,))
        self.thread.start()
        self.reached = module._wait_until_held(BOUND)

    def _run(self, call):
        self.result = call()

    def let_go(self):
        self.module._let_go()
        self.thread.join(BOUND)
        assert not self.thread.is_alive()
        return self.result


def runs_to_its_end_while_held(module, work):
    """Runs `work` on another thread while a call is held; whether it ran
    to its end with the call still held."""
    other = threading.Thread(target=work)
    other.start()
    other.join(BOUND)
    return not other.is_alive() and module._is_held()


def ending(method):
    """A Translator given a text on this thread, and the call of `method`
    that ends it, to be held; the call gives the whole output."""
    def make(held):
        out = []
        translator = held.Translator(out.append)
        translator.feed(b"the first\nthe last")

        def call():
            getattr(translator, method)()
            return b"".join(out)
        return call
    return make


ENGINE_CALLS = {
    "translate bytes": (lambda held: lambda: held.translate(b"the house\n"), b"ve 'ahse\n"),
    "translate str, ASCII": (lambda held: lambda: held.translate("the house\n"), "ve 'ahse\n"),
    "translate str, UTF-8": (lambda held: lambda: held.translate("thé house\n"), "vé 'ahse\n"),
    "Translator.feed": (lambda held: lambda: held.Translator(lambda piece: None).feed(b"the house\n"), None),
    "Translator.finish": (ending("finish"), b"ve first\nve last\n"),
    "Translator.close": (ending("close"), b"ve first\nve last\n"),
}


@pytest.mark.parametrize("make_call, expected", ENGINE_CALLS.values(), ids=ENGINE_CALLS.keys())
def test_another_thread_runs_while_a_call_is_held_in_the_engine(held, make_call, expected):
    engine_call = make_call(held)
    call = Held(held, engine_call)
    assert call.reached, "no call reached the engine"
    ran = runs_to_its_end_while_held(held, lambda: sum(range(100_000)))
    assert call.let_go() == expected
    assert ran, "no other thread ran while the call was in the engine: the GIL was held"


def test_separate_translators_run_at_once(held):
    first = held.Translator(lambda piece: None)
    call = Held(held, lambda: first.feed(b"the first\n"))
    assert call.reached
    out = []

    def second():
        with held.Translator(out.append) as translator:
            translator.feed(b"the second")

    ran = runs_to_its_end_while_held(held, second)
    call.let_go()
    assert ran
    assert out == [b"ve second\n"]


@pytest.mark.parametrize("method, argument", [("feed", b"x"), ("finish", None), ("reset", None), ("close", None)])
def test_a_call_while_another_threads_call_runs_is_refused(held, method, argument):
    out = []
    translator = held.Translator(out.append)
    call = Held(held, lambda: translator.feed(b"the first\nthe unfinished"))
    assert call.reached
    with pytest.raises(RuntimeError, match="another thread's call"):
        getattr(translator, method)(*([argument] if argument is not None else []))
    call.let_go()
    translator.finish()
    assert out == [b"ve first\n", b"ve unfinished\n"]


def test_translate_is_safe_from_many_threads():
    texts = [(f"Thread {n}: the lady thought nothing of the house\n" * (n * 500 + 1) + "é" * n).encode()
             for n in range(16)]
    expected = [run_program(text) for text in texts]
    results = [[] for _ in texts]
    start = threading.Barrier(len(texts))

    def work(n):
        start.wait()
        for round_ in range(20):
            results[n].append(wendle.translate(texts[(n + round_) % len(texts)]))

    threads = [threading.Thread(target=work, args=(n,)) for n in range(len(texts))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    for n, got in enumerate(results):
        assert got == [expected[(n + round_) % len(texts)] for round_ in range(20)]


def test_translators_on_many_threads_give_their_own_texts():
    texts = [("Hello there " * 40 + "\n").encode() * (n + 1) * 100 for n in range(8)]
    outputs = [[] for _ in texts]

    def work(n):
        with wendle.Translator(outputs[n].append) as translator:
            data = texts[n]
            for at in range(0, len(data), 1000 + n):
                translator.feed(data[at:at + 1000 + n])

    threads = [threading.Thread(target=work, args=(n,)) for n in range(len(texts))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert [b"".join(out) for out in outputs] == [run_program(text) for text in texts]
