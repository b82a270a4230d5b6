#!/usr/bin/env python3
"""Writes the parking lobby's drawn sprites (standard library only, with the shapes of uigen.py).

- assets/UI/GunSprites.png: one icon per row of the gun table (Config/SkinTemplate.txt), named
  by its SkinIcon (the silhouette follows the row's WeaponModel, the colour its tier of five
  levels), its locked look (SkinIcon + "_locked": the shop's guns not owned or not reached
  yet), the board's gift box "box_1" and the shop's privilege icons "gain_1" (income) and
  "gain_2" (discount). They are sprites of the Game atlas on a sheet of their own: this tool
  rewrites the lines of assets/UI/Game.json on that sheet and leaves the other lines alone.
- assets/UI/ParkingSprites.png and the Parking atlas assets/UI/Parking.json: the board's cell,
  badge, highlight, delete bin, silver coin, gift box, lock, the lobby's buttons, the dialogs'
  video mark and arrow, the parachute, and the tiling road texture
  assets/UI/ParkingRoad.png behind the board.
Run it again after changing a shape or the gun table; the output is the same each run.
"""
import math
import os

import uigen
from uigen import (CELL, WHITE, any_of, box, disc, hex_colour, minus, polygon, ring, rounded, star, stroke)

ROOT = uigen.ROOT
CONFIG = os.path.join(ROOT, "..", "Config", "SkinTemplate.txt")
COLUMNS = 8


def shifted(shape, dx, dy):
    return lambda x, y: shape(x - dx, y - dy)


def both(a, b):
    return lambda x, y: a(x, y) and b(x, y)


def darker(colour, k=0.6):
    return tuple(int(c * k) for c in colour)


def lighter(colour, k=0.45):
    return tuple(int(c + (255 - c) * k) for c in colour)


# ---- guns: silhouettes pointing right --------------------------------------------------------

PISTOL = any_of(rounded(-44, 2, 40, 24, 5), polygon([(-40, 4), (-14, 4), (-20, -40), (-44, -40)]),
                minus(rounded(-16, -18, 6, 4, 8), rounded(-10, -12, 0, 2, 4)))
REVOLVER = any_of(box(-4, 10, 54, 20), disc(-10, 10, 17), polygon([(-26, 6), (-8, 4), (-24, -40), (-46, -34)]),
                  minus(rounded(-16, -16, 4, 2, 8), rounded(-10, -10, -2, 0, 3)))
RIFLE = any_of(box(-30, -2, 34, 14), box(34, 3, 60, 9), polygon([(-30, -2), (-30, 14), (-60, 6), (-60, -14)]),
               polygon([(4, -2), (18, -2), (24, -32), (10, -32)]), polygon([(-20, -2), (-8, -2), (-12, -24), (-24, -24)]))
SNIPER = any_of(box(-24, -2, 30, 10), box(30, 2, 62, 7), rounded(-20, 14, 16, 26, 5), box(-6, 8, 2, 14),
                polygon([(-24, -2), (-24, 10), (-60, 4), (-60, -16), (-48, -16)]),
                polygon([(-14, -2), (-4, -2), (-8, -22), (-18, -22)]))
MINIGUN = any_of(*(box(4, y - 3, 60, y + 3) for y in (-6, 4, 14)), rounded(-40, -16, 8, 24, 8),
                 box(54, -10, 60, 18), rounded(-52, -4, -38, 12, 4), polygon([(-24, -16), (-10, -16), (-14, -36), (-28, -36)]))
SHOTGUN = any_of(box(-20, 8, 60, 14), box(-20, -2, 56, 6), rounded(6, -8, 32, 0, 3),
                 polygon([(-20, -2), (-20, 14), (-58, 4), (-58, -18)]))
SILHOUETTES = {"pistol": PISTOL, "revolver": REVOLVER, "rifle": RIFLE, "sniper": SNIPER, "minigun": MINIGUN,
               "shotgun": SHOTGUN}
ORDER = ["pistol", "revolver", "rifle", "sniper", "minigun", "shotgun"]
# One colour per tier of five levels.
TIERS = ["#9AA4B1", "#4CAF50", "#3F8FE0", "#9C5BD6", "#F08A24", "#E0453A", "#F2C14E", "#2EC4C4", "#EC6FA8", "#B8E04A"]


def gun_rows():
    """(SkinIcon, Level, WeaponModel) of every row of the gun table, in table order."""
    rows = []
    with open(CONFIG, encoding="utf-8") as f:
        header = None
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            cols = line.lstrip("# ").split("%^%")
            if header is None:
                header = cols
                continue
            row = dict(zip(header, cols))
            rows.append((row["SkinIcon"], int(row["Level"]), row["WeaponModel"]))
    return rows


# Model names that say their kind in other words.
KIND_WORDS = {"auto": "minigun"}
LOCKED = "#5C6A7E"


