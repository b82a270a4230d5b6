#!/usr/bin/env python3
"""Writes assets/UI/GameSprites.png, the drawn sprites of the Game atlas, and their rects in
assets/UI/Game.json (standard library only).

The sheet is a grid of 128-pixel cells. CELLS below lists the sprites in order; each takes one
cell, or a block of cells (`span`), packed row by row from the top-left into the first place it
fits. Shapes are drawn in the sprite's own coordinates: its centre is (0, 0), y points up and a
cell spans -64..64. A sprite may use less than its cells (`size`, centred). In Game.json the
rows of these sprites (and of their `aliases`) are rewritten with their rects, measured from
the sheet's bottom-left corner, where they stand; other rows are left as they are.
`python3 tools/uigen.py --rects` prints the rects. The output is the same each run.
"""
import json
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


def score_digit(d):
    """The coins won in a Bounty round: white figures in a deep blue rim, apart from the combo's gold."""
    return [(digit_shape(d, 34), (28, 52, 110), 1.0), (digit_shape(d, 20), WHITE, 1.0)]


def tips_digit(d):
    """The number on the achievement banner: white figures in an ink rim, like its text."""
    return [(digit_shape(d, 32), INK, 1.0), (digit_shape(d, 18), WHITE, 1.0)]


def flame():
    """A tongue of fire, white where it is hottest; tinted per flame by the pop-up."""
    outer = any_of(disc(0, -22, 36), polygon([(-34, -14), (0, 60), (34, -14)]))
    inner = any_of(disc(0, -28, 20), polygon([(-18, -22), (0, 26), (18, -22)]))
    return [(outer, (255, 255, 255), 0.55), (inner, (255, 255, 255), 1.0)]


GOLD = hex_colour("#F2C14E")
INK = hex_colour("#1E2A3A")


def within(shape, x0, y0, x1, y1):
    """The shape, tested only inside its box: keeps many-stroke drawings quick."""
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1 and shape(x, y)


def elliptic_arc(cx, cy, rx, ry, deg0, deg1, width, steps=24):
    pts = [(cx + rx * math.cos(math.radians(deg0 + (deg1 - deg0) * i / steps)),
            cy + ry * math.sin(math.radians(deg0 + (deg1 - deg0) * i / steps))) for i in range(steps + 1)]
    return [stroke(*a, *b, width) for a, b in zip(pts, pts[1:])]


# ---- the logo: the game's name in letters of our own ----------------------------------------

LETTER_W, LETTER_H, LETTER_GAP = 56, 124, 6


LETTER_STROKE = 13


def letter(ch, cx, w):
    """One capital drawn `w` thick along the lines of a LETTER_STROKE-thick letter filling a
    LETTER_W x LETTER_H box centred at (cx, 0): thicker makes its edge."""
    hw, hh = LETTER_W / 2 - LETTER_STROKE / 2, LETTER_H / 2 - LETTER_STROKE / 2
    l, r, t, b = cx - hw, cx + hw, hh, -hh
    if ch == "G":
        parts = elliptic_arc(cx, 0, hw, hh, 40, 320, w) + [stroke(cx + 2, -4, r, -4, w), stroke(r, -4, r, -hh * 0.6, w)]
    elif ch == "O":
        parts = elliptic_arc(cx, 0, hw, hh, 0, 360, w, 32)
    elif ch == "L":
        parts = [stroke(l, t, l, b, w), stroke(l, b, r, b, w)]
    elif ch == "D":
        parts = [stroke(l, t, l, b, w), stroke(l, t, cx, t, w), stroke(l, b, cx, b, w)] + \
            elliptic_arc(cx, 0, hw, hh, -90, 90, w)
    elif ch == "S":
        parts = elliptic_arc(cx, hh / 2, hw, hh / 2, 0, 270, w) + elliptic_arc(cx, -hh / 2, hw, hh / 2, 90, -180, w)
    elif ch == "H":
        parts = [stroke(l, t, l, b, w), stroke(r, t, r, b, w), stroke(l, 0, r, 0, w)]
    elif ch == "T":
        parts = [stroke(l, t, r, t, w), stroke(cx, t, cx, b, w)]
    else:
        raise ValueError(ch)
    m = w / 2 + 1
    return within(any_of(*parts), cx - LETTER_W / 2 - m, -LETTER_H / 2 - m, cx + LETTER_W / 2 + m, LETTER_H / 2 + m)


