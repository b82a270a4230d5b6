#!/usr/bin/env python3
"""Writes assets/UI/GameSprites.png, the drawn sprites of the Game atlas (standard library only).

The sheet is a grid of 128-pixel cells; CELLS below names them in order, row by row from the
top-left. Each shape is drawn in cell coordinates: the cell's centre is (0, 0), y points up and
the cell spans -64..64. The atlas (assets/UI/Game.json) gives each sprite its rect, measured
from the bottom-left corner of the sheet; `python3 tools/uigen.py --rects` prints them.
Run it again after changing a shape; the output is the same each run.
"""
import math
import os
import struct
import sys
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "UI")
CELL = 128
COLUMNS = 8
SAMPLES = 3  # per axis, for anti-aliasing

WHITE = (255, 255, 255)


def hex_colour(text):
    return tuple(int(text[i:i + 2], 16) for i in (1, 3, 5))


# ---- shapes: each is a test of a point --------------------------------------------------------

def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r1, r2):
    return lambda x, y: r1 * r1 <= (x - cx) ** 2 + (y - cy) ** 2 <= r2 * r2


def box(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def rounded(x0, y0, x1, y1, r):
    def test(x, y):
        if not (x0 <= x <= x1 and y0 <= y <= y1):
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r
    return test


def polygon(points):
    def test(x, y):
        hit = False
        for (x1, y1), (x2, y2) in zip(points, points[1:] + points[:1]):
            if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
                hit = not hit
        return hit
    return test


def stroke(x1, y1, x2, y2, width):
    """A line with round ends."""
    def test(x, y):
        dx, dy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy)))
        px, py = x1 + t * dx - x, y1 + t * dy - y
        return px * px + py * py <= (width / 2) ** 2
    return test


