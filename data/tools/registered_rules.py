"""Registered rules: texts whose presence in a WHOIS answer shows the name
registered, the other side of the no-match marker. An answer that holds the
marker reads "not registered", one that holds a text of the rule "registered",
and one that holds neither (or both) gives no verdict: a wording that changed
since the table was built is never read as taken.

The table writes a rule as its texts separated by "|" (field 5), each TAB as
backslash-t, as markers.py does for markers. The shared rule holds on every
registered answer of the corpus but a few, and on no other answer; a server
whose registered answers lack it gets labels of its own answers' lines added.

Python 3 standard library only.
"""

import re

from markers import contains, decode, encode

SEPARATOR = "|"
# Record lines of gTLD and Verisign style answers, of RIPE style ones, DENIC's, and the
# status most registries give a registered name.
SHARED = ["Registrar:", "Creation Date:", "created:", "nserver:", "Name Server:", "Status: connect", "Status: active"]

# A line's label: "Expiry:", "Registrar<TAB>:", "[Name Server]", "Nom de domaine#", or a
# single word set off from its value by blanks ("dns_name        ns1.example.sk").
_LABEL = re.compile(r"^\s*(?:[a-z]\.\s*)?(\[[^\]\r\n]{3,40}\]|[^:#\r\n]{3,40}?[ \t]*[:#])")
_SPACED_LABEL = re.compile(r"^([A-Za-z][A-Za-z0-9_.-]{2,30})[ \t]{2,}\S")


def encode_rule(texts):
    return SEPARATOR.join(encode(t) for t in texts)


def decode_rule(field):
    """The rule's texts as the program matches them; an empty field is the shared rule."""
    texts = [decode(t) for t in field.split(SEPARATOR) if t]
    return texts or list(SHARED)


def shows_registered(answer, field):
    return any(contains(answer, t) for t in decode_rule(field))


# Labels that are no record field: a comment line, an address ("Go to https:"), a
# name ("google.cl:"), or the server's own name before its terms of use.
_NOT_A_FIELD = re.compile(r"^[%#;>*]|https?|[A-Za-z0-9-]\.[A-Za-z]{2}|^whois\s*:$", re.IGNORECASE)


def line_labels(answer):
    """The labels of an answer's record lines, in order, each once."""
    labels = []
    for line in answer.splitlines():
        m = _LABEL.match(line) or _SPACED_LABEL.match(line)
        if not m:
            continue
        label = m.group(1).strip(" ")
        if re.search(r"[A-Za-z]{3}", label) and not _NOT_A_FIELD.search(label) and label not in labels:
            labels.append(label)
    return labels


def find_rule(registered, others):
    """(texts, unread): the shared rule, with labels added for registered answers
    that lack it; a label is taken only when no other answer (free, throttled,
    refused, ...) holds it. registered, others: lists of answer texts. unread:
    the registered answers that no rule could be found for."""
    texts = list(SHARED)
    uncovered = [a for a in registered if not any(contains(a, t) for t in texts)]
    while uncovered:
        counts = {}
        for answer in uncovered:
            for label in line_labels(answer):
                if label not in counts and not any(contains(o, label) for o in others):
                    counts[label] = sum(contains(a, label) for a in uncovered)
        if not counts:
            break
        best = max(counts, key=lambda label: counts[label])  # first of the most covering
        texts.append(best)
        uncovered = [a for a in uncovered if not contains(a, best)]
    return texts, uncovered
