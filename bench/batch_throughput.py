#!/usr/bin/env python3
"""Batch search throughput and cost of `tarnlook-cli`, as ratios against peers measured
in the same run, all against bench_whois_server (ours: it answers exactly the given
delay after the query, timed to the microsecond, so that the client alone sets the pace):

  (a) answers at once: tarnlook-cli check against bench_reference_client (a minimal
      C client with five epoll slots) and against Debian's `whois` run five at a time;
  (b) answers after 20 ms: tarnlook-cli check against the five-socket limit (five
      names per 20 ms) and against the reference client;
  (c) one `tarnlook-cli whois` lookup against one `whois -h` (median of several);
  (d) the peak memory of tarnlook-cli check over 32,767 names;
  (e) the window's longest event-loop stall during a 32,767-row search run
      (bench_list_scale, when built).

The programs keep their shipped server names, so the script runs itself inside the
tests' private network namespace (tests/e2e/run-in-netns.sh), where
whois.verisign-grs.com is 127.0.0.2 and port 43 is ours. A benchmark never fails the
build: it reports what it measured and the aims beside it.

usage: bench/batch_throughput.py [--build build] [--names 10000] [--whois-names 1000] [--slow-names 5000]
                                 [--memory-names 32767] [--lookups 25] [--no-window]
                                 [--cli OTHER/tarnlook-cli]
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netns  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
REGISTRY = "127.0.0.2"  # whois.verisign-grs.com in tests/e2e/hosts


def binary(build: str, name: str) -> str:
    return os.path.join(build, "bin", name)


class Server:
    """bench_whois_server on the registry's address and port 43 for the with-block."""

    def __init__(self, build: str, delay_ms: float, address: str = REGISTRY):
        self.command = [binary(build, "bench_whois_server"), "--address", address, "--delay-ms", str(delay_ms)]

    def __enter__(self):
        self.process = subprocess.Popen(self.command, stdout=subprocess.PIPE, text=True)
        if self.process.stdout.readline().strip() != "ready":
            raise RuntimeError("the benchmark WHOIS server did not start")
        return self

    def __exit__(self, *exc):
        self.process.terminate()
        self.process.wait()


def timed(command: list, stdin: str = None) -> tuple:
    """Runs a command under /usr/bin/time -v: (seconds, peak RSS in KiB, stdout)."""
    with tempfile.NamedTemporaryFile("r", suffix=".time") as report:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-v", "-o", report.name] + command, input=stdin,
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        seconds = time.perf_counter() - start
        text = report.read()
    if done.returncode != 0:
        raise RuntimeError(f"{command[0]} ended with status {done.returncode}")
    peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return seconds, peak, done.stdout


def check(cli: str, data_dir: str, names: list) -> tuple:
    """tarnlook-cli check over the names (as .com): (seconds, peak KiB)."""
    with tempfile.NamedTemporaryFile("w", suffix=".tl", newline="") as listing:
        # A search file (one record per name, records apart by an empty line) keeps
        # the command line short at any number of names.
        listing.write("\r\n\r\n".join(n + ".com" for n in names) + "\r\n")
        listing.flush()
        seconds, peak, out = timed([cli, "check", "--data-dir", data_dir, "--ext", ".com", "--in", listing.name])
    judged = sum(1 for line in out.splitlines() if line.endswith("\tNo"))
    if judged != len(names):
        raise RuntimeError(f"tarnlook-cli judged {judged} of {len(names)} names")
    return seconds, peak


def reference(build: str, names: list) -> float:
    """bench_reference_client over the same names, timed from outside as tarnlook-cli is."""
    seconds, _, out = timed([binary(build, "bench_reference_client"), REGISTRY, "43"],
                            stdin="".join(n + ".com\n" for n in names))
    if int(out.split()[1]) != len(names):
        raise RuntimeError("the reference client did not get every answer")
    return seconds


def median_seconds(commands: list, times: int, expect: str) -> list:
    """The median wall time of each command, the commands taking turns so that the
    machine's load falls on all of them alike."""
    runs = [[] for _ in commands]
    for _ in range(times):
        for command, record in zip(commands, runs):
            start = time.perf_counter()
            done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            record.append(time.perf_counter() - start)
            if expect not in done.stdout:
                raise RuntimeError(f"{command[0]} did not show the answer")
    return [statistics.median(record) for record in runs]


