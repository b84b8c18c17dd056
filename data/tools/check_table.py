#!/usr/bin/env python3
"""Checks the shipped extension table (domains42.tlr) line by line.

The file is 8-bit text with CR LF line ends. Its first line is the version line,
"#" and a number. Every other line is one entry of four to six TAB-separated
fields:

  0  the extension in lower case, without a leading "." (de, co.uk); its last
     label is a TLD delegated in the IANA root zone and not com or net, whose
     names the program asks of the com/net registry; unique in any letter case
  1  the WHOIS server's host name; not a retired host
  2  the no-match marker: printable ASCII, no blanks at either end, with an
     optional leading "!"; backslash-t stands for a TAB and no other backslash
     may occur. Empty for a server whose free answers no marker is proven for:
     its answers are looked up and shown, and no answer reads free
  3  the registration page: an http or https address
  4  (optional) the RDAP base address: https, ending in "/"; empty only when
     field 5 follows
  5  (optional) the registered rule: texts separated by "|" (each printable
     ASCII, backslash-t for a TAB); an answer holding one shows the name
     registered. Without it the program takes the shared rule
     (registered_rules.SHARED)

An extension served by RDAP alone has fields 1 and 2 empty and field 4 set.

A second-level extension has its TLD's entry before it, so that the last-label
match of the TLD's label finds the TLD (za registers names only under its
second-level zones: co.za and org.za stand without it).

Every marker and registered rule is proven on captured answers
(tests/fixtures/whois/, listed in its INDEX.tsv): every answer of the entry's own
server and of the registry platform that table_evidence.tsv names for the entry.
Each "available" answer must hold the marker and no text of the rule, each
"registered" one a text of the rule and not the marker, judged as the program
judges; at least one free answer must be captured 2021 or later. An entry
without a marker proves only its rule: its free answers must give no verdict.

Usage: check_table.py TABLE [--lists DIR] [--fixtures DIR]
(DIR holds root_zone.txt, retired_tlds.txt, retired_hosts.txt and
table_evidence.tsv; default: this script's folder; --fixtures: the captured
answers, default tests/fixtures/whois of this checkout)
Prints one line per fault, naming its line number, and exits 1 on any fault.
Python 3 standard library only.
"""

import argparse
import csv
import os
import re
import sys

from markers import decode, not_registered
from registered_rules import SEPARATOR, decode_rule, shows_registered

LABEL = re.compile(r"^(?!-)[a-z0-9-]{1,63}(?<!-)$")
HOST_LABEL = re.compile(r"^(?!-)[A-Za-z0-9-]{1,63}(?<!-)$")
RDAP_BASE = re.compile(r"^https://[A-Za-z0-9.-]+(:\d+)?/([\x21-\x7e]*/)?$")
URL = re.compile(r"^https?://[A-Za-z0-9.-]+(:\d+)?(/[\x21-\x7e]*)?$")
VERSION = re.compile(r"^#\s*\d+(\.\d+)?$")
REGISTRY_LABELS = {"com", "net"}
# TLDs that register names only under second-level zones of their own servers:
# those zones stand in the table without their TLD.
SECOND_LEVEL_ONLY_TLDS = {"za"}


def read_list(path):
    with open(path, encoding="ascii") as f:
        return {line.strip() for line in f if line.strip() and not line.startswith("#")}


def valid_host(host):
    if not host or len(host) > 253 or host.endswith("."):
        return False
    labels = host.split(".")
    return len(labels) >= 2 and all(HOST_LABEL.match(l) for l in labels) and not labels[-1].isdigit()


