#!/usr/bin/env python3
"""Loopback content server for the download tests and benchmarks.

Serves files under --root at /<path>, plus misbehaving variants of them:
  /status/<code>        an empty answer with that status
  /cut/<path>           announces the whole length, sends half, closes
  /stall/<path>         announces the whole length, sends one byte, then goes quiet
  /short/<path>         announces half the length, sends it all
  /garbage              200 with an HTML page instead of a pack
  /redirect/<path>      302 to /<path>
  /redirect-file        302 to a file:// address
  /hits/<path>          how many times /<path> (any variant) was asked for
Prints "PORT <n>" once listening; --cert/--key serve HTTPS instead.
"""
import argparse
import collections
import http.server
import os
import ssl
import sys
import threading
import time

hits = collections.Counter()
hits_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."

    def log_message(self, fmt, *args):
        pass

    def _body_of(self, rel):
        path = os.path.realpath(os.path.join(self.root, rel))
        if not path.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(path):
            return None
        with hits_lock:
            hits[rel] += 1
        with open(path, "rb") as f:
            return f.read()

    def _answer(self, status, body=b"", length=None, extra=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def do_GET(self):
        parts = self.path.lstrip("/").split("/", 1)
        head, rest = parts[0], parts[1] if len(parts) > 1 else ""
        if head == "hits":
            with hits_lock:
                count = hits[rest]
            return self._answer(200, str(count).encode())
        if head == "status":
            return self._answer(int(rest), b"")
        if head == "garbage":
            return self._answer(200, b"<html><body>Maintenance</body></html>",
                                extra=[("Content-Type", "text/html")])
        if head == "redirect-file":
            return self._answer(302, b"", extra=[("Location", "file:///etc/passwd")])
        if head == "redirect":
            return self._answer(302, b"", extra=[("Location", "/" + rest)])
        variant = head if head in ("cut", "stall", "short") else None
        rel = rest if variant else self.path.lstrip("/")
        body = self._body_of(rel)
        if body is None:
            return self._answer(404, b"")
        if variant is None:
            return self._answer(200, body)
        self.close_connection = True
        if variant == "short":
            return self._answer(200, body, length=len(body) // 2)
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if variant == "cut":
            self.wfile.write(body[: len(body) // 2])
            self.wfile.flush()
            return
        self.wfile.write(body[:1])  # stall: one byte, then quiet
        self.wfile.flush()
        time.sleep(120)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", required=True)
    ap.add_argument("--cert")
    ap.add_argument("--key")
    args = ap.parse_args()
    Handler.root = args.root
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    if args.cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.cert, args.key)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