def window_stall(build: str) -> str:
    program = binary(build, "bench_list_scale")
    if not os.access(program, os.X_OK):
        return "bench_list_scale not built"
    done = subprocess.run([program], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen"))
    run = re.search(r"search run\s+(\d+) rows\s+([\d.]+) ms", done.stdout)
    stall = re.search(r"longest event-loop stall during the run: ([\d.]+) ms", done.stdout)
    if not run or not stall:
        return "no figures (" + done.stdout.strip().splitlines()[-1] + ")"
    return f"{stall.group(1)} ms longest stall over a {run.group(1)}-row run of {float(run.group(2)) / 1000:.2f} s"


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--names", type=int, default=10000)
    parser.add_argument("--whois-names", type=int, default=1000,
                        help="names for the whois peer, whose pace is the same at any number")
    parser.add_argument("--slow-names", type=int, default=5000)
    parser.add_argument("--memory-names", type=int, default=32767)
    parser.add_argument("--lookups", type=int, default=25)
    parser.add_argument("--no-window", action="store_true")
    parser.add_argument("--cli", help="the tarnlook-cli to measure (default: the build's)")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)

    status = netns.rerun_inside(__file__)
    if status is not None:
        return status

    cli = os.path.abspath(args.cli) if args.cli else binary(args.build, "tarnlook-cli")
    whois = shutil.which("whois")
    needed = [cli, binary(args.build, "bench_whois_server"), binary(args.build, "bench_reference_client")]
    if not all(os.access(p, os.X_OK) for p in needed) or not whois:
        print("needs a build (tarnlook-cli and the bench programs) and Debian's whois package", file=sys.stderr)
        return 0

    data_dir = tempfile.mkdtemp(prefix="tarnlook-bench-")
    with open(os.path.join(data_dir, "domains42.tlr"), "wb") as table:
        table.write(b"#1\r\nde\twhois.denic.de\tStatus: free\thttps://reg.test/?d=%{DOMAIN}\r\n")
    names = [f"bench{i:05d}" for i in range(max(args.names, args.slow_names, args.memory_names))]
    results = []

    fast = names[: args.names]
    print(f"(a) {len(fast)} .com names, answers at once")
    with Server(args.build, 0):
        tl_seconds, tl_peak = check(cli, data_dir, fast)
        ref_seconds = reference(args.build, fast)
        peer_names = fast[: args.whois_names]
        peer_seconds, _, peer_out = timed(["xargs", "-P5", "-n1", whois, "-h", REGISTRY, "-p", "43"],
                                          stdin="\n".join(n + ".com" for n in peer_names) + "\n")
        if peer_out.count("Domain Name: ") != len(peer_names):
            raise RuntimeError("whois did not answer every name")
    print(f"    tarnlook-cli check      {tl_seconds:7.2f} s  {len(fast) / tl_seconds:8.0f} names/s  peak {tl_peak} KiB")
    print(f"    reference client        {ref_seconds:7.2f} s  {len(fast) / ref_seconds:8.0f} names/s")
    print(f"    whois, xargs -P5        {peer_seconds:7.2f} s  {len(peer_names) / peer_seconds:8.0f} names/s"
          f"  ({len(peer_names)} names)")
    results.append(("instant answers, share of the reference client", ref_seconds / tl_seconds * 100, "%", ">= 65 %"))
    results.append(("instant answers, times whois five at a time",
                    (len(fast) / tl_seconds) / (len(peer_names) / peer_seconds), "x", ">= 20 x"))

    slow = names[: args.slow_names]
    limit = len(slow) / 5 * 0.020
    print(f"(b) {len(slow)} .com names, answers after 20 ms (five-socket limit {limit:.2f} s)")
    with Server(args.build, 20):
        slow_seconds, slow_peak = check(cli, data_dir, slow)
        ref_slow = reference(args.build, slow)
    print(f"    tarnlook-cli check      {slow_seconds:7.2f} s  {len(slow) / slow_seconds:8.1f} names/s  peak {slow_peak} KiB")
    print(f"    reference client        {ref_slow:7.2f} s  {len(slow) / ref_slow:8.1f} names/s")
    print(f"    five-socket limit       {limit:7.2f} s  {len(slow) / limit:8.1f} names/s")
    results.append(("20 ms answers, share of the five-socket limit", limit / slow_seconds * 100, "%", ">= 97 %"))
    results.append(("20 ms answers, reference client's share", limit / ref_slow * 100, "%", "(peer)"))

    print(f"(c) one lookup, median of {args.lookups}")
    with Server(args.build, 0):
        one, peer = median_seconds([[cli, "whois", "--data-dir", data_dir, "bench00001", ".com"],
                                    [whois, "-h", REGISTRY, "-p", "43", "bench00001.com"]], args.lookups,
                                   "Domain Name: ")
    print(f"    tarnlook-cli whois      {one * 1000:7.1f} ms")
    print(f"    whois -h                {peer * 1000:7.1f} ms")
    results.append(("one tarnlook-cli whois, times whois -h", one / peer, "x", "<= 4 x"))

    many = names[: args.memory_names]
    print(f"(d) {len(many)} .com names, answers at once: peak memory")
    with Server(args.build, 0):
        many_seconds, many_peak = check(cli, data_dir, many)
    print(f"    tarnlook-cli check      {many_seconds:7.2f} s  {len(many) / many_seconds:8.0f} names/s  peak {many_peak} KiB")
    results.append((f"peak memory over {len(many)} names", many_peak / 1024, "MB", "< 40 MB"))

    stall = "skipped"
    if not args.no_window:
        print("(e) the window during a 32,767-row run (bench_list_scale)")
        stall = window_stall(args.build)
        print(f"    {stall}")

    print("summary")
    for what, value, unit, aim in results:
        print(f"    {what:<52} {value:8.1f} {unit:<2}  aim {aim}")
    print(f"    {'window during a 32,767-row run':<52} {stall}")
    shutil.rmtree(data_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