def gun_kind(level, model):
    name = model.lower()
    for word, kind in KIND_WORDS.items():
        name = name.replace(word, kind)
    return next((k for k in ORDER if k in name), ORDER[(level - 1) % len(ORDER)])


def gun_cell(level, model, locked=False):
    """The gun's icon; locked, the same gun in one muted colour (the shop's guns not owned yet)."""
    shape = SILHOUETTES[gun_kind(level, model)]
    colour = hex_colour(LOCKED if locked else TIERS[((level - 1) // 5) % len(TIERS)])
    # Tier marks under the gun: one pip per level within its tier.
    pips = any_of(*(disc(-24 + 12 * i, -52, 4) for i in range((level - 1) % 5 + 1)))
    return [(shifted(shape, 4, -4), (20, 24, 32), 0.45), (shape, colour, 1.0),
            (both(shape, lambda x, y: y > 8), lighter(colour), 1.0), (pips, lighter(colour, 0.2), 1.0)]



# ---- lobby sprites ---------------------------------------------------------------------------

ASPHALT = hex_colour("#3A4150")
LINE = hex_colour("#E8E3D0")
GOLD = hex_colour("#F2C14E")
SILVER = hex_colour("#C7D0DA")


def place_cell():
    inner = minus(rounded(-58, -58, 58, 58, 16), rounded(-52, -52, 52, 52, 12))
    dashes = any_of(*(box(-50 + 20 * i, -50, -40 + 20 * i, -46) for i in range(5)))
    return [(rounded(-60, -60, 60, 60, 18), darker(ASPHALT, 0.7), 1.0), (rounded(-57, -57, 57, 57, 15), ASPHALT, 1.0),
            (inner, LINE, 0.55), (dashes, LINE, 0.8)]


def light_cell():
    return [(minus(rounded(-62, -62, 62, 62, 20), rounded(-50, -50, 50, 50, 12)), (255, 236, 80), 0.9),
            (rounded(-50, -50, 50, 50, 12), (255, 236, 80), 0.18)]


def badge_cell():
    return [(disc(0, 0, 60), darker(GOLD, 0.7), 1.0), (disc(0, 0, 52), GOLD, 1.0)]


def coin(colour, glyph):
    return [(disc(0, 0, 60), darker(colour, 0.7), 1.0), (disc(0, 0, 52), colour, 1.0),
            (ring(0, 0, 36, 42), darker(colour, 0.8), 1.0), (glyph, WHITE, 1.0)]


BIN = any_of(polygon([(-34, 28), (34, 28), (26, -48), (-26, -48)]), rounded(-42, 32, 42, 44, 4), rounded(-12, 44, 12, 54, 3))
BIN_SLOTS = any_of(*(box(x - 3, -38, x + 3, 18) for x in (-14, 0, 14)))
LOCK = any_of(minus(rounded(-26, 0, 26, 52, 24), rounded(-14, 0, 14, 40, 14)), rounded(-38, -46, 38, 14, 8))
KEYHOLE = any_of(disc(0, -12, 8), box(-3, -30, 3, -12))
BOLT = polygon([(10, 44), (-22, -4), (-2, -4), (-12, -44), (22, 6), (2, 6)])
CLOCK = any_of(ring(0, 0, 34, 42), stroke(0, 0, 0, 26, 7), stroke(0, 0, 18, -8, 7))
WHEEL = any_of(ring(0, 0, 34, 42), disc(0, 0, 8), *(stroke(0, 0, 34 * math.cos(a), 34 * math.sin(a), 6)
                                                   for a in (i * math.pi / 3 for i in range(6))))
CART = any_of(polygon([(-40, 26), (38, 26), (28, -8), (-30, -8)]), stroke(-40, 26, -48, 38, 7), disc(-22, -22, 8), disc(20, -22, 8))
BAG = any_of(minus(rounded(-36, -40, 36, 24, 12), box(-36, -2, 36, 2)), minus(rounded(-20, 14, 20, 44, 12), rounded(-12, 14, 12, 36, 8)))
GIFT = uigen.GIFT
TARGET = any_of(ring(0, 0, 30, 40), ring(0, 0, 12, 20), disc(0, 0, 5))


button = uigen.button


UP = any_of(polygon([(0, 50), (-26, 18), (-9, 18), (-9, -14), (9, -14), (9, 18), (26, 18)]))
PERCENT = any_of(disc(-16, 16, 9), disc(16, -16, 9), stroke(-20, -24, 20, 24, 8))
TAG = polygon([(-46, 10), (-14, 42), (42, 42), (42, -22), (10, -54), (-46, 2)])
GAIN_INCOME = [(disc(-10, -12, 44), darker(GOLD, 0.7), 1.0), (disc(-10, -12, 37), GOLD, 1.0),
               (star(-10, -12, 16, 7), WHITE, 1.0), (shifted(UP, 30, 6), hex_colour("#4CAF50"), 1.0)]
GAIN_DISCOUNT = [(TAG, darker(hex_colour("#E0453A"), 0.7), 1.0), (minus(shifted(TAG, 2, 0), disc(22, 24, 7)),
                                                                    hex_colour("#E0453A"), 1.0),
                 (shifted(PERCENT, -4, -6), WHITE, 1.0)]
PLAY = polygon([(-14, -22), (-14, 22), (22, 0)])
ARROW = polygon([(-44, 12), (6, 12), (6, 34), (46, 0), (6, -34), (6, -12), (-44, -12)])
CANOPY = minus(polygon([(-54, 14), (-44, 36), (-20, 50), (20, 50), (44, 36), (54, 14)]),
               any_of(disc(-27, 10, 12), disc(0, 10, 12), disc(27, 10, 12)))
LINES = any_of(stroke(-50, 16, -14, -22, 3), stroke(50, 16, 14, -22, 3), stroke(-4, 20, -6, -22, 3),
               stroke(4, 20, 6, -22, 3))
CRATE = rounded(-20, -56, 20, -20, 4)

GIFT_BOX = [(minus(any_of(box(-40, -40, 40, 14), box(-46, 16, 46, 32)), box(-6, -40, 6, 32)), hex_colour("#E0453A"), 1.0),
            (any_of(box(-6, -40, 6, 32), ring(-14, 42, 5, 12), ring(14, 42, 5, 12)), GOLD, 1.0)]

# ---- the lucky wheel ------------------------------------------------------------------------

DIAL_R = 254
DIAL_COLOURS = [hex_colour(c) for c in ("#D9485A", "#3FA34D", "#3F8FE0", "#E08E2B")] * 2


def clockwise(x, y):
    """Degrees clockwise from straight up."""
    return math.degrees(math.atan2(x, y)) % 360


def dial_face():
    """The wheel: eight sectors of 45 degrees clockwise from the top, the dial table's sectors in
    order, with lights on the rim and a hub."""
    inner = DIAL_R - 16
    sectors = [(lambda k: lambda x, y: x * x + y * y <= inner * inner and int(clockwise(x, y) // 45) == k)(k)
               for k in range(8)]
    spokes = any_of(*(stroke(0, 0, inner * math.sin(math.radians(a)), inner * math.cos(math.radians(a)), 5)
                      for a in range(0, 360, 45)))
    lights = any_of(*(disc((DIAL_R - 8) * math.sin(math.radians(a)), (DIAL_R - 8) * math.cos(math.radians(a)), 5)
                      for a in range(0, 360, 45 // 2)))
    return ([(disc(0, 0, DIAL_R), darker(GOLD, 0.75), 1.0)] +
            [(shape, colour, 1.0) for shape, colour in zip(sectors, DIAL_COLOURS)] +
            [(uigen.within(spokes, -inner, -inner, inner, inner), WHITE, 0.85), (lights, WHITE, 1.0),
             (disc(0, 0, 42), darker(GOLD, 0.75), 1.0), (disc(0, 0, 34), GOLD, 1.0), (star(0, 0, 18, 8), WHITE, 1.0)])


POINTER = polygon([(-34, 52), (34, 52), (0, -56)])
POINTER_IN = polygon([(-24, 44), (24, 44), (0, -40)])


LOBBY_CELLS = [
    ("sp_place", place_cell()),
    ("sp_light", light_cell()),
    ("sp_badge", badge_cell()),
    ("icon_silver", coin(SILVER, star(0, 0, 22, 10)), {"aliases": ["gift_1", "dial_1"]}),
    ("sp_bin", [(BIN, darker(hex_colour("#B23A48"), 0.75), 1.0), (minus(BIN, BIN_SLOTS), hex_colour("#D9574F"), 1.0)]),
    ("sp_box", GIFT_BOX, {"aliases": ["gift_5", "dial_5"]}),
    ("sp_lock", [(LOCK, hex_colour("#55657A"), 1.0), (KEYHOLE, hex_colour("#1E2A3A"), 1.0)]),
    ("Btn_speed", button("#E08E2B", BOLT)),
    ("Btn_timeprops", button("#4F7CC3", CLOCK)),
    ("Btn_wheel", button("#9C5BD6", WHEEL)),
    ("Btn_shop", button("#3FA34D", CART)),
    ("Btn_backpack", button("#8D6E4A", BAG)),
    ("Btn_bounty", button("#E08E2B", TARGET)),
    ("icon_video", [(rounded(-34, -30, 34, 30, 10), WHITE, 1.0), (PLAY, hex_colour("#E08E2B"), 1.0)]),
    ("sp_arrow", [(ARROW, hex_colour("#4CAF50"), 1.0)]),
    ("sp_parachute", [(LINES, hex_colour("#E8E3D0"), 1.0), (CANOPY, hex_colour("#E0453A"), 1.0),
                      (both(CANOPY, lambda x, y: abs(x) < 12), WHITE, 1.0),
                      (CRATE, hex_colour("#8D6E4A"), 1.0), (box(-20, -40, 20, -36), darker(hex_colour("#8D6E4A")), 1.0)]),
    # The lucky wheel's prizes: silver and gift boxes are the coin and the box above.
    ("gift_2", coin(GOLD, star(0, 0, 22, 10)), {"aliases": ["dial_2"]}),
    ("gift_3", [(disc(0, 0, 60), darker(hex_colour("#E08E2B"), 0.7), 1.0), (disc(0, 0, 52), hex_colour("#E08E2B"), 1.0),
                (BOLT, WHITE, 1.0)], {"aliases": ["dial_3"]}),
    ("gift_4", GAIN_INCOME, {"aliases": ["dial_4"]}),
    ("sp_dial_pointer", [(POINTER, WHITE, 1.0), (POINTER_IN, hex_colour("#D9485A"), 1.0)]),
    ("sp_dial", dial_face(), {"span": (4, 4)}),
]


def road_texture(path, size=128):
    """A tile of asphalt with a painted stripe and speckles, seamless left to right."""
    rows = []
    for y in range(size):
        line = bytearray([0])
        for x in range(size):
            speck = (x * 73 + y * 151 + (x * y) % 7) % 23 == 0
            stripe = 56 <= y < 72 and (x // 32) % 2 == 0
            if stripe:
                c = (74, 80, 94)
            else:
                c = tuple(min(255, v + (14 if speck else 0)) for v in ASPHALT)
            line += bytes(c) + b"\xff"
        rows.append(line)
    uigen.write_png(path, size, size, rows)


def write_parking_atlas(sheet_size):
    rect = uigen.rects(LOBBY_CELLS, COLUMNS)
    entries = [{"name": n, "rect": r} for n, r in rect.items()]
    flats = [
        {"name": "sp_panel", "color": "#1E2A3A", "size": [64, 64]},
        {"name": "sp_bar_bg", "color": "#1E2A3A", "size": [155, 24]},
        {"name": "sp_bar_fill", "color": "#4CAF50", "size": [155, 24]},
        {"name": "Btn_buy", "color": "#3FA34D", "size": [420, 150]},
        {"name": "Btn_start", "color": "#3FA34D", "size": [380, 140]},
        {"name": "Btn_mode_bounty", "color": "#E08E2B", "size": [260, 140]},
        {"name": "Btn_mode_hell", "color": "#B23A48", "size": [260, 140]},
        {"name": "sp_dim", "color": "#000000", "size": [64, 64]},
        {"name": "sp_card", "color": "#2A3A50", "size": [64, 64]},
        {"name": "sp_row", "color": "#34465E", "size": [64, 64]},
        {"name": "sp_tab_on", "color": "#4F7CC3", "size": [64, 64]},
        {"name": "sp_tab_off", "color": "#243246", "size": [64, 64]},
        {"name": "Btn_green", "color": "#3FA34D", "size": [300, 110]},
        {"name": "Btn_orange", "color": "#E08E2B", "size": [300, 110]},
        {"name": "Btn_grey", "color": "#55657A", "size": [300, 110]},
        {"name": "Btn_blue", "color": "#4F7CC3", "size": [300, 110]},
    ]
    doc = ['{', '  "image": "UI/ParkingSprites",', '  "size": [%d, %d],' % sheet_size, '  "sprites": [']
    lines = [uigen.sprite_line(e) for e in entries + flats]
    doc += [l + "," for l in lines[:-1]] + [lines[-1], "  ]", "}", ""]
    with open(os.path.join(ROOT, "Parking.json"), "w", encoding="utf-8") as f:
        f.write("\n".join(doc))


def main():
    guns = gun_rows()
    cells = [(icon, gun_cell(level, model)) for icon, level, model in guns]
    cells += [(icon + "_locked", gun_cell(level, model, True)) for icon, level, model in guns] + [("box_1", GIFT_BOX)]
    cells += [("gain_1", GAIN_INCOME), ("gain_2", GAIN_DISCOUNT)]
    size = uigen.write_sheet(cells, os.path.join(ROOT, "GunSprites.png"), COLUMNS)
    uigen.write_game_atlas_sheet("UI/GunSprites", cells, size, COLUMNS)
    size = uigen.write_sheet(LOBBY_CELLS, os.path.join(ROOT, "ParkingSprites.png"), COLUMNS)
    write_parking_atlas(size)
    road_texture(os.path.join(ROOT, "ParkingRoad.png"))


if __name__ == "__main__":
    main()