def word(text, x0, w):
    step = LETTER_W + LETTER_GAP
    return any_of(*(letter(ch, x0 + i * step, w) for i, ch in enumerate(text)))


def logo():
    """"GOLDSHOT": gold and white letters edged in ink over a ribbon, a bullet streak under it."""
    step = LETTER_W + LETTER_GAP
    x0 = -(7 * step) / 2
    gold, white = word("GOLD", x0, LETTER_STROKE), word("SHOT", x0 + 4 * step, LETTER_STROKE)
    edge = any_of(word("GOLD", x0, LETTER_STROKE + 8), word("SHOT", x0 + 4 * step, LETTER_STROKE + 8))
    ribbon = rounded(-252, -46, 252, 46, 22)
    streak = any_of(polygon([(-236, -84), (160, -78), (160, -94)]), rounded(158, -98, 206, -74, 12))
    return [(ribbon, hex_colour("#B23A48"), 1.0), (rounded(-246, -40, 246, 40, 18), hex_colour("#D9485A"), 1.0),
            (streak, GOLD, 1.0), (edge, INK, 1.0), (gold, GOLD, 1.0), (white, WHITE, 1.0)]


# ---- sprites ---------------------------------------------------------------------------------

def clock():
    """The Bounty countdown's face: a white dial, its hands at ten past two."""
    hands = any_of(stroke(0, 0, 0, 30, 9), stroke(0, 0, 26, 12, 9))
    return [(disc(0, 0, 58), INK, 1.0), (disc(0, 0, 50), WHITE, 1.0), (ring(0, 0, 44, 48), hex_colour("#B23A48"), 1.0),
            (hands, INK, 1.0), (disc(0, 0, 7), hex_colour("#B23A48"), 1.0)]


def video():
    """A rewarded video: a play mark on a screen."""
    return [(rounded(-58, -42, 58, 42, 14), INK, 1.0), (rounded(-50, -34, 50, 34, 10), WHITE, 1.0),
            (polygon([(-14, -20), (-14, 20), (22, 0)]), hex_colour("#E08E2B"), 1.0)]


def crosshair():
    """White with an ink edge, so it shows on red, white and dark targets alike."""
    lines = lambda w: lambda x, y: (abs(x) <= w and 18 <= abs(y) <= 56) or (abs(y) <= w and 18 <= abs(x) <= 56)
    return [(any_of(ring(0, 0, 31, 43), lines(5.5), disc(0, 0, 7)), INK, 0.85),
            (any_of(ring(0, 0, 34, 40), lines(2.5), disc(0, 0, 4)), WHITE, 1.0)]


def cartridge():
    """A bullet standing up: brass case, copper head; drawn in a 56 x 120 rect."""
    return [(rounded(-26, -58, 26, 58, 8), INK, 0.9),
            (rounded(-21, -53, 21, 14, 4), hex_colour("#E0B14A"), 1.0),
            (box(-21, -53, 21, -42), hex_colour("#B8862E"), 1.0),
            (box(-10, -40, -3, 10), hex_colour("#F5D58A"), 1.0),
            (any_of(polygon([(-21, 18), (21, 18), (14, 38), (0, 53), (-14, 38)]), disc(0, 38, 14)),
             hex_colour("#C8663A"), 1.0)]


def level_dot():
    return [(rounded(-58, -58, 58, 58, 18), INK, 1.0), (rounded(-50, -50, 50, 50, 14), hex_colour("#55657A"), 1.0),
            (disc(0, 0, 16), hex_colour("#8796AA"), 1.0)]


