#!/usr/bin/env python3
"""Each man page renders with `man --warnings` without a single warning, and has the
sections a reader looks for first."""

import argparse
import os
import re
import subprocess
import sys


def check(page):
    problems = []
    env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
    result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True, env=env,
                            check=False)
    if result.returncode != 0:
        problems.append(f"man exited {result.returncode}")
    if result.stderr.strip():
        problems.append("warnings:\n" + result.stderr.rstrip())
    text = result.stdout
    name = os.path.basename(page).rsplit(".", 1)[0]
    if not re.search(rf"^NAME\n\s+{re.escape(name)}\s+-\s+\S", text, re.M):
        problems.append(f"no NAME line for {name}")
    for section in ("SYNOPSIS", "DESCRIPTION"):
        if not re.search(rf"^{section}$", text, re.M):
            problems.append(f"no {section} section")
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("pages", nargs="+")
    args = parser.parse_args()
    failed = False
    for page in args.pages:
        problems = check(page)
        for problem in problems:
            print(f"{page}: {problem}", file=sys.stderr)
        failed = failed or bool(problems)
        if not problems:
            print(f"{page}: ok")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
