#!/usr/bin/env python3
"""Writes a hosts file that gives every WHOIS server of the extension table an
address of its own on loopback (127.10.0.1, 127.10.0.2, ...), for tests that
replay captured answers on the servers' real names inside a private network
namespace.

Usage: table_hosts.py TABLE OUT
Python 3 standard library only.
"""

import sys


def hosts_lines(table_bytes):
    lines = ["127.0.0.1\tlocalhost", "::1\tlocalhost ip6-localhost ip6-loopback"]
    seen = []
    for line in table_bytes.decode("latin-1").split("\r\n")[1:]:
        fields = line.split("\t")
        if len(fields) >= 2 and fields[1] and fields[1].lower() not in seen:
            seen.append(fields[1].lower())
    for n, host in enumerate(seen):
        lines.append(f"127.10.{n // 250}.{n % 250 + 1}\t{host}")
    return lines


def main():
    table, out = sys.argv[1], sys.argv[2]
    with open(table, "rb") as f:
        lines = hosts_lines(f.read())
    with open(out, "w", encoding="ascii", newline="\n") as f:
        f.write("# Generated from the extension table by data/tools/table_hosts.py.\n")
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
