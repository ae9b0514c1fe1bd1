#!/usr/bin/env python3
"""Availability of the web edition under hostile clients, on loopback only and bounded in time.

Starts lumoraweb --headless on a copy of the demo cameras and prints:
- a normal client's latency (p50, p99, failures) for the page while 0, 40 and 200 slow clients
  trickle request headers at it (one byte every 3 s, from 127.0.0.2; a refused one comes back);
- what 500 connections opened at once get, from one address (127.0.0.3) and spread over 50
  (127.0.1.x): the page, 503, another answer, closed without an answer, or nothing within 10 s
  (hung); and how many connection attempts the kernel dropped because the listen queue was full;
- the server's peak resident memory (VmHWM).

Usage: bench/web_abuse.py [build-dir] [seconds-per-load]   (port: LUMORA_BENCH_PORT, default 18090)
"""
import asyncio
import os
import shutil
import sys
import tempfile
import time

from bench_server import start_server

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
SECONDS = float(sys.argv[2]) if len(sys.argv) > 2 else 15.0
PORT = int(os.environ.get("LUMORA_BENCH_PORT", "18090"))
HOST = "127.0.0.1"
NORMAL_TIMEOUT = 10.0
REQUEST = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"


async def exchange(request, source=None, timeout=NORMAL_TIMEOUT):
    """One request on a new connection: ('status', code) / ('closed',) / ('hung',) / ('error',)."""
    try:
        reader, writer = await asyncio.wait_for(
            asyncio.open_connection(HOST, PORT, local_addr=(source, 0) if source else None),
            timeout)
    except (OSError, asyncio.TimeoutError):
        return ("error",)
    try:
        writer.write(request)
        line = await asyncio.wait_for(reader.readline(), timeout)
        if not line:
            return ("closed",)
        parts = line.split()
        code = int(parts[1]) if len(parts) > 1 and parts[1].isdigit() else 0
        await asyncio.wait_for(reader.read(), timeout)  # the rest, until the server closes
        return ("status", code)
    except asyncio.TimeoutError:
        return ("hung",)
    except OSError:
        return ("closed",)
    finally:
        writer.close()


async def slow_client(stop):
    """Keeps one connection trickling a request head that never ends."""
    head = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: " + b"a" * 10000
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection(HOST, PORT, local_addr=("127.0.0.2", 0))
        except OSError:
            await asyncio.sleep(0.5)
            continue
        try:
            for byte in head:
                writer.write(bytes([byte]))
                await writer.drain()
                try:
                    await asyncio.wait_for(stop.wait(), 3.0)
                    return
                except asyncio.TimeoutError:
                    pass
                if reader.at_eof():
                    break
        except OSError:
            pass
        finally:
            writer.close()
        await asyncio.sleep(0.2)


async def normal_load(slow_count):
    stop = asyncio.Event()
    slow = [asyncio.create_task(slow_client(stop)) for _ in range(slow_count)]
    await asyncio.sleep(3.0 if slow_count else 0)  # let them connect
    latencies, failures = [], 0
    end = time.monotonic() + SECONDS
    while time.monotonic() < end:
        begin = time.monotonic()
        result = await exchange(REQUEST)
        if result == ("status", 200):
            latencies.append(time.monotonic() - begin)
        else:
            failures += 1
        await asyncio.sleep(0.05)
    stop.set()
    await asyncio.gather(*slow, return_exceptions=True)
    latencies.sort()

    def pct(p):
        if not latencies:
            return float("nan")
        return latencies[min(len(latencies) - 1, int(p * len(latencies)))] * 1000

    print(f"normal client, {slow_count:3d} slow sockets: {len(latencies) + failures:4d} requests, "
          f"p50 {pct(0.50):8.1f} ms, p99 {pct(0.99):8.1f} ms, failed {failures}")


def listen_drops():
    """The kernel's count of connection attempts dropped at a full listen queue."""
    with open("/proc/net/netstat") as f:
        lines = f.read().splitlines()
    for names, values in zip(lines[::2], lines[1::2]):
        if names.startswith("TcpExt:"):
            table = dict(zip(names.split()[1:], values.split()[1:]))
            return int(table.get("ListenOverflows", 0)) + int(table.get("ListenDrops", 0))
    return 0


async def burst(sources, count=500):
    drops = listen_drops()
    results = await asyncio.gather(
        *(exchange(REQUEST, sources[i % len(sources)]) for i in range(count)))
    drops = listen_drops() - drops
    served = sum(1 for r in results if r == ("status", 200))
    refused = sum(1 for r in results if r == ("status", 503))
    other = sum(1 for r in results if r[0] == "status" and r[1] not in (200, 503))
    closed = sum(1 for r in results if r[0] in ("closed", "error"))
    hung = sum(1 for r in results if r == ("hung",))
    print(f"burst of {count} from {len(sources):2d} address(es): served {served}, 503 {refused}, "
          f"other answers {other}, closed without an answer {closed}, hung {hung}, "
          f"listen queue drops {drops}")


def peak_memory(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return line.split(":", 1)[1].strip()
    return "?"


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    work = tempfile.mkdtemp()
    server = start_server(BUILD, work, PORT, "web_abuse")
    try:
        for slow_count in (0, 40, 200):
            asyncio.run(normal_load(slow_count))
        asyncio.run(burst(["127.0.0.3"]))
        time.sleep(2)  # the refused ones finish closing
        asyncio.run(burst([f"127.0.1.{n}" for n in range(1, 51)]))
        time.sleep(1)
        if server.poll() is not None:
            print(f"lumoraweb ended with {server.returncode}")
        else:
            print(f"lumoraweb peak memory: {peak_memory(server.pid)}")
    finally:
        if server.poll() is None:
            server.terminate()
            server.wait(10)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
