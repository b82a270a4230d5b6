#!/usr/bin/env python3
"""Writes assets/UI/GameSprites.png, the drawn sprites of the Game atlas (standard library only).

Left half: the crosshair (ring, four ticks, centre dot). Right half: the charge ring that the
aiming layer fills radially. Run it again after changing a shape; the output is the same each run.
"""
import math
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UI")
W, H = 256, 128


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


def main():
    rows = []
    for py in range(H):
        row = bytearray([0])
        for px in range(W):
            left = px < 128
            cx, cy = (64, 64) if left else (192, 64)
            r, g, b, a = (crosshair if left else charge_ring)(px - cx + 0.5, py - cy + 0.5)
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
