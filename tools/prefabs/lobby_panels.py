#!/usr/bin/env python3
"""Writes the parking lobby's templates under assets/UI/Prefabs/ and their animations under
assets/UI/Anim/:

  ParkingController  the lobby panel: top bar (gold, silver, lobby level), income read-outs and
                     boost, dialog buttons, the board of twelve places, buy button, current gun,
                     delete bin, the three mode buttons, the tutorial and the dialog holders
  ParkingPlane       one gun on the board
  ParkingGiftBox     one unopened gift box on the board
  GemFlyPanel        the reward panel's three flying icons

  python3 tools/prefabs/lobby_panels.py      (from the repository root)

Sizes are canvas units of the 1080 x 1920 reference. Everything sits in the width of the
narrowest phone the canvas allows (978 units at 1080 x 2340) and the height of a 4:3 tablet
(1663 units). Each dialog holder is an empty full-screen object named after its dialog class;
the dialogs' own content goes inside it (lobby_dialogs.py, economy_panels.py).
"""
import economy_panels  # the wheel, achievements, income dialogs and the gift chest
import lobby_dialogs
from ui_blocks import INK, SHADOW, WHITE, button, curve, image, label, node, rect, text, write_anim, write_prefab

# ---- the board -------------------------------------------------------------------------------

CELL = 200
PITCH = 220
COLUMNS = 4
PLACES = 12
HAND_LIFT = 55  # the hand's centre above the point its finger shows


def place_position(i):
    col, row = i % COLUMNS, i // COLUMNS
    return [(col - (COLUMNS - 1) / 2) * PITCH, (1 - row) * PITCH]


def cell(i):
    return node(f"sp_Place_{i}", [rect(place_position(i), (CELL, CELL)), image("UI/Parking/sp_place")], [
        node("sp_p_l", [rect(stretch=True), image("UI/Parking/sp_light")], active=False),
        node("sp_level", [rect((-CELL / 2 + 34, CELL / 2 - 34), (64, 64)), image("UI/Parking/sp_badge")], [
            node("tx_level", [rect(stretch=True), text("1", 34, INK, best_fit=False)]),
        ], active=False),
    ], active=False)


def slot(i):
    """A place still closed: a lock and the lobby level that opens it, shown by the board."""
    return node(f"sp_slot_{i}", [rect(place_position(i), (CELL, CELL)), image("UI/Parking/sp_place", [1, 1, 1, 0.18])], [
        node("sp_lock", [rect((0, 22), (72, 72)), image("UI/Parking/sp_lock", [1, 1, 1, 0.8])], active=False),
        node("tx_open", [rect((0, -52), (CELL - 16, 48)), text("", 30, WHITE)], active=False),
    ])


def place(i):
    return node(f"Place_{i}", [rect(place_position(i), (CELL, CELL)), {"type": "ParkingPlace"}], active=False)


def board():
    return node("Board", [rect((0, 40), (COLUMNS * PITCH, 3 * PITCH)), {"type": "ParkingManager"}], [
        node("sp_board", [rect(stretch=True), image("UI/Parking/sp_panel", [0.12, 0.16, 0.23, 0.55])],
             # The places still to open, faint under the open ones.
             [slot(i) for i in range(PLACES)]),
        node("sp_cols_1", [rect(stretch=True)], [cell(i) for i in range(4)]),
        node("sp_cols_2", [rect(stretch=True)], [cell(i) for i in range(4, PLACES)], active=False),
        node("cols_1", [rect(stretch=True)], [place(i) for i in range(4)]),
        node("cols_2", [rect(stretch=True)], [place(i) for i in range(4, PLACES)], active=False),
    ])


# ---- the panel -------------------------------------------------------------------------------

