#!/usr/bin/env python3
"""Writes the seed corpus of one fuzz target into a folder, from the hand-made seeds
in fuzz/seeds, the answers in tests/fixtures and, when present, the captured answers
of the reference data corpus. Seeds that need a parameter line before the answer (a
name, a marker, hosts) get one.

Usage: seed_corpus.py TARGET OUT_DIR [--data-corpus DIR]
"""

import argparse
import os
import re
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
TARGETS = ("regfile", "searchfile", "extensiontable", "referralscanner", "markerscan", "ipanswerrules", "answertext",
           "vendorreplies", "rdapanswer", "nativemessage", "hostname", "registrarfile", "inifile", "commandline")
MARKERS = (b"No match for", b"!Domain Name:", b"NOT FOUND", b"%ERROR:101: no entries found", b"Status: free",
           b"!Registrar:", b"")
RULES = (b"Registrar:|Creation Date:|created:|nserver:|Name Server:|Status: connect|Status: active",
         b"Holder of domain name:", b"Registrar\t:|[Registrant]", b"")
IP_SERVERS = ("whois.arin.net", "whois.ripe.net", "whois.apnic.net", "whois.lacnic.net", "whois.afrinic.net")


def answers(folder):
    """Every captured answer below folder (text files other than the indexes)."""
    found = []
    for parent, _, names in os.walk(folder):
        for name in names:
            if name.endswith(".txt"):
                found.append(os.path.join(parent, name))
    return sorted(found)


def seed_name(path):
    return re.sub(r"[^A-Za-z0-9._-]", "_", os.path.relpath(path, os.path.dirname(ROOT)))


def asked_name(answer):
    match = re.search(rb"Domain Name:\s*(\S+)", answer, re.IGNORECASE)
    return match.group(1).lower() if match else b"example.com"


def seeds(target, corpus):
    """(name, bytes) of every seed of the target."""
    own = os.path.join(ROOT, "fuzz", "seeds", target)
    if os.path.isdir(own):
        for name in sorted(os.listdir(own)):
            with open(os.path.join(own, name), "rb") as f:
                yield name, f.read()
    fixture_answers = answers(FIXTURES)
    corpus_answers = answers(corpus) if corpus else []

    def read(path):
        with open(path, "rb") as f:
            return f.read()

    if target == "extensiontable":
        yield "domains42.tlr", read(os.path.join(ROOT, "data", "domains42.tlr"))
    elif target == "referralscanner":
        for path in fixture_answers + corpus_answers:
            if "verisign" in os.path.relpath(path, os.path.dirname(ROOT)):
                answer = read(path)
                yield seed_name(path), asked_name(answer) + b"\n" + answer
    elif target == "markerscan":
        for i, path in enumerate(fixture_answers + corpus_answers):
            yield seed_name(path), MARKERS[i % len(MARKERS)] + b"\n" + RULES[i % len(RULES)] + b"\n" + read(path)
    elif target == "ipanswerrules":
        ip_fixtures = [p for p in fixture_answers if os.sep + "ip" + os.sep in p]
        ip_corpus = [p for p in corpus_answers if any(os.sep + s + os.sep in p for s in IP_SERVERS)]
        for i, path in enumerate(ip_fixtures + ip_corpus):
            hosts = b"" if i % 2 == 0 else b"whois.ripe.net\twhois.apnic.net\twhois.ripe.net"
            yield seed_name(path), hosts + b"\n" + read(path)
    elif target == "answertext":
        for path in fixture_answers + corpus_answers:
            yield seed_name(path), read(path)
    elif target == "rdapanswer":
        rdap = os.path.join(FIXTURES, "rdap")
        for name in sorted(os.listdir(rdap)):
            if name.endswith(".json"):
                yield name, read(os.path.join(rdap, name))
    elif target == "registrarfile":
        yield "registrars2.tlx", read(os.path.join(ROOT, "data", "registrars2.tlx"))
    elif target == "vendorreplies":
        table = read(os.path.join(ROOT, "data", "domains42.tlr"))
        services = read(os.path.join(ROOT, "data", "services.txt"))
        for name, body in (("table", table), ("services", services)):
            head = b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body)
            yield "reply-" + name, head + body
            yield "body-" + name, body


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("target", choices=TARGETS)
    parser.add_argument("out")
    parser.add_argument("--data-corpus", default=os.path.join(os.path.dirname(ROOT), "shared", "data", "corpus"))
    args = parser.parse_args()
    corpus = args.data_corpus if os.path.isdir(args.data_corpus) else None
    if corpus is None:
        print(f"seed_corpus.py: no data corpus at {args.data_corpus}; seeding from tests/fixtures only",
              file=sys.stderr)
    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    count = 0
    for name, data in seeds(args.target, corpus):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(data)
        count += 1
    if count == 0:
        sys.exit(f"seed_corpus.py: no seeds for {args.target}")


if __name__ == "__main__":
    main()
