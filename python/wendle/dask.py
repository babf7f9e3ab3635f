"""Files respelled on a Dask cluster, exactly.

translate_files() cuts each file into blocks that start and end at line
starts, has the workers respell the blocks, each into a part file of its
own, and returns the parts in order. Joined in that order, a file's parts
are byte for byte what `wendle < file` writes:

- a piece never spans a line feed, and a line's pieces are counted from
  its start, so a line respelled in a block is respelled as in the whole;
- only the first block of a file is the start of its text: every other
  block is fed as a continuation (Translator.continue_text()), so a
  byte-order mark it begins with is three ordinary bytes, as in the whole;
- every block but a file's last ends with a line feed, so only the last
  can gain the line feed the end of a text gets.

A part is written to a temporary file beside it and renamed into place,
so a task that runs again (its worker lost) writes the same part again
whole, never a part twice or half of one.
"""

import contextlib
import os
import re
import time
import uuid
from typing import Iterable, List, NamedTuple, Optional

import distributed

from ._wendle import Translator

#: The blocks' size, before each end moves on to the next line start.
DEFAULT_BLOCKSIZE = 64 << 20

# How much a task reads at a time, and looks through for a line start.
_READ_BYTES = 1 << 20
_SCAN_BYTES = 1 << 16

_PART_NAME = re.compile(r"part-\d+")
_TEMPORARY_NAME = re.compile(r"\.part-\d+\.[0-9a-f]+\.tmp")


class Part(NamedTuple):
    """One block of a file, respelled into a part file: `path`, the part;
    `start` and `end`, the bytes of the input it holds; `size`, the bytes
    it was written with; and the seconds its task spent reading the
    input, in the engine, and writing the part."""

    path: str
    start: int
    end: int
    size: int
    reading: float
    rewriting: float
    writing: float