def top_bar():
    return [
        # The gold counter is made in here when the panel wakes.
        node("sp_top", [rect((150, -70), (220, 64), anchor=(0, 1))]),
        node("silverBar", [rect((0, -70), (320, 72), anchor=(0.5, 1)), image("UI/Game/sp_counter_bg")], [
            node("sp_SilverIcon", [rect((36, 0), (72, 72), anchor=(0, 0.5)), image("UI/Parking/icon_silver")]),
            node("tx_silver", [rect((36, 0), (-80, 0), anchor=(0, 0)) | {"anchorMax": [1, 1]},
                               text("0", 40), {"type": "CurrencyBallance", "currencyIndex": 0}]),
        ]),
        node("ParkingLevel", [rect((-40, -70), (300, 72), anchor=(1, 1), pivot=(1, 0.5)), {"type": "ParkingLevel"}], [
            node("sp_lvbadge", [rect((36, 0), (72, 72), anchor=(0, 0.5)), image("UI/Parking/sp_badge")], [
                node("levelTxt", [rect(stretch=True), text("1", 36, INK)]),
            ]),
            node("bar", [rect((-12, 0), (155, 24), anchor=(1, 0.5), pivot=(1, 0.5)), image("UI/Parking/sp_bar_bg")], [
                node("levelProgress", [rect((0, 0), (0, 24), anchor=(0, 0.5), pivot=(0, 0.5)),
                                       image("UI/Parking/sp_bar_fill")]),
            ], scale=(1.3, 1.3, 1)),
        ]),
    ]


def income():
    return [
        label("tx_earningSpeed", (0, -175), (360, 80), "0", 64, "#F2F4F7", anchor=(0.5, 1)),
        label("@1262", (0, -240), (360, 40), "", 28, "#B8C2CF", anchor=(0.5, 1)),
        label("tx_GainGold", (160, -200), (240, 50), "", 30, "#F2C14E", "MiddleLeft", anchor=(0, 1)),
        label("tx_GainSpeed", (160, -250), (240, 44), "", 28, "#B8C2CF", "MiddleLeft", anchor=(0, 1)),
        button("btn_addspeed", (-110, -215), (120, 120), "UI/Parking/Btn_speed", anchor=(1, 1), children=[
            node("sys_AddSpeed", [rect(stretch=True) | {"sizeDelta": [24, 24]}, image("UI/Parking/sp_light")],
                 active=False),
            # The x5 boost's mark, beside the button.
            node("sys_particleSystem", [rect((-115, 0), (90, 60))], [
                label("tx_x5", (0, 0), (90, 60), "x5", 44, "#FFFD00"),
            ], active=False),
            label("tx_SpeedUp", (0, -82), (160, 40), "", 30, WHITE),
        ]),
    ]


def dialog_buttons():
    names = [("btn_shop", "UI/Parking/Btn_shop"), ("btn_backpack", "UI/Parking/Btn_backpack"),
             ("btn_timeprops", "UI/Parking/Btn_timeprops"), ("btn_wheelsurf", "UI/Parking/Btn_wheel"),
             ("btn_achievement", "UI/Game/Btn_achievement")]
    step = 150
    buttons = [button(n, ((i - (len(names) - 1) / 2) * step, -380), (120, 120), s, anchor=(0.5, 1))
               for i, (n, s) in enumerate(names)]
    economy_panels.with_badge(buttons[-1])  # something to claim
    return buttons


