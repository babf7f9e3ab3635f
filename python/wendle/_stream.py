"""translate_stream: a binary file object respelled into another."""

from typing import BinaryIO, Callable

from ._wendle import Translator

#: How much translate_stream reads at a time.
CHUNK_BYTES = 1 << 20


def translate_stream(infile: BinaryIO, outfile: BinaryIO, *, chunk_size: int = CHUNK_BYTES) -> None:
    """Respells what is left to read of `infile`, a binary file object,
    into `outfile`, in bounded memory: `chunk_size` bytes are read at a
    time (by readinto) and each run of finished lines is written as it is
    finished. At the end a last line without a line feed is written with
    one. `outfile` is written to, not flushed or closed.

    What `outfile` was given stays written if reading or writing raises;
    the unfinished line held then is dropped, and the exception goes on.
    """
    if chunk_size < 1:
        raise ValueError(f"translate_stream() reads chunks of at least one byte, not {chunk_size}")
    readinto = getattr(infile, "readinto", None)
    if readinto is None:
        raise TypeError(f"translate_stream() reads a binary file object (open(path, 'rb')), "
                        f"which has readinto(); {type(infile).__name__} has not")
    buffer = memoryview(bytearray(chunk_size))
    with Translator(_writer(outfile)) as translator:
        while True:
            count = readinto(buffer)
            if count is None:
                raise BlockingIOError("translate_stream() reads blocking files: readinto() had nothing yet")
            if count == 0:
                break
            translator.feed(buffer[:count])


def _writer(outfile: BinaryIO) -> Callable[[bytes], None]:
    """Writes all it is given to `outfile`: a raw (unbuffered) file may
    take less than it is given, and the rest is written again."""
    write = outfile.write

    def write_all(data: bytes) -> None:
        written = write(data)
        while written is not None and written < len(data):
            data = data[written:]
            written = write(data)

    return write_all
