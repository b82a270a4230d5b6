#!/usr/bin/env python3
"""Writes assets/UI/GameSprites.png, the drawn sprites of the Game atlas (standard library only).

From the left, 128 pixels each: the crosshair (ring, four ticks, centre dot), the charge ring
that the aiming layer fills radially, and the god button (an orange disc with a lightning bolt). Run it again after changing a shape; the output is the same each run.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UI")
W, H = 384, 128


def coverage(d, inner, outer):
    """Anti-aliased coverage of a band between two radii at distance d."""
    return max(0.0, min(1.0, d - inner + 0.5, outer - d + 0.5))


def crosshair(x, y):
    d = math.hypot(x, y)
    a = coverage(d, 34, 40)
    if abs(x) <= 2.5 and 18 <= abs(y) <= 56 or abs(y) <= 2.5 and 18 <= abs(x) <= 56:
        a = 1.0
    a = max(a, coverage(d, -1, 4))
    return (255, 64, 64, a)


def charge_ring(x, y):
    d = math.hypot(x, y)
    return (255, 208, 0, coverage(d, 48, 60))


def inside(poly, x, y):
    """Even-odd test of a point against a polygon."""
    hit = False
    for (x1, y1), (x2, y2) in zip(poly, poly[1:] + poly[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


BOLT = [(10, 44), (-22, -4), (-2, -4), (-12, -44), (22, 6), (2, 6)]


def god_button(x, y):
    d = math.hypot(x, y)
    a = coverage(d, -1, 60)
    if inside(BOLT, x, y):
        return (255, 255, 255, a)
    rim = coverage(d, 52, 60)
    shade = 1.0 - 0.25 * rim
    return (int(255 * shade), int(140 * shade), int(26 * shade), a)


SHAPES = [crosshair, charge_ring, god_button]


def main():
    rows = []
    for py in range(H):
        row = bytearray([0])
        for px in range(W):
            cell = px // 128
            cx, cy = cell * 128 + 64, 64
            # Rows are written top first; shapes are drawn with y up.
            r, g, b, a = SHAPES[cell](px - cx + 0.5, cy - py - 0.5)
            row += bytes([r, g, b, int(round(a * 255))])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(ROOT, "GameSprites.png"), "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
