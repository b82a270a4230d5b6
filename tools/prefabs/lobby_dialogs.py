"""The contents of the parking lobby's dialogs and of its parachute layer, for
lobby_panels.py (which writes them into the ParkingController template), and their shared
"open" and "close" animations (assets/UI/Anim/LobbyDialog*.json).

Each dialog is its holder object, hidden until the lobby first opens it (the dialog sets itself
up then): the dialog's component, an Animator with the states "open" and "close" ("close" ends
with the event "ActiveToOFF"), a dim layer that keeps taps off the lobby and a card with the
dialog's parts, named as the code looks them up. Cards stay inside
978 x 1663 canvas units, the part of the 1080 x 1920 reference every screen shape shows.
"""
from ui_blocks import INK, WHITE, button, curve, image, label, node, rect, text, write_anim

GOLD_TEXT = "#F2C14E"
GREY_TEXT = "#B8C2CF"
CARD_WIDTH = 900


def inset(left, right, top=8, bottom=8):
    """A rect stretched over its parent, `left` .. `right` units in from its sides."""
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
            "anchoredPosition": [(left - right) / 2, (bottom - top) / 2], "sizeDelta": [-(left + right), -(top + bottom)]}


def left_label(name, pos, size, font, color=WHITE, anchor=(0, 0.5)):
    """A label whose left edge sits at pos (text from the left)."""
    return node(name, [rect(pos, size, anchor, pivot=(0, 0.5)), text("", font, color, "MiddleLeft")])


def dim():
    return node("dim", [rect(stretch=True), image("UI/Parking/sp_dim", [0, 0, 0, 0.62], raycast=True)])


def card(size, children, pos=(0, 0)):
    return node("card", [rect(pos, size), image("UI/Parking/sp_card")], children)


def holder(name, fields, card_node):
    component = {"type": name}
    component.update(fields)
    return node(name, [rect(stretch=True), {"type": "CanvasGroup"},
                       {"type": "Animator", "controller": "UI/Anim/LobbyDialog"}, {"type": "UGUIAnimationEvent"},
                       component], [dim(), card_node], active=False)


def title(key, top, width=CARD_WIDTH - 280):
    return label(key, (0, -top), (width, 80), "", 54, WHITE, anchor=(0.5, 1))


def close_x(name="btn_close"):
    return button(name, (-60, -60), (96, 96), "UI/Game/Btn_close", anchor=(1, 1))


def icon(name, pos, size, sprite, anchor=(0.5, 0.5), color=None):
    return node(name, [rect(pos, size, anchor), image(sprite, color)])


def wide_button(name, pos, size, sprite, children, anchor=(0.5, 0.5)):
    return button(name, pos, size, sprite, anchor=anchor, children=children)


def marked_button(name, pos, size, sprite, mark, mark_size, label_name, value="", anchor=(0.5, 0.5), font=40):
    """A button with a mark (a coin, the video sign) on its left and a label beside it."""
    h = size[1]
    left = 14 + mark_size[0] + 10
    return wide_button(name, pos, size, sprite, [
        icon("sp_mark", (14 + mark_size[0] / 2, 0), mark_size, mark, anchor=(0, 0.5)),
        node(label_name, [inset(left, 14), text(value, font, WHITE)]),
    ], anchor)


def price_button(name, pos, size, sprite, coin, price_name, price="", anchor=(0.5, 0.5), font=40):
    h = size[1] * 0.62
    return marked_button(name, pos, size, sprite, coin, (h, h), price_name, price, anchor, font)


def video_button(name, pos, size, key, sprite="UI/Parking/Btn_orange", anchor=(0.5, 0.5), font=40):
    h = size[1] * 0.55
    return marked_button(name, pos, size, sprite, "UI/Parking/icon_video", (h * 1.1, h), key, "", anchor, font)


def text_button(name, pos, size, sprite, key, font=40, anchor=(0.5, 0.5)):
    return wide_button(name, pos, size, sprite, [label(key, (0, 0), (size[0] - 30, size[1] - 16), "", font, WHITE)],
                       anchor)


def gun_picture(name, pos, size):
    """A gun icon on a lit place cell."""
    return node(name + "_bg", [rect(pos, (size + 40, size + 40)), image("UI/Parking/sp_place")], [
        node(name, [rect((0, 0), (size, size)), image("UI/Game/gun_1")]),
    ])


# ---- the shop --------------------------------------------------------------------------------

ROW_W, ROW_H = 840, 160
ROW_BUTTON = (270, 110)
ROW_BUTTON_X = -ROW_BUTTON[0] / 2 - 24


def row_buttons_x():
    return (ROW_BUTTON_X, 0)


def hidden(n):
    """The node hidden until the code shows it (of a row's buttons, the code shows exactly one)."""
    n["active"] = False
    return n


