#!/usr/bin/python3
"""Loopback clients for bench/server/edge.sh, each from source addresses of its own.

  edge_clients.py flood PORT SECONDS ADDRESSES CONNECTIONS PASSWORD
      guest log-ins looping on CONNECTIONS keep-alive connections from each of ADDRESSES
      addresses 127.0.X.1 (X = 1 ..), while one player logs in again and again from
      127.0.250.1; prints the player's log-in p50 and p99 in ms, how many it made, and the
      flood's replies by status.
  edge_clients.py password-flood PORT SECONDS NETWORKS ADDRESSES
      wrong-password log-ins under made-up names, one keep-alive connection from each of
      ADDRESSES addresses 127.X.Y.1.. in each of NETWORKS networks 127.X.Y.0/24, while the
      player "player" logs in again and again from 127.0.250.1 with the device id "bench"
      (where they logged in before) and the player "newcomer" from a new address and device
      each time (127.0.251-252.x); prints each one's log-in p50, p99 and count in ms, then the
      replies by status.
  edge_clients.py slow-readers PORT COUNT SECONDS PATH
      COUNT connections (from 127.0.2X.Y, 50 per address) each ask for PATH once and never
      read; they hold on for SECONDS, then close.
"""
import asyncio
import collections
import socket
import sys
import time


async def exchange(reader, writer, request):
    writer.write(request)
    await writer.drain()
    head = await reader.readuntil(b"\r\n\r\n")
    status = int(head[9:12])
    length = 0
    for line in head.split(b"\r\n"):
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    await reader.readexactly(length)
    return status, b"connection: close" in head.lower()


def form_post(path, body):
    return (f"POST /{path} HTTP/1.1\r\nHost: x\r\nContent-Type: application/x-www-form-urlencoded\r\n"
            f"Content-Length: {len(body)}\r\n\r\n{body}").encode()


async def looping(port, source, request, until, statuses, latencies=None):
    connection = None
    while time.monotonic() < until:
        try:
            if connection is None:
                connection = await asyncio.open_connection("127.0.0.1", port, local_addr=(source, 0))
            start = time.monotonic()
            status, closing = await exchange(*connection, request)
            statuses[status] += 1
            if latencies is not None:
                latencies.append(time.monotonic() - start)
            if closing:
                connection[1].close()
                connection = None
        except (OSError, asyncio.IncompleteReadError, ValueError):
            statuses["no reply"] += 1
            if connection is not None:
                connection[1].close()
            connection = None
            await asyncio.sleep(0.01)


async def flood(port, seconds, addresses, connections, password):
    until = time.monotonic() + seconds
    guest = form_post("LogIn.php", f"username=Anonymous&password={password}&deviceid=flood")
    player = form_post("LogIn.php", "username=player&password=player-password&deviceid=bench")
    flood_statuses, player_statuses, latencies = collections.Counter(), collections.Counter(), []
    tasks = [looping(port, f"127.0.{a}.1", guest, until, flood_statuses)
             for a in range(1, addresses + 1) for _ in range(connections)]
    tasks.append(looping(port, "127.0.250.1", player, until, player_statuses, latencies))
    await asyncio.gather(*tasks)
    latencies.sort()
    pick = lambda q: 1000 * latencies[min(len(latencies) - 1, int(q * len(latencies)))] if latencies else 0
    print(f"{pick(0.5):.0f} {pick(0.99):.0f} {len(latencies)} "
          f"player:{dict(player_statuses)} flood:{dict(flood_statuses)}")


async def timed_log_ins(port, until, source_of, body_of, latencies, statuses):
    """One log-in at a time, each on a connection of its own from source_of(i)."""
    i = 0
    while time.monotonic() < until:
        i += 1
        start = time.monotonic()
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port, local_addr=(source_of(i), 0))
            status, _ = await exchange(reader, writer, form_post("LogIn.php", body_of(i)))
            writer.close()
            statuses[status] += 1
            if status == 200:
                latencies.append(time.monotonic() - start)
        except (OSError, asyncio.IncompleteReadError, ValueError):
            statuses["no reply"] += 1
            await asyncio.sleep(0.01)


async def password_flood(port, seconds, networks, addresses):
    until = time.monotonic() + seconds
    flood_statuses = collections.Counter()
    tasks = []
    for n in range(networks):
        for a in range(addresses):
            source = f"127.{1 + n // 200}.{n % 200}.{1 + a}"
            request = form_post("LogIn.php", f"username=flood{n}x{a}&password=wrong-password&deviceid=flood")
            tasks.append(looping(port, source, request, until, flood_statuses))
    returning, newcomer = ([], collections.Counter()), ([], collections.Counter())
    # The flood fills the lane first.
    await asyncio.sleep(0)
    tasks.append(timed_log_ins(port, until, lambda i: "127.0.250.1",
                               lambda i: "username=player&password=player-password&deviceid=bench", *returning))
    tasks.append(timed_log_ins(port, until, lambda i: f"127.0.{251 + i // 250}.{1 + i % 250}",
                               lambda i: f"username=newcomer&password=newcomer-password&deviceid=new{i}", *newcomer))
    await asyncio.gather(*tasks)

    def summary(latencies):
        latencies.sort()
        pick = lambda q: 1000 * latencies[min(len(latencies) - 1, int(q * len(latencies)))] if latencies else 0
        return f"{pick(0.5):.0f} {pick(0.99):.0f} {len(latencies)}"
    print(f"{summary(returning[0])} {summary(newcomer[0])} "
          f"returning:{dict(returning[1])} newcomer:{dict(newcomer[1])} flood:{dict(flood_statuses)}")


def slow_readers(port, count, seconds, path):
    held = []
    for i in range(count):
        client = socket.socket()
        # A small receive window, set before connecting: the reply waits at the server.
        client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1)
        try:
            client.bind((f"127.0.{200 + i // 2500}.{1 + (i // 50) % 50}", 0))
            client.connect(("127.0.0.1", port))
            client.sendall(f"GET /{path} HTTP/1.1\r\nHost: x\r\n\r\n".encode())
        except OSError:
            client.close()
            continue
        held.append(client)
    print(len(held), flush=True)
    time.sleep(seconds)
    for client in held:
        client.close()


if __name__ == "__main__":
    kind, port = sys.argv[1], int(sys.argv[2])
    if kind == "flood":
        asyncio.run(flood(port, float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), sys.argv[6]))
    elif kind == "password-flood":
        asyncio.run(password_flood(port, float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])))
    else:
        slow_readers(port, int(sys.argv[3]), float(sys.argv[4]), sys.argv[5])
