#!/usr/bin/env python3
"""The published site through the repo's nginx config: nginx_test.py SOURCE_DIR BRIVO_PACK OUT.

A small site and two packs are published with scripts/publish.sh and served by
deploy/nginx/local.sh over HTTPS; every kind of file is asked for and its type, caching,
compression, ranges and security headers are checked."""
import gzip
import http.client
import os
import random
import re
import shutil
import ssl
import subprocess
import sys

SOURCE, PACK_TOOL, OUT = sys.argv[1:4]
failures = []


def check(what, got, want):
    if got != want:
        failures.append(f"{what}: got {got!r}, want {want!r}")


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


shutil.rmtree(OUT, ignore_errors=True)
site, desktop, pub, run = (os.path.join(OUT, n) for n in ("site", "desktop", "pub", "run"))
rnd = random.Random(7)
# Text that compresses, media that does not.
write(f"{site}/index.html", "<!doctype html><title>t</title>" + "<p>page</p>\n" * 400)
write(f"{site}/boot.js", open(f"{SOURCE}/src/backends/browser/boot.js").read())
write(f"{site}/site.css", "body { margin: 0 }\n" * 200)
write(f"{site}/tablet.js", "// tablet\n" * 300)
write(f"{site}/manifest.webmanifest", '{"name": "Brivo"}\n')
write(f"{site}/brivo.js", "function f() { return 1; }\n" * 2000)
write(f"{site}/brivo.wasm", b"\0asm\1\0\0\0" + b"\0" * 50000)
write(f"{site}/brivo.data", bytes(rnd.getrandbits(8) for _ in range(30000)))
write(f"{site}/icons/icon-192.png", b"\x89PNG\r\n\x1a\n" + bytes(rnd.getrandbits(8) for _ in range(2000)))
packs = f"{desktop}/content/server/Android"
for week in ("07", "08"):
    write(f"{packs}/{week}", bytes(rnd.getrandbits(8) for _ in range(200000)))
    write(f"{packs}/{week}.sig", bytes(64))
os.makedirs(f"{desktop}/tools/pack_builder")
os.symlink(PACK_TOOL, f"{desktop}/tools/pack_builder/brivo-pack")
subprocess.run([PACK_TOOL, "keygen", f"{desktop}/pack-keys/dev.secret", f"{desktop}/pack-keys/dev.public"],
               check=True, capture_output=True)

env = dict(os.environ, SITE=site, DESKTOP_BUILD_DIR=desktop)
subprocess.run(["bash", f"{SOURCE}/scripts/publish.sh", pub], check=True, env=env, stdout=subprocess.DEVNULL)
started = subprocess.run(["bash", f"{SOURCE}/deploy/nginx/local.sh", "start", pub, run],
                         check=True, capture_output=True, text=True).stdout
port = int(re.search(r"^PORT (\d+)$", started, re.M).group(1))
ca = re.search(r"^CA (.+)$", started, re.M).group(1)
tls = ssl.create_default_context(cafile=ca)


def get(path, **headers):
    c = http.client.HTTPSConnection("127.0.0.1", port, context=tls, timeout=20)
    c.request("GET", path, headers=headers)
    r = c.getresponse()
    body = r.read()
    c.close()
    return r, body