def firearms_item():
    b = ROW_BUTTON
    return node("FirearmsItem", [rect((0, 0), (ROW_W, ROW_H - 12)), image("UI/Parking/sp_row"),
                                 {"type": "FirearmsItem"}], [
        node("sp_icon_bg", [rect((90, 0), (130, 130), anchor=(0, 0.5)), image("UI/Parking/sp_place")], [
            node("sp_icon", [rect((0, 0), (112, 112)), image("UI/Game/gun_1")]),
            node("sp_level", [rect((-52, 52), (52, 52)), image("UI/Parking/sp_badge")], [
                node("tx_level", [rect(stretch=True), text("1", 30, INK, best_fit=False)]),
            ]),
        ]),
        left_label("tx_name", (175, 0), (340, 80), 36),
        price_button("Btn_silvert", row_buttons_x(), b, "UI/Parking/Btn_green", "UI/Parking/icon_silver", "tx_price",
                     anchor=(1, 0.5)),
        hidden(price_button("Btn_gold", row_buttons_x(), b, "UI/Parking/Btn_orange", "UI/Game/icon_gold", "tx_price2",
                            anchor=(1, 0.5))),
        hidden(video_button("Btn_ads", row_buttons_x(), b, "tx_ads", "UI/Parking/Btn_blue", anchor=(1, 0.5), font=32)),
        hidden(button("Btn_no", row_buttons_x(), b, "UI/Parking/sp_tab_off", anchor=(1, 0.5), children=[
            icon("sp_lock", (-b[0] / 2 + 40, 0), (52, 52), "UI/Parking/sp_lock"),
            node("tx_need", [rect((28, 0), (b[0] - 80, b[1] - 16)), text("", 28, WHITE)]),
        ])),
        node("Obj_Discount", [rect((-60, 66), (110, 46), anchor=(1, 0.5)), image("UI/Parking/sp_panel", "#E0453A")], [
            node("tx_discount", [rect(stretch=True), text("", 28, WHITE)]),
        ], active=False),
    ], active=False)


def privilege_item():
    b = ROW_BUTTON
    return node("PrivilegeItem", [rect((0, 0), (ROW_W, ROW_H - 12)), image("UI/Parking/sp_row"),
                                  {"type": "PrivilegeItem"}], [
        node("sp_icon", [rect((90, 0), (120, 120), anchor=(0, 0.5)), image("UI/Game/gain_1")]),
        left_label("tx_name", (165, 26), (370, 56), 34),
        left_label("tx_data", (165, -28), (370, 50), 26, GREY_TEXT),
        price_button("Btn_gold", row_buttons_x(), b, "UI/Parking/Btn_green", "UI/Parking/icon_silver", "tx_price",
                     anchor=(1, 0.5)),
        hidden(button("Btn_no", row_buttons_x(), b, "UI/Parking/sp_tab_off", anchor=(1, 0.5), children=[
            icon("sp_lock", (0, 0), (64, 64), "UI/Parking/sp_lock"),
        ])),
        hidden(text_button("Btn_un", row_buttons_x(), b, "UI/Parking/sp_tab_off", "@1404", 36, anchor=(1, 0.5))),
    ], active=False)


def shop_page(name, active):
    """A tab's page: a list view over the rest of the shop's sheet."""
    return node(name, [inset(20, 20, 300, 20)], [
        node("Scroll", [rect(stretch=True), image("UI/Parking/sp_panel", [0.1, 0.14, 0.2, 0.6], raycast=True),
                        {"type": "RectMask2D"},
                        {"type": "ScrollRect", "horizontal": False, "vertical": True, "movementType": "Clamped",
                         "content": "./Content"}], [
            node("Content", [rect((0, 0), (ROW_W, 0), anchor=(0, 1), pivot=(0, 1)),
                             {"type": "ListScrollRect", "columns": 1, "CellSize": [ROW_W, ROW_H],
                              "offsetMaxDown": 20}]),
        ]),
    ], active=active)


def tab(name, key, x):
    return text_button(name, (x, -200), (400, 100), "UI/Parking/sp_tab_off", key, 42, anchor=(0.5, 1))


def shop_dialog():
    """The shop is a sheet over the whole lobby below its top bar (gold and silver stay in view)."""
    sheet = node("sheet", [inset(40, 40, 130, 30), image("UI/Parking/sp_card")], [
        title("@1281", 50),
        close_x(),
        tab("btn_firearms", "@1282", -205),
        tab("btn_privilege", "@1283", 205),
        # The chosen tab's mark: a bar under it.
        node("obj_Left", [rect((-205, -256), (400, 12), anchor=(0.5, 1)), image("UI/Parking/sp_tab_on")]),
        node("obj_Right", [rect((205, -256), (400, 12), anchor=(0.5, 1)), image("UI/Parking/sp_tab_on")], active=False),
        shop_page("obj_Firearms", True),
        shop_page("obj_Privilege", False),
        firearms_item(),
        privilege_item(),
    ])
    return holder("ShopDialog", {}, node("card", [rect(stretch=True)], [sheet]))


