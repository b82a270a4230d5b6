#!/usr/bin/env python3
"""The templates of the economy's pop-ups, with their animations:

  SignInBtn         the timed gift chest button (also written into the home menu's template)
  SignInPanel       the chest's waiting panel: its countdown and the video that takes 2 h off
  SignInGet         the chest opening, whose animation pays the gift
  AchievementPanel  the main game's achievement list
  Effect/gift/gold, Effect/gift/gem   the bursts of an opened gift

and, for lobby_panels.py, the lobby's dialogs WheelSurf (the lucky wheel), Achievement,
OfflineEarnings, SpeedUp and TimeProps (LOBBY_DIALOGS). The achievement buttons of the home menu
and of the Hell display get their badge "newa". lobby_panels.py writes all of it:

  python3 tools/prefabs/lobby_panels.py

Sizes are canvas units of the 1080 x 1920 reference, as in lobby_dialogs.py.
"""
import json
import os

import lobby_dialogs as ld
from ui_blocks import WHITE, button, curve, image, label, node, rect, text

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
GOLD_TEXT = "#F2C14E"
GREY_TEXT = "#B8C2CF"
WIDTH = 900


def write_json(path, doc, style=None):
    with open(os.path.join(ASSETS, path), "w", encoding="utf-8") as f:
        f.write(style(doc) if style else json.dumps(doc, indent=1, ensure_ascii=False))
        f.write("\n")


def compact(o, ind=0):
    """JSON as the home menu's template is kept: two spaces a level, short lists on one line."""
    sp = "  " * ind
    if isinstance(o, dict):
        items = [f'{sp}  {json.dumps(k, ensure_ascii=False)}: {compact(v, ind + 1)}' for k, v in o.items()]
        return "{\n" + ",\n".join(items) + "\n" + sp + "}" if items else "{}"
    if isinstance(o, list):
        if all(not isinstance(x, (dict, list)) for x in o):
            return "[" + ", ".join(json.dumps(x, ensure_ascii=False) for x in o) + "]"
        return "[\n" + ",\n".join(f'{sp}  {compact(v, ind + 1)}' for v in o) + "\n" + sp + "]"
    return json.dumps(o, ensure_ascii=False)


def event(time, key):
    return {"time": time, "function": "DoCallBackEvent", "string": key}


def clip(length, curves, events=(), loop=False):
    c = {"length": length, "loop": loop, "curves": curves}
    if events:
        c["events"] = list(events)
    return c


def controller(name, states, clips=None):
    """UI/Anim/<name>: a controller whose first state is the default; `clips` are written as
    UI/Anim/<name>_<state> for the states that have one here (others name a clip of their own)."""
    clips = clips or {}
    for state, c in clips.items():
        write_json(f"UI/Anim/{name}_{state}.json", c)
    write_json(f"UI/Anim/{name}.json", {"defaultState": states[0][0], "states": [
        {"name": s, "clip": c or f"UI/Anim/{name}_{s}"} for s, c in states]})


def holder(name, fields, card_node, animator="UI/Anim/LobbyDialog"):
    h = ld.holder(name, fields, card_node)
    for c in h["components"]:
        if c["type"] == "Animator":
            c["controller"] = animator
    return h


def sheet(children):
    """A dialog over the whole lobby below its top bar, like the shop (a list or the wheel)."""
    return node("card", [rect(stretch=True)], [node("sheet", [ld.inset(40, 40, 130, 30), image("UI/Parking/sp_card")],
                                                    children)])


# ---- the gift chest --------------------------------------------------------------------------

def sign_in_btn(place=None):
    return node("SignInBtn", [place or rect((0, 0), (130, 130)), {"type": "SignInBtn"},
                              {"type": "Animator", "controller": "UI/Anim/SignInBtn"}], [
        node("btn_click", [rect(stretch=True), image("UI/Game/sp_chest", raycast=True), {"type": "Button"}]),
        label("tx_time", (0, -90), (170, 44), "", 32, WHITE),
    ])


