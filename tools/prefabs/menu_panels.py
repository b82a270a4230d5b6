#!/usr/bin/env python3
"""Writes the menu panels over a level and their sprites: the mode carousel
(UI/Prefabs/ModeSelectionPanel), the Hell-mode hint (GuidancePanel), the gun list with its shop
cell (SkinPanel), the try-a-gun and try-a-mode offers (ProbationPanel, ProbationBPanel), their
clips under assets/UI/Anim/, and the sheet assets/UI/MenuSprites.png (mode pictures, the video
and lock icons, the gun list button) whose lines of the Game atlas it writes.

  python3 tools/prefabs/menu_panels.py      (from the repository root)

Layouts are in the canvas's reference units (1080 x 1920). Labels named "@" + four digits take
their text from the string table when a panel opens; every object the code looks up is named
as the code names it.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import uigen  # noqa: E402  (shape tests and the PNG writer of the Game atlas)

ASSETS = os.path.join(HERE, "..", "..", "assets")
PANEL_BG = "#1E2A3A"
CARD_BG = "#2B3B52"
GREEN = "#3FA34D"
ORANGE = "#E08E2B"
BLUE = "#4F7CC3"
GREY = "#55657A"
GOLD = "#F2C14E"


# ---- nodes ----------------------------------------------------------------------------------

def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), anchor_max=None, pivot=None):
    r = {"type": "RectTransform", "anchorMin": list(anchor), "anchorMax": list(anchor_max or anchor),
         "anchoredPosition": list(pos), "sizeDelta": list(size)}
    if pivot:
        r["pivot"] = list(pivot)
    return r


def full():
    return rect(size=(0, 0), anchor=(0, 0), anchor_max=(1, 1))


def node(name, *components, children=None, active=True):
    n = {"name": name, "components": list(components)}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def image(sprite=None, color=None, raycast=True, aspect=False):
    c = {"type": "Image"}
    if sprite:
        c["sprite"] = "UI/Game/" + sprite
    if color:
        c["color"] = color
    if not raycast:
        c["raycastTarget"] = False
    if aspect:
        c["preserveAspect"] = True
    return c


def text(value, size=44, color="#FFFFFF", align="MiddleCenter", best_fit=True):
    t = {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color, "raycastTarget": False}
    if best_fit:
        t.update({"bestFit": True, "minSize": max(12, size // 2), "maxSize": size})
    return t


def label(name, value, pos, size, font=44, color="#FFFFFF", anchor=(0.5, 0.5), align="MiddleCenter"):
    return node(name, rect(pos, size, anchor), text(value, font, color, align))


def button(name, pos, size, color, children=(), anchor=(0.5, 0.5), sprite=None, active=True):
    return node(name, rect(pos, size, anchor), image(sprite, None if sprite else color), {"type": "Button"},
                children=list(children), active=active)


def icon(name, sprite, pos, size, raycast=False):
    return node(name, rect(pos, size), image(sprite, raycast=raycast, aspect=True))


def write_json(path, doc):
    full_path = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full_path), exist_ok=True)
    with open(full_path, "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def prefab(name, doc):
    write_json(f"UI/Prefabs/{name}.prefab.json", doc)


# ---- clips ----------------------------------------------------------------------------------

def scale_clip(keys, loop=False, events=()):
    doc = {"length": keys[-1][0], "loop": loop,
           "curves": [{"path": "", "property": "localScale", "interpolation": "smooth",
                       "keys": [[t, s, s, 1] for t, s in keys]}]}
    if events:
        doc["events"] = [{"time": t, "function": "DoCallBackEvent", "string": e} for t, e in events]
    return doc


def write_clips():
    anim = "UI/Anim/"
    write_json(anim + "ModeCard_Idle.json", scale_clip([[0, 1], [0.2, 1]]))
    write_json(anim + "ModeCard_Select.json", scale_clip([[0, 1], [0.6, 1.06], [1.2, 1]], loop=True))
    write_json(anim + "ModeCard_Touch.json", scale_clip([[0, 1], [0.1, 0.9], [0.3, 1.12], [0.5, 1]]))
    write_json(anim + "ModeCard.json", {"defaultState": "idle", "states": [
        {"name": "idle", "clip": anim + "ModeCard_Idle"}, {"name": "select", "clip": anim + "ModeCard_Select"},
        {"name": "touch", "clip": anim + "ModeCard_Touch"}]})
    write_json(anim + "ModeButtons_Jump.json", scale_clip([[0, 0.8], [0.15, 1.08], [0.3, 1]]))
    write_json(anim + "ModeButtons.json", {"defaultState": "idle", "states": [
        {"name": "idle", "clip": anim + "ModeCard_Idle"}, {"name": "btnjump", "clip": anim + "ModeButtons_Jump"}]})
    # Offers: they pop in, and their "close" ends with the event that destroys the panel.
    write_json(anim + "Offer_Open.json", scale_clip([[0, 0.6], [0.2, 1.05], [0.3, 1]]))
    write_json(anim + "Offer_Close.json", scale_clip([[0, 1], [0.2, 0.6]], events=[(0.2, "DirectDestroy")]))
    write_json(anim + "Offer.json", {"defaultState": "open", "states": [
        {"name": "open", "clip": anim + "Offer_Open"}, {"name": "close", "clip": anim + "Offer_Close"}]})


# ---- panels -----------------------------------------------------------------------------------

MODE_PICTURES = [("model_0", "mode_campaign", "#2F6B3A"), ("model_1", "mode_bounty", "#7A5A14"),
                 ("model_2", "mode_hell", "#7A1E1E")]


def mode_card():
    """A card of the carousel: one picture per mode row (the row's SkinIcon shows), its name and
    the button that centres it."""
    pictures = [node(name, rect((0, 60), (360, 420)), image(color=colour, raycast=False),
                     {"type": "Animator", "controller": "UI/Anim/ModeCard"},
                     children=[icon("picture", sprite, (0, 20), (300, 300))])
                for name, sprite, colour in MODE_PICTURES]
    return node("GardeModel", rect(size=(420, 640)), image(color=CARD_BG, raycast=False), children=pictures + [
        label("modename", "", (0, -230), (380, 90), 56),
        node("Btn_Select", rect(size=(0, 0), anchor=(0, 0), anchor_max=(1, 1)), image(color="#00000000"), {"type": "Button"}),
    ], active=False)


def price_button(name, color, sprite, text_name, pos=(0, 0)):
    return button(name, pos, (300, 130), color, [
        icon("icon", sprite, (-95, 0), (80, 80)),
        label(text_name, "", (40, 0), (190, 100), 52),
    ])


def mode_selection_panel():
    width = 1080
    # The scenery of the centred mode shows through the middle; title and buttons sit on bands.
    return node("ModeSelectionPanel", full(), {"type": "ModeSelectionPanel"}, children=[
        node("bg", full(), image(color=PANEL_BG + "80")),
        node("top", rect((0, 0), (0, 330), anchor=(0, 1), anchor_max=(1, 1), pivot=(0.5, 1)), image(color=PANEL_BG + "E6")),
        node("bottom", rect((0, 0), (0, 560), anchor=(0, 0), anchor_max=(1, 0), pivot=(0.5, 0)), image(color=PANEL_BG + "E6")),
        node("Scroll View", rect((0, 120), (0, 760), anchor=(0, 0.5), anchor_max=(1, 0.5)),
             {"type": "ScrollRect", "horizontal": True, "vertical": False, "movementType": "Unrestricted",
              "inertia": True, "decelerationRate": 0.1, "content": "Scroll View/Content"},
             {"type": "ListToCenter", "sListScrollRect": "Scroll View/Content", "centerSpeed": 9, "minDistance": 1},
             image(color="#00000000"),
             children=[node("Content", rect(size=(width, 760), anchor=(0, 1), pivot=(0, 1)),
                            {"type": "ListScrollRect", "CellSize": [460, 760], "isCenter": True, "isMagnify": True,
                             "isLoop": True, "centerScale": 1.12, "mScrollRect": "Scroll View"})]),
        mode_card(),
        label("tx_modelName", "", (0, -170), (800, 120), 80, GOLD, anchor=(0.5, 1)),
        node("@1906", rect((0, 470), (800, 70), anchor=(0.5, 0)), text("", 46, GOLD), active=False),
        node("layout", rect((0, 330), (1000, 150), anchor=(0.5, 0)),
             {"type": "HorizontalLayoutGroup", "spacing": 40, "childAlignment": "MiddleCenter",
              "childControlWidth": False, "childControlHeight": False,
              "childForceExpandWidth": False, "childForceExpandHeight": False},
             {"type": "Animator", "controller": "UI/Anim/ModeButtons"}, children=[
                 button("Btn_Start", (0, 0), (360, 130), GREEN, [label("@1304", "", (0, 0), (320, 110), 60)]),
                 price_button("Btn_Gold", ORANGE, "icon_gold", "tx_gold"),
                 price_button("Btn_Ads", BLUE, "icon_video", "tx_price"),
                 price_button("Btn_Level", GREY, "icon_lock", "tx_level"),
             ]),
        button("Btn_Close", (100, -100), (130, 130), GREY, anchor=(0, 1), sprite="Btn_back"),
        node("GuidancePanel", full(), {"type": "CanvasGroup", "alpha": 0}, image(color="#000000B0"), children=[
            label("@1305", "", (0, -310), (900, 140), 52, GOLD, anchor=(0.5, 1)),
            node("hand", rect((300, 330), (160, 160), anchor=(0.5, 0)), image("sp_hand", raycast=False, aspect=True)),
        ], active=False),
        node("mask", full(), image(color="#00000000"), active=False),
    ])


def guidance_panel():
    """The home menu's Hell-mode hint: its button opens the carousel on the Hell card."""
    return node("GuidancePanel", full(), {"type": "CanvasGroup", "alpha": 0}, children=[
        node("mask", full(), image(color="#00000099")),
        node("tip", rect((0, 260), (860, 200)), image(color=PANEL_BG, raycast=False), children=[
            label("@1305", "", (0, 0), (800, 180), 52, GOLD)]),
        button("btn_model", (0, -120), (300, 300), "#7A1E1E", [icon("picture", "mode_hell", (0, 0), (260, 260))]),
    ])


def commodity():
    """The gun shop cell: the gun's icon (a button too), its state and the price button of its
    currency type."""
    return node("commodity", rect(size=(330, 420)), {"type": "CommodityItem"}, children=[
        node("sp_0", full(), image(color=CARD_BG, raycast=False)),
        node("sp_1", rect(size=(-12, -12), anchor=(0, 0), anchor_max=(1, 1)), image(color="#00000055", raycast=False),
             active=False),
        node("sp_2", full(), image(color="#3FA34D66", raycast=False), active=False),
        node("sp_icon", rect((0, 80), (300, 150)), image("gun_1", aspect=True), {"type": "Button"}),
        label("tx_name", "", (0, -30), (310, 60), 40),
        node("is_equip", rect((0, -130), (290, 100)), image(color=GREEN, raycast=False), children=[
            label("@1413", "", (0, 0), (270, 90), 44)], active=False),
        node("new", rect((-125, 175), (90, 44)), image("new_en", raycast=False), active=False),
        button("Gold", (0, -130), (290, 100), ORANGE, [icon("icon", "icon_gold", (-100, 0), (64, 64)),
                                                     label("tx_price", "", (30, 0), (200, 90), 44)], active=False),
        button("Ads", (0, -130), (290, 100), BLUE, [icon("icon", "icon_video", (-100, 0), (64, 64)),
                                                  label("tx_ads", "", (30, 0), (200, 90), 44)], active=False),
        button("AdsPrice", (0, -130), (290, 100), "#2878B8", [icon("icon", "icon_gem", (-100, 0), (64, 64)),
                                                            label("tx_adsprice", "", (30, 0), (200, 90), 44)], active=False),
        button("Achievement", (0, -130), (290, 100), GREY, [label("tx_achievement", "", (0, 0), (270, 90), 36)],
               active=False),
    ])


def skin_panel():
    return node("SkinPanel", full(), {"type": "SkinPanel"}, children=[
        node("bg", full(), image(color=PANEL_BG)),
        label("@1407", "", (0, -110), (700, 100), 64, GOLD, anchor=(0.5, 1)),
        node("counters", rect((0, -230), (900, 80), anchor=(0.5, 1)),
             {"type": "HorizontalLayoutGroup", "spacing": 30, "childAlignment": "MiddleCenter",
              "childControlWidth": False, "childControlHeight": False,
              "childForceExpandWidth": False, "childForceExpandHeight": False}),
        node("Scroll View", rect((0, -130), (0, -420), anchor=(0, 0), anchor_max=(1, 1)),
             {"type": "ScrollRect", "horizontal": False, "vertical": True, "movementType": "Elastic", "inertia": True,
              "scrollSensitivity": 110, "content": "Scroll View/Content"},
             {"type": "RectMask2D"}, image(color="#00000000"),
             children=[node("Content", rect(size=(1080, 0), anchor=(0, 1), pivot=(0, 1)),
                            {"type": "ListScrollRect", "CellSize": [350, 440], "columns": 3, "offsetMaxDown": 40,
                             "mScrollRect": "Scroll View"})]),
        commodity(),
        button("btn_close", (100, -100), (130, 130), GREY, anchor=(0, 1), sprite="Btn_back"),
    ])


def offer(name, component, title, picture, buttons):
    return node(name, full(), {"type": component}, {"type": "Animator", "controller": "UI/Anim/Offer"},
                {"type": "UGUIAnimationEvent"}, children=[
        node("bg", full(), image(color="#000000B0")),
        node("frame", rect((0, 40), (900, 1000)), image(color=PANEL_BG), children=[
            label(title, "", (0, 390), (820, 160), 60, GOLD),
            picture,
        ] + buttons),
    ])


def probation_panel():
    return offer("ProbationPanel", "ProbationPanel", "@1408", icon("icon", "gun_1", (0, 110), (720, 360)), [
        button("Btn_ads", (0, -200), (560, 150), BLUE, [icon("video", "icon_video", (-200, 0), (90, 90)),
                                                      label("@1409", "", (50, 0), (400, 120), 60)]),
        button("Btn_no", (0, -390), (420, 110), GREY, [label("@1410", "", (0, 0), (380, 100), 48)]),
    ])


def probation_b_panel():
    return offer("ProbationBPanel", "ProbationBPanel", "@1411", icon("picture", "mode_bounty", (0, 110), (360, 360)), [
        # One of the two accept buttons shows: free or by video (the panel picks).
        button("Btn_free", (0, -200), (560, 150), GREEN, [label("@1412", "", (0, 0), (520, 120), 60)], active=False),
        button("Btn_ads", (0, -200), (560, 150), BLUE, [icon("video", "icon_video", (-200, 0), (90, 90)),
                                                      label("@1402", "", (50, 0), (400, 120), 60)]),
        button("Btn_no", (0, -390), (420, 110), GREY, [label("@1410", "", (0, 0), (380, 100), 48)]),
    ])


# ---- the sheet --------------------------------------------------------------------------------

def target_picture():
    rings = [(uigen.disc(0, 0, 110), (240, 240, 240)), (uigen.disc(0, 0, 88), (217, 48, 48)),
             (uigen.disc(0, 0, 64), (240, 240, 240)), (uigen.disc(0, 0, 40), (217, 48, 48)),
             (uigen.disc(0, 0, 16), (240, 240, 240))]
    cross = uigen.any_of(uigen.box(-3, -124, 3, 124), uigen.box(-124, -3, 124, 3))
    return [(s, c, 1.0) for s, c in rings] + [(cross, (30, 30, 30), 1.0)]


def bounty_picture():
    gold = uigen.hex_colour(GOLD)
    rim = tuple(int(c * 0.75) for c in gold)
    return [(uigen.disc(0, -10, 100), rim, 1.0), (uigen.disc(0, -10, 88), (250, 250, 245), 1.0),
            (uigen.box(-14, 88, 14, 112), rim, 1.0), (uigen.rounded(-34, 106, 34, 124, 6), rim, 1.0),
            (uigen.stroke(0, -10, 0, 56, 12), (40, 40, 40), 1.0), (uigen.stroke(0, -10, 42, -36, 12), (40, 40, 40), 1.0),
            (uigen.disc(0, -10, 10), (200, 40, 40), 1.0),
            (uigen.disc(64, -70, 44), rim, 1.0), (uigen.disc(64, -70, 36), gold, 1.0),
            (uigen.star(64, -70, 22, 10), (255, 255, 255), 1.0)]


def hell_picture():
    def flame(scale, dy):
        pts = []
        for i in range(40):
            a = i / 40 * 2 * math.pi
            r = 1 - 0.55 * max(0.0, math.sin(a)) ** 3
            x = math.cos(a) * 70 * r
            y = math.sin(a) * 70
            y = y * (1.6 if y > 0 else 0.9)
            x = x * (1 - max(0.0, y) / 140)
            pts.append((x * scale, y * scale + dy))
        return uigen.polygon(pts)
    return [(flame(1.3, -24), (200, 40, 20), 1.0), (flame(1.05, -40), (245, 120, 20), 1.0),
            (flame(0.6, -60), (255, 220, 80), 1.0)]


def lock_icon():
    return [(uigen.minus(uigen.rounded(-62, 0, 62, 110, 60), uigen.rounded(-38, 0, 38, 86, 38)), (230, 230, 230), 1.0),
            (uigen.rounded(-92, -110, 92, 30, 20), (230, 230, 230), 1.0),
            (uigen.disc(0, -30, 18), (85, 101, 122), 1.0), (uigen.box(-7, -72, 7, -30), (85, 101, 122), 1.0)]


def gun_button():
    """The home menu's gun list button: the atlas's button look with a pistol on it."""
    pistol = uigen.polygon([(-70, 34), (76, 34), (76, 0), (-6, 0), (-20, -20), (-40, -76), (-76, -70), (-56, -4), (-70, 0)])
    guard = uigen.minus(uigen.rounded(-20, -36, 20, 2, 10), uigen.rounded(-12, -28, 12, 0, 6))
    gun = uigen.any_of(pistol, guard)
    # The pistol is drawn 152 units long; the button's face is 110.
    layers = uigen.button("#4F7CC3", lambda x, y: gun(x / 0.55, (y - 10) / 0.55))
    return [(lambda x, y, s=shape: s(x / 2, y / 2), colour, alpha) for shape, colour, alpha in layers]


# Pictures of two cells each way (256 pixels), drawn in their own units (-128..128).
BIG = {"span": (2, 2)}
SHEET = [("mode_campaign", target_picture(), BIG), ("mode_bounty", bounty_picture(), BIG),
         ("mode_hell", hell_picture(), BIG), ("icon_lock", lock_icon(), BIG),
         ("Btn_gun", gun_button(), BIG)]
COLUMNS = 12


def write_sheet():
    """The sheet's sprites are Game atlas sprites on a sheet of their own (assets/UI/Game.json)."""
    size = uigen.write_sheet(SHEET, os.path.join(ASSETS, "UI", "MenuSprites.png"), COLUMNS)
    uigen.write_game_atlas_sheet("UI/MenuSprites", SHEET, size, COLUMNS)


def main():
    write_clips()
    prefab("ModeSelectionPanel", mode_selection_panel())
    prefab("GuidancePanel", guidance_panel())
    prefab("SkinPanel", skin_panel())
    prefab("ProbationPanel", probation_panel())
    prefab("ProbationBPanel", probation_b_panel())
    if "--no-sheet" not in sys.argv:
        write_sheet()


if __name__ == "__main__":
    main()
