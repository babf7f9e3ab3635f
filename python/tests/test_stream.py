"""wendle.translate_stream: binary file objects, real and made up, read a
chunk at a time and written as lines are finished."""

import io

import pytest

import wendle
from conftest import run_program

TEXT = ("\ufeffHello there, the lady thought nothing of it\r\n" + "é€🏠 the house " * 40 + "\n" +
        "ab\0cd the end").encode() * 3000


def test_files_on_disk(tmp_path):
    source, target = tmp_path / "in.txt", tmp_path / "out.txt"
    source.write_bytes(TEXT)
    with open(source, "rb") as infile, open(target, "wb") as outfile:
        wendle.translate_stream(infile, outfile)
    assert target.read_bytes() == run_program(TEXT)


def test_unbuffered_files(tmp_path):
    source, target = tmp_path / "in.txt", tmp_path / "out.txt"
    source.write_bytes(TEXT)
    with open(source, "rb", buffering=0) as infile, open(target, "wb", buffering=0) as outfile:
        wendle.translate_stream(infile, outfile, chunk_size=4097)
    assert target.read_bytes() == run_program(TEXT)


class Source(io.RawIOBase):
    """A raw file that gives `data`, noting each read's size and how much
    it had given when each write to its Sink came."""

    def __init__(self, data):
        self.data = memoryview(data)
        self.given = 0
        self.asked = []

    def readable(self):
        return True

    def readinto(self, buffer):
        self.asked.append(len(buffer))
        count = min(len(buffer), len(self.data) - self.given)
        buffer[:count] = self.data[self.given:self.given + count]
        self.given += count
        return count


class Sink(io.RawIOBase):
    """A raw file that takes at most `most` bytes a write."""

    def __init__(self, most, source=None):
        self.most = most
        self.source = source
        self.taken = bytearray()
        self.given_at_writes = []

    def writable(self):
        return True

    def write(self, data):
        if self.source is not None:
            self.given_at_writes.append(self.source.given)
        taken = bytes(data[:self.most])
        self.taken += taken
        return len(taken)


def test_a_raw_file_that_takes_less_than_it_is_given_gets_the_rest():
    sink = Sink(most=5)
    wendle.translate_stream(io.BytesIO(TEXT), sink)
    assert bytes(sink.taken) == run_program(TEXT)


def test_it_reads_a_chunk_at_a_time_and_writes_as_it_goes():
    source = Source(TEXT)
    sink = Sink(most=1 << 30, source=source)
    wendle.translate_stream(source, sink, chunk_size=10_000)
    assert max(source.asked) == 10_000
    assert sink.given_at_writes[0] <= 10_000
    assert bytes(sink.taken) == run_program(TEXT)


def test_a_write_that_fails_keeps_what_was_written_and_raises():
    class Full(Sink):
        def write(self, data):
            if self.taken:
                raise OSError(28, "No space left on device")
            return super().write(data)

    sink = Full(most=1 << 30)
    with pytest.raises(OSError, match="No space"):
        wendle.translate_stream(io.BytesIO(b"the first\nthe second\n"), sink, chunk_size=10)
    assert bytes(sink.taken) == b"ve first\n"


def test_a_text_file_is_refused():
    with pytest.raises(TypeError, match="binary file object"):
        wendle.translate_stream(io.StringIO("the house"), io.BytesIO())


def test_a_read_with_nothing_yet_is_refused():
    class Waiting(Source):
        def readinto(self, buffer):
            return None

    with pytest.raises(BlockingIOError):
        wendle.translate_stream(Waiting(b""), io.BytesIO())


def test_a_chunk_size_below_one_is_refused():
    with pytest.raises(ValueError, match="at least one byte"):
        wendle.translate_stream(io.BytesIO(TEXT), io.BytesIO(), chunk_size=0)
