#!/usr/bin/env python3
"""Draws the app's home-screen icons: a yellow star, the game's reward, on the sky of the home
screen. Full bleed, with the star inside the middle 80 %, so a launcher may cut the icon to
any shape (maskable). Plain Python: scanline coverage, written as PNG with zlib.

  make_icons.py OUT_DIR     writes icon-192.png and icon-512.png
"""
import math
import os
import struct
import sys
import zlib

SKY_TOP, SKY_BOTTOM = (78, 170, 235), (168, 222, 250)
STAR, STAR_EDGE = (255, 206, 46), (226, 140, 20)
SUB = 4  # sub-scanlines per pixel row


def star(cx, cy, outer, inner):
    pts = []
    for i in range(10):
        r = outer if i % 2 == 0 else inner
        a = -math.pi / 2 + i * math.pi / 5
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def coverage(size, poly):
    """Fraction of each pixel inside poly (even-odd), by horizontal spans on sub-scanlines."""
    cov = [[0.0] * size for _ in range(size)]
    edges = list(zip(poly, poly[1:] + poly[:1]))
    for sy in range(size * SUB):
        y = (sy + 0.5) / SUB
        xs = sorted(x0 + (y - y0) * (x1 - x0) / (y1 - y0)
                    for (x0, y0), (x1, y1) in edges if (y0 <= y < y1) or (y1 <= y < y0))
        row = cov[sy // SUB]
        for a, b in zip(xs[::2], xs[1::2]):
            a, b = max(a, 0.0), min(b, float(size))
            ia, ib = int(a), int(b)
            if ia == ib:
                if ia < size:
                    row[ia] += (b - a) / SUB
                continue
            row[ia] += (ia + 1 - a) / SUB
            for x in range(ia + 1, min(ib, size)):
                row[x] += 1.0 / SUB
            if ib < size:
                row[ib] += (b - ib) / SUB
    return cov


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def icon(size):
    c = size / 2
    edge = coverage(size, star(c, c * 1.04, size * 0.38, size * 0.16))
    body = coverage(size, star(c, c * 1.04, size * 0.34, size * 0.14))
    rows = []
    for y in range(size):
        sky = mix(SKY_TOP, SKY_BOTTOM, y / (size - 1))
        row = bytearray(b"\0")  # filter: none
        for x in range(size):
            px = mix(sky, STAR_EDGE, min(edge[y][x], 1.0))
            px = mix(px, STAR, min(body[y][x], 1.0))
            row += bytes(px)
        rows.append(bytes(row))
    return png(size, b"".join(rows))


def png(size, raw):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for size in (192, 512):
        with open(os.path.join(out, f"icon-{size}.png"), "wb") as f:
            f.write(icon(size))


if __name__ == "__main__":
    main()
