"""What the end-to-end tests of every build share: the banner, and the
filter's cases that hold on every host (inputs and outputs with bare line
feeds; a host with text-mode streams writes each as CR LF). The cases are
in filter_cases.json, which the JavaScript package's tests read too."""

import json
import os

BANNER = (
    b"\n\nQuillmoor Software 'Mardlow Style' text translator V1.0\n\n"
    b"Usage: WENDLE [< input.txt [[> output.txt]]\n\n"
    b"If input.txt is omitted input is from the keyboard until you enter Ctrl-Z.\n"
    b"Output is to the screen, or output.txt if specified\n\n"
)


def _text(value):
    """The bytes a text in filter_cases.json stands for."""
    if isinstance(value, str):
        return value.encode()
    return b"".join(_part(part) for part in value)


def _part(part):
    if isinstance(part, str):
        return part.encode()
    if isinstance(part, dict):
        return bytes.fromhex(part["hex"])
    return _text([part[0]]) * part[1]


with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "filter_cases.json"), encoding="utf-8") as _cases:
    PIECES_AND_LINES = [(_text(case["input"]), _text(case["output"]))
                        for case in json.load(_cases)["pieces_and_lines"]]
