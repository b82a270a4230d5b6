#!/usr/bin/env python3
"""Writes the golden pig, the boss shields with their unlock pieces, and the effects that go
with them: the pig's hit and death bursts and the puff of smoke of fast legs and decoys. Shields and unlock pieces share one look (a sky-blue body in a
gold rim), so a player sees which pieces open which shield.

  python3 tools/prefabs/pig_models.py      (from the repository root)

Layers: shields and unlock pieces 14 (they stop bullets), the pig's collider 21. The pig's
animator "pig" (states "Idle", "collision", "Hit") keys the pig's parts, never the pig itself:
the game turns the pig to face where it flies.
"""
import json
import math
import os

import object_models as om

ANIM_ROOT = os.path.join(om.ROOT, "..", "..", "Animations", "Pig")

SKY = "#6CC8E8"
SKY_DEEP = "#3E9CC8"
RIM = "#F2C14E"
RIM_DEEP = "#C8962E"
PIG = "#F5C542"
PIG_LIGHT = "#FFE08A"
PIG_SNOUT = "#F0A860"


def part(name, mesh, position, scale, colour, rotation=None, emission=None):
    t = {"position": position, "scale": scale}
    if rotation:
        t["rotation"] = rotation
    material = {"color": colour}
    if emission:
        material["emission"] = emission
    return {"name": name, "transform": t,
            "components": [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "material": material}]}


def chunk(name, position, scale, colour, mesh="Sphere", see_through=False):
    node = part(name, mesh, position, scale, colour)
    if see_through:
        # The boss shows through its shield.
        node["components"][1]["material"] = {"color": colour + "A0", "transparent": True}
    node["components"] += [{"type": "BoxCollider"}, {"type": "Rigidbody", "isKinematic": True, "mass": 0.2},
                           {"type": "FracturedChunk"}]
    return node


def disc_chunks(radius, size, depth, z, body, rim, see_through=False):
    """A round badge of soft chunks: rings of the body colour inside a rim of gold beads."""
    chunks = [chunk("Chunk_0", [0, 0, z], [size, size, depth], body[0], see_through=see_through)]
    step = size * 0.8
    rings = max(1, math.ceil((radius - size * 0.5) / step))
    for ring_index in range(1, rings + 1):
        r = min(ring_index * step, radius - size * 0.45)
        count = 6 * ring_index
        for k in range(count):
            a = 2 * math.pi * k / count
            chunks.append(chunk(f"Chunk_{ring_index}_{k}", [round(r * math.cos(a), 4), round(r * math.sin(a), 4), z],
                                [size, size, depth], body[(ring_index + k) % 2], see_through=see_through))
    beads = max(12, int(2 * math.pi * radius / (size * 0.6)))
    for k in range(beads):
        a = 2 * math.pi * k / beads
        chunks.append(chunk(f"Rim_{k}", [round(radius * math.cos(a), 4), round(radius * math.sin(a), 4), z],
                            [size * 0.55, size * 0.55, depth * 1.2], rim[k % 2]))
    return chunks


def breakable_disc(name, radius, size, depth, z=0.0, sound="", see_through=False):
    return {
        "name": name,
        "layer": 14,
        "components": [
            {"type": "BoxCollider", "center": [0, 0, z], "size": [radius * 2 + size, radius * 2 + size, depth]},
            {"type": "FracturedObject"},
            # A hit anywhere on the disc frees every piece: it bursts whole.
            {"type": "BrokenControl", "SoundKey": sound, "ExplosionForce": 1, "ExplosionRadius": radius * 2.2},
        ],
        "children": disc_chunks(radius, size, depth, z, [SKY, SKY_DEEP], [RIM, RIM_DEEP], see_through),
    }


def keyhole(z, scale):
    """The gold lock mark of an unlock piece: a round head over a tapering foot."""
    return [
        part("Key_head", "Sphere", [0, 0.08 * scale, z], [0.16 * scale, 0.16 * scale, 0.06], RIM, emission="#402800"),
        part("Key_foot", "Cube", [0, -0.08 * scale, z], [0.09 * scale, 0.2 * scale, 0.06], RIM, emission="#402800"),
    ]


