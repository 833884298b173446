"""Attacks on the app's live-data servers (19601, 19602, 19701) on loopback, while a
well-behaved scanner at 127.0.0.2 keeps posting. Run inside the app's network namespace.

Usage: live_attack.py MODE APP_PID READY_SECONDS

  peer-flood   200 connections from one address to 19602, held
  crowd-flood  2 connections from each of 100 addresses to 19602, held
  bodies       12 connections announcing 20 MiB bodies to 19601, each sent but for 1 MiB
  slow         a body announced and sent one byte a second
  descriptors  1200 connections over the three ports, held 4 s, then all closed

Prints one JSON object: what the scanner got during (and, for descriptors, after) the
attack, how many attacking connections the app held open, and what the attacker was
answered. The ports are awaited for READY_SECONDS at most, and no longer than the app
runs. Every loop is bounded; VEYRUN_TEST_TIME_FACTOR stretches the waits.
"""

import base64
import json
import os
import resource
import select
import socket
import sys
import time

MODE = sys.argv[1]
APP_PID = int(sys.argv[2])
READY_SECONDS = float(sys.argv[3])
FACTOR = float(os.environ.get("VEYRUN_TEST_TIME_FACTOR", "1") or "1")
SCANNER = "127.0.0.2"
PORTS = (19601, 19602, 19701)

soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def scanner_request(port, body=b"aGVsbG8="):
    if port == 19701:
        return b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"
    return (b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
            str(len(body)).encode() + b"\r\n\r\n" + body)


def scanner_post(port, body=b"aGVsbG8=", wait=10.0):
    """The status the scanner got, or 0 for none within `wait` seconds."""
    try:
        sock = socket.socket()
        sock.bind((SCANNER, 0))
        sock.settimeout(wait * FACTOR)
        sock.connect(("127.0.0.1", port))
        sock.sendall(scanner_request(port, body))
        answer = b""
        while b"\r\n" not in answer:
            data = sock.recv(4096)
            if not data:
                break
            answer += data
        sock.close()
        line = answer.split(b"\r\n", 1)[0].split()
        return int(line[1]) if len(line) > 1 else 0
    except (OSError, ValueError):
        return 0


def app_running():
    return os.path.exists("/proc/%d" % APP_PID)


def wait_for_ports():
    deadline = time.monotonic() + READY_SECONDS
    while time.monotonic() < deadline and app_running():
        if all(scanner_post(port, wait=1.0) == 200 for port in PORTS):
            return True
        time.sleep(0.2)
    return False


def app_socket_inodes():
    inodes = set()
    fd_dir = "/proc/%d/fd" % APP_PID
    try:
        names = os.listdir(fd_dir)
    except OSError:
        return inodes
    for name in names:
        try:
            target = os.readlink(os.path.join(fd_dir, name))
        except OSError:
            continue
        if target.startswith("socket:["):
            inodes.add(target[8:-1])
    return inodes


def app_held(port):
    """The app's own established connections to `port` from others than the scanner.

    A connection still queued in the kernel, not yet accepted, has no descriptor in the app
    and is not counted: the client sees it established all the same."""
    scanner_hex = "0200007F"
    inodes = app_socket_inodes()
    held = 0
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as rows:
                next(rows)
                for row in rows:
                    fields = row.split()
                    local, remote, state, inode = fields[1], fields[2], fields[3], fields[9]
                    if state != "01" or int(local.rsplit(":", 1)[1], 16) != port:
                        continue
                    if remote.split(":")[0].endswith(scanner_hex) or inode not in inodes:
                        continue
                    held += 1
        except OSError:
            pass
    return held


def connect_from(address, port):
    sock = socket.socket()
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sock.bind((address, 0))
    sock.setblocking(False)
    try:
        sock.connect(("127.0.0.1", port))
    except BlockingIOError:
        pass
    return sock


def still_open(socks, settle):
    """The sockets the server has not closed (nor answered) after `settle` seconds."""
    deadline = time.monotonic() + settle * FACTOR
    closed = set()
    while time.monotonic() < deadline:
        live = [s for s in socks if s not in closed]
        if not live:
            break
        readable, _, _ = select.select(live[:1000], [], [], 0.1)
        for s in readable:
            closed.add(s)
    def connected(s):
        try:
            s.getpeername()
            return True
        except OSError:
            return False
    # One still waiting in the kernel for its handshake is held by nobody. Those the kernel
    # dropped the last handshake packet of (its queue full) stay here all the same.
    return [s for s in socks if s not in closed and connected(s)]