def sign_in_panel():
    return node("SignInPanel", [rect(stretch=True), {"type": "CanvasGroup"},
                                {"type": "Animator", "controller": "UI/Anim/SignInPanel"},
                                {"type": "UGUIAnimationEvent"}], [
        ld.dim(),
        ld.card(ld.SMALL_CARD, [
            ld.title("@1934", 50),
            ld.close_x("btn_return"),
            ld.icon("sp_chest", (0, 175), (170, 170), "UI/Game/sp_chest"),
            label("tx_time", (0, 40), (WIDTH - 100, 60), "", 40, GREY_TEXT),
            label("CountDown", (0, -55), (WIDTH - 100, 100), "", 80, GOLD_TEXT),
            ld.video_button("btn_accelerate", (0, -240), (640, 120), "@1935", font=36),
        ]),
    ])


def sign_in_get():
    return node("SignInGet", [rect(stretch=True), {"type": "CanvasGroup"},
                              {"type": "Animator", "controller": "UI/Anim/SignInGet"},
                              {"type": "UGUIAnimationEvent"}], [
        ld.dim(),
        ld.icon("sp_light", (0, 60), (640, 640), "UI/Parking/sp_light", color=[1, 1, 1, 0]),
        ld.icon("sp_chest", (0, 60), (360, 360), "UI/Game/sp_chest"),
        label("@1937", (0, -250), (WIDTH - 100, 90), "", 64, GOLD_TEXT),
    ])


def chest_animations():
    wobble = [[0, 0, 0, 0], [0.1, 0, 0, 10], [0.2, 0, 0, -10], [0.3, 0, 0, 6], [0.4, 0, 0, 0], [1.2, 0, 0, 0]]
    controller("SignInBtn", [("gift01_idle", None), ("gift01_idleZ", None)], {
        "gift01_idle": clip(2.0, [curve("btn_click", "localScale", [[0, 1, 1, 1], [1.0, 1.04, 1.04, 1], [2.0, 1, 1, 1]],
                                        "smooth")], loop=True),
        "gift01_idleZ": clip(1.2, [curve("btn_click", "localEulerAngles", wobble),
                                   curve("btn_click", "localScale", [[0, 1, 1, 1], [0.2, 1.12, 1.12, 1], [0.4, 1, 1, 1]])],
                             loop=True),
    })
    controller("SignInPanel", [("gift02_in", None), ("gift02_out", None), ("gift02_click", None)], {
        "gift02_in": clip(0.3, [curve("", "alpha", [[0, 0], [0.18, 1]]),
                                curve("card", "anchoredPosition", [[0, 0, -120], [0.2, 0, 10], [0.3, 0, 0]], "smooth")]),
        "gift02_out": clip(0.3, [curve("", "alpha", [[0, 1], [0.25, 0]]),
                                 curve("card", "anchoredPosition", [[0, 0, 0], [0.25, 0, -120]])],
                           [event(0.28, "ClosePanel")]),
        "gift02_click": clip(0.3, [curve("card/btn_accelerate", "localScale",
                                         [[0, 1, 1, 1], [0.1, 0.92, 0.92, 1], [0.3, 1, 1, 1]])]),
    })
    shake = [[0, 0, 0, 0]] + [[0.1 * i, 0, 0, 8 if i % 2 else -8] for i in range(1, 6)] + [[0.6, 0, 0, 0]]
    controller("SignInGet", [("open", None)], {"open": clip(2.2, [
        curve("", "alpha", [[0, 0], [0.15, 1], [1.9, 1], [2.2, 0]]),
        curve("sp_chest", "localEulerAngles", shake),
        curve("sp_chest", "localScale", [[0, 0.6, 0.6, 1], [0.2, 1, 1, 1], [0.6, 1.05, 1.05, 1], [0.75, 1.2, 1.2, 1],
                                         [0.9, 1, 1, 1]]),
        curve("sp_chest", "sprite", [[0, "UI/Game/sp_chest"], [0.65, "UI/Game/sp_chest_open"]]),
        curve("sp_light", "alpha", [[0, 0], [0.65, 0], [0.9, 0.8], [2.2, 0.4]]),
        curve("sp_light", "localEulerAngles", [[0, 0, 0, 0], [2.2, 0, 0, -90]]),
        curve("@1937", "alpha", [[0, 0], [0.7, 0], [0.9, 1]]),
    ], [event(0.7, "PupupGift"), event(2.2, "CloseSignInGet")])})


