#!/usr/bin/env python3
"""Checks the documents the build wrote: the manual has a section for every heading of
its source, in order, carries this build's version, and holds every window picture the
source names at the size the window was drawn, each inside the page's margins; the
licence reads as the licence."""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

POINTS_PER_MM = 72 / 25.4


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


def pdf_image_boxes(path):
    """Where each picture is drawn: (page, left, width, page width), in points."""
    with tempfile.TemporaryDirectory() as folder:
        # The pictures are written out beside the XML, in the temporary folder.
        subprocess.run(["pdftohtml", "-xml", "-q", "-zoom", "1", path, os.path.join(folder, "pages")],
                       check=True, capture_output=True)
        root = ElementTree.parse(os.path.join(folder, "pages.xml")).getroot()
    boxes = []
    for page in root.iter("page"):
        page_width = float(page.get("width"))
        for image in page.iter("image"):
            boxes.append((int(page.get("number")), float(image.get("left")), float(image.get("width")), page_width))
    return boxes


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
    parser.add_argument("--margin-mm", type=float, default=20,
                        help="the page margin make_documents writes with")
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

    # Every picture fits the width of the page inside its margins (a point's slack for rounding).
    margin = args.margin_mm * POINTS_PER_MM
    boxes = pdf_image_boxes(manual_pdf)
    if len(boxes) != len(pictures):
        failures.append(f"manual.pdf places {len(boxes)} pictures, the source names {len(pictures)}")
    for page, left, width, page_width in boxes:
        if left < margin - 1 or left + width > page_width - margin + 1:
            failures.append(f"manual.pdf page {page}: a picture from {left:.0f} to {left + width:.0f} pt runs "
                            f"past the margins of a page {page_width:.0f} pt wide")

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
