"""A file that any split but an exact one gets wrong, made fast by
repeating one block's worth of bytes: a byte-order mark at its start,
each block's end (a multiple of the block size) inside a character of a
line far longer than a piece, one line longer than a whole block, every
later block starting with a mark and an H, multibyte characters where
pieces are cut, zero bytes, CRLF, and no line feed at the end."""

MARK = "\ufeff".encode()
EURO = "€".encode()  # three bytes: a block ends after its first


def prose(length):
    """Text rich in the rules and in characters of 2 to 4 bytes, with no
    line feed, `length` bytes or a few more."""
    words = ["Hé ", "thought ", "the ", "lady ", "€ ", "🏠 ", "nothing ", "This ", "house ", "ça ", "mouth "]
    out, size, index = [], 0, 0
    while size < length:
        word = words[index % len(words)].encode()
        out.append(word)
        size += len(word)
        index += 1
    return b"".join(out)


LINES = [
    MARK + b"Hat on: a mark at a line start that is no text's start\n",
    b"Hello there, this is my house\r\n",
    b"ab\0cd the\0th\0 house\n",
    b"a" * 196 + EURO + b" the rest of it\n",
    b"b" * 195 + "🏠".encode() + b" and more\n",
    b"c" * 197 + "é".encode() + b"\n",
    b"x" * 198 + b"Hat\n",
    prose(900) + b"\n",
    b"\r\n",
    b"\n",
    b"The lady thought nothing of it, just the mouth\n",
]


def block_of_lines(blocksize):
    """`blocksize` bytes: the end of a long line that the block before
    began, whole lines, and the start of a long line that runs into the
    next block, the block's end one byte into a character."""
    head = EURO[1:] + prose(700) + b"\n"
    tail = prose(700) + EURO[:1]
    room = blocksize - len(head) - len(tail)
    body = bytearray()
    index = 0
    while len(body) + len(LINES[index % len(LINES)]) < room:
        body += LINES[index % len(LINES)]
        index += 1
    body += b"z" * (room - len(body) - 1) + b"\n"
    return head + bytes(body) + tail


def block_without_lines(blocksize):
    """`blocksize` bytes with no line feed, joining the lines of the
    blocks on either side into one longer than a block."""
    filler = prose(blocksize)
    middle = filler[:blocksize - len(EURO)]
    return EURO[1:] + middle + b"q" * (blocksize - len(EURO) - len(middle)) + EURO[:1]


def write_awkward_file(path, blocksize, blocks):
    """Writes `blocks` blocks of `blocksize` bytes; the middle one has no
    line feed."""
    usual = block_of_lines(blocksize)
    start = MARK + b"Hello there: the file's start, with a mark\n"
    with open(path, "wb") as f:
        f.write(start + usual[len(start):])
        for number in range(1, blocks):
            f.write(block_without_lines(blocksize) if number == blocks // 2 else usual)
