"""No-match markers: how a captured answer line becomes a table marker, how the
table writes a TAB inside a marker, and how an answer is judged by a marker.

A table line separates its fields with TABs, so a marker cannot hold a TAB
itself. Some servers put TABs between a label and its value
("Status:<TAB><TAB><TAB>available"), and no plain text of their free answers
tells them from their taken ones. Such a marker is written with the two
characters backslash and "t" for each TAB; the program's table loader turns
them back into TABs. No other backslash sequence is defined, and a marker
holds no other backslash.

Python 3 standard library only.
"""

import re

TAB_ESCAPE = "\\t"


def encode(text):
    """The marker as written in the table: each TAB as backslash-t."""
    return text.replace("\t", TAB_ESCAPE)


def decode(field):
    """The marker as the program matches it: each backslash-t as a TAB."""
    return field.replace(TAB_ESCAPE, "\t")


def marker_text(line):
    """The longest constant run of a captured marker line: the queried name
    (<NAME>, <LABEL>) and characters outside printable ASCII split it; TABs stay,
    as the program's loader can read them back. Returned decoded (TABs as TABs)."""
    pieces = re.split(r"<NAME>|<LABEL>|[^\x20-\x7e\t]+", line)
    pieces = [p.strip(" \t") for p in pieces]
    pieces = [p for p in pieces if re.search(r"[A-Za-z]{2}", p)]
    best = max(pieces, key=len) if pieces else ""
    # A single word ("Available") is too common to stand for a whole answer.
    return best if re.search(r"[ \t]", best) else ""


def common_text(a, b):
    """The longest text two wordings share, letter case ignored, when it is long
    enough to stand for them (at least two words)."""
    la, lb = a.lower(), b.lower()
    best = ""
    for i in range(len(la)):
        for j in range(i + len(best) + 1, len(la) + 1):
            if la[i:j] in lb:
                best = a[i:j]
            else:
                break
    best = best.strip(" \t\"'.:")
    return best if len(best) >= 8 and re.search(r"[ \t]", best) and re.search(r"[A-Za-z]{2}", best) else ""


def contains(answer, text):
    return text.lower() in answer.lower()


def not_registered(answer, field):
    """The program's judgement: the name is free when the marker occurs in the
    answer, letter case ignored; a leading "!" inverts it. field is the table's
    field 2 (escapes included). An empty marker proves nothing: no answer reads
    free by it."""
    marker = decode(field)
    inverted = marker.startswith("!")
    text = marker[1:] if inverted else marker
    if not text:
        return False
    return contains(answer, text) != inverted
