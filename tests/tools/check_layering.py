#!/usr/bin/env python3
"""Checks the shape of the source tree.

- Nothing below the main window includes it: `main/window/` composes the subsystems,
  so only the window itself, the program entry, tests and benchmarks may include it.
- `main/common/` is the ground floor: it includes no subsystem of `main/`.
- The search list and the batch search engine do not include each other.
- Every `*_Click`, `*_Change` and `*_Timer` handler named in the code has a line in
  `docs/controls.md`.
- Only windows, pages and their bindings declare `*_Click` handlers; an engine's methods
  are named after what they do, and the handlers call them.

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


CLICK_DECLARATION = re.compile(r"^\s*(?:void|bool)\s+([A-Za-z][A-Za-z0-9]*_Click)\s*\(")


def is_window_side(rel):
    """Windows (frm*), pages and bindings (*Page, *Tab, *Binding), the main window's
    folder and the standalone finder's shell."""
    name = rel.rsplit("/", 1)[-1]
    stem = name.rsplit(".", 1)[0]
    return (
        rel.startswith("main/window/")
        or rel.startswith("finder/standalone/")
        or stem.startswith("frm")
        or stem.endswith(("Page", "Tab", "Binding"))
    )


def engine_click_faults(root):
    for path in sources(root):
        rel = path.relative_to(root).as_posix()
        if not rel.endswith(".h") or is_window_side(rel):
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = CLICK_DECLARATION.match(line)
            if match:
                yield (f"{rel}:{number}: engine declares the handler {match.group(1)}; "
                       "name the method after what it does and let the window's handler call it")


def main(argv):
    root = pathlib.Path(argv[1]) if len(argv) > 1 else pathlib.Path(__file__).resolve().parents[2]
    faults = list(include_faults(root)) + list(handler_faults(root)) + list(engine_click_faults(root))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
