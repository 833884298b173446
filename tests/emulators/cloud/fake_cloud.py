#!/usr/bin/python3
"""Fake of the maker's two cloud services: the device cloud under "/aiot" and the user
service under "/v2", on 127.0.0.1.

Prints "port <n>" once listening. Every request is appended to the --log file as one JSON
line: method, path, query, headers, the raw body (base64), and the body as this side reads
it: "json", "form" (urllib.parse pairs) or "multipart" (the email package's parts).

Answers are scripted by the --script file, read again for every request:
  {"rules": [{"path": "/aiot/api/...", "method": "POST", "body_has": {"serial_no": "X"},
              "status": 200, "json": {...} | "text": "..." | "base64": "..." |
              "repeat": "...", "times": n, "content_type": "...",
              "delay_ms": 0, "action": "close" | "hang" | "held",
              "pages": {"records": [...], "total": n}}]}
The first matching rule wins; without one, every endpoint answers its default envelope.
"pages" serves the records paged by the query's "per_page" and "page" (from 1) in the list
envelope {"status": 0, "message": "", "data": {"total", "current_page", "data"}}; "total"
defaults to the number of records. A rule may also name "query_has": {"page": "2"}.
A hung request whose client goes away is logged as {"method": "CLOSED", "path": ...}.
A held request is answered once the script no longer holds it, by the rule that matches it
then, so a test can let an answer through when it chooses.

--blackhole: a listener whose connections never complete (its backlog is kept full).
"""
import argparse
import base64
import email.parser
import email.policy
import json
import select
import socket
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SUCCESS = {"status": 0, "message": "success"}

DEFAULTS = {
    "/aiot/api/system/user/login": {"token": "cloud-token-0001"},
    "/aiot/api/system/user/info": {"mobile": "13800000000", "auth_token": "auth-0001",
                                   "name": "Fake User", "permissions": "user",
                                   "email": "fake@example.com"},
    "/aiot/api/device/slam/info": {"serial_no": "SN0001"},
    "/aiot/api/device/slam/save": None,
    "/aiot/api/project/slam/list": {"total": 0, "current_page": 1, "data": []},
    "/aiot/api/project/slam/info": {"file_list": [], "file_num": 0},
    "/aiot/api/project/slam/syncSave": None,
    "/aiot/api/project/slam/syncDel": None,
    "/aiot/api/system/upgrade/update": {"file_url": "", "upgrade_data": {}},
    "/aiot/api/device/logfile/save": None,
    "/aiot/api/device/slam/calibUpgrade": {},
    "/v2/user/login4client": {"id": 42, "phone": "13800000000", "token": "user-token-0001",
                              "nickname": "Fake", "permission": "user", "dial_code": "+86",
                              "email": None},
    "/v2/user/register": None,
    "/v2/common/smsValid": None,
    "/v2/common/emailValid": None,
    "/v2/common/checkValid": None,
    "/v2/user/resetPwd": None,
    "/v2/user/editPwd": None,
}


def read_body(content_type, raw):
    """The body as this side decodes it, independent of the client's encoding."""
    kind = (content_type or "").split(";")[0].strip().lower()
    if kind == "application/json":
        try:
            return {"json": json.loads(raw.decode("utf-8"))} if raw else {"json": None}
        except (ValueError, UnicodeDecodeError):
            return {"json_error": True}
    if kind == "application/x-www-form-urlencoded":
        try:
            pairs = urllib.parse.parse_qsl(raw.decode("ascii"), keep_blank_values=True,
                                           strict_parsing=bool(raw), encoding="utf-8",
                                           errors="strict")
            return {"form": [list(pair) for pair in pairs]}
        except (ValueError, UnicodeDecodeError):
            return {"form_error": True}
    if kind == "multipart/form-data":
        message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
            b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + raw)
        parts = []
        for part in message.iter_parts():
            parts.append({"name": part.get_param("name", header="content-disposition"),
                          "filename": part.get_filename(),
                          "content_type": part.get_content_type(),
                          "data": base64.b64encode(part.get_payload(decode=True) or b"").decode()})
        return {"multipart": parts}
    return {}