# ---- the reward dialogs ----------------------------------------------------------------------
# Cards of 780 units stay clear of the lobby's top buttons and its buy button on every screen
# shape, the 4:3 tablet's included.

SMALL_CARD = (CARD_WIDTH, 780)


def new_weapon():
    return holder("NewWeapon", {"i_GiftGoldCount": 500}, card(SMALL_CARD, [
        node("sp_top_icon", [rect((0, -30), (460, 110), anchor=(0.5, 1), pivot=(0.5, 1)),
                             image("UI/Game/share_title_en")]),
        # The glow stays clear of the banner above it and of the gun's name below it.
        node("sp_light", [rect((0, 135), (220, 220)), image("UI/Parking/sp_light", [1, 1, 1, 0.6])]),
        node("Icon", [rect((0, 135), (180, 180)), image("UI/Game/gun_1")]),
        label("tx_data", (0, -45), (CARD_WIDTH - 80, 70), "", 44, WHITE),
        icon("sp_gift", (-60, -120), (70, 70), "UI/Game/icon_gold"),
        label("tx_gift", (60, -120), (160, 70), "", 48, GOLD_TEXT, "MiddleLeft"),
        video_button("Btn_ads", (0, -218), (560, 110), "@1284"),
        text_button("btn_close", (0, -325), (400, 90), "UI/Parking/Btn_grey", "@1285", 40),
    ]))


def gun_side(side, x):
    return [
        gun_picture(f"sp_{side}_lcon", (x, 70), 170),
        label(f"tx_{side}_name", (x, -70), (330, 56), "", 32, WHITE),
        label(f"tx_{side}_level", (x, -118), (330, 50), "", 34, GOLD_TEXT),
    ]


def free_level_up():
    return holder("FreeLevelUp", {}, card(SMALL_CARD, [
        title("@1286", 50),
        label("@1287", (0, -125), (CARD_WIDTH - 100, 80), "", 32, GREY_TEXT, anchor=(0.5, 1)),
        *gun_side("left", -230),
        icon("sp_arrow", (0, 70), (110, 110), "UI/Parking/sp_arrow"),
        *gun_side("right", 230),
        video_button("Btn_ads", (0, -210), (560, 110), "@1288"),
        text_button("btn_close", (0, -322), (400, 90), "UI/Parking/Btn_grey", "@1131", 40),
    ]))


def gift(name, y, sprite, label_name, key=None):
    """One gift of a level: its icon and its amount (or, for a place, a caption)."""
    amount = node(key or label_name, [rect((-60, 0), (300, 76), pivot=(0, 0.5)),
                                      text("", 44 if key else 48, WHITE if key else GOLD_TEXT, "MiddleLeft")])
    return node(name, [rect((0, y), (460, 84))], [icon("sp_" + name, (-120, 0), (76, 76), sprite), amount])


def level_up_bonus():
    return holder("LevelUpBonus", {}, card(SMALL_CARD, [
        title("@1289", 50),
        node("sp_level", [rect((0, 205), (130, 130)), image("UI/Parking/sp_badge")], [
            node("tx_newLevel", [rect(stretch=True), text("2", 64, INK)]),
        ]),
        gift("silvert", 80, "UI/Parking/icon_silver", "tx_giftsilvert"),
        gift("gold", -5, "UI/Game/icon_gold", "tx_giftgold"),
        gift("place", -90, "UI/Parking/sp_place", None, "@1290"),
        video_button("Btn_ads", (-200, -280), (360, 110), "@1402"),
        text_button("Btn_free", (200, -280), (360, 110), "UI/Parking/Btn_green", "@1291", 42),
    ]))


def offer_card(name, fields, title_key, picture, sprite, text_node, price):
    """The two offers (an extra Bounty game, the parachute's drop): a picture, what it gives, and
    its price in gold beside a video button."""
    return holder(name, fields, card(SMALL_CARD, [
        title(title_key, 55),
        close_x(),
        icon(picture, (0, 130), (190, 190), sprite),
        text_node,
        price_button("Btn_gold", (-200, -250), (360, 110), "UI/Parking/Btn_orange", "UI/Game/icon_gold", "tx_price",
                     price, font=44),
        video_button("Btn_ads", (200, -250), (360, 110), "@1402", "UI/Parking/Btn_blue"),
    ]))


