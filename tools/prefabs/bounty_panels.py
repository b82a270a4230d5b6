#!/usr/bin/env python3
"""Writes Bounty mode's templates under assets/UI/Prefabs/ and their animations under
assets/UI/Anim/:

  321goPanel             the count-in: 3, 2, 1, GO! with its events "GetPigScreenCorners",
                         "PlaySound" (each figure) and "TimeDownEnd"
  TimdDownPanel          the countdown and the score bar ("tx_time", "btn_god", "tx_jd"), the
                         floating "+" label "tx_adds" and the tick animation "subtract"
  carnival               the carnival ribbon ("carnival_in", once the countdown display is gone;
                         "carnival_out" with "CarnivalOut")
  ChallengeFailurePanel  the failure overlay (the string-table text of "@1116"): the score reached
                         "tx_score" against the target "tx_target", the free plays left today
                         "tx_free", "Btn_Free", the extra rounds "Btn_Gold" with "tx_gold" and
                         "Btn_Ads" with "tx_price", "Btn_Close"
  ChallengeResultPanel   the result overlay ("@1117"): the coins in digit sprites copied from
                         "sp_num", "Btn_Close"

  python3 tools/prefabs/bounty_panels.py      (from the repository root)

The building blocks are ui_blocks.py's, as the lobby's; sizes are canvas units of the 1080 x 1920
reference, inside the 978 units of the narrowest phone. Nothing of the count-in, the display or
the ribbon takes a touch: the player aims through them.
"""
from ui_blocks import WHITE, curve, image, label, node, rect, text, write_anim, write_prefab

GOLD = "#FFD54F"
CARD = [0.13, 0.15, 0.22, 1]
GREEN = "#3FA34D"
ORANGE = "#E08E2B"
GREY = "#55657A"
RED = "#B23A48"
SHADE = [0, 0, 0, 0.7]


def overlay(name, controller, children, blocks=True, extra=None):
    """A full-screen overlay with its animator and animation-event relay."""
    group = {"type": "CanvasGroup", "blocksRaycasts": blocks, "interactable": blocks}
    return node(name, [rect(stretch=True), group, {"type": "Animator", "controller": "UI/Anim/" + controller},
                       {"type": "UGUIAnimationEvent"}] + (extra or []), children)


def plate_button(name, pos, size, colour, children, active=None):
    return node(name, [rect(pos, size), image(color=colour, raycast=True), {"type": "Button"}], children, active=active)


# ---- the count-in ----------------------------------------------------------------------------

FIGURES = ["3", "2", "1"]


def count_in():
    big = lambda name, value: node(name, [rect((0, 120), (900, 420)), text(value, 300, GOLD)], active=name == "tx_3")
    return overlay("321goPanel", "321goPanel", [
        node("bg", [rect(stretch=True), image(color=[0, 0, 0, 0.25])]),
        *[big("tx_" + f, f) for f in FIGURES],
        big("@1901", "GO!"),
        label("@1911", (0, 470), (900, 140), "Reach the target in time!", 52),
    ], blocks=False)


def count_in_animations():
    names = ["tx_" + f for f in FIGURES] + ["@1901"]
    curves = []
    for i, name in enumerate(names):
        shown = [[0, 1 if i == 0 else 0]] + ([[i, 1]] if i else []) + ([[i + 1, 0]] if i < len(names) - 1 else [])
        curves.append(curve(name, "active", shown))
        curves.append(curve(name, "localScale", [[i, 1.6, 1.6, 1], [i + 0.2, 1, 1, 1], [i + 0.8, 1, 1, 1],
                                                 [i + 1, 0.7, 0.7, 1]]))
    events = [{"time": 0.02, "function": "DoCallBackEvent", "string": "GetPigScreenCorners"}]
    events += [{"time": 0.05 + i, "function": "DoCallBackEvent", "string": "PlaySound"} for i in range(len(names))]
    events.append({"time": 3.6, "function": "DoCallBackEvent", "string": "TimeDownEnd"})
    write_anim("321goPanel_Count", {"length": 3.7, "loop": False, "curves": curves, "events": events})
    write_anim("321goPanel", {"defaultState": "count", "states": [{"name": "count", "clip": "UI/Anim/321goPanel_Count"}]})