def gift_effects():
    """A burst of coins (or gems) where a gift opens: the shop's coin burst in a gift's colours."""
    with open(os.path.join(ASSETS, "Effect", "Shop", "gold.prefab.json"), encoding="utf-8") as f:
        burst = json.load(f)
    os.makedirs(os.path.join(ASSETS, "Effect", "gift"), exist_ok=True)
    for name, sprite in (("gold", "UI/Game/icon_gold"), ("gem", "UI/Game/icon_gem")):
        doc = json.loads(json.dumps(burst))
        doc["name"] = name
        for child in doc["children"]:
            for c in child["components"]:
                if c["type"] == "Image":
                    c["sprite"] = sprite
        write_json(f"Effect/gift/{name}.prefab.json", doc)


CONFETTI = [[0.98, 0.33, 0.36, 1], [0.99, 0.78, 0.2, 1], [0.35, 0.8, 0.42, 1], [0.3, 0.62, 0.98, 1],
            [0.78, 0.45, 0.95, 1], [1, 1, 1, 1]]


def shop_coloured_effect():
    """The confetti over a gun the shop has just unlocked: the coin burst with flat coloured pieces.
    The pieces keep the coins' names: the burst's animator moves its children by name."""
    with open(os.path.join(ASSETS, "Effect", "Shop", "gold.prefab.json"), encoding="utf-8") as f:
        doc = json.load(f)
    doc["name"] = "coloured"
    for i, child in enumerate(doc["children"]):
        for c in child["components"]:
            if c["type"] == "RectTransform":
                c["sizeDelta"] = [34, 20]
            if c["type"] == "Image":
                c.pop("sprite", None)
                c["color"] = CONFETTI[i % len(CONFETTI)]
    write_json("Effect/Shop/coloured.prefab.json", doc)


# ---- achievements ----------------------------------------------------------------------------

ROW_W, ROW_H = 840, 160
BUTTON = (240, 100)
BUTTON_X = -BUTTON[0] / 2 - 24


def reward_button(name, sprite, icon_name, text_name, active=True):
    b = button(name, (BUTTON_X, 0), BUTTON, sprite, anchor=(1, 0.5), children=[
        ld.icon(icon_name, (42, 0), (56, 56), "UI/Game/icon_gold", anchor=(0, 0.5)),
        node(text_name, [ld.inset(80, 12), text("", 38, WHITE)]),
    ])
    if not active:
        b["active"] = False
    return b


def achievement_item():
    """A row of the lists; the code shows one of its three buttons and, but for the claimed, the bar
    (whose parts the item hands its slider: copies of the row resolve no template paths)."""
    bar = node("slider", [rect((320, -44), (300, 28), anchor=(0, 0.5)), image("UI/Parking/sp_bar_bg"),
                          {"type": "UGUISlider"}], [
        node("fill", [rect((0, 0), (0, 28), anchor=(0, 0.5), pivot=(0, 0.5)), image("UI/Parking/sp_bar_fill")]),
        node("tx_jd", [rect(stretch=True), text("", 24, WHITE)]),
    ])
    return node("achievement", [rect((ROW_W / 2, -ROW_H / 2), (ROW_W, ROW_H - 12), anchor=(0, 1)),
                                image("UI/Parking/sp_row"), {"type": "AchievementItem"}], [
        ld.icon("sp_icon", (84, 0), (120, 120), "UI/Game/achievement_level", anchor=(0, 0.5)),
        ld.left_label("tx_name", (170, 34), (340, 52), 36),
        ld.left_label("tx_data", (170, -4), (340, 40), 26, GREY_TEXT),
        bar,
        reward_button("btn_get", "UI/Parking/Btn_green", "sp_ricon", "tx_get"),
        reward_button("btn_cant", "UI/Parking/Btn_grey", "sp_riconb", "tx_getb", active=False),
        ld.hidden(ld.text_button("btn_no", (BUTTON_X, 0), BUTTON, "UI/Parking/sp_tab_off", "@1936", 36, anchor=(1, 0.5))),
    ], active=False)


