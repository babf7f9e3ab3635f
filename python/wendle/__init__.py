"""wendle: respells English text in a broad street accent.

The engine of the wendle filter, for Python: dropped aitches, th to f or
v, The to Ve, -ing to -in, -st to -s, ou to ah, my to me, lady to lidy,
by a fixed, ordered table of seventeen rules. What it writes is exactly
what the program writes for the same bytes.

    >>> import wendle
    >>> wendle.translate("Hello there, this is my house")
    "'ello fere, vis is me 'ahse\\n"
    >>> wendle.translate(b"the mouth\\n")
    b've mahv\\n'

- translate(text): a whole text; a str gives a str, bytes-like gives bytes.
- Translator(output): the filter as a stream, its output passed to a
  callable as lines are finished; feed(), finish(), continue_text(),
  reset(), close(), and a context manager.
- translate_stream(infile, outfile): a binary file object respelled into
  another, in bounded memory.
- rules(), kernel(), __version__: the rule table, the engine's kernel on
  this processor, the library's version.
- wendle.dask: files respelled on a Dask cluster, exactly (import it on
  its own; it needs the distributed package).

The engine runs with the GIL let go, so threads translate in parallel.
"""

from typing import NamedTuple, Tuple

from ._stream import translate_stream
from ._wendle import Translator, __version__, _rules, kernel, translate

__all__ = ["Rule", "Translator", "__version__", "kernel", "rules", "translate", "translate_stream"]


class Rule(NamedTuple):
    """One rule of the table. `place` is "piece_start" (the first
    character of a piece only: rule 0, the leading H) or "anywhere";
    `pattern` is matched exactly, case-sensitive, on bytes, and each match
    becomes `replacement`."""

    place: str
    pattern: str
    replacement: str


_RULES = tuple(Rule(*rule) for rule in _rules())


def rules() -> Tuple[Rule, ...]:
    """The rule table, in the order the rules are applied, each to what
    the rules before it left; a rule's number is its index."""
    return _RULES