def bottom():
    buy = button("btn_buy", (0, 330), (420, 150), "UI/Parking/Btn_buy", anchor=(0.5, 0), children=[
        node("sp_Icon", [rect((70, 0), (120, 120), anchor=(0, 0.5)), image("UI/Game/gun_1")]),
        node("sp_price_icon", [rect((176, -28), (44, 44), anchor=(0, 0.5)), image("UI/Parking/icon_silver")]),
        label("tx_buyPrice", (116, -28), (190, 50), "0", 40, WHITE, "MiddleLeft"),
        label("@1264", (70, 30), (240, 50), "", 38, WHITE),
    ])
    gun = node("sp_gun", [rect((-340, 330), (170, 170), anchor=(0.5, 0)), image("UI/Parking/sp_place")], [
        node("sp_UseSkin", [rect((0, 18), (110, 110)), image("UI/Game/gun_1")]),
        label("@1265", (0, -104), (170, 36), "", 28, "#F2C14E"),
    ])
    bin_ = node("deleteBin", [rect((340, 330), (150, 150), anchor=(0.5, 0)), image("UI/Parking/sp_bin"),
                              {"type": "Animator", "controller": "UI/Anim/DeleteBin"}])
    modes = [
        button("btn_startgame", (-266, 120), (360, 140), "UI/Parking/Btn_start", anchor=(0.5, 0), children=[
            label("tx_startgame", (0, 0), (330, 110), "", 46, WHITE),
        ]),
        button("btn_bountymode", (55, 120), (250, 140), "UI/Parking/Btn_mode_bounty", anchor=(0.5, 0), children=[
            label("tx_bountymode", (0, -22), (230, 70), "", 30, WHITE),
            label("@1302", (-20, 40), (150, 44), "", 34, WHITE),
            node("sp_lock", [rect((100, 45), (50, 50)), image("UI/Parking/sp_lock")], active=False),
        ]),
        button("btn_hellmode", (321, 120), (250, 140), "UI/Parking/Btn_mode_hell", anchor=(0.5, 0), children=[
            label("tx_hellmode", (0, -22), (230, 70), "", 30, WHITE),
            label("@1303", (-20, 40), (150, 44), "", 34, WHITE),
            node("sp_lock", [rect((100, 45), (50, 50)), image("UI/Parking/sp_lock")], active=False),
        ]),
    ]
    return [gun, buy, bin_] + modes


def hand(pos, anim):
    """The tutorial's pointing hand, turned to point down, moved by its looping animation."""
    return node("hand", [rect(pos, (100, 100)), image("UI/Game/sp_hand"),
                         {"type": "Animator", "controller": "UI/Anim/" + anim}], rotation=(0, 0, 90))


def guide():
    buy_guide = node("buyGuide", [rect(stretch=True)], [
        node("Btn_Buy", [rect((0, 330), (420, 150), anchor=(0.5, 0)), image(color=[1, 1, 1, 0], raycast=True),
                         {"type": "Button"}]),
        node("tip", [rect((0, 470), (600, 90), anchor=(0.5, 0)), image("UI/Parking/sp_panel", [0.12, 0.16, 0.23, 0.9])], [
            label("@1260", (-130, 0), (300, 70), "", 34, WHITE),
            node("sp_tip_icon", [rect((50, 0), (40, 40)), image("UI/Parking/icon_silver")]),
            label("tx_guidePrice", (140, 0), (120, 60), "", 34, "#F2C14E", "MiddleLeft"),
            hand((250, 0), "GuideTap"),
        ]),
    ], active=False)
    merge_guide = node("mergeGuide", [rect((0, 40), (COLUMNS * PITCH, 3 * PITCH))], [
        node("tip", [rect((0, -3 * PITCH / 2 - 55), (640, 80)), image("UI/Parking/sp_panel", [0.12, 0.16, 0.23, 0.9])], [
            label("@1261", (0, 0), (610, 70), "", 32, WHITE),
        ]),
        hand((place_position(1)[0], place_position(1)[1] + HAND_LIFT), "GuideDrag"),
    ], active=False)
    return node("ParkingGuide", [rect(stretch=True), {"type": "ParkingGuideManager"}], [buy_guide, merge_guide])


DIALOGS = ["LevelUpBonus", "ShopDialog", "Backpack", "OfflineEarnings", "TimeProps", "SpeedUp", "Paradrop",
           "WheelSurf", "FreeLevelUp", "NewWeapon", "BountyTimes", "Achievement"]


