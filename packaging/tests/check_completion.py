#!/usr/bin/env python3
"""The bash completions offer exactly what the programs' --help texts name: every
command, every option of each tarnlook-cli command, hivelode's roots and value types.
The completion functions run in bash with bash-completion loaded, as at a prompt."""

import argparse
import csv
import re
import shlex
import subprocess
import sys

BASH_COMPLETION = "/usr/share/bash-completion/bash_completion"


def complete(completion_file, line):
    """The words bash would offer for the command line typed so far (the cursor at its end)."""
    script = f"""
source {BASH_COMPLETION}
source "$1"
COMP_LINE="$2"
COMP_POINT=${{#COMP_LINE}}
read -r -a COMP_WORDS <<< "$COMP_LINE"
[[ $COMP_LINE == *' ' ]] && COMP_WORDS+=("")
COMP_CWORD=$((${{#COMP_WORDS[@]}} - 1))
func=$(complete -p "${{COMP_WORDS[0]}}" | sed -n 's/.*-F \\([^ ]*\\) .*/\\1/p')
"$func" "${{COMP_WORDS[0]}}" "${{COMP_WORDS[COMP_CWORD]}}" "${{COMP_WORDS[COMP_CWORD-1]}}"
printf '%s\\n' "${{COMPREPLY[@]}}"
"""
    result = subprocess.run(["bash", "-c", script, "bash", completion_file, line], capture_output=True,
                            text=True, check=True)
    return sorted(word for word in result.stdout.split("\n") if word)


def help_text(program, *args):
    return subprocess.run([program, *args, "--help"], capture_output=True, text=True, check=True).stdout


def expect(failures, what, got, wanted):
    if got != sorted(wanted):
        failures.append(f"{what}: offered {got}, the help names {sorted(wanted)}")


def option_texts(help):
    """Each option of a --help text with its whole description, continuation lines joined."""
    texts, current = {}, None
    for line in help.split("\n"):
        match = re.match(r"^  (--[\w-]+)(.*)$", line)
        if match:
            current = match.group(1)
            texts[current] = match.group(2)
        elif current and line.startswith("   ") and line.strip():
            texts[current] += " " + line.strip()
        else:
            current = None
    return {name: " ".join(text.split()) for name, text in texts.items()}


def choices_of(text):
    """The values an option's help lists after "One of:" (quoted where they hold blanks)."""
    if "One of: " not in text:
        return None
    listed = text.split("One of: ", 1)[1].split(" Default: ", 1)[0].rstrip()
    listed = listed[:-1] if listed.endswith(".") else listed
    return next(csv.reader([listed], skipinitialspace=True))


def check_cli(bin_dir, completions, failures):
    program = f"{bin_dir}/tarnlook-cli"
    overview = help_text(program)
    commands = re.findall(r"^  tarnlook-cli (\w+)", overview, re.M)
    if not commands:
        failures.append("tarnlook-cli --help names no command")
    completion = f"{completions}/tarnlook-cli"
    expect(failures, "tarnlook-cli <TAB>", complete(completion, "tarnlook-cli "),
           commands + ["--help", "--version"])
    checked_choices = 0
    for command in commands:
        text = help_text(program, command)
        options = re.findall(r"^  (--[\w-]+)", text, re.M)
        expect(failures, f"tarnlook-cli {command} --<TAB>", complete(completion, f"tarnlook-cli {command} --"),
               options)
        # An option whose help lists its values completes exactly those values.
        for option, description in option_texts(text).items():
            choices = choices_of(description)
            if choices is None:
                continue
            checked_choices += 1
            offered = [shlex.split(word)[0] for word in complete(completion, f"tarnlook-cli {command} {option} ")]
            expect(failures, f"tarnlook-cli {command} {option} <TAB>", sorted(offered), choices)
    if checked_choices == 0:
        failures.append("no option of tarnlook-cli lists its values")


def check_hivelode(bin_dir, completions, failures):
    text = help_text(f"{bin_dir}/hivelode")
    commands = sorted(set(re.findall(r"hivelode ([a-z-]+) ROOT", text)))
    roots = sorted(set(re.findall(r"\b(HKEY_[A-Z_]+)\b", text)) | set(re.findall(r"\((HK[A-Z]+)\)", text)))
    types = sorted(set(re.findall(r"\b(REG_[A-Z]+)\b", text)))
    completion = f"{completions}/hivelode"
    expect(failures, "hivelode <TAB>", complete(completion, "hivelode "), commands + ["--help"])
    expect(failures, "hivelode query <TAB>", complete(completion, "hivelode query "), roots)
    expect(failures, "--type <TAB>",
           complete(completion, "hivelode set HKCU Software\\\\Tarnlook Name Data --type "), types)
    expect(failures, "hivelode set ... <TAB>",
           complete(completion, "hivelode set HKCU Software\\\\Tarnlook Name Data "), ["--type"])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--completions", required=True)
    args = parser.parse_args()
    failures = []
    check_cli(args.bin, args.completions, failures)
    check_hivelode(args.bin, args.completions, failures)
    for failure in failures:
        print(failure, file=sys.stderr)
    if not failures:
        print("completions match the help texts")
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