def achievement_list():
    """The list under the title, its item template over its first row."""
    return node("list", [ld.inset(20, 20, 150, 20)], [
        node("Scroll", [rect(stretch=True), image("UI/Parking/sp_panel", [0.1, 0.14, 0.2, 0.6], raycast=True),
                        {"type": "RectMask2D"},
                        {"type": "ScrollRect", "horizontal": False, "vertical": True, "movementType": "Clamped",
                         "content": "./Content"}], [
            node("Content", [rect((0, 0), (ROW_W, 0), anchor=(0, 1), pivot=(0, 1)),
                             {"type": "ListScrollRect", "columns": 1, "CellSize": [ROW_W, ROW_H], "offsetMaxDown": 20}]),
        ]),
        achievement_item(),
    ])


def achievement_sheet():
    return sheet([ld.title("@1923", 50), ld.close_x(), achievement_list()])


def achievement_panel():
    return node("AchievementPanel", [rect(stretch=True), {"type": "CanvasGroup"}, {"type": "AchievementPanel"}],
                [ld.dim(), ld.fix_paths(achievement_sheet(), "card")])


# ---- the lobby's dialogs ---------------------------------------------------------------------

DIAL_RADIUS = 260
LABEL_RADIUS = 335  # the prizes' names ring the wheel, off its face
DIAL_Y = 230  # the dial's centre above the sheet's: clear of the title on the tablet's short sheet
AWARD = 2 * LABEL_RADIUS + 100  # the prize card covers the dial and the names around it
SECTORS = 8


def sector(key, index):
    """The dial's part for the dial row `key`: its icon on the face and its name beyond the rim,
    turned to face out of the wheel. Sector `index` lies clockwise from the top, where the dial
    table's stop angles put it."""
    centre = (index + 0.5) * 360 / SECTORS
    return node(str(key), [rect((0, 0), (0, 0))], [
        ld.icon("sp_gift", (0, 150), (88, 88), "UI/Parking/gift_1"),
        label("tx_giftexplain", (0, LABEL_RADIUS), (130, 44), "", 30, GOLD_TEXT),
    ], rotation=(0, 0, -centre))


def wheel_surf():
    d = 2 * DIAL_RADIUS
    y = DIAL_Y
    return holder("WheelSurf", {}, sheet([
        ld.title("@1921", 50),
        ld.close_x(),
        ld.icon("pointer", (0, y + DIAL_RADIUS + 40), (80, 100), "UI/Parking/sp_dial_pointer"),
        node("AwardDial", [rect((0, y), (d, d)), image("UI/Parking/sp_dial")], [sector(i + 1, i) for i in range(SECTORS)]),
        # The prize won: a card over the wheel with its picture, its kind and how much.
        node("award", [rect((0, y), (AWARD, AWARD)), image("UI/Parking/sp_card")], [
            node("sp_light", [rect((0, 120), (300, 300)), image("UI/Parking/sp_light", [1, 1, 1, 0.6])]),
            node("awardIcon", [rect((0, 120), (160, 160)), image("UI/Parking/gift_1")]),
            label("tx_explain", (0, -60), (AWARD - 80, 70), "", 50, WHITE),
            label("tx_amount", (0, -150), (AWARD - 80, 90), "", 72, GOLD_TEXT),
        ], active=False),
        label("tx_times", (0, y - LABEL_RADIUS - 110), (WIDTH - 100, 60), "", 40, WHITE),
        label("tx_noincome", (0, y - LABEL_RADIUS - 330), (WIDTH - 100, 50), "", 30, GREY_TEXT),
        ld.video_button("Btn_ads", (-205, y - LABEL_RADIUS - 230), (380, 120), "@1922"),
        ld.price_button("Btn_gold", (205, y - LABEL_RADIUS - 230), (380, 120), "UI/Parking/Btn_green", "UI/Game/icon_gold",
                        "tx_price"),
    ]), "UI/Anim/WheelSurf")


