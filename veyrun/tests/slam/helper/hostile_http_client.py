"""HTTP clients that misbehave on purpose, against the app's live-data servers.

Usage: hostile_http_client.py MODE PORT [LIMIT_BYTES]

  announce  a POST announcing a 2 GiB body, then body bytes
  headers   a request whose header block never ends
  trickle   a request line sent one byte a second
  idle      a connection that sends nothing

Every mode sends at most LIMIT_BYTES (default 512 MiB) or runs at most 20 s, reads
whatever the server answers as soon as it arrives, and prints one line:
"<first answer line or -> <bytes sent> <closed|open>".
"""

import select
import socket
import sys
import time

MODE = sys.argv[1]
PORT = int(sys.argv[2])
LIMIT = int(sys.argv[3]) if len(sys.argv) > 3 else 512 << 20
RUN_FOR = 20.0

HEAD_AT_START = {
    "announce": b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/plain\r\n"
                b"Content-Length: 2147483648\r\n\r\n",
    "headers": b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\n",
    "trickle": b"",
    "idle": b"",
}[MODE]
FILLER = {
    "announce": b"A" * 65536,
    "headers": b"X-Fill: " + b"a" * 1000 + b"\r\n",
}

sock = socket.create_connection(("127.0.0.1", PORT))
sock.setblocking(False)
answer = b""
ended = False  # the server sent its end of the stream
reset = False  # the server refused further bytes
sent = 0
pending = HEAD_AT_START
trickle = b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nabc"
next_trickle = time.monotonic()
deadline = time.monotonic() + RUN_FOR

# Like a real flood, the body keeps coming after the server has answered.
while not reset and time.monotonic() < deadline:
    if MODE == "trickle" and time.monotonic() >= next_trickle and sent < len(trickle):
        pending = trickle[sent:sent + 1]
        next_trickle += 1.0
    if not pending and MODE in FILLER and sent < LIMIT:
        pending = FILLER[MODE]
    if ended and not pending:
        break
    readable, writable, _ = select.select([] if ended else [sock], [sock] if pending else [], [],
                                          0.2)
    if readable:
        try:
            data = sock.recv(65536)
        except ConnectionError:
            reset = True
            break
        if data:
            answer += data
        else:
            ended = True
    if writable and pending:
        try:
            count = sock.send(pending)
        except (BrokenPipeError, ConnectionError):
            reset = True
            break
        sent += count
        pending = pending[count:]

first_line = answer.split(b"\r\n", 1)[0].decode("latin-1") if answer else "-"
print(first_line.replace(" ", "_"), sent, "closed" if ended or reset else "open", flush=True)
