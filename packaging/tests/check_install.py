#!/usr/bin/env python3
"""The tree `cmake --install` wrote: every file in its place of the GNU layout, the
programs finding their private library relative to themselves (no path into the
build tree), and the desktop entry, icons, MIME type and metainfo naming each other
consistently."""

import argparse
import configparser
import filecmp
import os
import re
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET

APP = "org.tarnlook.Tarnlook"
PROGRAMS = ["tarnlook", "tarnlook-cli", "tarnlook-print", "hivelode"]
OPTIONAL_PROGRAMS = ["addrscope", "tarnpane-register"]
# Desktop programs built only in some trees, with their application ids.
OPTIONAL_APPS = [("org.tarnlook.Addrscope", "addrscope")]
DATA = ["domains42.tlr", "services.txt", "registrars2.tlx", "whatisaregistrar.html", "manual.pdf",
        "license.pdf", "license.rtf"]
ICON_SIZES = [16, 22, 24, 32, 48, 64, 128, 256]


def runpath(path):
    out = subprocess.run(["readelf", "-d", path], capture_output=True, text=True, check=True).stdout
    found = re.findall(r"\((?:RUNPATH|RPATH)\)\s+Library (?:runpath|rpath): \[(.*)\]", out)
    return found[0] if found else None


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True, help="the installed prefix, e.g. DESTDIR/usr")
    parser.add_argument("--build", required=True)
    parser.add_argument("--libdir", required=True, help="the private library folder below the prefix")
    parser.add_argument("--version", required=True)
    args = parser.parse_args()
    root, failures = args.root, []

    def need(relative):
        if not os.path.isfile(os.path.join(root, relative)):
            failures.append(f"missing {relative}")
            return False
        return True

    bin_to_lib = os.path.relpath(os.path.join(root, args.libdir), os.path.join(root, "bin"))
    for program in PROGRAMS:
        if need(f"bin/{program}"):
            path = os.path.join(root, "bin", program)
            if not os.access(path, os.X_OK):
                failures.append(f"bin/{program} is not executable")
            rpath = runpath(path)
            if rpath != f"$ORIGIN/{bin_to_lib}":
                failures.append(f"bin/{program}: RUNPATH {rpath!r}, not $ORIGIN/{bin_to_lib}")
            if rpath and args.build in rpath:
                failures.append(f"bin/{program}: RUNPATH leads into the build tree: {rpath}")
    extra = set(os.listdir(os.path.join(root, "bin"))) - set(PROGRAMS) - set(OPTIONAL_PROGRAMS)
    if extra:
        failures.append(f"bin/ holds more than the programs: {sorted(extra)}")
    if need(f"{args.libdir}/libhivelode.so") and runpath(os.path.join(root, args.libdir, "libhivelode.so")) not in (
            None, "$ORIGIN"):
        failures.append("libhivelode.so: RUNPATH is neither empty nor $ORIGIN")

    for name in DATA:
        if need(f"share/tarnlook/{name}") and not filecmp.cmp(
                os.path.join(root, "share/tarnlook", name), os.path.join(args.build, "bin", name), shallow=False):
            failures.append(f"share/tarnlook/{name} differs from the build's")

    # Each windowed program installed comes with its desktop entry, icons and metainfo.
    apps = [(APP, "tarnlook")] + [(app, program) for app, program in OPTIONAL_APPS
                                  if os.path.isfile(os.path.join(root, "bin", program))]
    for app_id, windowed in apps:
        desktop = f"share/applications/{app_id}.desktop"
        if need(desktop):
            entry = configparser.ConfigParser(interpolation=None)
            entry.optionxform = str
            entry.read(os.path.join(root, desktop))
            section = entry["Desktop Entry"]
            program = section["Exec"].split()[0]
            if program != windowed:
                failures.append(f"{desktop}: Exec runs {program}, which is not installed")
            if section["Icon"] != app_id:
                failures.append(f"{desktop}: Icon {section['Icon']}")
            mime_types = [t for t in section.get("MimeType", "").split(";") if t]
            if windowed == "tarnlook" and need("share/mime/packages/tarnlook.xml"):
                ns = "{http://www.freedesktop.org/standards/shared-mime-info}"
                defined = [e.get("type") for e in ET.parse(os.path.join(root, "share/mime/packages/tarnlook.xml"))
                           .getroot().iter(f"{ns}mime-type")]
                if mime_types != defined:
                    failures.append(f"{desktop}: MimeType {mime_types}, the MIME file defines {defined}")
        for size in ICON_SIZES:
            icon = f"share/icons/hicolor/{size}x{size}/apps/{app_id}.png"
            if need(icon) and png_size(os.path.join(root, icon)) != (size, size):
                failures.append(f"{icon} is {png_size(os.path.join(root, icon))}, not {size}x{size}")
        need(f"share/icons/hicolor/scalable/apps/{app_id}.svg")

        metainfo = f"share/metainfo/{app_id}.metainfo.xml"
        if need(metainfo):
            component = ET.parse(os.path.join(root, metainfo)).getroot()
            if component.findtext("id") != app_id or component.findtext("launchable") != f"{app_id}.desktop":
                failures.append(f"{metainfo}: id or launchable do not name {app_id}")
            release = component.find("releases/release")
            if release is None:
                failures.append(f"{metainfo}: no release")
            elif windowed == "tarnlook" and release.get("version") != args.version:
                failures.append(f"{metainfo}: the release is not {args.version}")

    for page in ["tarnlook-cli", "hivelode"] + [program for _, program in apps]:
        if need(f"share/man/man1/{page}.1.gz"):
            with open(os.path.join(root, f"share/man/man1/{page}.1.gz"), "rb") as f:
                if f.read(2) != b"\x1f\x8b":
                    failures.append(f"share/man/man1/{page}.1.gz is not gzip")
    for program in ["tarnlook-cli", "hivelode"]:
        need(f"share/bash-completion/completions/{program}")

    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print(f"install layout ok under {root}")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
