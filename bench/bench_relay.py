#!/usr/bin/python3
"""Relay throughput: bytes from the aiortc scanner peer through the WebRTC data channel and
streamhop to a local TCP client, against a plain loopback TCP copy of the same bytes in the
same chunk size. Both checked by MD5. Run inside a network namespace (streamhop's
tests/support/in-netns) so ICE finds host candidates and nothing leaves the machine.

Usage: bench_relay.py <streamhop binary> [megabytes] [chunk bytes]
"""
import hashlib
import os
import random
import socket
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
PEER = os.path.join(HERE, "..", "tests", "emulators", "mqtt", "scanner_peer.py")


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def read_all(sock, total):
    digest = hashlib.md5()
    got = 0
    while got < total:
        data = sock.recv(1 << 16)
        if not data:
            break
        digest.update(data)
        got += len(data)
    return got, digest.hexdigest()


def wait_line(stream, prefix, limit=30):
    deadline = time.time() + limit
    while time.time() < deadline:
        line = stream.readline()
        if not line:
            break
        if line.startswith(prefix):
            return line.strip()
    raise RuntimeError("no line starting with %r" % prefix)


def plain_tcp(payload, chunk):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    result = {}

    def receive():
        conn, _ = listener.accept()
        result["got"] = read_all(conn, len(payload))
        conn.close()

    receiver = threading.Thread(target=receive)
    receiver.start()
    sender = socket.create_connection(listener.getsockname())
    start = time.perf_counter()
    for i in range(0, len(payload), chunk):
        sender.sendall(payload[i:i + chunk])
    receiver.join()
    elapsed = time.perf_counter() - start
    sender.close()
    listener.close()
    return elapsed, result["got"]


def relayed(binary, path, size, chunk, work):
    broker_port = free_port()
    with open(os.path.join(work, "mosquitto.conf"), "w") as f:
        f.write("listener %d 127.0.0.1\nallow_anonymous true\n" % broker_port)
    with open(os.path.join(work, "deploy.yaml"), "w") as f:
        f.write('mqtt:\n  broker: "tcp://127.0.0.1:%d"\niceServers: []\n' % broker_port)
    open(os.path.join(work, "config.yaml"), "w").close()
    processes = []
    try:
        processes.append(subprocess.Popen(["mosquitto", "-c", os.path.join(work, "mosquitto.conf")],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        time.sleep(0.3)
        peer = subprocess.Popen(["/usr/bin/python3", PEER, "--port", str(broker_port), "--sn", "BENCH1",
                                 "--code", "bench9code"], stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, text=True)
        processes.append(peer)
        wait_line(peer.stdout, "ready")
        env = dict(os.environ, STREAMHOP_DEPLOYMENT=os.path.join(work, "deploy.yaml"), HOME=work)
        relay = subprocess.Popen([binary, "-sn=BENCH1", "-secret=bench9code",
                                  "-protocol_connection_type=tcp", "-protocol_local_port=0"],
                                 cwd=work, env=env, stdout=subprocess.PIPE, text=True)
        processes.append(relay)
        port = int(wait_line(relay.stdout, "protocol_local_port=").split("=")[1])
        threading.Thread(target=lambda: [None for _ in relay.stdout], daemon=True).start()
        client = socket.create_connection(("127.0.0.1", port))
        wait_line(peer.stdout, "channel open")
        time.sleep(0.5)  # the relay accepts the client after the channel opens
        start = time.perf_counter()
        peer.stdin.write("sendfile %s %d\n" % (path, chunk))
        peer.stdin.flush()
        got = read_all(client, size)
        elapsed = time.perf_counter() - start
        client.close()
        return elapsed, got
    finally:
        for process in reversed(processes):
            process.kill()
            process.wait()


def main():
    binary = sys.argv[1]
    megabytes = int(sys.argv[2]) if len(sys.argv) > 2 else 16
    chunk = int(sys.argv[3]) if len(sys.argv) > 3 else 10240
    payload = random.Random(42).randbytes(megabytes * 1024 * 1024)
    expected = hashlib.md5(payload).hexdigest()
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "payload.bin")
        with open(path, "wb") as f:
            f.write(payload)
        relay_time, (relay_bytes, relay_md5) = relayed(binary, path, len(payload), chunk, work)
    tcp_time, (tcp_bytes, tcp_md5) = plain_tcp(payload, chunk)
    mb = len(payload) / 1e6
    ok_relay = relay_bytes == len(payload) and relay_md5 == expected
    ok_tcp = tcp_bytes == len(payload) and tcp_md5 == expected
    print("payload %d bytes in chunks of %d, md5 %s" % (len(payload), chunk, expected))
    print("relay  (aiortc -> data channel -> streamhop -> TCP): %8.2f MB/s  md5 %s" %
          (mb / relay_time, "ok" if ok_relay else "MISMATCH"))
    print("plain loopback TCP copy:                            %8.2f MB/s  md5 %s" %
          (mb / tcp_time, "ok" if ok_tcp else "MISMATCH"))
    print("ratio relay / plain: %.4f" % (tcp_time / relay_time))
    sys.exit(0 if ok_relay and ok_tcp else 1)


if __name__ == "__main__":
    main()