def achievement_dialog():
    return holder("Achievement", {}, achievement_sheet())


def offline_earnings():
    return holder("OfflineEarnings", {"I_Price": 1000}, ld.card(ld.SMALL_CARD, [
        ld.title("@1924", 50),
        label("@1925", (0, 230), (WIDTH - 100, 56), "", 34, GREY_TEXT),
        ld.icon("sp_silver", (-170, 120), (110, 110), "UI/Parking/icon_silver"),
        ld.left_label("tx_giftsilvert", (-100, 120), (360, 110), 80, GOLD_TEXT, anchor=(0.5, 0.5)),
        label("tx_gold_times", (-200, 5), (200, 56), "x3", 44, GOLD_TEXT),
        label("tx_ads_times", (200, 5), (200, 56), "x4", 44, GOLD_TEXT),
        ld.price_button("Btn_gold", (-200, -100), (360, 110), "UI/Parking/Btn_orange", "UI/Game/icon_gold", "tx_price"),
        ld.video_button("Btn_ads", (200, -100), (360, 110), "@1402", "UI/Parking/Btn_blue"),
        ld.text_button("btn_close", (0, -260), (400, 90), "UI/Parking/Btn_grey", "@1910", 40),
    ]))


def speed_up():
    return holder("SpeedUp", {}, ld.card(ld.SMALL_CARD, [
        ld.title("@1928", 55),
        ld.close_x(),
        label("@1929", (0, 215), (WIDTH - 100, 56), "", 34, GREY_TEXT),
        ld.icon("sp_bolt", (0, 90), (130, 130), "UI/Parking/Btn_speed"),
        node("TimeSlider", [rect((0, -50), (640, 56)),
                            {"type": "UGUISlider", "FillRect": "./fill", "BackGroud": "./bg", "Value": 0}], [
            node("bg", [rect(stretch=True), image("UI/Parking/sp_bar_bg")]),
            node("fill", [rect((0, 0), (0, 56), anchor=(0, 0.5), pivot=(0, 0.5)), image("UI/Parking/sp_bar_fill")]),
            node("tx_time", [rect(stretch=True), text("", 40, WHITE)]),
        ]),
        ld.price_button("Btn_gold", (-200, -230), (360, 110), "UI/Parking/Btn_orange", "UI/Game/icon_gold", "tx_price",
                        "300", font=44),
        ld.video_button("Btn_ads", (200, -230), (360, 110), "@1402", "UI/Parking/Btn_blue"),
    ]))


def time_offer(i, key, y):
    n = str(i + 1)
    return node("offer_" + n, [rect((0, y), (ROW_W, 190)), image("UI/Parking/sp_row")], [
        ld.left_label(key, (30, 45), (440, 60), 42),
        ld.icon("sp_silver", (62, -35), (60, 60), "UI/Parking/icon_silver", anchor=(0, 0.5)),
        ld.left_label("tx_earnings_" + n, (104, -35), (340, 64), 46, GOLD_TEXT),
        ld.price_button("Btn_buy_" + n, (-165, 0), (290, 110), "UI/Parking/Btn_orange", "UI/Game/icon_gold",
                        "tx_price_" + n, anchor=(1, 0.5)),
    ])


