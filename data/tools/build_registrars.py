#!/usr/bin/env python3
"""Builds the shipped registrar file from the reference facts.

Reads registrars.tsv (IANA registrar IDs with their status and ICANN's list of their
web sites) and writes data/registrars2.tlx: one line per accredited registrar that
has a web site, as the registrar window reads it:

    name <TAB> web address without scheme <TAB> price <CR LF>

The facts publish no prices, so the price column says "see site". Names are written
in Latin-1, the file's 8-bit code page; a letter outside it is written as its base
letter (accents dropped), and any other character as "?". Lines are sorted by name
so the file diffs cleanly; the window sorts them again.

Usage: build_registrars.py [--facts DIR] [--out FILE]
       (default: ../shared/data beside the checkout, data/registrars2.tlx)
"""

import argparse
import csv
import os
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PRICE = "see site"


def latin1(text):
    out = []
    for ch in text:
        if ord(ch) < 256:
            out.append(ch)
            continue
        base = unicodedata.normalize("NFKD", ch)
        base = "".join(c for c in base if ord(c) < 256 and not unicodedata.combining(c))
        if not base:
            base = {"\u201c": '"', "\u201d": '"', "\u2018": "'", "\u2019": "'", "\u2013": "-", "\u2014": "-"}.get(ch, "?")
        out.append(base)
    return "".join(out)


def web_address(website):
    """The site without its scheme and without a trailing "/"."""
    site = website.strip()
    for scheme in ("https://", "http://"):
        if site.lower().startswith(scheme):
            site = site[len(scheme):]
            break
    return site.rstrip("/")


def clean(text):
    # A field must not hold the file's separators.
    return " ".join(text.replace("\t", " ").split())


def registrar_rows(facts_file):
    """(name, address, price, iana_id) for every accredited registrar with a web site."""
    rows = []
    with open(facts_file, encoding="utf-8", newline="") as handle:
        for fact in csv.DictReader(handle, delimiter="\t"):
            if fact["iana_status"] != "Accredited":
                continue
            address = clean(web_address(fact.get("website", "")))
            name = clean(latin1(fact["name"]))
            if not address or not name:
                continue
            rows.append((name, address, PRICE, fact["iana_id"]))
    rows.sort(key=lambda row: (row[0].lower(), row[1]))
    return rows


def file_text(rows):
    return "".join(f"{name}\t{address}\t{price}\r\n" for name, address, price, _ in rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--facts", default=os.path.join(os.path.dirname(ROOT), "shared", "data"))
    parser.add_argument("--out", default=os.path.join(ROOT, "data", "registrars2.tlx"))
    args = parser.parse_args()
    rows = registrar_rows(os.path.join(args.facts, "registrars.tsv"))
    with open(args.out, "wb") as handle:
        handle.write(file_text(rows).encode("latin-1"))
    print(f"{len(rows)} registrars written to {args.out}")


if __name__ == "__main__":
    main()
