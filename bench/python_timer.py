"""The Python package timed on a file, for bench/python_speed.py to set
beside translate_timer (the C++ library) on the same bytes: the best over
ROUNDS of REPEAT calls in a row, on each of THREADS threads at once, as
seconds a call on one thread's turn (a round's time over REPEAT), and
the output's size in bytes. Each output is freed after its time is taken.

Run with the interpreter the module is built for, with the build's
package on PYTHONPATH.

Usage: python_timer.py FILE ROUNDS REPEAT {bytes,str,translator} [THREADS]
"""

import sys
import threading
import time

import wendle

CHUNK = 1 << 20


def call_for(kind, data):
    """One call of the kind on the data, returning its output."""
    if kind == "bytes":
        return lambda: wendle.translate(data)
    if kind == "str":
        text = data.decode()
        return lambda: wendle.translate(text)
    view = memoryview(data)

    def stream():
        pieces = []
        with wendle.Translator(pieces.append) as translator:
            for at in range(0, len(view), CHUNK):
                translator.feed(view[at:at + CHUNK])
        return pieces
    return stream


def main():
    path, rounds, repeat, kind = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    threads = int(sys.argv[5]) if len(sys.argv) > 5 else 1
    with open(path, "rb") as f:
        data = f.read()
    call = call_for(kind, data)
    outputs = [[None] * repeat for _ in range(threads)]
    start = threading.Barrier(threads + 1)
    done = threading.Barrier(threads + 1)

    def work(mine):
        for _ in range(rounds):
            start.wait()
            for n in range(repeat):
                mine[n] = call()
            done.wait()

    workers = [threading.Thread(target=work, args=(outputs[n],)) for n in range(threads)]
    for worker in workers:
        worker.start()
    best = float("inf")
    for _ in range(rounds):
        start.wait()
        began = time.perf_counter()
        done.wait()
        best = min(best, (time.perf_counter() - began) / repeat)
        output = outputs[0][0]
        size = sum(len(piece) for piece in output) if kind == "translator" else len(output.encode()
                                                                                    if kind == "str" else output)
        for mine in outputs:
            mine[:] = [None] * repeat
    for worker in workers:
        worker.join()
    print(best, size)


if __name__ == "__main__":
    main()