BOLT = polygon([(10, 44), (-22, -4), (-2, -4), (-12, -44), (22, 6), (2, 6)])
CROSS = any_of(stroke(-24, -24, 24, 24, 14), stroke(-24, 24, 24, -24, 14))
REPLAY = any_of(*elliptic_arc(0, 0, 30, 30, 110, 400, 12),
                polygon([(-10, 48), (-10, 16), (-38, 33)]))


def wide_button(colour, glyph):
    """A 256 x 112 button with a glyph in its middle."""
    back = hex_colour(colour)
    rim = tuple(int(c * 0.75) for c in back)
    return [(rounded(-126, -54, 126, 54, 26), rim, 1.0), (rounded(-120, -48, 120, 48, 22), back, 1.0),
            (glyph, WHITE, 1.0)]


# ---- achievements and the gift chest ----------------------------------------------------------

def badge(colour, glyph, glyph_colour=WHITE):
    """A round medal with a glyph: the icons of the achievement list and its tips."""
    back = hex_colour(colour)
    return [(disc(0, 0, 60), tuple(int(c * 0.7) for c in back), 1.0), (disc(0, 0, 53), back, 1.0),
            (ring(0, 0, 44, 47), tuple(int(c + (255 - c) * 0.35) for c in back), 1.0), (glyph, glyph_colour, 1.0)]


CALENDAR = any_of(minus(rounded(-30, -30, 30, 24, 6), any_of(*(box(x - 6, y - 6, x + 6, y + 6)
                                                                for x in (-15, 0, 15) for y in (-15, 2)))),
                  rounded(-30, 12, 30, 24, 4), rounded(-20, 20, -12, 36, 3), rounded(12, 20, 20, 36, 3))
FLAG = any_of(stroke(-22, -34, -22, 36, 8), polygon([(-18, 34), (30, 22), (-18, 6)]))
RIFLE = any_of(box(-34, -4, 26, 8), box(26, 0, 40, 5), polygon([(-34, -4), (-34, 8), (-44, 2), (-44, -14)]),
               polygon([(-2, -4), (8, -4), (4, -24), (-6, -24)]), rounded(-16, 10, 10, 18, 3))
PIG = any_of(minus(disc(0, -4, 30), any_of(disc(-11, 6, 5), disc(11, 6, 5), rounded(-13, -24, 13, -6, 8))),
             polygon([(-30, 14), (-22, 38), (-10, 24)]), polygon([(30, 14), (22, 38), (10, 24)]),
             minus(rounded(-13, -24, 13, -6, 8), any_of(disc(-5, -15, 3), disc(5, -15, 3))))
FIRE = any_of(disc(0, -14, 24), polygon([(-24, -8), (-10, 40), (0, 14), (10, 30), (24, -8)]))
CHEST_WOOD = hex_colour("#8D5A2B")
CHEST_DARK = hex_colour("#5E3A1A")


def chest(open_lid):
    """The timed gift chest, shut or open with its glow."""
    body = rounded(-54, -46, 54, 10, 8)
    bands = any_of(box(-40, -46, -30, 10), box(30, -46, 40, 10))
    lock = any_of(rounded(-10, -12, 10, 12, 3))
    if open_lid:
        lid = polygon([(-54, 14), (54, 14), (44, 50), (-44, 50)])
        glow = polygon([(-40, 10), (40, 10), (60, 62), (-60, 62)])
        return [(glow, (255, 236, 120), 0.55), (body, CHEST_DARK, 1.0), (rounded(-48, -40, 48, 4, 6), CHEST_WOOD, 1.0),
                (lid, CHEST_DARK, 1.0), (bands, GOLD, 1.0), (lock, GOLD, 1.0), (star(0, 34, 14, 6), WHITE, 1.0)]
    lid = rounded(-54, 10, 54, 44, 14)
    return [(body, CHEST_DARK, 1.0), (rounded(-48, -40, 48, 6, 6), CHEST_WOOD, 1.0), (lid, CHEST_DARK, 1.0),
            (rounded(-48, 14, 48, 38, 10), CHEST_WOOD, 1.0), (any_of(bands, box(-40, 10, -30, 44), box(30, 10, 40, 44)), GOLD, 1.0),
            (lock, GOLD, 1.0), (disc(0, 2, 3), CHEST_DARK, 1.0)]


