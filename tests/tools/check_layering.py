#!/usr/bin/env python3
"""Checks the shape of the source tree.

- Nothing below the main window includes it: `main/window/` composes the subsystems,
  so only the window itself, the program entry, tests and benchmarks may include it.
- `main/common/` is the ground floor: it includes no subsystem of `main/`.
- The search list and the batch search engine do not include each other.
- Every `*_Click`, `*_Change` and `*_Timer` handler named in the code has a line in
  `docs/controls.md`.

Usage: check_layering.py [ROOT]   (default: the checkout this file is in)
Prints each offending line as FILE:LINE: reason and exits 1 when there is one.
"""
import pathlib
import re
import sys

SOURCE_DIRS = ("main", "cli", "platform", "registry", "browser", "finder")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
HANDLER = re.compile(r"\b([A-Za-z][A-Za-z0-9]*_(?:Click|Change|Timer))\b")
SUBSYSTEM = re.compile(r"^main/(?!common/)[^/]+/")

# Pairs that must not include each other, either way.
APART = [("main/batch/BatchSearch", "main/batch/SearchList")]


def sources(root):
    for top in SOURCE_DIRS:
        base = root / top
        if base.is_dir():
            for path in sorted(base.rglob("*")):
                if path.suffix in (".h", ".cpp", ".c"):
                    yield path


def include_faults(root):
    for path in sources(root):
        rel = path.relative_to(root).as_posix()
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            where = f"{rel}:{number}"
            if target.startswith("main/window/") and not rel.startswith("main/window/"):
                yield f"{where}: includes the main window ({target}); move what it needs to main/common/"
            if rel.startswith("main/common/") and SUBSYSTEM.match(target):
                yield f"{where}: main/common/ includes a subsystem ({target})"
            for left, right in APART:
                for this, other in ((left, right), (right, left)):
                    if rel.startswith(this + ".") and target.startswith(other + "."):
                        yield f"{where}: {this} and {other} must not include each other"


def handler_faults(root):
    doc = root / "docs" / "controls.md"
    documented = set(HANDLER.findall(doc.read_text())) if doc.exists() else set()
    seen = {}
    for path in sources(root):
        rel = path.relative_to(root).as_posix()
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            for name in HANDLER.findall(line):
                seen.setdefault(name, f"{rel}:{number}")
    for name, where in sorted(seen.items(), key=lambda item: item[1]):
        if name not in documented:
            yield f"{where}: handler {name} has no line in docs/controls.md"


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    faults = list(include_faults(root)) + list(handler_faults(root))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
