"""The building blocks of the UI templates the generators write under assets/UI/: rect
transforms, images, texts, nodes, buttons, animation curves, and the writers of templates
(assets/UI/Prefabs/) and animations (assets/UI/Anim/).

Sizes are canvas units of the 1080 x 1920 reference.
"""
import json
import os

UI = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "UI")

WHITE = "#FFFFFF"
INK = "#1E2A3A"
SHADOW = [0, 0, 0, 0.35]


def rect(pos=(0, 0), size=(100, 100), anchor=(0.5, 0.5), pivot=None, stretch=False):
    r = {"type": "RectTransform"}
    if stretch:
        r.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]})
        return r
    r.update({"anchorMin": list(anchor), "anchorMax": list(anchor), "anchoredPosition": list(pos), "sizeDelta": list(size)})
    if pivot:
        r["pivot"] = list(pivot)
    return r


def image(sprite=None, color=None, raycast=False):
    c = {"type": "Image", "raycastTarget": raycast}
    if sprite:
        c["sprite"] = sprite
    if color is not None:
        c["color"] = color
    return c


def text(value="", size=40, color=WHITE, align="MiddleCenter", best_fit=True):
    c = {"type": "Text", "text": value, "fontSize": size, "alignment": align, "color": color, "raycastTarget": False}
    if best_fit:
        c.update({"bestFit": True, "minSize": max(14, size // 2), "maxSize": size})
    return c


def node(name, components, children=None, active=None, scale=None, rotation=None):
    n = {"name": name, "components": components}
    if active is not None:
        n["active"] = active
    if scale or rotation:
        n["transform"] = {}
        if scale:
            n["transform"]["scale"] = list(scale)
        if rotation:
            n["transform"]["rotation"] = list(rotation)
    if children:
        n["children"] = children
    return n


def label(name, pos, size, value="", font=40, color=WHITE, align="MiddleCenter", anchor=(0.5, 0.5)):
    return node(name, [rect(pos, size, anchor), text(value, font, color, align)])


def button(name, pos, size, sprite, anchor=(0.5, 0.5), children=None):
    return node(name, [rect(pos, size, anchor), image(sprite, raycast=True), {"type": "Button"}], children)


def write_prefab(name, root):
    with open(os.path.join(UI, "Prefabs", name + ".prefab.json"), "w", encoding="utf-8") as f:
        json.dump(root, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write_anim(name, doc):
    with open(os.path.join(UI, "Anim", name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def curve(path, prop, keys, interpolation=None):
    c = {"path": path, "property": prop, "keys": keys}
    if interpolation:
        c["interpolation"] = interpolation
    return c