def bounty_times():
    return offer_card("BountyTimes", {"I_Price": 5}, "@1292", "sp_bounty", "UI/Parking/Btn_bounty",
                      label("@1293", (0, -45), (CARD_WIDTH - 100, 80), "", 36, GREY_TEXT), "5")


def paradrop():
    return offer_card("Paradrop", {}, "@1294", "sp_drop", "UI/Parking/sp_parachute",
                      label("tx_explain", (0, -45), (CARD_WIDTH - 100, 80), "", 44, GOLD_TEXT), "300")


# ---- the backpack ----------------------------------------------------------------------------

CAROUSEL_CELL = 260


def backpack():
    return holder("Backpack", {}, card(SMALL_CARD, [
        title("@1295", 50),
        close_x(),
        node("Scroll", [rect((0, 95), (CARD_WIDTH - 40, CAROUSEL_CELL)),
                        image("UI/Parking/sp_panel", [0.1, 0.14, 0.2, 0.6], raycast=True),
                        {"type": "RectMask2D"},
                        {"type": "ScrollRect", "horizontal": True, "vertical": False, "movementType": "Unrestricted",
                         "content": "./Content"},
                        {"type": "ListToCenter", "sListScrollRect": "./Content", "centerSpeed": 9, "minDistance": 1,
                         "setMovementType": "Unrestricted"}], [
            node("Content", [rect((0, 0), (0, CAROUSEL_CELL), anchor=(0, 1), pivot=(0, 1)),
                             {"type": "ListScrollRect", "columns": 1, "CellSize": [CAROUSEL_CELL, CAROUSEL_CELL],
                              "isCenter": True, "isMagnify": True, "centerScale": 1.25}]),
        ]),
        node("GardeModel", [rect((0, 0), (CAROUSEL_CELL - 70, CAROUSEL_CELL - 70)), image("UI/Parking/sp_place")], [
            node("icon", [rect((0, 0), (CAROUSEL_CELL - 100, CAROUSEL_CELL - 100)), image("UI/Game/gun_1")]),
        ], active=False),
        label("tx_SkinLevel", (0, -105), (400, 56), "", 38, GOLD_TEXT),
        label("tx_SkinName", (0, -165), (CARD_WIDTH - 100, 64), "", 44, WHITE),
        text_button("btn_ok", (0, -290), (460, 110), "UI/Parking/Btn_green", "@1296", 44),
    ]))


DIALOG_CONTENTS = {
    "ShopDialog": shop_dialog,
    "NewWeapon": new_weapon,
    "FreeLevelUp": free_level_up,
    "LevelUpBonus": level_up_bonus,
    "BountyTimes": bounty_times,
    "Paradrop": paradrop,
    "Backpack": backpack,
}


def fix_paths(n, path):
    """Makes the "./child" references below the holder at `path` paths from the template's root."""
    for c in n.get("components", []):
        for k, v in list(c.items()):
            if isinstance(v, str) and v.startswith("./"):
                c[k] = path + "/" + v[2:]
    for ch in n.get("children", []):
        fix_paths(ch, path + "/" + ch["name"])
    return n


def dialog(name):
    """The dialog holder `name` (a child of the panel's root) with its contents, or an empty
    holder for a dialog not made here."""
    make = DIALOG_CONTENTS.get(name)
    return fix_paths(make(), name) if make else node(name, [rect(stretch=True)])


def parachute_plane():
    """The layer the parachute falls across; only the parachute itself takes taps."""
    return node("ParachutePlane", [rect(stretch=True), {"type": "ParachutePlane"}], [
        node("parachute", [rect((0, 0), (200, 200)), image("UI/Parking/sp_parachute", raycast=True),
                           {"type": "Button"}], active=False),
    ])


def animations():
    # The card slides rather than scales: the lists inside take their window from where it stands.
    write_anim("LobbyDialog_Open", {"length": 0.3, "loop": False, "curves": [
        curve("card", "anchoredPosition", [[0, 0, -120], [0.2, 0, 10], [0.3, 0, 0]], "smooth"),
        curve("", "alpha", [[0, 0], [0.18, 1]]),
    ]})
    write_anim("LobbyDialog_Close", {"length": 0.3, "loop": False, "curves": [
        curve("card", "anchoredPosition", [[0, 0, 0], [0.25, 0, -120]]),
        curve("", "alpha", [[0, 1], [0.25, 0]]),
    ], "events": [{"time": 0.28, "function": "DoCallBackEvent", "string": "ActiveToOFF"}]})
    write_anim("LobbyDialog", {"defaultState": "open", "states": [
        {"name": "open", "clip": "UI/Anim/LobbyDialog_Open"},
        {"name": "close", "clip": "UI/Anim/LobbyDialog_Close"},
    ]})