# name, layers, options: span (cells across, down), size (pixels used, centred), aliases, and a
# border for sliced drawing (left, bottom, right, top)
CELLS = [
    ("sp_crosshair", crosshair()),
    ("sp_charge", [(ring(0, 0, 48, 60), (255, 208, 0), 1.0)]),
    ("sp_god", [(disc(0, 0, 60), (192, 105, 20), 1.0), (disc(0, 0, 53), (255, 140, 26), 1.0), (BOLT, WHITE, 1.0)]),
    ("icon_gold", [(disc(0, 0, 60), tuple(int(c * 0.8) for c in GOLD), 1.0), (disc(0, 0, 52), GOLD, 1.0),
                   (ring(0, 0, 36, 42), tuple(int(c * 0.8) for c in GOLD), 1.0), (star(0, 0, 22, 10), WHITE, 1.0)],
     {"aliases": ["gold"]}),
    ("icon_gem", [(polygon([(0, -54), (56, 10), (34, 42), (-34, 42), (-56, 10)]), (40, 150, 220), 1.0),
                  (polygon([(0, -40), (30, 10), (-30, 10)]), (120, 210, 250), 1.0),
                  (polygon([(-20, 34), (20, 34), (30, 14), (-30, 14)]), (180, 235, 255), 1.0)],
     {"aliases": ["adsprice"]}),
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
    ("icon_bullet", cartridge(), {"size": (56, 120)}),
    ("Level_dot", level_dot()),
    ("Btn_reset", wide_button("#3FA34D", REPLAY), {"span": (2, 1), "size": (256, 112)}),
    # The god gauge behind its fill: the same button, dark, until the gauge fills it.
    ("sp_god_empty", [(disc(0, 0, 60), (38, 46, 58), 0.85), (disc(0, 0, 53), (66, 76, 92), 0.85),
                      (BOLT, (125, 135, 150), 1.0)]),
    ("Btn_close", button("#B23A48", CROSS)),
    # A plate for a text over the game: drawn sliced, so it stretches to its text.
    ("sp_pill", [(rounded(-62, -30, 62, 30, 28), INK, 0.62)], {"size": (128, 64), "border": [30, 30, 30, 30]}),
    ("logo_en", logo(), {"span": (4, 2), "size": (512, 200), "aliases": ["logo_cn", "logo_tw"]}),
] + [("score_" + d, score_digit(d)) for d in "0123456789"] + [
    ("icon_clock", clock()),
    ("icon_video", video()),
    ("achievement_login", badge("#4F7CC3", CALENDAR)),
    ("achievement_level", badge("#3FA34D", FLAG)),
    ("achievement_collector", badge("#9C5BD6", GRID)),
    ("achievement_arms", badge("#55657A", RIFLE)),
    ("achievement_bounty", badge("#E08E2B", PIG)),
    ("achievement_hell", badge("#B23A48", FIRE)),
    ("sp_chest", chest(False)),
    ("sp_chest_open", chest(True)),
] + [("num_" + d, tips_digit(d)) for d in "0123456789"]


def options(entry):
    return entry[2] if len(entry) > 2 else {}


def layout(cells, columns):
    """Each sprite's block of cells (column, row from the top, columns, rows) and the sheet's
    height in cells: blocks fill the rows in order, each in the first place it fits."""
    taken = set()
    places = []
    for entry in cells:
        cols, rows = options(entry).get("span", (1, 1))
        row = 0
        while True:
            spot = next((c for c in range(columns - cols + 1)
                         if not any((c + i, row + j) in taken for i in range(cols) for j in range(rows))), None)
            if spot is not None:
                break
            row += 1
        taken |= {(spot + i, row + j) for i in range(cols) for j in range(rows)}
        places.append((spot, row, cols, rows))
    return places, max((r + h for _, r, _, h in places), default=0)


