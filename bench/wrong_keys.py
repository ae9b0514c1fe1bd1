#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How fast someone can guess the web edition's access key, on loopback only and bounded in time.

Starts lumoraweb --headless with an access key on a copy of the demo cameras, and sends wrong
keys on one keep-alive connection as fast as the answers come, for the given seconds. Prints
the answers per second, how many keys were looked at (403) and how many were answered unread
because the address has to wait (429), and at what time each looked-at key came, so the growing
wait shows.

Usage: bench/wrong_keys.py [build-dir] [seconds]   (port: LUMORA_BENCH_PORT, default 18091)
"""
import os
import shutil
import socket
import sys
import tempfile
import time

from bench_server import start_server

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 30.0
PORT = int(os.environ.get("LUMORA_BENCH_PORT", "18091"))


def read_answer(conn, buffer):
    """One answer's status from the connection; the rest stays in `buffer`."""
    while b"\r\n\r\n" not in buffer:
        data = conn.recv(65536)
        if not data:
            raise ConnectionError("closed")
        buffer += data
    head, _, rest = buffer.partition(b"\r\n\r\n")
    length = 0
    for line in head.split(b"\r\n")[1:]:
        name, _, value = line.partition(b":")
        if name.strip().lower() == b"content-length":
            length = int(value)
    while len(rest) < length:
        data = conn.recv(65536)
        if not data:
            raise ConnectionError("closed")
        rest += data
    return int(head.split(b" ")[1]), rest[length:]


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    work = tempfile.mkdtemp()
    server = start_server(BUILD, work, PORT, "wrong_keys", "accesskey=Bench-Key-Long-Enough\r\nbindaddress=127.0.0.1\r\n")
    try:
        conn = socket.create_connection(("127.0.0.1", PORT))
        counts = {}
        looked_at = []
        buffer = b""
        start = time.monotonic()
        n = 0
        while time.monotonic() - start < SECONDS:
            n += 1
            conn.sendall(f"GET /set?bn=1,key=guess{n} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"
                         .encode())
            try:
                status, buffer = read_answer(conn, buffer)
            except ConnectionError:
                conn = socket.create_connection(("127.0.0.1", PORT))
                buffer = b""
                continue
            counts[status] = counts.get(status, 0) + 1
            if status == 403:
                looked_at.append(time.monotonic() - start)
        elapsed = time.monotonic() - start
        total = sum(counts.values())
        print(f"wrong keys: {total} answers in {elapsed:.1f} s ({total / elapsed:.0f} a second)")
        for status in sorted(counts):
            print(f"  {status}: {counts[status]}")
        print(f"keys looked at: {len(looked_at)}, at seconds " +
              ", ".join(f"{t:.1f}" for t in looked_at[:20]))
    finally:
        server.terminate()
        server.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