# ---- the countdown display -------------------------------------------------------------------

def countdown():
    bar = node("btn_god", [rect((-70, -50), (600, 44)), image(color=[0, 0, 0, 0.45]),
                           {"type": "UGUISlider", "Value": 0, "FillRect": "sp_plate/btn_god/fill",
                            "BackGroud": "sp_plate/btn_god"}], [
        node("fill", [rect((0, 0), (0, 44), anchor=(0, 0.5), pivot=(0, 0.5)), image(color=GOLD)]),
    ])
    return node("TimdDownPanel", [rect(stretch=True), {"type": "CanvasGroup", "blocksRaycasts": False},
                                  {"type": "Animator", "controller": "UI/Anim/TimdDownPanel"}], [
        node("sp_plate", [rect((0, -160), (860, 200), anchor=(0.5, 1)),
                          image("UI/Game/sp_pill", [1, 1, 1, 1]) | {"imageType": "Sliced"}], [
            node("icon_clock", [rect((-70, 42), (76, 76)), image("UI/Game/icon_clock")]),
            label("tx_time", (60, 42), (160, 96), "60", 76, align="MiddleLeft"),
            bar,
            label("tx_jd", (320, -50), (150, 64), "0%", 44, GOLD),
        ]),
        node("adds", [rect(stretch=True)], [
            node("tx_adds", [rect((0, 0), (260, 110), anchor=(0, 0)), text("+0", 72, GOLD, best_fit=False)], active=False),
        ]),
    ])


def countdown_animations():
    write_anim("TimdDownPanel_Subtract", {"length": 0.3, "loop": False, "curves": [
        curve("sp_plate/tx_time", "localScale", [[0, 1.3, 1.3, 1], [0.3, 1, 1, 1]], "smooth")]})
    write_anim("TimdDownPanel_Idle", {"length": 1, "loop": False, "curves": []})
    write_anim("TimdDownPanel", {"defaultState": "idle", "states": [
        {"name": "idle", "clip": "UI/Anim/TimdDownPanel_Idle"}, {"name": "subtract", "clip": "UI/Anim/TimdDownPanel_Subtract"}]})


# ---- the carnival ribbon ---------------------------------------------------------------------

def carnival():
    return overlay("carnival", "carnival", [
        node("ribbon", [rect((0, -190), (860, 220), anchor=(0.5, 1)), image(color=RED)], [
            label("@1902", (0, 36), (800, 110), "CARNIVAL!", 90, GOLD),
            label("@1903", (0, -58), (800, 64), "Shoot every golden pig!", 44),
        ]),
    ], blocks=False)


# The ribbon comes where the countdown display was, once that has faded out (0.3 s): it is never
# drawn over the display.
RIBBON_WAIT = 0.35


def carnival_animations():
    at = lambda t: round(RIBBON_WAIT + t, 3)
    write_anim("carnival_In", {"length": at(0.45), "loop": False, "curves": [
        curve("ribbon", "localScale", [[0, 0, 0, 1], [at(0), 0, 0, 1], [at(0.01), 0.3, 0.3, 1], [at(0.3), 1.1, 1.1, 1],
                                       [at(0.45), 1, 1, 1]])]})
    write_anim("carnival_Out", {"length": 0.5, "loop": False, "curves": [
        curve("", "alpha", [[0, 1], [0.5, 0]]),
        curve("ribbon", "localScale", [[0, 1, 1, 1], [0.5, 1.2, 1.2, 1]])],
        "events": [{"time": 0.48, "function": "DoCallBackEvent", "string": "CarnivalOut"}]})
    write_anim("carnival", {"defaultState": "carnival_in", "states": [
        {"name": "carnival_in", "clip": "UI/Anim/carnival_In"}, {"name": "carnival_out", "clip": "UI/Anim/carnival_Out"}]})


# ---- the failure and result overlays -----------------------------------------------------------

