#!/usr/bin/env python3
"""Checks the documents the build wrote: the manual has a section for every heading of
its source, in order, carries this build's version, and holds every window picture the
source names at the size the window was drawn; the licence reads as the licence."""

import argparse
import os
import re
import struct
import subprocess
import sys


def pdf_text(path):
    return subprocess.run(["pdftotext", "-layout", path, "-"], check=True, capture_output=True,
                          text=True).stdout


def pdf_image_sizes(path):
    listing = subprocess.run(["pdfimages", "-list", path], check=True, capture_output=True,
                             text=True).stdout.splitlines()
    sizes = []
    for line in listing[2:]:
        fields = line.split()
        if len(fields) > 4 and fields[2] == "image":
            sizes.append((int(fields[3]), int(fields[4])))
    return sizes


def png_size(path):
    with open(path, "rb") as handle:
        head = handle.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def words(text):
    return " ".join(re.sub(r"[`*]", "", text).split())


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--images", required=True)
    parser.add_argument("--manual", required=True)
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    failures = []

    manual_pdf = os.path.join(args.bin, "manual.pdf")
    source = open(args.manual, encoding="utf-8").read()
    text = words(pdf_text(manual_pdf))
    headings = [words(line.lstrip("#").replace("@VERSION@", args.version))
                for line in source.splitlines() if line.startswith("#")]
    position = 0
    for heading in headings:
        found = text.find(heading, position)
        if found < 0:
            failures.append(f"manual.pdf: section '{heading}' missing or out of order")
        else:
            position = found + len(heading)
    if f"Tarnlook {args.version}" not in text:
        failures.append(f"manual.pdf does not carry this build's version {args.version}")

    pictures = re.findall(r"!\[[^\]]*\]\(([^)]+)\)", source)
    expected = sorted(png_size(os.path.join(args.images, name)) for name in pictures)
    found_sizes = sorted(pdf_image_sizes(manual_pdf))
    if found_sizes != expected:
        failures.append(f"manual.pdf pictures {found_sizes} are not the windows drawn {expected}")
    for name in pictures:
        width, height = png_size(os.path.join(args.images, name))
        if width < 100 or height < 50:
            failures.append(f"{name} is {width}x{height}: not a window")

    license_text = words(pdf_text(os.path.join(args.bin, "license.pdf")))
    for phrase in ("MIT License", "Permission is hereby granted, free of charge",
                   'THE SOFTWARE IS PROVIDED "AS IS"'):
        if phrase not in license_text:
            failures.append(f"license.pdf lacks '{phrase}'")
    rtf = open(os.path.join(args.bin, "license.rtf"), encoding="ascii").read()
    if not rtf.startswith("{\\rtf1") or "Permission is hereby granted" not in rtf:
        failures.append("license.rtf is not the licence in RTF")

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
