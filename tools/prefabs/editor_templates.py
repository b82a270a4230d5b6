#!/usr/bin/env python3
"""Writes the level editor's scenes and templates: the scenes EditScene and EditHellScene, the
panels under assets/UI/Prefabs/Edit/ (the map lists, the play-test list MapLis, the map editor
and its parts) and the editable objects under assets/Entities/Prefabs/Edit/.

  python3 tools/prefabs/editor_templates.py      (from the repository root)

UI sizes are canvas units of the 1080 x 1920 reference canvas. Editable objects and their track
points carry colliders on layer 10, the layer the placement gizmo picks.
"""
import json
import os

ASSETS = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
PICK_LAYER = 10

BAR = "#1B2430E8"
PANEL = "#253142F0"
BUTTON = "#3C5A80"
ADD = "#3F7F4F"
FIELD = "#101820"
TEXT = "#F0F0F0"
GREY = "#8A96A8"
# For the labels that carry the editor's Chinese texts ("预制", "的停留时间"); Latin too.
CJK_FONT = "WenQuanYi Micro Hei"


def write(path, node):
    full = os.path.join(ASSETS, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(node, f, indent=1, ensure_ascii=False)
        f.write("\n")


def rect(anchor_min=(0.5, 0.5), anchor_max=None, pos=(0, 0), size=(100, 100), pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(anchor_min), "anchorMax": list(anchor_max or anchor_min),
            "pivot": list(pivot), "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rect((0, 0), (1, 1), size=(0, 0))


def node(name, components, children=None, active=True):
    n = {"name": name, "components": components}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def image(color, raycast=True):
    return {"type": "Image", "color": color, "raycastTarget": raycast}


def text(value, size=30, align="MiddleCenter", color=TEXT, raycast=False):
    return {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color,
            "raycastTarget": raycast, "bestFit": True, "minSize": 14, "maxSize": size}


def label(name, value, r, size=30, align="MiddleCenter", color=TEXT):
    return node(name, [r, text(value, size, align, color)])


def button(name, caption, r, color=BUTTON, size=30, active=True):
    return node(name, [r, image(color), {"type": "Button"}],
                [label("label", caption, stretch(), size)], active)


def input_field(name, placeholder, r, size=30):
    """An input; its text and placeholder paths are filled in by fix_paths. Focusing it selects
    its text, so a typed value replaces the old one."""
    return node(name, [r, image(FIELD), {"type": "InputField", "textComponent": "./Text", "placeholder": "./Placeholder",
                                         "onFocusSelectAll": True}], [
        node("Placeholder", [rect((0, 0), (1, 1), size=(-16, 0)), text(placeholder, size, "MiddleLeft", GREY)]),
        node("Text", [rect((0, 0), (1, 1), size=(-16, 0)), text("", size, "MiddleLeft")]),
    ])


def fix_paths(n, path=""):
    """Makes "./child" references of a template absolute from its root."""
    here = path
    for c in n.get("components", []):
        for k, v in list(c.items()):
            if isinstance(v, str) and v.startswith("./"):
                c[k] = (here + "/" if here else "") + v[2:]
    for ch in n.get("children", []):
        fix_paths(ch, (here + "/" if here else "") + ch["name"])
    return n


def top_row(i, count, row, height=110, top=0):
    """The rect of cell i of `count` across the width, in toolbar row `row`: the cells share the
    canvas width, whatever it is (a tall phone's canvas is narrower than 1080 units)."""
    return rect((i / count, 1), ((i + 1) / count, 1), pos=(0, -top - height * row - height / 2), size=(-8, height - 10))


# ---------------------------------------------------------------- map lists and overlay

def map_rows():
    """The scrolling rows of a map list: the list view on "Content" and the row template."""
    return [
        node("Scroll", [rect((0, 0), (1, 1), pos=(0, -220), size=(-80, -480)), image("#202A36"),
                        {"type": "RectMask2D"},
                        {"type": "ScrollRect", "horizontal": False, "vertical": True, "movementType": "Clamped",
                         "content": "./Content", "viewport": ""}], [
            node("Content", [rect((0, 1), (0, 1), size=(1000, 0), pivot=(0, 1)),
                             {"type": "ListScrollRect", "columns": 1, "CellSize": [1000, 110]}]),
        ]),
        node("GardeModel", [rect((0, 1), (0, 1), size=(1000, 100)), image(PANEL, False)], [
            node("Text", [stretch(), text("", 36, raycast=True), {"type": "Button"}]),
        ], active=False),
    ]


def map_list(name, kind, title, play_test):
    tools = [button("btn_update", "+10 new maps", rect((1, 1), pos=(-40, -370), size=(300, 80), pivot=(1, 0.5)), ADD)]
    if play_test:
        tools.append(button("btn_playtest", "Play-test...", rect((1, 1), pos=(-360, -370), size=(300, 80), pivot=(1, 0.5))))
    return fix_paths(node(name, [stretch(), image("#18202A"), {"type": kind}], [
        label("title", title, rect((0.5, 1), pos=(0, -70), size=(1000, 90)), 44),
        label("caption", "Output folder (maps go to MapConfig/, thumbnails to MapBrief/)",
              rect((0.5, 1), pos=(0, -150), size=(1000, 50)), 26, "MiddleLeft", GREY),
        input_field("InputPath", "Type a folder, e.g. /home/me/goldshot-maps",
                    rect((0.5, 1), pos=(0, -220), size=(1000, 80)), 30),
        label("tx_tips", "", rect((0.5, 1), pos=(0, -295), size=(1000, 50)), 28, "MiddleLeft", "#FFB060"),
        *tools,
        label("hint", "Tap a map to edit it", rect((0, 1), pos=(40, -370), size=(340, 80), pivot=(0, 0.5)), 28,
              "MiddleLeft", GREY),
        *map_rows(),
    ]))


def play_test_list():
    return fix_paths(node("MapLis", [stretch(), image("#18202A"), {"type": "MapLis"}], [
        label("title", "Play-test a map", rect((0.5, 1), pos=(0, -70), size=(1000, 90)), 44),
        label("caption", "The game plays the map you tap, then the maps after it.",
              rect((0.5, 1), pos=(0, -160), size=(1000, 50)), 28, "MiddleLeft", GREY),
        label("caption2", "A map saved in the output folder is played as saved there.",
              rect((0.5, 1), pos=(0, -220), size=(1000, 50)), 28, "MiddleLeft", GREY),
        button("btn_back", "Back to the maps", rect((1, 1), pos=(-40, -370), size=(300, 80), pivot=(1, 0.5))),
        label("hint", "Tap a map to play it", rect((0, 1), pos=(40, -370), size=(340, 80), pivot=(0, 0.5)), 28,
              "MiddleLeft", GREY),
        *map_rows(),
    ]))


def adaptive():
    band = "#FF404040"
    return node("Adaptive_W", [stretch()], [
        node("top", [rect((0, 1), (1, 1), pos=(0, -60), size=(0, 120)), image(band, False)],
             [label("label", "notch and status bar on tall phones", stretch(), 26)]),
        node("bottom", [rect((0, 0), (1, 0), pos=(0, 60), size=(0, 120)), image(band, False)],
             [label("label", "home bar on tall phones", stretch(), 26)]),
    ])


# ---------------------------------------------------------------- the map editor panel

def map_editor():
    tools = [("Btn_close", "Close"), ("Btn_Save", "Save"), ("Btn_Preview", "Preview"), ("Btn_Guide", "Pig level"),
             ("Btn_SetLength", "Pigs"), ("Btn_Adaptive", "Phone"), ("Btn_ShowPanel", "List")]
    adds = [("test_0", "+Brick"), ("test_1", "+Target"), ("test_2", "+Gold"), ("test_3", "+Pitfall"),
            ("boss_0", "+Boss")]
    row1 = [button(n, c, top_row(i, len(tools), 0), size=28) for i, (n, c) in enumerate(tools)]
    row2 = [button(n, c, top_row(i, 7, 1), ADD, 28) for i, (n, c) in enumerate(adds)]
    # The gizmo's step: its caption, then its field.
    row2.append(node("step", [top_row(5, 7, 1)], [label("label", "Step", stretch(), 28, color=GREY)]))
    row2.append(input_field("moveSpeed", "0.1", top_row(6, 7, 1), 28))

    length = node("length", [rect((0, 1), (0, 1), pos=(20, -240), size=(520, 280), pivot=(0, 1)), image(PANEL)], [
        label("c0", "Pigs", rect((0, 1), pos=(20, -50), size=(220, 70), pivot=(0, 0.5)), 28, "MiddleLeft"),
        input_field("oStar", "0", rect((0, 1), pos=(260, -50), size=(240, 70), pivot=(0, 0.5))),
        label("c1", "Pig health", rect((0, 1), pos=(20, -140), size=(220, 70), pivot=(0, 0.5)), 28, "MiddleLeft"),
        input_field("tStar", "0", rect((0, 1), pos=(260, -140), size=(240, 70), pivot=(0, 0.5))),
        label("c2", "Third", rect((0, 1), pos=(20, -230), size=(220, 70), pivot=(0, 0.5)), 28, "MiddleLeft"),
        input_field("sStar", "0", rect((0, 1), pos=(260, -230), size=(240, 70), pivot=(0, 0.5))),
    ], active=False)

    row_model = node("TagerModel", [rect((0, 1), (0, 1), size=(220, 64), pivot=(0, 1)), image(PANEL), {"type": "Button"},
                                    {"type": "LayoutElement", "preferredHeight": 64}], [
        node("Select", [stretch(), image("#F2C14E60", False)], active=False),
        node("Name", [stretch(), dict(text("", 30), font=CJK_FONT)]),
    ], active=False)

    list_panel = node("ListPanel", [rect((1, 1), (1, 1), pos=(0, -240), size=(240, 700), pivot=(1, 1)), image(PANEL)], [
        button("btn_solid", "Objects", rect((0, 1), pos=(62, -40), size=(112, 60)), size=24),
        button("btn_other", "Other", rect((0, 1), pos=(178, -40), size=(112, 60)), size=24),
        node("sp_solid_mask", [rect((0, 1), pos=(62, -40), size=(112, 60)), image("#00000080", False)], active=False),
        node("sp_other_mask", [rect((0, 1), pos=(178, -40), size=(112, 60)), image("#00000080", False)]),
        node("SolidScroll", [rect((0, 0), (1, 1), pos=(0, -40), size=(-20, -100)), image("#18202A"), {"type": "RectMask2D"},
                             {"type": "ScrollRect", "horizontal": False, "vertical": True, "movementType": "Clamped",
                              "content": "./ObjContent", "viewport": ""}], [
            node("ObjContent", [rect((0, 1), (1, 1), size=(0, 0), pivot=(0.5, 1)),
                                {"type": "VerticalLayoutGroup", "spacing": 6, "childControlWidth": True,
                                 "childControlHeight": True, "childForceExpandWidth": True,
                                 "childForceExpandHeight": False},
                                {"type": "ContentSizeFitter", "verticalFit": "PreferredSize"}]),
        ]),
        node("OtherScroll", [rect((0, 0), (1, 1), pos=(0, -40), size=(-20, -100)), image("#18202A")], [
            label("empty", "Nothing here", rect((0.5, 1), pos=(0, -60), size=(200, 60)), 24, color=GREY),
            # Adds an object of the Other list; the editor keeps it hidden.
            button("other_10", "+Other", rect((0.5, 1), pos=(0, -140), size=(200, 70)), ADD, 28),
        ]),
        row_model,
    ])

    close_tips = node("CloseTips", [stretch(), image("#000000B0")], [
        node("box", [rect(size=(820, 460)), image(PANEL)], [
            label("question", "Save this map before closing?", rect((0.5, 1), pos=(0, -80), size=(760, 90)), 38),
            button("SaveAgain", "Save and close", rect(pos=(-200, -10), size=(360, 100)), ADD),
            button("Close", "Close, do not save", rect(pos=(200, -10), size=(360, 100)), "#A04040"),
            button("Btn_Back", "Back to editing", rect(pos=(0, -150), size=(400, 90))),
        ]),
    ], active=False)

    # Asked before a save would replace a saved map file that could not be read; the question is
    # filled in by the editor with the file's name and what is wrong with it.
    replace_tips = node("ReplaceTips", [stretch(), image("#000000B0")], [
        node("box", [rect(size=(900, 460)), image(PANEL)], [
            label("question", "Replace the damaged map file?", rect((0.5, 1), pos=(0, -110), size=(840, 160)), 34),
            button("ReplaceYes", "Replace it", rect(pos=(-220, -90), size=(400, 100)), "#A04040"),
            button("ReplaceNo", "Keep it, do not save", rect(pos=(220, -90), size=(400, 100)), ADD),
        ]),
    ], active=False)

    panel = node("Edit_MapEditor", [stretch()], [
        # The toolbar's backdrop: a tap on it, between the tools, selects nothing. The touch area
        # is drawn clear, the bar below it.
        node("BackGround", [rect((0, 1), (1, 1), pos=(0, -115), size=(0, 230)), image("#00000000"), {"type": "Button"}],
             [node("bar", [stretch(), image(BAR, False)])]),
        node("Edit", [stretch()], [
            node("EditParent", [rect((0, 0), (1, 1), pos=(0, -115), size=(0, -230))]),
            *row1, *row2,
            # From 560, right of the pig counts (length), to 260 short of the right side, left of the
            # object list (ListPanel, 240 wide).
            node("tager_guide", [rect((0, 1), (1, 1), pos=(560, -270), size=(-820, 60), pivot=(0, 0.5)),
                                 text("Golden pig level", 30, "MiddleLeft", "#F2C14E")]),
            length,
            list_panel,
            # Two lines: a failed save's reason or a damaged map file's name and what is wrong.
            label("tx_tips", "", rect((0, 0), (1, 0), pos=(0, 870), size=(-40, 100)), 28, "MiddleCenter", "#FFB060"),
            node("An_Spine", [rect(size=(0, 0))]),
        ]),
        close_tips,
        replace_tips,
    ])
    for c in panel["children"][1]["children"]:
        if c["name"] == "tager_guide":
            c["active"] = False
    return fix_paths(panel)


def viewport_self(n, scroll_name):
    def walk(x, path):
        for c in x.get("components", []):
            if c.get("type") == "ScrollRect" and x["name"] == scroll_name:
                c["viewport"] = path
        for ch in x.get("children", []):
            walk(ch, (path + "/" if path else "") + ch["name"])
    walk(n, "")
    return n


# ---------------------------------------------------------------- property and point panels

def editor_lis():
    rows = [("SetAngle_01", "Depth", "Input_Angle_01"), ("SetAngle_02", "Speed", "Input_Angle_02"),
            ("SetRotate", "Move type 0-6", "Rotate_direction"), ("SetFloat_1", "Decoy delay", "Input_Float_1"),
            ("SetFloat_2", "Decoy interval", "Input_Float_2"), ("SetFloat_3", "Load level", "Input_Float_3"),
            ("SetFloat_4", "Shield level", "Input_Float_4"), ("SetName", "Model", "Object_Name")]
    children = [label("title", "Object", rect((0.5, 1), pos=(0, -35), size=(520, 60)), 32),
                label("time", "", rect((0.5, 1), pos=(0, -35), size=(520, 60)), 26, color=GREY)]
    y = -100
    for group, caption, field in rows:
        extra = []
        if field == "Rotate_direction":
            extra.append(node("Rotate_time", [rect((1, 0.5), pos=(-10, 0), size=(1, 1)), image(FIELD),
                                              {"type": "InputField"}], active=False))
        children.append(node(group, [rect((0.5, 1), pos=(0, y), size=(540, 62))], [
            label("caption", caption, rect((0, 0.5), pos=(10, 0), size=(230, 56), pivot=(0, 0.5)), 26, "MiddleLeft"),
            input_field(field, "", rect((1, 0.5), pos=(-10, 0), size=(280, 56), pivot=(1, 0.5)), 28),
        ] + extra))
        y -= 68
    # The target toggle shows one of its two captions, "false" for -1 and "true" for 1.
    children.append(node("SetDirection_01", [rect((0.5, 1), pos=(0, y), size=(540, 62)), image(BUTTON), {"type": "Button"}], [
        label("false", "Not a counted target", stretch(), 28, color=GREY),
        node("true", [stretch(), text("Counted target (must break)", 28, color="#80F090")], active=False),
    ]))
    y -= 68
    children.append(node("LineWidth", [rect((0.5, 1), pos=(0, y), size=(540, 40)), image(FIELD), {"type": "Slider"}],
                         active=False))
    y -= 10
    for i, (n, c) in enumerate([("Centered", "Centre"), ("Mirroring", "Mirror"), ("Copy", "Copy"), ("DestroyLine", "Delete")]):
        colour = "#A04040" if n == "DestroyLine" else BUTTON
        children.append(button(n, c, rect((0, 1), pos=(12 + 135 * i + 62, y), size=(125, 62)), colour, 26))
    height = -y + 50
    # Why a typed value was refused (a shield level past its range): just above the panel, so
    # the rows keep their places.
    children.append(node("tx_refused", [rect((0.5, 1), pos=(0, 44), size=(540, 80)), image("#253142C0", False)],
                         [label("label", "", stretch(), 26, color="#FFB060")], active=False))
    return fix_paths(node("EditorLis", [rect((0, 0), (0, 0), size=(560, height), pivot=(0, 0)), image(PANEL)], children))


def point_panel():
    return fix_paths(node("PointEditPanel", [rect((1, 0), (1, 0), size=(460, 250), pivot=(1, 0)), image(PANEL)], [
        node("time", [rect((0.5, 1), pos=(0, -35), size=(440, 56)), dict(text("Track point", 28), font=CJK_FONT)]),
        label("caption", "Stop time (s)", rect((0, 1), pos=(20, -100), size=(200, 60), pivot=(0, 0.5)), 26, "MiddleLeft"),
        input_field("stopTime", "1", rect((1, 1), pos=(-20, -100), size=(200, 60), pivot=(1, 0.5))),
        button("LeftAdd", "+ Left", rect((0, 0), pos=(85, 50), size=(140, 70)), ADD, 26),
        button("RightAdd", "+ Right", rect((0, 0), pos=(230, 50), size=(140, 70)), ADD, 26),
        button("Destroy", "Delete", rect((0, 0), pos=(375, 50), size=(140, 70)), "#A04040", 26),
    ]))


def preview():
    return node("Edit_Preview", [stretch()], [
        button("Btn_EndPreview", "End preview", rect((1, 1), pos=(-20, -20), size=(300, 100), pivot=(1, 1)), "#A04040"),
    ])


def gizmo():
    return node("Editor_Fixation3D", [stretch(), {"type": "EditFixation3D", "Speed": 0.1}], [
        node("Move", [stretch(), image("#00000000")]),
        node("sp_move", [rect((0, 0), (0, 0), size=(90, 90)), image("#F2C14E50", False)], active=False),
        node("OpenEditorLis", [rect(size=(1, 1)), image("#00000000"), {"type": "Button"}], active=False),
    ])


# ---------------------------------------------------------------- editable objects

def editable(name, kind, path, model, colour):
    point = {
        "name": "TrackPoint", "active": False, "layer": PICK_LAYER,
        "components": [{"type": "MeshFilter", "mesh": "Sphere"}, {"type": "MeshRenderer", "material": {"color": colour}},
                       {"type": "SphereCollider", "radius": 0.6}],
        "children": [{"name": "tx_index", "transform": {"position": [0, 0, -0.7], "scale": [0.02, 0.02, 0.02]},
                      "components": [{"type": "Canvas", "renderMode": "WorldSpace"},
                                     {"type": "RectTransform", "sizeDelta": [100, 80]},
                                     {"type": "Text", "text": "0", "fontSize": 60, "alignment": "MiddleCenter",
                                      "color": "#FFFFFF", "raycastTarget": False}]}],
    }
    return {
        "name": name,
        "components": [{"type": kind, "ObjectPath": path, "ObjectName": model}],
        "children": [
            {"name": "Object", "layer": PICK_LAYER, "transform": {"position": [0, 0, 10]},
             "components": [{"type": "BoxCollider", "size": [2.2, 2.2, 0.6]}]},
            {"name": "Track", "components": [{"type": "LineRenderer", "startWidth": 0.06, "endWidth": 0.06, "loop": False,
                                              "startColor": colour, "endColor": colour}],
             "children": [point]},
        ],
    }


def shield_marker():
    # An outline, not a pane: a see-through square frame in front of the model, smaller than the
    # boss, so the model, its pieces and the track points around it stay in sight. Level 0 shows
    # one frame, level 1 and above a second, inner one.
    def frame(prefix, half, colour):
        bar = 0.08
        sides = [("T", [0, half, 0], [half * 2 + bar, bar, 0.04]), ("B", [0, -half, 0], [half * 2 + bar, bar, 0.04]),
                 ("L", [-half, 0, 0], [bar, half * 2, 0.04]), ("R", [half, 0, 0], [bar, half * 2, 0.04])]
        return [{"name": prefix + side, "transform": {"position": at, "scale": size},
                 "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                {"type": "MeshRenderer", "material": {"color": colour, "transparent": True, "unlit": True}}]}
                for side, at, size in sides]

    def look(name, frames):
        children = []
        for i, (half, colour) in enumerate(frames):
            children += frame(f"{name}_{i}", half, colour)
        return {"name": name, "active": False, "transform": {"position": [0, 0, -0.4]}, "children": children}
    outer, inner = (1.05, [0.45, 0.8, 1.0, 0.8]), (0.85, [0.3, 0.55, 1.0, 0.8])
    return {"name": "Edit_Shield",
            "components": [{"type": "EditShield", "p_shield_0": "p_shield_0", "p_shield_1": "p_shield_1"}],
            "children": [look("p_shield_0", [outer]), look("p_shield_1", [outer, inner])]}


def scene(is_hell):
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 3.25, -6], "rotation": [12, 0, 0]},
         "components": [{"type": "Camera", "clearFlags": "SolidColor", "backgroundColor": "#1E2A3A", "fieldOfView": 60}]},
        {"name": "Directional Light", "transform": {"rotation": [50, -30, 0]},
         "components": [{"type": "Light", "lightType": "Directional", "color": "#FFF4E0", "intensity": 1.0},
                        {"type": "RenderSettings", "ambientLight": "#505050"}]},
        {"name": "Canvas", "components": [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                                           "referenceResolution": [1080, 1920], "matchWidthOrHeight": 0.5}]},
        {"name": "EditScene", "components": [{"type": "EditScene", "isHell": is_hell}]},
    ]}