def matches(rule, method, path, decoded):
    if rule.get("path") not in (None, path):
        return False
    if rule.get("method") not in (None, method):
        return False
    for key, value in (rule.get("query_has") or {}).items():
        if dict(decoded.get("query_pairs", [])).get(key) != value:
            return False
    wanted = rule.get("body_has")
    if wanted:
        fields = decoded.get("json") if isinstance(decoded.get("json"), dict) else dict(
            decoded.get("form", []))
        for key, value in wanted.items():
            if fields.get(key) != value:
                return False
    return True


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def handle_any(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length else b""
        url = urllib.parse.urlsplit(self.path)
        decoded = read_body(self.headers.get("Content-Type"), raw)
        record = {"method": self.command, "path": url.path, "query": url.query,
                  "query_pairs": [list(p) for p in urllib.parse.parse_qsl(
                      url.query, keep_blank_values=True)],
                  "headers": [[k, v] for k, v in self.headers.items()],
                  "body": base64.b64encode(raw).decode()}
        record.update(decoded)
        self.log_record(record)
        decoded["query_pairs"] = record["query_pairs"]
        self.answer(self.rule_for(url.path, decoded), url.path, decoded["query_pairs"],
                    lambda: self.rule_for(url.path, decoded))

    def log_record(self, record):
        with self.server.lock:
            with open(self.server.log_path, "a", encoding="utf-8") as log:
                log.write(json.dumps(record) + "\n")

    def client_gone(self):
        readable, _, _ = select.select([self.connection], [], [], 0)
        if not readable:
            return False
        try:
            return self.connection.recv(1, socket.MSG_PEEK) == b""
        except ValueError:  # TLS sockets cannot peek; such a client is never seen to go
            return False
        except OSError:
            return True

    def rule_for(self, path, decoded):
        try:
            with open(self.server.script_path, encoding="utf-8") as script:
                rules = json.load(script).get("rules", [])
        except (OSError, ValueError):
            rules = []
        for rule in rules:
            if matches(rule, self.command, path, decoded):
                return rule
        return None

    def answer(self, rule, path, query_pairs=(), current=None):
        rule = rule or {}
        while rule.get("action") == "held" and current:
            if self.server.stopping.wait(0.05):
                return
            if self.client_gone():
                self.log_record({"method": "CLOSED", "path": path})
                self.close_connection = True
                return
            rule = current() or {}
        if rule.get("delay_ms"):
            time.sleep(rule["delay_ms"] / 1000.0)
        action = rule.get("action")
        if action == "close":
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return
        if action == "hang":
            while not self.server.stopping.wait(0.05):
                if self.client_gone():
                    self.log_record({"method": "CLOSED", "path": path})
                    self.close_connection = True
                    return
            return
        status = rule.get("status", 200)
        content_type = rule.get("content_type")
        if "pages" in rule:
            query = dict(query_pairs)
            records = rule["pages"].get("records", [])
            per_page = max(1, int(query.get("per_page") or 15))
            page = max(1, int(query.get("page") or 1))
            served = records[(page - 1) * per_page:page * per_page]
            total = rule["pages"].get("total", len(records))
            body = json.dumps({"status": 0, "message": "", "data": {
                "total": total, "current_page": page, "data": served}}).encode("utf-8")
            content_type = content_type or "application/json"
        elif "text" in rule:
            body = rule["text"].encode("utf-8")
            content_type = content_type or "text/plain; charset=utf-8"
        elif "json" in rule:
            body = json.dumps(rule["json"]).encode("utf-8")
            content_type = content_type or "application/json"
        elif "base64" in rule:
            body = base64.b64decode(rule["base64"])
            content_type = content_type or "text/plain"
        elif "repeat" in rule:
            body = rule["repeat"].encode("utf-8") * int(rule.get("times", 1))
            content_type = content_type or "text/plain"
        elif "status" in rule:
            body = b""
            content_type = content_type or "text/plain"
        elif path in DEFAULTS:
            body = json.dumps(dict(SUCCESS, data=DEFAULTS[path])).encode("utf-8")
            content_type = "application/json"
        else:
            status, body, content_type = 404, b'{"status": 404, "message": "no such endpoint"}', \
                "application/json"
        self.send_response(status)
        if status not in (204, 304):
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if status not in (204, 304):
            self.wfile.write(body)

    do_GET = handle_any
    do_POST = handle_any
    do_PUT = handle_any
    do_DELETE = handle_any


def blackhole():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    port = listener.getsockname()[1]
    fillers = []
    for _ in range(4):
        filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        filler.setblocking(False)
        filler.connect_ex(("127.0.0.1", port))
        fillers.append(filler)
    time.sleep(0.3)
    print(f"port {port}", flush=True)
    sys.stdin.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--log")
    parser.add_argument("--script")
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--blackhole", action="store_true")
    args = parser.parse_args()
    if args.blackhole:
        blackhole()
        return
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    server.lock = threading.Lock()
    server.stopping = threading.Event()
    server.log_path = args.log
    server.script_path = args.script
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print(f"port {server.server_address[1]}", flush=True)
    # The test ends the fake by closing its standard input.
    threading.Thread(target=lambda: (sys.stdin.read(), server.stopping.set(), server.shutdown()),
                     daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
