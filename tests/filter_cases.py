"""What the end-to-end tests of every build share: the banner, and the
filter's cases that hold on every host (inputs and outputs with bare line
feeds; a host with text-mode streams writes each as CR LF)."""

BANNER = (
    b"\n\nQuillmoor Software 'Mardlow Style' text translator V1.0\n\n"
    b"Usage: WENDLE [< input.txt [[> output.txt]]\n\n"
    b"If input.txt is omitted input is from the keyboard until you enter Ctrl-Z.\n"
    b"Output is to the screen, or output.txt if specified\n\n"
)

PIECES_AND_LINES = [
    (b"Hello there, this is my house\n", b"'ello fere, vis is me 'ahse\n"),
    (b"\n\n", b"\n\n"),
    (b"The cat sat on the mat", b"Ve cat sat on ve mat\n"),
    (b"a\nthe", b"a\nve\n"),
    (b"a" * 197 + b"\n", b"a" * 197 + b"\n"),
    (b"a" * 198 + b"\n", b"a" * 198 + b"\n\n"),
    (b"a" * 396 + b"\n", b"a" * 198 + b"\n" + b"a" * 198 + b"\n\n"),
    (b"a" * 450 + b"\n", b"a" * 198 + b"\n" + b"a" * 198 + b"\n" + b"a" * 54 + b"\n"),
    (b"a" * 198 + b"Hat\n", b"a" * 198 + b"\n'at\n"),
    (b"ab\0cd\nthe\n", b"ab\0cd\nve\n"),
    (b"100% sure %s %n\n", b"100% sure %s %n\n"),
    # A cut never splits a UTF-8 character; other bytes are cut at 198.
    (b"a" * 197 + "é and more\n".encode(), b"a" * 197 + "\né and more\n".encode()),
    (b"a" * 196 + "€x".encode(), b"a" * 196 + "\n€x\n".encode()),
    (b"a" * 195 + "\U0001f3e0x\n".encode(), b"a" * 195 + "\n\U0001f3e0x\n".encode()),
    (b"a" * 197 + b"\xc3A\n", b"a" * 197 + b"\xc3\nA\n"),
    (b"a" * 197 + b"\xe2\x82", b"a" * 197 + b"\xe2\n\x82\n"),
]