def parking_controller():
    background = node("planeBgMove", [rect(stretch=True), {"type": "RawImage", "texture": "UI/ParkingRoad",
                                                            "color": [0.75, 0.78, 0.85, 1], "raycastTarget": True},
                                      {"type": "RawImageMove", "VerticalSpeed": 0.2, "NeedSelfAdaption": True}])
    children = [background] + top_bar() + income() + dialog_buttons() + [board()] + bottom()
    children.append(lobby_dialogs.parachute_plane())
    children.append(guide())
    # Dialog holders: active here so that what the dialogs add wakes with the panel, which hides them.
    children += [lobby_dialogs.dialog(name) for name in DIALOGS]
    return node("ParkingController", [rect(stretch=True), {"type": "CanvasGroup"}, {"type": "ParkingController"}],
                children)


def parking_plane():
    return node("ParkingPlane", [rect((0, 0), (CELL, CELL)), {"type": "ParkingPlane"},
                                 {"type": "Animator", "controller": "UI/Anim/ParkingPlane"}], [
        node("Item1", [rect((8, -8), (160, 160)), image(color=SHADOW)]),
        node("sp_Icon", [rect((0, 0), (160, 160)), image(raycast=True)]),
        node("Item2", [rect((0, 0), (160, 160)), image(color=[1, 1, 1, 0])]),
        node("fx_merge", [rect((0, 0), (210, 210)), image("UI/Parking/sp_light", [1, 1, 1, 0])]),
        node("tx_popup_earnings", [rect((20, 70), (200, 50)), text("", 36, [1, 1, 1, 0], best_fit=False)]),
    ])


def parking_gift_box():
    return node("ParkingGiftBox", [rect((0, 0), (CELL, CELL)), {"type": "ParkingGiftBox"},
                                   {"type": "Animator", "controller": "UI/Anim/ParkingGiftBox"}], [
        node("GiftBoxIcon", [rect((0, 0), (160, 160)), image("UI/Parking/sp_box", raycast=True)]),
    ])


def gem_fly_panel():
    icon = lambda name, sprite: node(name, [rect((0, 0), (80, 80)), image(sprite),
                                            {"type": "Animator", "controller": "UI/Anim/FlyIcon"}])
    return node("GemFlyPanel", [rect(stretch=True), {"type": "CanvasGroup", "blocksRaycasts": False},
                                {"type": "GemFlyPanel"}], [
        icon("gem", "UI/Game/icon_gem"), icon("gold", "UI/Game/icon_gold"), icon("silver", "UI/Parking/icon_silver"),
    ])


# ---- animations ------------------------------------------------------------------------------