def time_props():
    return holder("TimeProps", {"i_price_1": 5500, "i_price_2": 25500, "i_price_3": 43000}, ld.card(ld.SMALL_CARD, [
        ld.title("@1930", 50),
        ld.close_x("Btn_Close"),
        label("tx_noincome", (0, 285), (WIDTH - 300, 44), "", 30, GREY_TEXT),
        time_offer(0, "@1931", 170),
        time_offer(1, "@1932", -35),
        time_offer(2, "@1933", -240),
    ]))


# Builders of the lobby's dialogs made here, by holder name (lobby_dialogs.dialog takes them).
LOBBY_DIALOGS = {"WheelSurf": wheel_surf, "Achievement": achievement_dialog, "OfflineEarnings": offline_earnings,
                 "SpeedUp": speed_up, "TimeProps": time_props}


def wheel_animations():
    """The lobby dialog's open (which also hides the last prize) and close, and the prize shown
    when the dial stops, whose end pays it."""
    with open(os.path.join(ASSETS, "UI", "Anim", "LobbyDialog_Open.json"), encoding="utf-8") as f:
        opening = json.load(f)
    opening["curves"].append(curve("card/sheet/award", "active", [[0, 0]]))
    controller("WheelSurf", [("open", None), ("close", "UI/Anim/LobbyDialog_Close"), ("gift", None)], {
        "open": opening,
        "gift": clip(1.6, [curve("card/sheet/award", "active", [[0, 1]]),
                           curve("card/sheet/award", "localScale", [[0, 0.3, 0.3, 1], [0.25, 1.08, 1.08, 1],
                                                                    [0.4, 1, 1, 1]])],
                     [event(1.6, "GiftTweenEnd")]),
    })


# ---- the buttons that open them, in templates kept by hand -----------------------------------

def find(n, name):
    if n["name"] == name:
        return n
    for c in n.get("children", []):
        found = find(c, name)
        if found:
            return found
    return None


def patch(template, edit):
    """Edits a template kept by hand, written back in the style it is kept in."""
    path = f"UI/Prefabs/{template}.prefab.json"
    with open(os.path.join(ASSETS, path), encoding="utf-8") as f:
        kept = f.read()
    doc = json.loads(kept)
    style = compact if compact(doc) + "\n" == kept else lambda d: json.dumps(d, indent=2, ensure_ascii=False)
    edit(doc)
    write_json(path, doc, style)


def with_badge(button):
    if not any(c["type"] == "AchievementsBtn" for c in button["components"]):
        button["components"].append({"type": "AchievementsBtn"})
    button["children"] = [c for c in button.get("children", []) if c["name"] != "newa"] + [
        node("newa", [rect((50, 50), (40, 40)), image("UI/Game/sp_new")], active=False)]


def home_panel(doc):
    old = find(doc, "SignInBtn")
    chest = sign_in_btn(old["components"][0])
    old.clear()
    old.update(chest)
    with_badge(find(doc, "btn_achievement"))
    with_rank(find(doc, "btn_ranking"))


def with_rank(button):
    """The leaderboard button hides itself where the platform has no leaderboards."""
    if not any(c["type"] == "RankBtn" for c in button["components"]):
        button["components"].append({"type": "RankBtn"})


def hell_panel(doc):
    with_badge(find(doc, "btn_achievement"))
    with_rank(find(doc, "btn_ranking"))


def write():
    write_json("UI/Prefabs/SignInBtn.prefab.json", sign_in_btn())
    write_json("UI/Prefabs/SignInPanel.prefab.json", sign_in_panel())
    write_json("UI/Prefabs/SignInGet.prefab.json", sign_in_get())
    write_json("UI/Prefabs/AchievementPanel.prefab.json", achievement_panel())
    chest_animations()
    wheel_animations()
    gift_effects()
    shop_coloured_effect()
    patch("HomePanel", home_panel)
    patch("HellPanel", hell_panel)

