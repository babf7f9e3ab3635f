#!/usr/bin/env python3
"""wendle on bad input at size, against the plain implementation.

Each input is generated as it is fed through a pipe, the same bytes to
wendle and to the plain implementation; the outputs are compared by
SHA-256 as they stream, and wendle's peak resident memory is measured on
each, on one thread and on a pipe's twelve. Builds what it needs in
build/bench.

Usage: tests/at_size.py [--size BYTES] (K, M and G suffixes; 1G by default)
"""

import argparse
import hashlib
import os
import random
import subprocess
import sys
import threading

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
CORPUS = os.path.join(ROOT, "..", "shared", "corpus", "big.txt")
CHUNK = 1 << 20
# wendle's memory is fixed; on one thread its peak resident size must stay
# under this whatever the input, and on a pipe's threads under this and
# what the threads take, threads × 646 KiB + 145 KiB (docs/guide.md).
MEMORY_BOUND_KIB = 4096
THREADS = 12
THREADS_BOUND_KIB = MEMORY_BOUND_KIB + THREADS * 646 + 145

# Random bytes mapped mostly onto the characters the rules are made of.
PATTERN_BYTES = b" TheisngtouOUmyMYladH\n"
RANDOM_TEXT = bytes(PATTERN_BYTES[i % len(PATTERN_BYTES)] if i < 230 else i for i in range(256))


def every_byte(size):
    block = bytes(range(256)) * (CHUNK // 256)
    yield from sized(lambda: block, size)


def line_feeds(size):
    yield from sized(lambda: b"\n" * CHUNK, size)


def zero_bytes(size):
    yield from sized(lambda: b"\0" * CHUNK, size)


def one_line(size):
    with open(CORPUS, "rb") as f:
        prose = f.read().replace(b"\n", b" ")
    yield from sized(lambda: prose, size)


def random_text(size):
    generator = random.Random(1)
    yield from sized(lambda: generator.randbytes(CHUNK).translate(RANDOM_TEXT), size)


def sized(make, size):
    left = size
    while left > 0:
        chunk = make()[:left]
        yield chunk
        left -= len(chunk)


def digest_of(command, chunks, measure=False, threads=None):
    """Feeds the chunks to a command, with WENDLE_THREADS set to `threads`
    if given; returns (output digest, peak KiB)."""
    if measure:
        command = [os.path.join(BUILD, "bench", "peak_memory"), *command]
    environment = dict(os.environ)
    if threads is not None:
        environment["WENDLE_THREADS"] = str(threads)
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE if measure else subprocess.DEVNULL, env=environment)
    digest = hashlib.sha256()

    def feed():
        for chunk in chunks:
            process.stdin.write(chunk)
        process.stdin.close()

    feeder = threading.Thread(target=feed)
    feeder.start()
    while chunk := process.stdout.read(CHUNK):
        digest.update(chunk)
    feeder.join()
    error = process.stderr.read().decode() if measure else ""
    if process.wait() != 0:
        sys.exit(f"at_size: {command[-1]} failed")
    return digest.hexdigest(), int(error) if measure else None


def parse_size(text):
    scale = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}.get(text[-1].upper(), 1)
    return int(text.rstrip("kKmMgG")) * scale


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", default="1G", type=parse_size)
    args = parser.parse_args()
    if not os.path.isfile(CORPUS):
        sys.exit(f"at_size: no corpus at {os.path.normpath(CORPUS)}; the one-line case is made from it")

    subprocess.run(["cmake", "-S", ROOT, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DWENDLE_BUILD_TESTS=OFF", "-DWENDLE_BUILD_BENCHMARKS=ON"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD], check=True, stdout=subprocess.DEVNULL)
    wendle = [os.path.join(BUILD, "wendle")]
    plain = [os.path.join(BUILD, "bench", "plain_wendle")]

    failed = False
    print(f"{'input':<34} {'size':>12} {'threads':>8} {'same output':>12} {'peak KiB':>9}")
    for name, generate in (("every byte value", every_byte), ("line feeds only", line_feeds),
                           ("zero bytes only", zero_bytes), ("one line with no line feed", one_line),
                           ("random text", random_text)):
        theirs, _ = digest_of(plain, generate(args.size))
        for threads, bound in ((1, MEMORY_BOUND_KIB), (THREADS, THREADS_BOUND_KIB)):
            ours, peak = digest_of(wendle, generate(args.size), measure=True, threads=threads)
            same = ours == theirs
            bounded = peak <= bound
            failed |= not same or not bounded
            print(f"{name:<34} {args.size:>12} {threads:>8} {'yes' if same else 'NO':>12} {peak:>9} (at most {bound})"
                  f"{'' if bounded else ' TOO MUCH'}", flush=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
