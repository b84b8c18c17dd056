#!/usr/bin/env python3
"""A WHOIS server that floods: it reads one query line, then sends its answer as fast
as the connection takes it, up to the given number of MiB, and closes.

    flood_whois.py ADDRESS PORT MEBIBYTES

Prints "ready" once it listens; serves one connection."""
import socket
import sys

address, port, mebibytes = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind((address, port))
server.listen(1)
print("ready", flush=True)
connection, _ = server.accept()
query = b""
while not query.endswith(b"\n"):
    piece = connection.recv(4096)
    if not piece:
        break
    query += piece
line = b"Domain Name: flood.de " + b"x" * 1000 + b"\r\n"
chunk = line * 256
sent = 0
try:
    while sent < mebibytes * 1024 * 1024:
        connection.sendall(chunk)
        sent += len(chunk)
except OSError:
    pass  # the client closed: the flood has been stopped
connection.close()
print(f"sent {sent}", flush=True)