def any_of(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(shape, hole):
    return lambda x, y: shape(x, y) and not hole(x, y)


def star(cx, cy, outer, inner, points=5):
    pts = []
    for i in range(points * 2):
        a = math.pi / 2 + i * math.pi / points
        r = outer if i % 2 == 0 else inner
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


# ---- cells: layers of (shape, colour, alpha) drawn in order ----------------------------------

def button(colour, glyph, glyph_colour=WHITE):
    back = hex_colour(colour)
    rim = tuple(int(c * 0.75) for c in back)
    return [(rounded(-60, -60, 60, 60, 22), rim, 1.0), (rounded(-55, -55, 55, 55, 18), back, 1.0),
            (glyph, glyph_colour, 1.0)]


def slashed(glyph):
    return any_of(minus(glyph, stroke(-44, -44, 44, 44, 20)), stroke(-40, -40, 40, 40, 9))


def crosshair():
    lines = lambda x, y: (abs(x) <= 2.5 and 18 <= abs(y) <= 56) or (abs(y) <= 2.5 and 18 <= abs(x) <= 56)
    return [(any_of(ring(0, 0, 34, 40), lines, disc(0, 0, 4)), (255, 64, 64), 1.0)]


HOUSE = minus(any_of(polygon([(-42, 4), (0, 42), (42, 4)]), box(-28, -38, 28, 6)), box(-9, -38, 9, -12))
GRID = any_of(*(rounded(cx - 15, cy - 15, cx + 15, cy + 15, 5) for cx in (-19, 19) for cy in (-19, 19)))
PODIUM = any_of(box(-13, -36, 13, 22), box(-41, -36, -15, 2), box(15, -36, 41, -12))
STAR = star(0, -2, 44, 19)
GIFT = any_of(minus(box(-34, -36, 34, 12), box(-5, -36, 5, 12)), minus(box(-40, 14, 40, 28), box(-5, 14, 5, 28)),
              ring(-12, 38, 4, 10), ring(12, 38, 4, 10))
GEAR = minus(any_of(disc(0, 0, 32), *(polygon([(math.cos(a - 0.22) * 28, math.sin(a - 0.22) * 28),
                                              (math.cos(a - 0.16) * 44, math.sin(a - 0.16) * 44),
                                              (math.cos(a + 0.16) * 44, math.sin(a + 0.16) * 44),
                                              (math.cos(a + 0.22) * 28, math.sin(a + 0.22) * 28)])
                                     for a in (i * math.pi / 4 for i in range(8)))), disc(0, 0, 13))


def arc(r1, r2, half_angle, cx=0.0):
    def test(x, y):
        return r1 * r1 <= (x - cx) ** 2 + y * y <= r2 * r2 and x > cx and abs(math.atan2(y, x - cx)) <= half_angle
    return test


SPEAKER = any_of(polygon([(-38, -12), (-20, -12), (2, -32), (2, 32), (-20, 12), (-38, 12)]),
                 arc(14, 21, 0.8, 4), arc(27, 34, 0.8, 4))
NOTE = any_of(disc(-12, -26, 15), box(-2, -26, 6, 36), polygon([(6, 36), (32, 16), (32, 4), (6, 22)]))
PHONE = any_of(minus(rounded(-17, -34, 17, 34, 7), rounded(-11, -24, 11, 26, 3)),
               *(stroke(sx * d, -14, sx * d, 14, 5) for sx in (-1, 1) for d in (27, 37)))
ARROW_LEFT = any_of(stroke(-26, 0, 8, 34, 12), stroke(-26, 0, 8, -34, 12))
POINTER = any_of(polygon([(-44, 0), (-12, 26), (-12, 10), (40, 10), (40, -10), (-12, -10), (-12, -26)]))
CHECK = any_of(stroke(-30, 0, -8, -22, 13), stroke(-8, -22, 32, 26, 13))
CROWN = polygon([(-40, -26), (40, -26), (44, 26), (22, 2), (0, 36), (-22, 2), (-44, 26)])

# Digits of the combo pop-up: rounded seven-segment figures, gold in a dark brown rim.
SEGMENTS = {"a": (-22, 44, 22, 44), "b": (24, 40, 24, 4), "c": (24, -4, 24, -40), "d": (-22, -44, 22, -44),
            "e": (-24, -4, -24, -40), "f": (-24, 40, -24, 4), "g": (-22, 0, 22, 0)}
DIGIT_SEGMENTS = {"0": "abcdef", "2": "abged", "3": "abgcd", "4": "fgbc", "5": "afgcd", "6": "afgedc", "8": "abcdefg",
                  "9": "abcdfg"}


def digit_shape(d, width):
    if d == "1":
        return any_of(stroke(4, 44, 4, -44, width), stroke(4, 44, -14, 30, width))
    if d == "7":
        return any_of(stroke(-22, 44, 24, 44, width), stroke(24, 44, -6, -44, width))
    return any_of(*(stroke(*SEGMENTS[k], width) for k in DIGIT_SEGMENTS[d]))


def combo_digit(d):
    return [(digit_shape(d, 30), (110, 60, 10), 1.0), (digit_shape(d, 18), (255, 208, 64), 1.0)]


def flame():
    """A tongue of fire, white where it is hottest; tinted per flame by the pop-up."""
    outer = any_of(disc(0, -22, 36), polygon([(-34, -14), (0, 60), (34, -14)]))
    inner = any_of(disc(0, -28, 20), polygon([(-18, -22), (0, 26), (18, -22)]))
    return [(outer, (255, 255, 255), 0.55), (inner, (255, 255, 255), 1.0)]


GOLD = hex_colour("#F2C14E")
CELLS = [
    ("sp_crosshair", crosshair()),
    ("sp_charge", [(ring(0, 0, 48, 60), (255, 208, 0), 1.0)]),
    ("sp_god", [(disc(0, 0, 60), (192, 105, 20), 1.0), (disc(0, 0, 53), (255, 140, 26), 1.0),
                (polygon([(10, 44), (-22, -4), (-2, -4), (-12, -44), (22, 6), (2, 6)]), WHITE, 1.0)]),
    ("icon_gold", [(disc(0, 0, 60), tuple(int(c * 0.8) for c in GOLD), 1.0), (disc(0, 0, 52), GOLD, 1.0),
                   (ring(0, 0, 36, 42), tuple(int(c * 0.8) for c in GOLD), 1.0), (star(0, 0, 22, 10), WHITE, 1.0)]),
    ("icon_gem", [(polygon([(0, -54), (56, 10), (34, 42), (-34, 42), (-56, 10)]), (40, 150, 220), 1.0),
                  (polygon([(0, -40), (30, 10), (-30, 10)]), (120, 210, 250), 1.0),
                  (polygon([(-20, 34), (20, 34), (30, 14), (-30, 14)]), (180, 235, 255), 1.0)]),
    ("Level_over", button("#3FA34D", CHECK)),
    ("Level_boss", button("#B23A48", CROWN)),
    ("Level_gift", button("#E08E2B", GIFT)),
    ("Btn_back", button("#55657A", ARROW_LEFT)),
    ("sp_hand", [(POINTER, WHITE, 1.0)]),
    ("Btn_skin", button("#3FA34D", HOUSE)),
    ("Btn_model", button("#4F7CC3", GRID)),
    ("Btn_ranking", button("#4F7CC3", PODIUM)),
    ("Btn_achievement", button("#4F7CC3", STAR)),
    ("Btn_gift", button("#E08E2B", GIFT)),
    ("Btn_setting", button("#55657A", GEAR)),
    ("Btn_sound_on", button("#3FA34D", SPEAKER)),
    ("Btn_sound_off", button("#55657A", slashed(SPEAKER))),
    ("Btn_music_on", button("#3FA34D", NOTE)),
    ("Btn_music_off", button("#55657A", slashed(NOTE))),
    ("Btn_vibrate_on", button("#3FA34D", PHONE)),
    ("Btn_vibrate_off", button("#55657A", slashed(PHONE))),
    ("sp_star_on", [(star(0, 0, 60, 26), (230, 170, 40), 1.0), (star(0, 0, 52, 22), (255, 213, 79), 1.0)]),
    ("sp_star_off", [(star(0, 0, 60, 26), (60, 70, 85), 1.0), (star(0, 0, 52, 22), (85, 101, 122), 1.0)]),
] + [("combo_" + d, combo_digit(d)) for d in "0123456789"] + [
    ("sp_flame", flame()),
    ("sp_burst", [(star(0, 0, 60, 20, 8), (255, 240, 180), 0.9), (disc(0, 0, 16), WHITE, 1.0)]),
]


def rects(cells=None, columns=COLUMNS):
    """Each sprite's rect in its sheet, from the sheet's bottom-left corner."""
    cells = CELLS if cells is None else cells
    rows = (len(cells) + columns - 1) // columns
    out = {}
    for i, (name, _) in enumerate(cells):
        col, row = i % columns, i // columns
        out[name] = [col * CELL, (rows - 1 - row) * CELL, CELL, CELL]
    return out


def shade(layers, x, y):
    """Colour and alpha at one point: the layers over each other."""
    r = g = b = a = 0.0
    for shape, colour, alpha in layers:
        if shape(x, y):
            r, g, b = colour
            a = alpha
    return r, g, b, a


def pixel(layers, x, y):
    """Averages SAMPLES x SAMPLES points of one pixel, weighting colour by alpha."""
    tr = tg = tb = ta = 0.0
    for sy in range(SAMPLES):
        for sx in range(SAMPLES):
            r, g, b, a = shade(layers, x + (sx + 0.5) / SAMPLES, y - (sy + 0.5) / SAMPLES)
            tr, tg, tb, ta = tr + r * a, tg + g * a, tb + b * a, ta + a
    n = SAMPLES * SAMPLES
    if ta == 0:
        return bytes(4)
    return bytes([int(round(tr / ta)), int(round(tg / ta)), int(round(tb / ta)), int(round(ta / n * 255))])


def write_sheet(cells, path, columns=COLUMNS):
    """Draws the cells into a PNG sheet of `columns` cells a row; returns its pixel size."""
    rows_count = (len(cells) + columns - 1) // columns
    w, h = columns * CELL, rows_count * CELL
    rows = [bytearray([0]) + bytearray(4 * w) for _ in range(h)]
    for i, (_, layers) in enumerate(cells):
        col, row = i % columns, i // columns
        for py in range(CELL):
            line = rows[row * CELL + py]
            for px in range(CELL):
                # Rows are written top first; shapes are drawn with y up.
                value = pixel(layers, px - CELL / 2, CELL / 2 - py)
                o = 1 + 4 * (col * CELL + px)
                line[o:o + 4] = value
    raw = b"".join(bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
    return w, h


def main():
    if "--rects" in sys.argv:
        for name, rect in rects().items():
            print(name, rect)
        return
    write_sheet(CELLS, os.path.join(ROOT, "GameSprites.png"))


if __name__ == "__main__":
    main()
