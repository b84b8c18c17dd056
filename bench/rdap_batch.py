#!/usr/bin/env python3
"""RDAP batch checking against the WHOIS path at equal latency, as ratios measured in
the same run: `tarnlook-cli check` over N names of an extension that the shipped
table serves by RDAP alone (info), against the same command over N com names asked
of the registry's WHOIS server on port 43. Both servers answer exactly DELAY ms after
a query arrives: bench_whois_server on port 43, and a small HTTPS server here on port
443 with a test certificate authority that only the namespace trusts (its bundle is
bind-mounted over /etc/ssl/certs). The five-request limit puts both at five names per
DELAY at best.

The programs keep their shipped server names, so the script runs itself inside the
tests' private network namespace (tests/e2e/run-in-netns.sh), where
whois.verisign-grs.com is 127.0.0.2 and rdap.identitydigital.services 127.0.0.40.
A benchmark never fails the build: it reports what it measured.

usage: bench/rdap_batch.py [--build build] [--names 1000] [--delay-ms 20] [--runs 3]
"""
import argparse
import asyncio
import os
import shutil
import ssl
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netns  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
REGISTRY = "127.0.0.2"  # whois.verisign-grs.com in tests/e2e/hosts
RDAP = "127.0.0.40"  # rdap.identitydigital.services in tests/e2e/hosts
BODY = (b'{"objectClassName":"domain","ldhName":"bench.info","status":["active"],'
        b'"events":[{"eventAction":"registration","eventDate":"2020-01-01T00:00:00Z"}]}')


def openssl(*args, cwd):
    subprocess.run(["openssl"] + list(args), cwd=cwd, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def trust_test_authority(folder: str) -> ssl.SSLContext:
    """A test authority trusted only in this namespace, and the server's TLS context."""
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.crt", "-days", "2", "-subj", "/CN=Bench CA",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign", cwd=folder)
    openssl("req", *ec, "-keyout", "srv.key", "-out", "srv.csr", "-subj", "/CN=rdap", cwd=folder)
    with open(os.path.join(folder, "srv.ext"), "w") as f:
        f.write("subjectAltName=DNS:rdap.identitydigital.services\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "srv.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "srv.crt", "-days", "2", "-extfile", "srv.ext", cwd=folder)
    trust = os.path.join(folder, "trust")
    os.makedirs(trust)
    digest = subprocess.run(["openssl", "x509", "-hash", "-noout", "-in", "ca.crt"], cwd=folder, check=True,
                            capture_output=True, text=True).stdout.strip()
    for name in ("ca-certificates.crt", digest + ".0"):
        shutil.copyfile(os.path.join(folder, "ca.crt"), os.path.join(trust, name))
    subprocess.run(["mount", "--bind", trust, "/etc/ssl/certs"], check=True)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "srv.crt"), os.path.join(folder, "srv.key"))
    return context


class RdapServer:
    """Answers every GET with a small domain object DELAY after its request line
    arrived; keeps connections open as an HTTP/1.1 server does."""

    def __init__(self, context: ssl.SSLContext, delay_ms: float):
        self.context, self.delay = context, delay_ms / 1000.0
        self.loop = asyncio.new_event_loop()
        self.ready = threading.Event()
        threading.Thread(target=self.run, daemon=True).start()
        self.ready.wait()

    def run(self):
        asyncio.set_event_loop(self.loop)
        self.loop.run_until_complete(asyncio.start_server(self.serve, RDAP, 443, ssl=self.context, backlog=64))
        self.ready.set()
        self.loop.run_forever()

    async def serve(self, reader, writer):
        try:
            while True:
                line = await reader.readline()
                if not line:
                    break
                arrived = self.loop.time()
                while (await reader.readline()) not in (b"\r\n", b"\n", b""):
                    pass
                await asyncio.sleep(max(0.0, arrived + self.delay - self.loop.time()))
                writer.write(b"HTTP/1.1 200 OK\r\nContent-Type: application/rdap+json\r\nContent-Length: %d\r\n\r\n"
                             % len(BODY) + BODY)
                await writer.drain()
        except (ConnectionError, ssl.SSLError):
            pass
        finally:
            writer.close()


def check(cli: str, data_dir: str, names: list) -> float:
    with tempfile.NamedTemporaryFile("w", suffix=".tl", newline="") as listing:
        listing.write("\r\n\r\n".join(names) + "\r\n")
        listing.flush()
        start = time.perf_counter()
        done = subprocess.run([cli, "check", "--data-dir", data_dir, "--in", listing.name],
                              stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        seconds = time.perf_counter() - start
    judged = sum(1 for line in done.stdout.splitlines() if line.endswith("\tNo"))
    if judged != len(names):
        raise RuntimeError(f"tarnlook-cli judged {judged} of {len(names)} names")
    return seconds


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--names", type=int, default=1000)
    parser.add_argument("--delay-ms", type=float, default=20.0)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)

    status = netns.rerun_inside(__file__)
    if status is not None:
        return status

    cli = os.path.join(args.build, "bin", "tarnlook-cli")
    whois_server = os.path.join(args.build, "bin", "bench_whois_server")
    if not all(os.access(p, os.X_OK) for p in (cli, whois_server)) or not shutil.which("openssl"):
        print("needs a build (tarnlook-cli, bench_whois_server) and openssl", file=sys.stderr)
        return 0

    work = tempfile.mkdtemp(prefix="tarnlook-rdap-bench-")
    try:
        data_dir = os.path.join(work, "data")
        os.makedirs(data_dir)
        shutil.copyfile(os.path.join(ROOT, "data", "domains42.tlr"), os.path.join(data_dir, "domains42.tlr"))
        RdapServer(trust_test_authority(work), args.delay_ms)
        whois = subprocess.Popen([whois_server, "--address", REGISTRY, "--delay-ms", str(args.delay_ms)],
                                 stdout=subprocess.PIPE, text=True)
        if whois.stdout.readline().strip() != "ready":
            print("the benchmark WHOIS server did not start", file=sys.stderr)
            return 0
        try:
            rdap_names = [f"bench{i}.info" for i in range(args.names)]
            whois_names = [f"bench{i}.com" for i in range(args.names)]
            rdap_times, whois_times = [], []
            for _ in range(args.runs):  # taking turns, so that load falls on both alike
                rdap_times.append(check(cli, data_dir, rdap_names))
                whois_times.append(check(cli, data_dir, whois_names))
        finally:
            whois.terminate()
            whois.wait()
        rdap, port43 = statistics.median(rdap_times), statistics.median(whois_times)
        limit = args.names * args.delay_ms / 1000.0 / 5
        print(f"{args.names} names, answers after {args.delay_ms:g} ms, median of {args.runs} runs")
        print(f"  RDAP (HTTPS, info)       {rdap:7.2f} s  {limit / rdap * 100:5.1f} % of the five-request limit")
        print(f"  WHOIS (port 43, com)     {port43:7.2f} s  {limit / port43 * 100:5.1f} % of the five-socket limit")
        print(f"  RDAP / WHOIS time        {rdap / port43:7.2f} x")
    except (RuntimeError, subprocess.CalledProcessError) as failure:
        print(f"benchmark not measured: {failure}", file=sys.stderr)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
