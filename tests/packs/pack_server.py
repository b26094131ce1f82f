#!/usr/bin/env python3
"""Loopback content server for the download tests and benchmarks.

Serves files under --root at /<path> with ETag, Last-Modified and byte ranges
(Range with If-Range), plus misbehaving variants of them:
  /status/<code>        an empty answer with that status
  /cut/<path>           announces the whole length, sends half, closes
  /cutonce/<path>       like cut for the first request of that path, whole afterwards
  /stall/<path>         announces the whole length, sends one byte, then goes quiet
  /silent/<path>        takes the request and never answers
  /trickle/<path>       sends the body a byte every 0.1 s
  /slow/<path>          sends the body at about 40 KiB/s
  /short/<path>         announces half the length, sends it all
  /latesig/<path>       the file plainly, but its "<path>.sig" only after 0.5 s
  /garbage              200 with an HTML page instead of a pack
  /redirect/<path>      302 to /<path>
  /redirect-file        302 to a file:// address
  /goto?<address>       302 to that address
  /hits/<path>          how many times /<path> (any variant) was asked for
  /lastrange/<path>     the Range header of the last request for <path>, or "none"
A variant asked for "<path>.sig" serves the signature plainly: variants are about packs.
Prints "PORT <n>" once listening; --cert/--key serve HTTPS instead.
"""
import argparse
import collections
import email.utils
import hashlib
import http.server
import os
import ssl
import sys
import threading
import time

hits = collections.Counter()
ranges = {}
lock = threading.Lock()
VARIANTS = ("cut", "cutonce", "stall", "silent", "trickle", "slow", "short", "latesig")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."

    def log_message(self, fmt, *args):
        pass

    def _file_of(self, rel):
        path = os.path.realpath(os.path.join(self.root, rel))
        if not path.startswith(os.path.realpath(self.root) + os.sep) or not os.path.isfile(path):
            return None, None
        with lock:
            hits[rel] += 1
            ranges[rel] = self.headers.get("Range", "none")
        with open(path, "rb") as f:
            body = f.read()
        return body, os.path.getmtime(path)

    def _answer(self, status, body=b"", length=None, extra=()):
        self.send_response(status)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def _validators(self, body, mtime):
        return [("ETag", '"%s"' % hashlib.sha1(body).hexdigest()[:16]),
                ("Last-Modified", email.utils.formatdate(mtime, usegmt=True)),
                ("Accept-Ranges", "bytes")]

    def _whole_or_range(self, body, mtime):
        """The file, or its tail when a Range for the same version asks for it."""
        extra = self._validators(body, mtime)
        wanted = self.headers.get("Range", "")
        if_range = self.headers.get("If-Range")
        same = if_range is None or if_range in (extra[0][1], extra[1][1])
        if wanted.startswith("bytes=") and wanted.endswith("-") and same:
            start = int(wanted[6:-1])
            if start >= len(body):
                return self._answer(416, b"", extra=[("Content-Range", "bytes */%d" % len(body))])
            return self._answer(206, body[start:], extra=extra + [
                ("Content-Range", "bytes %d-%d/%d" % (start, len(body) - 1, len(body)))])
        return self._answer(200, body, extra=extra)

    def _paced(self, body, extra, chunk, pause):
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
        self.end_headers()
        self.wfile.flush()
        for i in range(0, len(body), chunk):
            self.wfile.write(body[i:i + chunk])
            self.wfile.flush()
            time.sleep(pause)

    def _control(self, head, rest):
        """Answers the test's own addresses (counters, statuses, redirects); False for a file."""
        if head == "hits":
            with lock:
                count = hits[rest]
            self._answer(200, str(count).encode())
        elif head == "lastrange":
            with lock:
                seen = ranges.get(rest, "none")
            self._answer(200, seen.encode())
        elif head == "status":
            self._answer(int(rest), b"")
        elif head == "garbage":
            self._answer(200, b"<html><body>Maintenance</body></html>", extra=[("Content-Type", "text/html")])
        elif head == "redirect-file":
            self._answer(302, b"", extra=[("Location", "file:///etc/passwd")])
        elif head.startswith("goto?"):
            self._answer(302, b"", extra=[("Location", self.path.split("?", 1)[1])])
        elif head == "redirect":
            self._answer(302, b"", extra=[("Location", "/" + rest)])
        else:
            return False
        return True

    def do_GET(self):
        parts = self.path.lstrip("/").split("/", 1)
        head, rest = parts[0], parts[1] if len(parts) > 1 else ""
        if self._control(head, rest):
            return
        variant = head if head in VARIANTS else None
        rel = rest if variant else self.path.lstrip("/")
        if variant == "latesig":
            if rel.endswith(".sig"):
                time.sleep(0.5)
            variant = None
        if variant and rel.endswith(".sig"):
            variant = None
        if variant == "silent":
            time.sleep(120)
            return
        body, mtime = self._file_of(rel)
        if body is None:
            return self._answer(404, b"")
        if variant == "cutonce":
            with lock:
                first = hits[rel] == 1
            variant = "cut" if first else None
        if variant is None:
            return self._whole_or_range(body, mtime)
        extra = self._validators(body, mtime)
        if variant == "trickle":
            return self._paced(body, extra, 1, 0.1)
        if variant == "slow":
            return self._paced(body, extra, 4096, 0.1)
        self.close_connection = True
        if variant == "short":
            return self._answer(200, body, length=len(body) // 2)
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        for k, v in extra:
            self.send_header(k, v)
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
    ap.add_argument("--port", type=int, default=0)
    args = ap.parse_args()
    Handler.root = args.root
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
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