def animations():
    idle = {"length": 0.01, "loop": False, "curves": []}
    write_anim("Parking_Idle", idle)
    write_anim("ParkingPlane_Merge", {"length": 0.6, "loop": False, "curves": [
        curve("", "localScale", [[0, 1, 1, 1], [0.15, 1.18, 1.18, 1], [0.3, 0.9, 0.9, 1], [0.45, 1.1, 1.1, 1], [0.6, 1, 1, 1]]),
        curve("Item2", "alpha", [[0, 0], [0.3, 0.8], [0.6, 0]]),
        curve("fx_merge", "alpha", [[0, 0], [0.2, 1], [0.6, 0]]),
        curve("fx_merge", "localScale", [[0, 0.6, 0.6, 1], [0.6, 1.3, 1.3, 1]]),
    ]})
    write_anim("ParkingPlane_MergeDone", {"length": 0.3, "loop": False, "curves": [
        curve("", "localScale", [[0, 0.6, 0.6, 1], [0.18, 1.12, 1.12, 1], [0.3, 1, 1, 1]]),
    ]})
    write_anim("ParkingPlane_MergeEarning", {"length": 1.0, "loop": False, "curves": [
        curve("tx_popup_earnings", "anchoredPosition", [[0, 20, 70], [1.0, 20, 130]]),
        curve("tx_popup_earnings", "alpha", [[0, 0], [0.15, 1], [0.7, 1], [1.0, 0]]),
    ]})
    write_anim("ParkingPlane", {"defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "UI/Anim/Parking_Idle"},
        {"name": "Merge", "clip": "UI/Anim/ParkingPlane_Merge"},
        {"name": "MergeDone", "clip": "UI/Anim/ParkingPlane_MergeDone"},
        {"name": "MergeEarning", "clip": "UI/Anim/ParkingPlane_MergeEarning"},
    ]})
    write_anim("ParkingGiftBox_Open", {"length": 0.5, "loop": False, "curves": [
        curve("GiftBoxIcon", "localEulerAngles", [[0, 0, 0, 0], [0.1, 0, 0, 12], [0.2, 0, 0, -12], [0.3, 0, 0, 8], [0.4, 0, 0, 0]]),
        curve("GiftBoxIcon", "localScale", [[0, 1, 1, 1], [0.4, 1.15, 1.15, 1], [0.5, 0.2, 0.2, 1]]),
    ]})
    write_anim("ParkingGiftBox", {"parameters": [{"name": "open", "type": "trigger"}], "defaultState": "Idle",
                                  "states": [{"name": "Idle", "clip": "UI/Anim/Parking_Idle"},
                                             {"name": "Open", "clip": "UI/Anim/ParkingGiftBox_Open"}],
                                  "transitions": [{"from": "Idle", "to": "Open",
                                                   "conditions": [{"parameter": "open", "mode": "If"}]}]})
    write_anim("DeleteBin_Delete", {"length": 0.4, "loop": False, "curves": [
        curve("", "localScale", [[0, 1, 1, 1], [0.12, 1.25, 0.85, 1], [0.25, 0.9, 1.15, 1], [0.4, 1, 1, 1]]),
    ]})
    write_anim("DeleteBin", {"defaultState": "Idle", "states": [
        {"name": "Idle", "clip": "UI/Anim/Parking_Idle"}, {"name": "Delete", "clip": "UI/Anim/DeleteBin_Delete"}]})
    write_anim("GuideTap_Loop", {"length": 1.0, "loop": True, "curves": [
        curve("", "anchoredPosition", [[0, 250, 0], [0.5, 250, -20], [1.0, 250, 0]], "smooth")]})
    write_anim("GuideTap", {"defaultState": "Loop", "states": [{"name": "Loop", "clip": "UI/Anim/GuideTap_Loop"}]})
    (ax, ay), (bx, by) = place_position(1), place_position(0)
    ay, by = ay + HAND_LIFT, by + HAND_LIFT
    write_anim("GuideDrag_Loop", {"length": 1.6, "loop": True, "curves": [
        curve("", "anchoredPosition", [[0, ax, ay], [0.3, ax, ay], [1.2, bx, by], [1.6, bx, by]], "smooth"),
        curve("", "alpha", [[0, 0], [0.2, 1], [1.3, 1], [1.6, 0]])]})
    write_anim("GuideDrag", {"defaultState": "Loop", "states": [{"name": "Loop", "clip": "UI/Anim/GuideDrag_Loop"}]})
    write_anim("FlyIcon_Spin", {"length": 0.8, "loop": True, "curves": [
        curve("", "localEulerAngles", [[0, 0, 0, -10], [0.4, 0, 0, 10], [0.8, 0, 0, -10]], "smooth")]})
    write_anim("FlyIcon", {"defaultState": "Spin", "states": [{"name": "Spin", "clip": "UI/Anim/FlyIcon_Spin"}]})


def main():
    lobby_dialogs.DIALOG_CONTENTS.update(economy_panels.LOBBY_DIALOGS)
    write_prefab("ParkingController", parking_controller())
    write_prefab("ParkingPlane", parking_plane())
    write_prefab("ParkingGiftBox", parking_gift_box())
    write_prefab("GemFlyPanel", gem_fly_panel())
    animations()
    lobby_dialogs.animations()
    economy_panels.write()


if __name__ == "__main__":
    main()
