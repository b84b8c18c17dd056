#!/usr/bin/env python3
"""Batch search throughput of `tarnlook-cli check`, measured against peers in the same run:

  (a) a fake WHOIS server answering at once: tarnlook-cli over N names against Debian's
      `whois` client run five at a time (xargs -P5) over the same names and server;
  (b) a fake server answering after 20 ms: tarnlook-cli against the five-socket limit,
      five names per 20 ms.

It prints both ratios and tarnlook-cli's peak memory, and for comparison the same
names asked by a bare client (five blocking sockets in Python threads) against the
same server: where tarnlook-cli matches it, the server and the machine set the pace. The programs keep their shipped
server names, so the script runs itself inside the tests' private network namespace
(tests/e2e/run-in-netns.sh), where whois.verisign-grs.com is 127.0.0.2 and port 43 is
ours. A benchmark never fails the build: it reports what it measured.

usage: bench/batch_throughput.py [--build build] [--names 3000] [--slow-names 1000]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import socket
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
REGISTRY = "127.0.0.2"  # whois.verisign-grs.com in tests/e2e/hosts


def start_server(build: str, delay_ms: int) -> subprocess.Popen:
    # Qt's own event dispatcher times the 20 ms pause to well under a millisecond;
    # the glib one rounds every timeout up to the next whole millisecond.
    server = subprocess.Popen(
        [os.path.join(build, "bin", "bench_fake_whois"), "--address", REGISTRY, "--delay-ms", str(delay_ms)],
        stdout=subprocess.PIPE, text=True, env=dict(os.environ, QT_NO_GLIB="1"))
    if server.stdout.readline().strip() != "ready":
        raise RuntimeError("the fake WHOIS server did not start")
    return server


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


def plain_sockets(names: list) -> float:
    """The same names asked over five plain blocking sockets, one Python thread each:
    a client that does nothing but the exchange, against the same server."""
    def ask(part: list) -> None:
        for name in part:
            with socket.create_connection((REGISTRY, 43)) as s:
                s.sendall(name.encode() + b"\r\n")
                while s.recv(4096):
                    pass
    threads = [threading.Thread(target=ask, args=(names[i::5],)) for i in range(5)]
    start = time.perf_counter()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return time.perf_counter() - start


def check(cli: str, data_dir: str, names: list) -> tuple:
    seconds, peak, out = timed([cli, "check", "--data-dir", data_dir, "--ext", ".com"] + names)
    judged = sum(1 for line in out.splitlines() if line.endswith("\tNo"))
    if judged != len(names):
        raise RuntimeError(f"tarnlook-cli judged {judged} of {len(names)} names")
    return seconds, peak


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--names", type=int, default=3000)
    parser.add_argument("--slow-names", type=int, default=1000)
    args = parser.parse_args()

    if os.environ.get("TARNLOOK_BENCH_NETNS") != "1":
        os.environ["TARNLOOK_BENCH_NETNS"] = "1"
        script = os.path.join(ROOT, "tests", "e2e", "run-in-netns.sh")
        return subprocess.call([script, sys.executable, os.path.abspath(__file__)] + sys.argv[1:])

    cli = os.path.join(args.build, "bin", "tarnlook-cli")
    whois = shutil.which("whois")
    if not os.access(cli, os.X_OK) or not whois:
        print("needs a build (tarnlook-cli, bench_fake_whois) and Debian's whois package", file=sys.stderr)
        return 0

    data_dir = tempfile.mkdtemp(prefix="tarnlook-bench-")
    with open(os.path.join(data_dir, "domains42.tlr"), "wb") as table:
        table.write(b"#1\r\nde\twhois.denic.de\tStatus: free\thttps://reg.test/?d=%{DOMAIN}\r\n")
    names = [f"bench{i:05d}" for i in range(args.names)]

    print(f"(a) {len(names)} .com names, fake server answering at once")
    server = start_server(args.build, 0)
    try:
        tl_seconds, tl_peak = check(cli, data_dir, names)
        peer_seconds, _, peer_out = timed(
            ["xargs", "-P5", "-n1", whois, "-h", REGISTRY, "-p", "43"],
            stdin="\n".join(n + ".com" for n in names) + "\n")
        if peer_out.count("Domain Name: ") != len(names):
            raise RuntimeError("whois did not answer every name")
        plain_seconds = plain_sockets([n + ".com" for n in names])
    finally:
        server.terminate()
        server.wait()
    ratio_a = peer_seconds / tl_seconds
    print(f"    tarnlook-cli check   {tl_seconds:7.2f} s  {len(names) / tl_seconds:8.0f} names/s  peak {tl_peak} KiB")
    print(f"    whois, xargs -P5     {peer_seconds:7.2f} s  {len(names) / peer_seconds:8.0f} names/s")
    print(f"    five plain sockets   {plain_seconds:7.2f} s  {len(names) / plain_seconds:8.0f} names/s"
          "  (reference client)")
    print(f"    ratio                {ratio_a:7.1f} x the whois peer (aim: 20 x)")

    slow = names[: args.slow_names]
    print(f"(b) {len(slow)} .com names, fake server answering after 20 ms")
    server = start_server(args.build, 20)
    try:
        slow_seconds, slow_peak = check(cli, data_dir, slow)
        plain_slow = plain_sockets([n + ".com" for n in slow])
    finally:
        server.terminate()
        server.wait()
    limit_seconds = len(slow) / 5 * 0.020
    ratio_b = limit_seconds / slow_seconds
    print(f"    tarnlook-cli check   {slow_seconds:7.2f} s  {len(slow) / slow_seconds:8.0f} names/s  peak {slow_peak} KiB")
    print(f"    five-socket limit    {limit_seconds:7.2f} s  {len(slow) / limit_seconds:8.0f} names/s")
    print(f"    five plain sockets   {plain_slow:7.2f} s  {len(slow) / plain_slow:8.0f} names/s"
          f"  (reference client: {limit_seconds / plain_slow * 100:.1f} % of the limit)")
    print(f"    ratio                {ratio_b * 100:7.1f} % of the limit (aim: 97 %)")
    print(f"peak memory of tarnlook-cli: {max(tl_peak, slow_peak)} KiB")
    shutil.rmtree(data_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