def translate_files(paths: Iterable[str], out_dir: str, client: Optional[distributed.Client] = None,
                    blocksize: int = DEFAULT_BLOCKSIZE) -> List[List[Part]]:
    """Respells each file of `paths` on the cluster of `client` (the
    default client when None) into `out_dir`/NAME/part-00000,
    part-00001 and so on, NAME the file's own name; returns, for each
    file in order, its parts in order. Joined in that order a file's
    parts are exactly what `wendle < file` writes.

    Each file is cut into blocks of about `blocksize` bytes, each end
    moved on to the next line start, and each block is read, respelled
    and written by one task, in bounded memory. The paths and `out_dir`
    are made absolute here and must name the same files on every worker
    (storage they share); nothing here reads them. Files of the same name
    are refused, since their parts would share a folder. Part files that
    an earlier run left in those folders, and this run did not write, are
    removed.
    """
    if blocksize < 1:
        raise ValueError(f"translate_files() cuts blocks of at least one byte, not {blocksize}")
    paths = [os.path.abspath(os.fspath(path)) for path in paths]
    names = [os.path.basename(path) for path in paths]
    shared = sorted({name for name in names if names.count(name) > 1})
    if shared:
        raise ValueError(f"translate_files() writes each file's parts to a folder of its name, and more than one "
                         f"file is called {', '.join(shared)}")
    out_dir = os.path.abspath(os.fspath(out_dir))
    client = client if client is not None else distributed.get_client()
    run = uuid.uuid4().hex
    sizes = client.gather(client.map(os.path.getsize, paths, key=[f"wendle-size-{run}-{i}" for i in range(len(paths))]))
    counts = [max(1, -(-size // blocksize)) for size in sizes]

    tasks = {}
    for file, (path, name, size, count) in enumerate(zip(paths, names, sizes, counts)):
        width = max(5, len(str(count - 1)))
        for block in range(count):
            part_path = os.path.join(out_dir, name, f"part-{block:0{width}d}")
            future = client.submit(translate_block, path, part_path, block * blocksize,
                                   min((block + 1) * blocksize, size), block == 0,
                                   key=f"wendle-part-{run}-{file}-{block}")
            tasks[future.key] = (future, file, block)
    done: List[dict] = [{} for _ in paths]
    # Each result is kept as it arrives and its task let go, so that a
    # worker lost later holds nothing the job still needs.
    for future in distributed.as_completed([future for future, _, _ in tasks.values()]):
        _, file, block = tasks.pop(future.key)
        done[file][block] = future.result()
        future.release()
    parts = [[finished[block] for block in range(count)] for finished, count in zip(done, counts)]

    client.gather([client.submit(remove_leftovers, os.path.join(out_dir, name),
                                 [os.path.basename(part.path) for part in file_parts], key=f"wendle-tidy-{run}-{file}")
                   for file, (name, file_parts) in enumerate(zip(names, parts))])
    return parts


def translate_block(path: str, part_path: str, start: int, end: int, first: bool) -> Part:
    """Respells the lines of `path` that start in bytes `start` to `end`
    (a line that starts before `start` is the block before's, and the
    line that holds byte `end - 1` is this block's to its end) into
    `part_path`, as the start of the text when `first`, else as its
    continuation. A task of translate_files()."""
    clock = _Clock()
    folder = os.path.dirname(part_path)
    os.makedirs(folder, exist_ok=True)
    temporary = os.path.join(folder, f".{os.path.basename(part_path)}.{uuid.uuid4().hex}.tmp")
    try:
        with open(path, "rb", buffering=0) as source, open(temporary, "wb") as sink:
            with clock.stage("reading"):
                start = _line_start(source, start)
                end = _line_start(source, end)
            translator = Translator(clock.timed_writer(sink.write))
            if not first:
                translator.continue_text()
            buffer = memoryview(bytearray(_READ_BYTES))
            source.seek(start)
            left = end - start
            while left > 0:
                with clock.stage("reading"):
                    count = source.readinto(buffer[:min(left, len(buffer))])
                if not count:
                    raise EOFError(f"{path} ended at byte {end - left}, before the block's end at {end}: "
                                   f"it changed during the job")
                with clock.stage("rewriting"):
                    translator.feed(buffer[:count])
                left -= count
            with clock.stage("rewriting"):
                translator.close()
            size = sink.tell()
        with clock.stage("writing"):
            os.replace(temporary, part_path)
    except BaseException:
        if os.path.exists(temporary):
            os.remove(temporary)
        raise
    return Part(part_path, start, end, size, **clock.seconds)


def remove_leftovers(folder: str, kept: List[str]) -> None:
    """Removes from `folder` the part files not in `kept`, and the
    temporary files of tasks whose worker was lost while writing. A task
    of translate_files()."""
    for name in os.listdir(folder):
        if name not in kept and (_PART_NAME.fullmatch(name) or _TEMPORARY_NAME.fullmatch(name)):
            os.remove(os.path.join(folder, name))


def _line_start(source, offset: int) -> int:
    """The first line start of `source` at or after `offset`: offset 0,
    the byte after a line feed, or the end of the file."""
    if offset == 0:
        return 0
    source.seek(offset - 1)
    position = offset - 1
    while True:
        chunk = source.read(_SCAN_BYTES)
        if not chunk:
            return position
        found = chunk.find(b"\n")
        if found >= 0:
            return position + found + 1
        position += len(chunk)


class _Clock:
    """The seconds a task spends reading, in the engine and writing. The
    writes happen inside the engine's calls (its callback writes), so
    their time is taken out of the engine's."""

    def __init__(self):
        self.seconds = {"reading": 0.0, "rewriting": 0.0, "writing": 0.0}

    @contextlib.contextmanager
    def stage(self, name):
        began = time.perf_counter()
        try:
            yield
        finally:
            self.seconds[name] += time.perf_counter() - began

    def timed_writer(self, write):
        def timed(data):
            began = time.perf_counter()
            write(data)
            spent = time.perf_counter() - began
            self.seconds["writing"] += spent
            self.seconds["rewriting"] -= spent
        return timed