def main():
    ui = "UI/Prefabs/Edit/"
    write(ui + "Edit_MapLis.prefab.json",
          viewport_self(map_list("Edit_MapLis", "EditMapLis", "Campaign maps", True), "Scroll"))
    write(ui + "Edit_MapLis_Hell.prefab.json",
          viewport_self(map_list("Edit_MapLis_Hell", "EditHellMapLis", "Hell maps", False), "Scroll"))
    write(ui + "MapLis.prefab.json", viewport_self(play_test_list(), "Scroll"))
    write(ui + "Adaptive_W.prefab.json", adaptive())
    write(ui + "Edit_MapEditor.prefab.json", viewport_self(map_editor(), "SolidScroll"))
    write(ui + "EditorLis.prefab.json", editor_lis())
    write(ui + "PointEditPanel.prefab.json", point_panel())
    write(ui + "Editor_Fixation3D.prefab.json", gizmo())
    write(ui + "Edit_Preview.prefab.json", preview())
    ent = "Entities/Prefabs/Edit/"
    for name, kind, path, model, colour in [
            ("Edit_Target", "EditTarget", "target/base/", "target01", "#FF6060"),
            ("Edit_Boss", "EditBoss", "boss/", "boss01", "#FF3030"),
            ("Edit_GoldTarget", "EditGoldTarget", "gold/", "gold01", "#F2C230"),
            ("Edit_Obstacle", "EditObstacle", "brick/", "brick01", "#C08050"),
            ("Edit_Pitfall", "EditPitfall", "Pitfall/", "pitfall01", "#F2D000"),
            ("Edit_Unlock", "EditUnlock", "shield/", "unlockS", "#40E0A0")]:
        write(ent + name + ".prefab.json", editable(name, kind, path, model, colour))
    write(ent + "Edit_Shield.prefab.json", shield_marker())
    write("Scenes/EditScene.scene.json", scene(False))
    write("Scenes/EditHellScene.scene.json", scene(True))


if __name__ == "__main__":
    main()