def shield_models():
    # The boss shields: the whole shield sits 0.6 in front of the boss it guards (the level
    # object template's "Object" child carries that offset), with the count of unlock pieces
    # left on its face.
    for name, radius, size in [("Shield_0", 1.9, 0.7), ("Shield_1", 2.1, 0.62)]:
        model = breakable_disc(name, radius, size, 0.16, see_through=True)
        counter = {
            "name": f"@{name} (single mesh)",
            "transform": {"position": [0, 0, -0.2]},
            "children": [{
                "name": "Number",
                "transform": {"scale": [0.012, 0.012, 0.012]},
                "components": [
                    {"type": "Canvas", "renderMode": "WorldSpace"},
                    {"type": "RectTransform", "sizeDelta": [160, 160]},
                    {"type": "Text", "text": "0", "fontSize": 120, "alignment": "MiddleCenter",
                     "color": "#FFF4D0", "raycastTarget": False},
                ],
            }],
        }
        if name == "Shield_1":
            # The stronger shield wears a second, inner ring of gold.
            for k in range(18):
                a = 2 * math.pi * k / 18
                model["children"].append(chunk(f"Band_{k}",
                                               [round(1.3 * math.cos(a), 4), round(1.3 * math.sin(a), 4), -0.05],
                                               [0.22, 0.22, 0.12], RIM))
        model["children"].append(counter)
        om.write("shield/" + name, model)

    piece = breakable_disc("unlockS", 0.45, 0.3, 0.2)
    piece["children"] += keyhole(-0.14, 1.0)
    om.write("shield/unlockS", piece)

    # The plain shield a target or pitfall may wear: a see-through sky-blue pane in a gold ring.
    for level in range(3):
        rings = [part("Pane", "Cylinder", [0, 0, 0], [2.4, 0.02, 2.4], [0.42, 0.78, 0.91, 0.35], rotation=[90, 0, 0])]
        beads = 20
        for ring_index in range(level + 1):
            r = 1.2 - 0.22 * ring_index
            for k in range(beads):
                a = 2 * math.pi * k / beads
                rings.append(part(f"Rim_{ring_index}_{k}", "Sphere",
                                  [round(r * math.cos(a), 4), round(r * math.sin(a), 4), 0], [0.16, 0.16, 0.08], RIM))
        om.write(f"shield/shield_{level}", {"name": f"shield_{level}", "children": rings})

    shield = om.level_object("Object_Shield", "ObjectShield")
    shield["components"].append({"type": "ShieldControl"})
    shield["children"][0]["transform"] = {"position": [0, 0, -0.6]}
    om.write("Object/Object_Shield", shield)
    om.write("Object/Object_Unlock", om.level_object("Object_Unlock", "ObjectUnlock"))


def write_anim(name, doc):
    os.makedirs(ANIM_ROOT, exist_ok=True)
    with open(os.path.join(ANIM_ROOT, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def pig_clips():
    flap = [[0, 0, 0, 0], [0.15, 0, 0, 35], [0.3, 0, 0, 0]]
    write_anim("Idle.anim", {"length": 0.3, "loop": True, "curves": [
        {"path": "Body/WingL", "property": "localEulerAngles", "interpolation": "smooth",
         "keys": [[t, x, y, z] for t, x, y, z in flap]},
        {"path": "Body/WingR", "property": "localEulerAngles", "interpolation": "smooth",
         "keys": [[t, x, y, -z] for t, x, y, z in flap]},
    ]})
    # A bounce off an edge: the body squashes and springs back.
    write_anim("Collision.anim", {"length": 0.25, "loop": False, "curves": [
        {"path": "Body", "property": "localScale", "interpolation": "smooth",
         "keys": [[0, 1, 1, 1], [0.08, 1.2, 0.8, 0.9], [0.25, 1, 1, 1]]},
    ]})
    # A hit: the body jolts and flashes bigger for a moment.
    write_anim("Hit.anim", {"length": 0.2, "loop": False, "curves": [
        {"path": "Body", "property": "localScale", "interpolation": "smooth",
         "keys": [[0, 1, 1, 1], [0.05, 1.25, 1.25, 1.25], [0.2, 1, 1, 1]]},
        {"path": "Body", "property": "localEulerAngles", "interpolation": "smooth",
         "keys": [[0, 0, 0, 0], [0.05, 0, 0, 15], [0.12, 0, 0, -10], [0.2, 0, 0, 0]]},
    ]})
    clip = "Animations/Pig/"
    write_anim("pig.controller", {
        "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": clip + "Idle.anim"},
                   {"name": "collision", "clip": clip + "Collision.anim"},
                   {"name": "Hit", "clip": clip + "Hit.anim"}],
        "transitions": [{"from": "collision", "to": "Idle", "hasExitTime": True, "exitTime": 1},
                        {"from": "Hit", "to": "Idle", "hasExitTime": True, "exitTime": 1}],
    })