try:
    hashed = {}
    boot = open(f"{pub}/boot.js").read()
    for name in ("brivo.js", "brivo.wasm", "brivo.data"):
        m = re.search(r'"%s": "(brivo\.[0-9a-f]{16}\.%s)"' % (re.escape(name), name.split(".")[1]), boot)
        if not m:
            failures.append(f"boot.js does not name the hashed {name}")
            continue
        hashed[name] = m.group(1)
        check(f"{name} published only under its hash", os.path.exists(f"{pub}/{name}"), False)
    sw = open(f"{pub}/sw.js").read()
    for name in hashed.values():
        check(f"sw.js lists {name}", f'"{name}"' in sw, True)
    check("sw.js lists no compressed copy", ".br\"" in sw or ".gz\"" in sw, False)

    revalidate, forever = "no-cache", "public, max-age=31536000, immutable"
    octets = "application/octet-stream"
    # path, Accept-Encoding, type, Cache-Control, Content-Encoding
    cases = [
        ("/", "", "text/html; charset=utf-8", revalidate, None),
        ("/index.html", "br, gzip", "text/html; charset=utf-8", revalidate, "br"),
        ("/sw.js", "", "application/javascript; charset=utf-8", revalidate, None),
        ("/boot.js", "gzip", "application/javascript; charset=utf-8", revalidate, "gzip"),
        ("/manifest.webmanifest", "", "application/manifest+json; charset=utf-8", revalidate, None),
        ("/" + hashed.get("brivo.js", "x"), "br", "application/javascript; charset=utf-8", forever, "br"),
        ("/" + hashed.get("brivo.wasm", "x"), "", "application/wasm", forever, None),
        ("/" + hashed.get("brivo.wasm", "x"), "gzip, br", "application/wasm", forever, "br"),
        ("/" + hashed.get("brivo.data", "x"), "br", octets, forever, None),  # incompressible: no copy
        ("/site.css", "gzip", "text/css; charset=utf-8", revalidate, "gzip"),
        ("/icons/icon-192.png", "br", "image/png", revalidate, None),
        ("/Android/07", "br, gzip", octets, revalidate, None),
        ("/Android/07.sig", "", octets, revalidate, None),
        ("/Android/index", "", "text/plain; charset=utf-8", revalidate, None),
        ("/Android/index.sig", "", octets, revalidate, None),
    ]
    for path, enc, ctype, cache, encoding in cases:
        r, body = get(path, **({"Accept-Encoding": enc} if enc else {}))
        what = f"{path} ({enc or 'no encoding'})"
        check(f"{what} status", r.status, 200)
        check(f"{what} type", r.getheader("Content-Type"), ctype)
        check(f"{what} caching", r.getheader("Cache-Control"), cache)
        check(f"{what} encoding", r.getheader("Content-Encoding"), encoding)
        if encoding == "gzip":
            body = gzip.decompress(body)
        if encoding != "br":
            local = path.lstrip("/") or "index.html"
            check(f"{what} bytes", body == open(f"{pub}/{local}", "rb").read(), True)

    # Every answer carries the security headers, a missing file's too.
    for path in ("/", "/Android/07", "/" + hashed.get("brivo.wasm", "x"), "/no-such-file"):
        r, _ = get(path)
        csp = r.getheader("Content-Security-Policy") or ""
        check(f"{path} frame-ancestors", "frame-ancestors 'none'" in csp, True)
        check(f"{path} no inline script", "script-src 'self' 'wasm-unsafe-eval'" in csp, True)
        check(f"{path} nosniff", r.getheader("X-Content-Type-Options"), "nosniff")
        check(f"{path} framing", r.getheader("X-Frame-Options"), "DENY")
        check(f"{path} HSTS", (r.getheader("Strict-Transport-Security") or "").startswith("max-age="), True)
    check("missing file", get("/no-such-file")[0].status, 404)

    # Packs: ETags, conditional requests, ranges of the same version only.
    pack = open(f"{pub}/Android/07", "rb").read()
    r, _ = get("/Android/07")
    etag = r.getheader("ETag")
    check("pack ETag", bool(etag) and not etag.startswith("W/"), True)
    check("pack ranges offered", r.getheader("Accept-Ranges"), "bytes")
    check("unchanged pack", get("/Android/07", **{"If-None-Match": etag})[0].status, 304)
    r, body = get("/Android/07", Range="bytes=1000-", **{"If-Range": etag})
    check("rest of the pack status", r.status, 206)
    check("rest of the pack range", r.getheader("Content-Range"), f"bytes 1000-{len(pack) - 1}/{len(pack)}")
    check("rest of the pack bytes", body == pack[1000:], True)
    r, body = get("/Android/07", Range="bytes=1000-", **{"If-Range": '"another-version"'})
    check("range of another version", (r.status, body == pack), (200, True))

    # Publishing a changed pack again: its version goes up, the other week's stays.
    check("first index", open(f"{pub}/Android/index").read().split("\n")[1:3][0][:4], "07 1")
    write(f"{packs}/07", bytes(rnd.getrandbits(8) for _ in range(1000)))
    subprocess.run(["bash", f"{SOURCE}/scripts/publish.sh", pub], check=True, env=env, stdout=subprocess.DEVNULL)
    _, index = get("/Android/index")
    lines = index.decode().split("\n")
    check("index after an update", [l[:4] for l in lines[1:3]], ["07 2", "08 1"])
finally:
    subprocess.run(["bash", f"{SOURCE}/deploy/nginx/local.sh", "stop", run], check=False)

for f in failures:
    print("FAIL", f)
print(f"{len(failures)} failure(s)" if failures else "nginx serves the published site as it should")
sys.exit(1 if failures else 0)