def check(data, root_zone, retired_tlds, retired_hosts):
    """The faults of the table bytes, each naming its line."""
    faults = []
    if not data:
        return ["the file is empty"]
    # Split at LF and look at what precedes each one, so that a bare LF or CR is
    # named by the line it ends or sits in.
    terminated = data.endswith(b"\n")
    pieces = data.split(b"\n")
    if terminated:
        pieces.pop()
    lines = []
    for n, raw in enumerate(pieces, 1):
        if n == len(pieces) and not terminated:
            faults.append(f"line {n}: does not end with CR LF")
        elif raw.endswith(b"\r"):
            raw = raw[:-1]
        else:
            faults.append(f"line {n}: ends with LF alone, not CR LF")
        if b"\r" in raw:
            faults.append(f"line {n}: holds a CR that does not end a line")
        lines.append(raw.decode("latin-1"))

    if not lines or not VERSION.match(lines[0]):
        faults.append("line 1: is not the version line (\"#\" and a number)")
        body = list(enumerate(lines, 1))
    else:
        body = list(enumerate(lines[1:], 2))

    seen = {}
    for n, line in body:
        if line == "":
            faults.append(f"line {n}: is empty")
            continue
        fields = line.split("\t")
        if len(fields) not in (4, 5, 6):
            faults.append(f"line {n}: has {len(fields)} fields, not 4 to 6")
            continue
        key, host, marker, page = fields[:4]
        rdap = fields[4] if len(fields) >= 5 else ""
        rule = fields[5] if len(fields) == 6 else None
        if len(fields) >= 5 and not RDAP_BASE.match(rdap) and not (rdap == "" and rule is not None):
            faults.append(f"line {n}: RDAP base {rdap!r} is not an https address ending in /")
        if rule is not None:
            for text in rule.split(SEPARATOR):
                if not re.fullmatch(r"[\x20-\x7e]+", text) or text != text.strip(" ") or \
                        re.search(r"\\(?!t)", text):
                    faults.append(f"line {n}: registered rule {rule!r}: text {text!r} is not printable ASCII "
                                  "without blanks at either end (backslash only in \\t)")
            if host == "":
                faults.append(f"line {n}: has a registered rule but no WHOIS server")
        rdap_only = host == "" and marker == ""
        if rdap_only and not rdap:
            faults.append(f"line {n}: has neither a WHOIS server nor an RDAP base")

        labels = key.split(".")
        if key != key.lower():
            faults.append(f"line {n}: extension {key!r} is not in lower case")
        if not all(LABEL.match(l) for l in key.lower().split(".")):
            faults.append(f"line {n}: extension {key!r} is not a domain suffix")
        folded = key.lower()
        if folded in seen:
            faults.append(f"line {n}: extension {key!r} repeats line {seen[folded]}")
        else:
            seen[folded] = n
        tld = labels[-1].lower()
        if tld in REGISTRY_LABELS:
            faults.append(f"line {n}: extension {key!r} ends in {tld}, whose names go to the com/net registry")
        elif tld in retired_tlds:
            faults.append(f"line {n}: extension {key!r}: its TLD {tld} was taken out of the root zone")
        elif tld not in root_zone:
            faults.append(f"line {n}: extension {key!r}: its TLD {tld} is not delegated in the root zone")

        if rdap_only:
            pass
        elif not valid_host(host):
            faults.append(f"line {n}: server {host!r} is not a host name")
        elif host.lower() in retired_hosts:
            faults.append(f"line {n}: server {host} is retired")

        text = marker[1:] if marker.startswith("!") else marker
        if rdap_only or marker == "":
            pass  # no marker: no answer reads free
        elif text == "":
            faults.append(f"line {n}: marker {marker!r} is a lone \"!\", which no answer is judged by")
        elif not re.fullmatch(r"[\x20-\x7e]+", text):
            faults.append(f"line {n}: marker {marker!r} holds characters outside printable ASCII")
        elif text != text.strip():
            faults.append(f"line {n}: marker {marker!r} begins or ends with a blank")
        elif re.search(r"\\(?!t)", text):
            faults.append(f"line {n}: marker {marker!r} holds a backslash that does not begin \\t")

        if not URL.match(page):
            faults.append(f"line {n}: registration page {page!r} is not an http or https address")

    # A second-level extension follows its TLD's entry; without it, it would take
    # the last-label match of every name under the TLD.
    for n, line in body:
        key = line.split("\t")[0].lower()
        if "." in key:
            tld = key.rsplit(".", 1)[1]
            if tld not in seen and tld in SECOND_LEVEL_ONLY_TLDS:
                continue
            if tld not in seen:
                faults.append(f"line {n}: extension {key!r} has no entry for its TLD {tld}")
            elif seen[tld] > n:
                faults.append(f"line {n}: extension {key!r} comes before its TLD {tld} (line {seen[tld]})")
    return faults