def pig_model():
    """A round golden pig with white wings, facing +z (its snout) as it flies."""
    glow = "#3A2800"
    body = [
        part("Belly", "Sphere", [0, 0, 0], [1.1, 0.95, 1.35], PIG, emission=glow),
        part("Head", "Sphere", [0, 0.18, 0.62], [0.78, 0.72, 0.7], PIG, emission=glow),
        part("Snout", "Cylinder", [0, 0.1, 0.98], [0.34, 0.08, 0.26], PIG_SNOUT, rotation=[90, 0, 0]),
        part("NostrilL", "Sphere", [-0.07, 0.11, 1.03], [0.06, 0.08, 0.04], "#7A4020"),
        part("NostrilR", "Sphere", [0.07, 0.11, 1.03], [0.06, 0.08, 0.04], "#7A4020"),
        part("EyeL", "Sphere", [-0.2, 0.35, 0.9], [0.1, 0.12, 0.08], "#201810"),
        part("EyeR", "Sphere", [0.2, 0.35, 0.9], [0.1, 0.12, 0.08], "#201810"),
        part("EarL", "Sphere", [-0.26, 0.55, 0.55], [0.22, 0.3, 0.08], PIG_LIGHT, rotation=[0, 0, 25]),
        part("EarR", "Sphere", [0.26, 0.55, 0.55], [0.22, 0.3, 0.08], PIG_LIGHT, rotation=[0, 0, -25]),
        part("Tail", "Sphere", [0, 0.2, -0.7], [0.14, 0.14, 0.14], PIG_LIGHT),
    ]
    for name, x, z in [("LegFL", -0.28, 0.35), ("LegFR", 0.28, 0.35), ("LegBL", -0.28, -0.35), ("LegBR", 0.28, -0.35)]:
        body.append(part(name, "Capsule", [x, -0.45, z], [0.18, 0.16, 0.18], PIG_SNOUT))
    for name, side in [("WingL", -1), ("WingR", 1)]:
        body.append({"name": name, "transform": {"position": [0.45 * side, 0.3, 0.05]}, "children": [
            part("Feather", "Sphere", [0.32 * side, 0.05, 0], [0.7, 0.08, 0.42], "#FFFFFF", rotation=[0, 0, 12 * side]),
        ]})
    pig = {
        "name": "pig",
        "layer": 21,
        # Big enough to read and to hit at the pigs' 18 to 24 units from the camera.
        "transform": {"scale": [1.8, 1.8, 1.8]},
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [1.6, 1.3, 2.0], "center": [0, 0.05, 0.1]},
            {"type": "Animator", "controller": "Animations/Pig/pig.controller"},
        ],
        "children": [{"name": "Body", "children": body}],
    }
    om.write("Object/Object_Pig", {
        "name": "Object_Pig",
        "components": [{"type": "ObjectGoldenPig"}],
        "children": [{
            "name": "Object",
            "components": [{"type": "Rigidbody", "mass": 1, "useGravity": False, "drag": 0, "angularDrag": 0,
                            "constraints": 112}],
            "children": [pig],
        }],
    })


def burst(name, colour, count, speed, size, life, gravity=0.0, shape="Sphere"):
    return {"name": name, "components": [{
        "type": "ParticleSystem", "playOnAwake": True, "loop": False, "duration": 0.2,
        "startLifetime": life, "startSpeed": speed, "startSize": size, "startColor": colour,
        "gravityModifier": gravity, "rateOverTime": 0, "bursts": [{"time": 0, "count": count}],
        "maxParticles": count * 2, "simulationSpace": "World", "shape": {"type": shape, "radius": 0.2},
        "sizeOverLifetime": [1, 0.2],
    }]}


def effects():
    # The pig's death: a shower of gold and a flash of light; its hit: a few gold sparks.
    dd = burst("pig_goldDD", "#FFD34A", 40, [3, 7], [0.15, 0.3], [0.6, 1.2], gravity=0.6)
    dd["children"] = [burst("Flash", "#FFF6C8", 12, [1, 2], [0.5, 0.8], 0.3)]
    om.write_effect("pig/pig_goldDD", dd)
    om.write_effect("pig/pig_gold", burst("pig_gold", "#FFD34A", 12, [2, 4], [0.1, 0.18], [0.3, 0.6], gravity=0.4))
    # The puff where a fast object or a decoy vanishes and shows again: soft grey smoke.
    puff = burst("Substitute", "#E8ECF0", 18, [0.8, 1.6], [0.5, 0.9], [0.4, 0.7])
    puff["components"][0]["colorOverLifetime"] = ["#FFFFFFD0", "#FFFFFF00"]
    om.write_effect("Object/Substitute", puff)


def main():
    shield_models()
    pig_clips()
    pig_model()
    effects()


if __name__ == "__main__":
    main()
