#!/usr/bin/env python3
"""Memory and time of tarnlook-cli on the hostile inputs of the size they arrive in,
each as a ratio against the same command on an ordinary input, measured in the same
run (peak resident size from the kernel's accounting of each process alone):

  (a) `whois` against a server that floods its answer (512 MiB offered) against
      `whois` of an ordinary answer: the answer cap is checked as the answer comes, so
      the flood costs the cap (4 MiB) and a read piece (1 MiB), not what was sent;
  (b) `print` of a search file that is one 50 MiB line against `print` of a
      one-row file: the file is refused before it is parsed.

It runs inside the tests' private network namespace (tests/e2e/run-in-netns.sh),
where whois.denic.de is 127.0.0.10 and port 43 is ours. A benchmark never fails the
build: it reports what it measured and the aims beside it.

usage: bench/hostile_inputs.py [--build build] [--flood-mib 512] [--line-mib 50]
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netns  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
DENIC = "127.0.0.10"  # whois.denic.de in tests/e2e/hosts
TABLE = b"#5\r\nde\twhois.denic.de\tStatus: free\thttps://r.test/%{DOMAIN}\r\n"


def measured(command: list) -> tuple:
    """(exit status, peak resident KiB, seconds) of one run of command."""
    start = time.monotonic()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    return os.waitstatus_to_exitcode(status), usage.ru_maxrss, time.monotonic() - start


def serve(script_args: list) -> subprocess.Popen:
    server = subprocess.Popen([sys.executable] + script_args, stdout=subprocess.PIPE, text=True)
    if server.stdout.readline().strip() != "ready":
        raise RuntimeError("the WHOIS server did not start")
    return server


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--flood-mib", type=int, default=512)
    parser.add_argument("--line-mib", type=int, default=50)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    status = netns.rerun_inside(__file__)
    if status is not None:
        return status

    cli = os.path.join(args.build, "bin", "tarnlook-cli")
    if not os.access(cli, os.X_OK):
        print("needs a build (tarnlook-cli)", file=sys.stderr)
        return 0
    flood = os.path.join(ROOT, "tests", "e2e", "flood_whois.py")
    with tempfile.TemporaryDirectory(prefix="tarnlook-bench-") as data:
        with open(os.path.join(data, "domains42.tlr"), "wb") as f:
            f.write(TABLE)
        whois = [cli, "whois", "--data-dir", data, "x.de"]

        server = serve([flood, DENIC, "43", "1"])
        _, ordinary_kib, _ = measured(whois)
        server.wait()
        server = serve([flood, DENIC, "43", str(args.flood_mib)])
        _, flood_kib, flood_s = measured(whois)
        server.wait()
        print(f"(a) whois, flooding server: peak {flood_kib} KiB in {flood_s:.2f} s; "
              f"ordinary answer {ordinary_kib} KiB; ratio {flood_kib / ordinary_kib:.2f} (aim: under 2)")

        small = os.path.join(data, "small.tl")
        with open(small, "wb") as f:
            f.write(b"example.com\r\nYes\r\n")
        long_line = os.path.join(data, "long.tl")
        with open(long_line, "wb") as f:
            chunk = b"a" * (1024 * 1024)
            for _ in range(args.line_mib):
                f.write(chunk)
        pdf = os.path.join(data, "out.pdf")
        _, small_kib, small_s = measured([cli, "print", "--in", small, "--pdf", pdf])
        _, long_kib, long_s = measured([cli, "print", "--in", long_line, "--pdf", pdf])
        print(f"(b) print, one {args.line_mib} MiB line: peak {long_kib} KiB in {long_s:.2f} s; "
              f"one row {small_kib} KiB in {small_s:.2f} s; memory ratio {long_kib / small_kib:.2f}, "
              f"time ratio {long_s / small_s:.2f} (aim: both under 2)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