def rects(cells=None, columns=COLUMNS):
    """Each sprite's rect in its sheet, from the sheet's bottom-left corner (aliases included)."""
    cells = CELLS if cells is None else cells
    places, height = layout(cells, columns)
    out = {}
    for entry, (col, row, cols, rows) in zip(cells, places):
        w, h = options(entry).get("size", (cols * CELL, rows * CELL))
        x = col * CELL + (cols * CELL - w) // 2
        y = (height - row - rows) * CELL + (rows * CELL - h) // 2
        for name in [entry[0]] + options(entry).get("aliases", []):
            out[name] = [x, y, w, h]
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
    places, height = layout(cells, columns)
    w, h = columns * CELL, height * CELL
    rows = [bytearray([0]) + bytearray(4 * w) for _ in range(h)]
    for entry, (col, row, cols, rows_) in zip(cells, places):
        layers, bw, bh = entry[1], cols * CELL, rows_ * CELL
        for py in range(bh):
            line = rows[row * CELL + py]
            for px in range(bw):
                # Rows are written top first; shapes are drawn with y up.
                value = pixel(layers, px - bw / 2, bh / 2 - py)
                o = 1 + 4 * (col * CELL + px)
                line[o:o + 4] = value
    write_png(path, w, h, rows)
    return w, h


def write_png(path, w, h, rows):
    """An RGBA PNG of h rows, each a filter byte (0) and w RGBA pixels, top row first."""
    raw = b"".join(bytes(r) for r in rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def write_atlas_rects(size):
    """Rewrites the Game atlas rows of the drawn sprites in place and adds the missing ones; rows
    of other sprites are left as they are."""
    path = os.path.join(ROOT, "Game.json")
    with open(path, encoding="utf-8") as f:
        atlas = json.load(f)
    borders = {name: options(entry)["border"] for entry in CELLS if "border" in options(entry)
               for name in [entry[0]] + options(entry).get("aliases", [])}
    drawn = {name: dict({"name": name, "rect": rect}, **({"border": borders[name]} if name in borders else {}))
             for name, rect in rects().items()}
    rows = [drawn.pop(row["name"]) if row["name"] in drawn else row for row in atlas["sprites"]]
    # New ones go after this sheet's rows, before those of the sprites on sheets of their own.
    end = next((i for i, row in enumerate(rows) if "image" in row), len(rows))
    rows[end:end] = list(drawn.values())
    atlas["size"] = list(size)
    line = lambda row: "    { " + json.dumps(row, ensure_ascii=False)[1:-1] + " }"
    text = "{\n" + f'  "image": {json.dumps(atlas["image"])},\n  "size": {json.dumps(atlas["size"])},\n'
    text += '  "sprites": [\n' + ",\n".join(line(r) for r in rows) + "\n  ]\n}\n"
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def sprite_line(entry):
    return "    " + json.dumps(entry, ensure_ascii=False).replace('{"', '{ "').replace('"}', '" }').replace("]}", "] }")


def write_game_atlas_sheet(image, cells, sheet_size, columns=COLUMNS):
    """Replaces the Game atlas lines of the sprites on the sheet `image` (a sheet of their own,
    drawn by write_sheet from `cells`) by one line per sprite; other lines are left alone."""
    path = os.path.join(ROOT, "Game.json")
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    kept = [l for l in lines if '"image": "%s"' % image not in l]
    end = max(i for i, l in enumerate(kept) if l.strip().startswith("]"))
    body = kept[:end]
    if body and not body[-1].rstrip().endswith(","):
        body[-1] = body[-1].rstrip() + ","
    entries = [sprite_line({"name": n, "image": image, "imageSize": list(sheet_size), "rect": r}) + ","
               for n, r in rects(cells, columns).items()]
    entries[-1] = entries[-1][:-1]
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(body + entries + kept[end:]))


def main():
    if "--rects" in sys.argv:
        for name, rect in rects().items():
            print(name, rect)
        return
    write_atlas_rects(write_sheet(CELLS, os.path.join(ROOT, "GameSprites.png")))


if __name__ == "__main__":
    main()