def price_row(key, icon, icon_size, value_name, value):
    """A retry's label, the icon of what it costs and the price."""
    return [
        label(key, (-110, 0), (340, 100), "Extra round", 52),
        node("sp_" + value_name, [rect((118, 0), icon_size), image(icon)]),
        label(value_name, (238, 0), (116, 90), value, 52, align="MiddleLeft"),
    ]


def line(name, height, value, font, colour=WHITE):
    """A text line of a card laid out from the top: its height is its place."""
    n = label(name, (0, 0), (800, height), value, font, colour)
    n["components"].insert(1, {"type": "LayoutElement", "preferredHeight": height})
    return n


def challenge_failure():
    """The card holds what the round's state shows (a free play, or the two extra rounds) and
    nothing more: it is laid out from the top and as tall as its shown parts."""
    return overlay("ChallengeFailurePanel", "ChallengePanel", [
        node("bg", [rect(stretch=True), image(color=SHADE, raycast=True)]),
        node("card", [rect((0, 0), (860, 816)),
                      {"type": "VerticalLayoutGroup", "padding": [0, 0, 60, 60], "spacing": 24,
                       "childAlignment": "UpperCenter", "childForceExpandWidth": False, "childForceExpandHeight": False},
                      {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}, image(color=CARD)], [
            line("@1904", 110, "Round over", 80, GOLD),
            line("tx_score", 84, "", 60),
            line("tx_target", 56, "", 42, GOLD),
            line("tx_free", 56, "", 42),
            plate_button("Btn_Free", (0, 0), (600, 150), GREEN, [
                node("@1905", [rect(stretch=True), text("Use a free play", 56)])]),
            plate_button("Btn_Gold", (0, 0), (600, 150), GREEN,
                         price_row("@1906", "UI/Game/icon_gold", (84, 84), "tx_gold", "300"), active=False),
            plate_button("Btn_Ads", (0, 0), (600, 150), ORANGE,
                         price_row("@1906", "UI/Game/icon_video", (100, 72), "tx_price", "0/1"), active=False),
            plate_button("Btn_Close", (0, 0), (420, 120), GREY, [
                node("@1907", [rect(stretch=True), text("Leave", 48)])]),
        ]),
    ])


def challenge_result():
    digits = node("nums", [rect((0, -20), (800, 170)),
                           {"type": "HorizontalLayoutGroup", "childAlignment": "MiddleCenter", "spacing": 4,
                            "childForceExpandWidth": False, "childForceExpandHeight": False}], [
        node("icon_gold", [rect((0, 0), (130, 130)), image("UI/Game/icon_gold")]),
        node("sp_num", [rect((0, 0), (110, 150)), image("UI/Game/score_0")], active=False),
    ])
    return overlay("ChallengeResultPanel", "ChallengePanel", [
        node("bg", [rect(stretch=True), image(color=SHADE, raycast=True)]),
        node("card", [rect((0, 0), (860, 820)), image(color=CARD)], [
            label("@1908", (0, 300), (800, 120), "Bounty won!", 80, GOLD),
            label("@1909", (0, 160), (800, 70), "Coins won", 46),
            digits,
            plate_button("Btn_Close", (0, -250), (520, 140), GREEN, [
                node("@1910", [rect(stretch=True), text("Collect", 56)])]),
        ]),
    ])


def challenge_animations():
    write_anim("ChallengePanel_Open", {"length": 0.3, "loop": False, "curves": [
        curve("card", "localScale", [[0, 0.6, 0.6, 1], [0.22, 1.05, 1.05, 1], [0.3, 1, 1, 1]], "smooth"),
        curve("", "alpha", [[0, 0], [0.15, 1]])]})
    write_anim("ChallengePanel", {"defaultState": "open", "states": [{"name": "open", "clip": "UI/Anim/ChallengePanel_Open"}]})


def main():
    write_prefab("321goPanel", count_in())
    write_prefab("TimdDownPanel", countdown())
    write_prefab("carnival", carnival())
    write_prefab("ChallengeFailurePanel", challenge_failure())
    write_prefab("ChallengeResultPanel", challenge_result())
    count_in_animations()
    countdown_animations()
    carnival_animations()
    challenge_animations()


if __name__ == "__main__":
    main()