class Scanner:
    """Posts to the given ports in turn and counts what it gets."""

    def __init__(self, ports, body=b"aGVsbG8="):
        self.ports = ports
        self.body = body
        self.ok = 0
        self.failed = 0
        self.turn = 0
        self.statuses = []

    def post_once(self):
        port = self.ports[self.turn % len(self.ports)]
        self.turn += 1
        status = scanner_post(port, self.body)
        if status == 200:
            self.ok += 1
        else:
            self.failed += 1
            self.statuses.append(status)


result = {"mode": MODE}
if not wait_for_ports():
    result["error"] = "the ports never answered"
    print(json.dumps(result), flush=True)
    sys.exit(0)
print("ready", flush=True)

if MODE in ("peer-flood", "crowd-flood"):
    if MODE == "peer-flood":
        sources = ["127.0.0.1"] * 200
    else:
        sources = ["127.0.0.%d" % (10 + i // 2) for i in range(200)]
    socks = [connect_from(address, 19602) for address in sources]
    still_open(socks, 3.0)
    scanner = Scanner([19602])
    peak = app_held(19602)
    for _ in range(10):
        scanner.post_once()
        peak = max(peak, app_held(19602))
    result["established_at_attacker"] = len(still_open(socks, 3.0))
    result["held"] = app_held(19602)
    result["held_peak"] = max(peak, result["held"])
    result["scanner_ok"] = scanner.ok
    result["scanner_failed"] = scanner.failed
    result["scanner_statuses"] = scanner.statuses
    for s in socks:
        s.close()

elif MODE == "bodies":
    announced = 20 << 20
    sent_each = announced - (1 << 20)
    head = (b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " + str(announced).encode() +
            b"\r\n\r\n")
    socks = []
    pending = {}
    for _ in range(12):
        s = socket.create_connection(("127.0.0.1", 19601))
        s.setblocking(False)
        socks.append(s)
        pending[s] = sent_each
    answers = {}
    chunk = b"A" * 65536
    for s in socks:
        s.send(head)
    deadline = time.monotonic() + 30 * FACTOR
    while pending and time.monotonic() < deadline:
        _, writable, _ = select.select([], list(pending), [], 0.2)
        for s in writable:
            try:
                count = s.send(chunk[:min(len(chunk), pending[s])])
            except OSError:
                del pending[s]
                continue
            pending[s] -= count
            if pending[s] <= 0:
                del pending[s]
    for s in socks:
        try:
            data = s.recv(4096)
            if data:
                status = data.split(b"\r\n", 1)[0].decode("latin-1")
                answers[status] = answers.get(status, 0) + 1
        except OSError:
            pass
    # The attack holds what it sent while the scanner posts.
    scanner = Scanner([19601, 19602], base64.b64encode(b"\x5a" * (1 << 20)))
    for _ in range(6):
        scanner.post_once()
    time.sleep(1.0 * FACTOR)
    result["answers"] = answers
    result["scanner_ok"] = scanner.ok
    result["scanner_failed"] = scanner.failed
    for s in socks:
        s.close()

elif MODE == "slow":
    s = socket.create_connection(("127.0.0.1", 19602))
    s.sendall(b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100\r\n\r\n")
    s.setblocking(False)
    scanner = Scanner(list(PORTS))
    answer = b""
    sent = 0
    start = time.monotonic()
    ended = False
    while time.monotonic() - start < 15 * FACTOR and not ended:
        try:
            s.send(b"Q")
            sent += 1
        except OSError:
            ended = True
            break
        scanner.post_once()
        next_byte = time.monotonic() + 1.0
        while time.monotonic() < next_byte:
            readable, _, _ = select.select([s], [], [], 0.1)
            if readable:
                try:
                    data = s.recv(4096)
                except OSError:
                    data = b""
                if not data:
                    ended = True
                    break
                answer += data
    result["answer"] = answer.split(b"\r\n", 1)[0].decode("latin-1") if answer else "-"
    result["closed"] = ended
    result["body_bytes_sent"] = sent
    result["seconds"] = round(time.monotonic() - start, 1)
    result["scanner_ok"] = scanner.ok
    result["scanner_failed"] = scanner.failed
    s.close()

elif MODE == "descriptors":
    socks = []
    for i in range(1200):
        socks.append(connect_from("127.0.0.%d" % (10 + i // 40), PORTS[i % 3]))
        if i % 100 == 99:
            time.sleep(0.05)
    time.sleep(4.0)
    for s in socks:
        s.close()
    start = time.monotonic()
    served = {}
    while len(served) < len(PORTS) and time.monotonic() - start < 30 * FACTOR:
        for port in PORTS:
            if port not in served and scanner_post(port, wait=1.0) == 200:
                served[port] = round(time.monotonic() - start, 1)
        time.sleep(0.2)
    result["served_after"] = {str(port): served.get(port, -1) for port in PORTS}

print(json.dumps(result), flush=True)
