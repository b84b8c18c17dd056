#!/usr/bin/env python3
"""`tarnlook-cli check` against a farm of registries that limit their clients as real
ones do, reported as a ratio against the time those limits allow for the same list:

  whois.nic.uk    a quota of N queries per window, refused past it with Nominet's
                  wording, which names the seconds until the quota refills;
  whois.denic.de  a cap of two connections at once, connections past it reset;
  whois.nic.fr    a quota past which connections are closed without a byte;
  whois.dns.pt    no limit, answers after 30 ms;
  whois.educause.edu  nothing listens: refused.

Every reachable row must be judged right in one run, and the rows of the refused
server must read "Error" (a silent server costs one silence limit, a minute by
default; the end-to-end test tst_batchfarm shows that with a short limit). The time the limits allow is that of the slowest
limited server taken alone at its limit. The aim: at most 1.5 times that. The farm
runs in the tests' private network namespace, where the shipped names resolve to
loopback (tests/e2e/hosts). A benchmark never fails the build: it prints what it
measured beside the aim.

usage: bench/registry_farm.py [--build build] [--per-server 60] [--dead 20]
"""
import argparse
import asyncio
import itertools
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netns  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

TABLE = (
    "#5\r\n"
    "uk\twhois.nic.uk\tThis domain name has not been registered.\thttps://reg.test/?d=%{DOMAIN}\r\n"
    "de\twhois.denic.de\tStatus: free\thttps://reg.test/?d=%{DOMAIN}\r\n"
    "fr\twhois.nic.fr\t%% NOT FOUND\thttps://reg.test/?d=%{DOMAIN}\r\n"
    "pt\twhois.dns.pt\t!Status: active\thttps://reg.test/?d=%{DOMAIN}\r\n"
    "za\twhois.nic.za\tAvailable\thttps://reg.test/?d=%{DOMAIN}\r\n"
    "edu\twhois.educause.edu\tNO MATCH:\thttps://reg.test/?d=%{DOMAIN}\r\n"
)

FREE = {
    "uk": b"This domain name has not been registered.\r\n",
    "de": b"Domain: x.de\r\nStatus: free\r\n",
    "fr": b"%% NOT FOUND\r\n",
    "pt": b"Domain not found\r\n",
}


def registered(name: bytes) -> bytes:
    return (b"Domain Name: " + name + b"\r\nRegistrar: Example Registrar\r\nCreation Date: 2001-02-03\r\n"
            b"Status: active\r\n")


class Quota:
    """Queries per sliding window: True when one more may pass now, else the seconds
    until the oldest leaves the window."""

    def __init__(self, per_window: int, window: float):
        self.per_window, self.window, self.times = per_window, window, []

    def take(self):
        now = time.monotonic()
        self.times = [t for t in self.times if t > now - self.window]
        if len(self.times) < self.per_window:
            self.times.append(now)
            return True
        return self.times[0] + self.window - now


class Registry:
    def __init__(self, extension, address, quota=None, refusal=None, cap=0, delay=0.0, silent=False):
        self.extension, self.address = extension, address
        self.quota, self.refusal, self.cap, self.delay, self.silent = quota, refusal, cap, delay, silent
        self.open = 0
        self.refused = 0

    async def serve(self, reader, writer):
        self.open += 1
        try:
            if self.cap and self.open > self.cap:
                sock = writer.get_extra_info("socket")
                sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self.refused += 1
                writer.transport.abort()
                return
            query = (await reader.readline()).strip()
            if self.silent:
                await asyncio.sleep(3600)
                return
            if self.quota:
                allowed = self.quota.take()
                if allowed is not True:
                    self.refused += 1
                    if self.refusal:
                        writer.write(self.refusal % allowed)
                    writer.close()
                    return
            if self.delay:
                await asyncio.sleep(self.delay)
            writer.write(FREE[self.extension] if query.startswith(b"free") else registered(query))
            await writer.drain()
            writer.close()
        except (ConnectionError, asyncio.CancelledError):
            pass
        finally:
            self.open -= 1


def run_farm(registries, ready):
    async def main():
        for registry in registries:
            await asyncio.start_server(registry.serve, registry.address, 43)
        ready.set()
        await asyncio.sleep(10 ** 6)

    asyncio.run(main())


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--per-server", type=int, default=60, help="names per reachable registry")
    parser.add_argument("--dead", type=int, default=20, help="names per dead registry")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)

    status = netns.rerun_inside(__file__)
    if status is not None:
        return status

    cli = os.path.join(args.build, "bin", "tarnlook-cli")
    if not os.access(cli, os.X_OK):
        print("needs a build with tarnlook-cli", file=sys.stderr)
        return 0

    uk_quota, uk_window = 10, 1.0
    fr_quota, fr_window = 8, 1.0
    farm = [
        Registry("uk", "127.0.0.11", Quota(uk_quota, uk_window),
                 refusal=b"Error for \"x.co.uk\".\r\n\r\nthe WHOIS query quota for 127.0.0.1 has been "
                         b"exceeded\r\nand will be replenished in %.3f seconds\r\n"),
        Registry("de", "127.0.0.10", cap=2, delay=0.03),
        Registry("fr", "127.0.0.14", Quota(fr_quota, fr_window)),
        Registry("pt", "127.0.0.13", delay=0.03),
    ]
    ready = threading.Event()
    threading.Thread(target=run_farm, args=(farm, ready), daemon=True).start()
    ready.wait()

    n = args.per_server
    groups = [[f"{'free' if i % 3 == 0 else 'taken'}{i:04d}.{ext}" for i in range(n)]
              for ext in ("uk", "de", "fr", "pt")]
    groups.append([f"taken{i:04d}.edu" for i in range(args.dead)])
    # Interleaved, as real lists mix extensions.
    names = [name for row in itertools.zip_longest(*groups) for name in row if name]

    data_dir = tempfile.mkdtemp(prefix="tarnlook-farm-")
    with open(os.path.join(data_dir, "domains42.tlr"), "w", newline="") as table:
        table.write(TABLE)
    with open(os.path.join(data_dir, "farm.tl"), "w", newline="") as listing:
        listing.write("\r\n\r\n".join(names) + "\r\n")

    start = time.perf_counter()
    done = subprocess.run([cli, "check", "--data-dir", data_dir, "--in", os.path.join(data_dir, "farm.tl")],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    seconds = time.perf_counter() - start

    rows = dict(line.split("\t", 1) for line in done.stdout.splitlines() if "\t" in line)
    wrong = []
    for name in names:
        ext = name.rsplit(".", 1)[1]
        want = "Error" if ext == "edu" else ("Yes" if name.startswith("free") else "No")
        if rows.get(name) != want:
            wrong.append(f"{name}: {rows.get(name)!r}, expected {want}")

    # What the limits allow: each limited server alone, at its limit, in parallel.
    allowed = max(n / uk_quota * uk_window, n / fr_quota * fr_window, n / 2 * 0.03, n / 5 * 0.03)
    print(f"{len(names)} names over 5 registries (4 answering, 3 of them with limits; 1 refusing)")
    print(f"  rows judged right: {len(names) - len(wrong)} of {len(names)}")
    for line in wrong[:10]:
        print("    " + line)
    print(f"  time: {seconds:.1f} s; the limits allow {allowed:.1f} s; ratio {seconds / allowed:.2f} (aim: at most 1.5)")
    print(f"  refusals and resets met: uk {farm[0].refused}, de {farm[1].refused}, fr {farm[2].refused}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
