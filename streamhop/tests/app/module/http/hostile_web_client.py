"""Clients of the relay's web mode that misbehave on purpose, on loopback.

Usage: hostile_web_client.py MODE HTTP_PORT FEED_PORT

  announce   a POST announcing a 2 GiB JSON body to the HTTP port, then up to 256 MiB of it
  foreign    the same with a Host naming another site
  frame      a WebSocket client of the feed announcing one 1 GiB frame, then up to 256 MiB
  crowd      300 WebSocket clients of the feed, opened one after another and all kept

Prints one JSON object: the first answer line (or the close code a WebSocket got), how many
bytes went out, whether the relay closed the connection, and for crowd how many clients
the relay still keeps open. Bounded: at most 20 s of sending.
"""

import base64
import json
import os
import select
import socket
import struct
import sys
import time

MODE = sys.argv[1]
HTTP_PORT = int(sys.argv[2])
FEED_PORT = int(sys.argv[3])
LIMIT = 256 << 20
RUN_FOR = 20.0


def flood(sock, head, filler):
    """Sends head then filler until LIMIT, the relay's end, or RUN_FOR; reads all answers."""
    sock.setblocking(False)
    pending = head
    sent = 0
    answer = b""
    ended = False
    deadline = time.monotonic() + RUN_FOR
    while time.monotonic() < deadline:
        if not pending and sent < LIMIT:
            pending = filler
        if ended and not pending:
            break
        if not pending and sent >= LIMIT and answer:
            break
        readable, writable, _ = select.select([] if ended else [sock], [sock] if pending else [],
                                              [], 0.2)
        if readable:
            try:
                data = sock.recv(65536)
            except ConnectionError:
                ended = True
                break
            if data:
                answer += data
            else:
                ended = True
        if writable and pending:
            try:
                count = sock.send(pending)
            except (BrokenPipeError, ConnectionError):
                ended = True
                break
            sent += count
            pending = pending[count:]
    return answer, sent, ended


def upgrade(port):
    sock = socket.create_connection(("127.0.0.1", port))
    key = base64.b64encode(os.urandom(16))
    sock.sendall(b"GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + str(port).encode() +
                 b"\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + key +
                 b"\r\nSec-WebSocket-Version: 13\r\n\r\n")
    answer = b""
    sock.settimeout(5)
    while b"\r\n\r\n" not in answer:
        data = sock.recv(4096)
        if not data:
            break
        answer += data
    return sock, answer.split(b"\r\n", 1)[0].decode("latin-1")


result = {"mode": MODE}
if MODE in ("announce", "foreign"):
    host = b"127.0.0.1:%d" % HTTP_PORT if MODE == "announce" else b"evil.example"
    head = (b"POST /config/setRelay HTTP/1.1\r\nHost: " + host +
            b"\r\nContent-Type: application/json\r\nContent-Length: 2147483648\r\n\r\n")
    answer, sent, ended = flood(socket.create_connection(("127.0.0.1", HTTP_PORT)), head,
                                b" " * 65536)
    result["answer"] = answer.split(b"\r\n", 1)[0].decode("latin-1") if answer else "-"
    result["sent"] = sent
    result["closed"] = ended
elif MODE == "frame":
    sock, status = upgrade(FEED_PORT)
    # A masked text frame announcing 1 GiB.
    head = b"\x81\xff" + struct.pack(">Q", 1 << 30) + b"\x00\x00\x00\x00"
    answer, sent, ended = flood(sock, head, b"a" * 65536)
    result["upgrade"] = status
    # A close frame carries its code after two header bytes.
    close = answer.find(b"\x88")
    result["close_code"] = (struct.unpack(">H", answer[close + 2:close + 4])[0]
                            if close >= 0 and len(answer) >= close + 4 else 0)
    result["sent"] = sent
    result["closed"] = ended
elif MODE == "crowd":
    socks = []
    upgraded = 0
    for _ in range(300):
        sock, status = upgrade(FEED_PORT)
        if status.startswith("HTTP/1.1 101"):
            upgraded += 1
        socks.append(sock)
    # Let the relay close what it no longer uses.
    deadline = time.monotonic() + 5.0
    open_socks = list(socks)
    while time.monotonic() < deadline and len(open_socks) > 1:
        readable, _, _ = select.select(open_socks, [], [], 0.2)
        for sock in readable:
            try:
                data = sock.recv(65536)
            except OSError:
                data = b""
            if not data:
                open_socks.remove(sock)
    result["upgraded"] = upgraded
    result["still_open"] = len(open_socks)
    result["newest_open"] = socks[-1] in open_socks
print(json.dumps(result), flush=True)
