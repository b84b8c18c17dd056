#!/usr/bin/env python3
"""Writes a man page (man(7) macros) from a program's own --help text, so the page
never says anything the program does not.

The help text is read in the layout our programs print:

    [one line of description]
    usage: PROG ...                  the synopsis, one line per form,
           PROG ...                  continued lines indented under the first
    paragraphs                       the description
    commands:                        an optional list of sub-commands:
      PROG COMMAND ...                 its synopsis
          summary                      indented deeper
    Exit status: ...                 an optional closing line

For each sub-command, `PROG COMMAND --help` is read too: its "Options:" and
"Arguments:" blocks (Qt's layout: an option, blanks, its text, continued lines
aligned under the text) become the command's option list.

    help2roff.py --program PATH --name NAME --summary TEXT --version V
                 [--file PATH=TEXT ...] [--see-also PAGE ...] --out FILE
"""

import argparse
import re
import subprocess
import sys


def run_help(program, args):
    result = subprocess.run([program, *args, "--help"], capture_output=True, text=True, check=False)
    if result.returncode != 0 or not result.stdout.strip():
        sys.exit(f"help2roff: {program} {' '.join(args)} --help failed: {result.stderr.strip()}")
    return result.stdout


def escape(text):
    """Text for a roff line: backslashes and hyphens escaped, no line starting as a request."""
    text = text.replace("\\", "\\e").replace("-", "\\-")
    if text.startswith((".", "'")):
        text = "\\&" + text
    return text


def bold_program(line, name):
    """A synopsis line with the program's name in bold and the rest as written."""
    if line.startswith(name):
        return f"\\fB{escape(name)}\\fR{escape(line[len(name):])}"
    return escape(line)


def paragraphs(lines):
    """Blank-separated blocks of lines, each joined into one text."""
    blocks, current = [], []
    for line in lines:
        if line.strip():
            current.append(line.strip())
        elif current:
            blocks.append(" ".join(current))
            current = []
    if current:
        blocks.append(" ".join(current))
    return blocks


def parse_overview(text, name):
    lines = text.rstrip("\n").split("\n")
    lead, synopsis, body, commands, exit_status = [], [], [], [], None
    i = 0
    while i < len(lines) and not lines[i].startswith("usage: "):
        lead.append(lines[i])
        i += 1
    if i == len(lines):
        sys.exit(f"help2roff: no 'usage: ' line in the help of {name}")
    synopsis.append(lines[i][len("usage: "):])
    i += 1
    while i < len(lines) and lines[i].startswith("       ") and lines[i].strip():
        synopsis.append(lines[i].strip())
        i += 1
    while i < len(lines):
        line = lines[i]
        if line.rstrip() == "commands:":
            i += 1
            while i < len(lines) and (lines[i].startswith("  ") or not lines[i].strip()):
                if lines[i].startswith("  ") and not lines[i].startswith("    "):
                    commands.append([lines[i].strip(), ""])
                elif lines[i].strip() and commands:
                    commands[-1][1] = (commands[-1][1] + " " + lines[i].strip()).strip()
                i += 1
            continue
        if line.startswith("Exit status: "):
            exit_status = line[len("Exit status: "):]
        else:
            body.append(line)
        i += 1
    return paragraphs(lead) + paragraphs(body), synopsis, commands, exit_status


def parse_options(text):
    """The entries of the "Options:" and "Arguments:" blocks of a Qt help text."""
    entries, current, column = [], None, 0
    for line in text.split("\n"):
        if line in ("Options:", "Arguments:") or not line.strip():
            current = None
            continue
        match = re.match(r"^  (\S.*?)\s{2,}(\S.*)$", line)
        if match and not line.startswith("   "):
            current = [match.group(1), match.group(2)]
            column = match.start(2)
            entries.append(current)
        elif current is not None and line[:column].strip() == "":
            current[1] += " " + line.strip()
    return entries


def page(args):
    overview = run_help(args.program, [])
    description, synopsis, commands, exit_status = parse_overview(overview, args.name)
    out = [
        f'.TH "{args.name.upper()}" "1" "" "{args.name} {args.version}" "User Commands"',
        ".SH NAME",
        f"{escape(args.name)} \\- {escape(args.summary)}",
        ".SH SYNOPSIS",
    ]
    for index, line in enumerate(synopsis):
        if index:
            out.append(".br")
        out.append(bold_program(line, args.name))
    out.append(".SH DESCRIPTION")
    for index, text in enumerate(description):
        if index:
            out.append(".PP")
        out.append(escape(text))
    if commands:
        out.append(".SH COMMANDS")
        for line, summary in commands:
            word = line.split()[1]
            out.append(f".SS {escape(word)}")
            out.append(bold_program(line, args.name))
            out.append(".PP")
            out.append(escape(summary))
            options = parse_options(run_help(args.program, [word]))
            for option, text in options:
                if option in ("--help", "--version"):
                    continue
                out.append(".TP")
                out.append(f"\\fB{escape(option)}\\fR")
                out.append(escape(text))
    if exit_status:
        out.append(".SH EXIT STATUS")
        out.append(escape(exit_status))
    if args.file:
        out.append(".SH FILES")
        for entry in args.file:
            path, _, text = entry.partition("=")
            out.append(".TP")
            out.append(f"\\fI{escape(path)}\\fR")
            out.append(escape(text))
    if args.see_also:
        out.append(".SH SEE ALSO")
        out.append(",\n".join(f"\\fB{escape(p.split('(')[0])}\\fR({p.split('(')[1]}" for p in args.see_also))
    return "\n".join(out) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--name", required=True)
    parser.add_argument("--summary", required=True)
    parser.add_argument("--version", required=True)
    parser.add_argument("--file", action="append", default=[], metavar="PATH=TEXT")
    parser.add_argument("--see-also", action="append", default=[], metavar="PAGE(SECTION)")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    text = page(args)
    with open(args.out, "w", encoding="utf-8") as out:
        out.write(text)


if __name__ == "__main__":
    main()