def read_tsv(path):
    with open(path, encoding="utf-8", newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def check_markers(data, evidence, captures, read_capture, recent="2021-01-01"):
    """The faults of the table's markers on the captured answers, each naming its
    line and the capture at fault. evidence: rows of table_evidence.tsv;
    captures: rows of the fixtures' INDEX.tsv; read_capture(path) -> bytes."""
    platform_of = {r["extension"]: r["platform"] for r in evidence}
    # An own server whose recent free answer the facts record but the corpus lacks.
    recorded = {r["extension"] for r in evidence if r["evidence"].endswith("(recorded)")}
    by_server, by_platform = {}, {}
    for c in captures:
        if c["kind"] in ("available", "registered"):
            by_server.setdefault(c["server"], []).append(c)
            if c.get("platform"):
                by_platform.setdefault(c["platform"], []).append(c)
    faults = []
    lines = data.decode("latin-1").split("\r\n")
    for n, line in enumerate(lines, 1):
        fields = line.split("\t")
        if n == 1 or len(fields) not in (4, 5, 6):
            continue
        key, host, marker = fields[0], fields[1], fields[2]
        rule = fields[5] if len(fields) == 6 else ""
        if host == "" and marker == "":
            continue  # served by RDAP alone: no marker to prove
        if key not in platform_of:
            faults.append(f"line {n}: extension {key!r} has no row in table_evidence.tsv")
            continue
        mine = {c["path"]: c for c in by_server.get(host, []) + by_platform.get(platform_of[key], [])}
        if marker and key not in recorded and not any(c["kind"] == "available" and c["date"] >= recent
                                                      for c in mine.values()):
            faults.append(f"line {n}: marker {marker!r} of {key}: no free answer of {host} or "
                          f"{platform_of[key]} captured {recent[:4]} or later")
        shown = SEPARATOR.join(decode_rule(rule))
        for path, c in sorted(mine.items()):
            answer = read_capture(path).decode("latin-1")
            free = not_registered(answer, marker)
            taken = shows_registered(answer, rule)
            if c["kind"] == "available":
                if marker and not free:
                    faults.append(f"line {n}: marker {marker!r} of {key} misses the free answer {path}")
                if taken:
                    faults.append(f"line {n}: registered rule {shown!r} of {key} reads the free answer {path} "
                                  "as registered")
            elif c["kind"] == "registered":
                if free:
                    faults.append(f"line {n}: marker {marker!r} of {key} reads the registered answer {path} "
                                  "as free")
                if not taken:
                    faults.append(f"line {n}: registered rule {shown!r} of {key} misses the registered answer "
                                  f"{path}")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("table")
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--lists", default=here)
    parser.add_argument("--fixtures", default=os.path.join(here, "..", "..", "tests", "fixtures", "whois"))
    args = parser.parse_args()
    root_zone = read_list(os.path.join(args.lists, "root_zone.txt"))
    retired_tlds = read_list(os.path.join(args.lists, "retired_tlds.txt"))
    retired_hosts = read_list(os.path.join(args.lists, "retired_hosts.txt"))
    with open(args.table, "rb") as f:
        data = f.read()
    faults = check(data, root_zone, retired_tlds, retired_hosts)

    def read_capture(path):
        with open(os.path.join(args.fixtures, path), "rb") as f:
            return f.read()

    faults += check_markers(data, read_tsv(os.path.join(args.lists, "table_evidence.tsv")),
                            read_tsv(os.path.join(args.fixtures, "INDEX.tsv")), read_capture)
    for fault in faults:
        print(f"{args.table}: {fault}")
    if faults:
        return 1
    entries = sum(1 for l in data.split(b"\r\n")[1:] if l)
    print(f"{args.table}: {entries} entries, no faults; every marker and registered rule holds on its "
          "captured answers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
