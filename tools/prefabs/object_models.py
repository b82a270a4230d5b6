#!/usr/bin/env python3
"""Writes the level-object templates, their breakable models and the coin under
assets/Entities/Prefabs/ with the guns and their bullets (one trail per charge grade), and the
small score, brick, hit and ring-tip effects under assets/Effect/.

  python3 tools/prefabs/object_models.py      (from the repository root)

The level objects' breakable models and the coin come from level_models.py; the golden pig,
the boss shields and their unlock pieces from pig_models.py. The per-gun target models point
at one shared model each. Layers: 12 bricks, 13 boss, 14 pitfalls (stop bullets), 15 gold
targets, 17 plain targets.
"""
import json
import os

import level_models

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "Entities", "Prefabs")


def write(path, node):
    full = os.path.join(ROOT, path + ".prefab.json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(node, f, indent=1, ensure_ascii=False)
        f.write("\n")


def write_effect(path, node):
    full = os.path.join(ROOT, "..", "..", "Effect", path + ".prefab.json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(node, f, indent=1, ensure_ascii=False)
        f.write("\n")


def chunk_grid(cols, rows, size, depth, colours, mesh="Cube"):
    chunks = []
    for r in range(rows):
        for c in range(cols):
            x = (c - (cols - 1) / 2) * size
            y = (r - (rows - 1) / 2) * size
            chunks.append({
                "name": f"Chunk_{r}_{c}",
                "transform": {"position": [x, y, 0], "scale": [size * 0.98, size * 0.98, depth]},
                "components": [
                    {"type": "MeshFilter", "mesh": mesh},
                    {"type": "MeshRenderer", "material": {"color": colours[(r + c) % len(colours)]}},
                    {"type": "BoxCollider"},
                    {"type": "Rigidbody", "isKinematic": True, "mass": 0.2},
                    {"type": "FracturedChunk"},
                ],
            })
    return chunks


def breakable(name, layer, cols, rows, size, depth, colours, sound="", radius=0.6):
    return {
        "name": name,
        "layer": layer,
        "components": [
            {"type": "BoxCollider", "size": [cols * size, rows * size, depth]},
            {"type": "FracturedObject"},
            {"type": "BrokenControl", "SoundKey": sound, "ExplosionForce": 1, "ExplosionRadius": radius},
        ],
        "children": chunk_grid(cols, rows, size, depth, colours),
    }


def level_object(name, kind):
    return {"name": name, "components": [{"type": kind}], "children": [{"name": "Object"}]}


def ring_tip_texts():
    """The string-table texts of the ring tips: ring 1 "@1018", ring 2 "@1017", rings 3-4 "@1016"."""
    table = os.path.join(ROOT, "..", "..", "Config", "StringTemplate.txt")
    with open(table, encoding="utf-8-sig") as f:
        rows = dict(l.split("%^%")[:2] for l in f.read().splitlines() if l.count("%^%") >= 1)
    return [(rows["@1018"], "#FFE040", 24), (rows["@1017"], "#60E0FF", 16), (rows["@1016"], "#FFFFFF", 10)]


def gun_keys():
    table = os.path.join(ROOT, "..", "..", "Config", "SkinTemplate.txt")
    with open(table, encoding="utf-8-sig") as f:
        return [l.split("%^%")[0] for l in f.read().splitlines() if l and not l.startswith("#")]


ANIM_ROOT = os.path.join(ROOT, "..", "..", "Animations", "Weapon")
# The game scene scales every gun model by 20, so gun parts are written in units of 1/20 of
# their size on screen times this factor (0.18: the gun shows 3.6 times its part sizes).
GUN_UNIT = 0.18


def gun_units(v):
    return [round(x * GUN_UNIT, 4) for x in v]


def write_anim(name, doc):
    os.makedirs(ANIM_ROOT, exist_ok=True)
    with open(os.path.join(ANIM_ROOT, name + ".json"), "w", encoding="utf-8") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def pose(keys, loop=False, length=None):
    """A clip of the gun's "Model" child: keys are [time, z offset, pitch]."""
    return {
        "length": length if length is not None else keys[-1][0],
        "loop": loop,
        "curves": [
            {"path": "Model", "property": "localPosition", "interpolation": "smooth",
             "keys": [[t, 0, 0, z] for t, z, _ in keys]},
            {"path": "Model", "property": "localEulerAngles", "interpolation": "smooth",
             "keys": [[t, -p, 0, 0] for t, _, p in keys]},
        ],
    }


def write_weapon_clips():
    write_anim("Idle.anim", pose([[0, 0, 0], [1, 0, 0]], loop=True))
    k = GUN_UNIT
    write_anim("Recoil.anim", pose([[0, 0, 0], [0.05, -0.12 * k, 12], [0.3, 0, 0]]))
    write_anim("Charge.anim", pose([[0, 0, 0], [0.2, -0.05 * k, 3], [1, -0.05 * k, 3]], loop=True))
    write_anim("AutoFire.anim", pose([[0, 0, 0], [0.02, -0.06 * k, 4], [0.05, 0, 0]], loop=True))


def write_weapon_controller(weapon):
    """States "force_"+gun (charge pose), gun (recoil) and the full-automatic loop on bool "IsFier"."""
    clip = "Animations/Weapon/"
    write_anim(weapon + ".controller", {
        "parameters": [{"name": "IsFier", "type": "bool", "default": False},
                       {"name": "WeaponKey", "type": "int", "default": 0}],
        "defaultState": "Idle",
        "states": [
            {"name": "Idle", "clip": clip + "Idle.anim"},
            {"name": weapon, "clip": clip + "Recoil.anim"},
            {"name": "force_" + weapon, "clip": clip + "Charge.anim"},
            {"name": "fire_" + weapon, "clip": clip + "AutoFire.anim"},
        ],
        "transitions": [
            {"from": weapon, "to": "Idle", "hasExitTime": True, "exitTime": 1},
            {"from": "Idle", "to": "fire_" + weapon, "conditions": [{"parameter": "IsFier", "mode": "If"}]},
            {"from": "fire_" + weapon, "to": "Idle", "conditions": [{"parameter": "IsFier", "mode": "IfNot"}]},
        ],
    })


def muzzle_effect(weapon, suffix, grade):
    god = suffix == "_god"
    fx = {"type": "ParticleSystem", "playOnAwake": False, "loop": god, "duration": 0.1,
          "startLifetime": 0.12, "startSpeed": 2, "startSize": 0.06 + 0.03 * min(grade, 2),
          "startColor": "#FFD060" if not god else "#FFF0A0", "maxParticles": 40}
    if god:
        fx["rateOverTime"] = 30
    else:
        fx["rateOverTime"] = 0
        fx["bursts"] = [{"time": 0, "count": 6 + 4 * grade}]
    return {"name": f"muzzle_{weapon}{suffix}", "components": [fx]}


def main():
    for name, kind in [("Object_Target", "ObjectTarget"), ("Object_Boss", "ObjectBoss"),
                       ("Object_GoldTarget", "ObjectGoldTarget"), ("Object_Obstacle", "ObjectObstacle"),
                       ("Object_Pitfall", "ObjectPitfall")]:
        write("Object/" + name, level_object(name, kind))

    level_models.write_level_models(write, gun_keys())
    for path, colour in [("score/+1", "#F2C230"), ("score/+2", "#FFE070"), ("bick/bick", "#B0603A")]:
        write_effect(path, {
            "name": path.split("/")[1],
            "transform": {"scale": [0.2, 0.2, 0.2]},
            "components": [
                {"type": "MeshFilter", "mesh": "Sphere"},
                {"type": "MeshRenderer", "material": {"color": colour}},
            ],
        })

    for text, colour, count in ring_tip_texts():
        write_effect("tips/" + text, {
            "name": text,
            "components": [{"type": "ParticleSystem", "playOnAwake": False, "loop": False, "duration": 0.2,
                            "startLifetime": 0.8, "startSpeed": 2.5, "startSize": 0.12, "startColor": colour,
                            "rateOverTime": 0, "bursts": [{"time": 0, "count": count}], "maxParticles": 40}],
        })

    guns = {"Pistol": "#505560", "Revolver": "#806040", "Rifle": "#405030", "Sniper": "#303840", "Minigun": "#707070"}
    write_weapon_clips()
    for weapon, colour in guns.items():
        write_weapon_controller(weapon)
        write("Weapon/" + weapon, {
            "name": weapon,
            "components": [{"type": "Animator", "controller": f"Animations/Weapon/{weapon}.controller"}],
            "children": [{"name": "Model", "children": [
                {"name": "Body", "transform": {"position": gun_units([0, -0.1, -0.2]), "scale": gun_units([0.15, 0.25, 0.5])},
                 "components": [{"type": "MeshFilter", "mesh": "Cube"},
                                {"type": "MeshRenderer", "material": {"color": colour}}]},
                {"name": "Barrel", "transform": {"position": gun_units([0, 0, 0.25]), "rotation": [90, 0, 0],
                                                 "scale": gun_units([0.06, 0.3, 0.06])},
                 "components": [{"type": "MeshFilter", "mesh": "Cylinder"},
                                {"type": "MeshRenderer", "material": {"color": "#202020"}}]},
                {"name": "muzzle", "transform": {"position": gun_units([0, 0, 0.55])},
                 "children": [muzzle_effect(weapon, suffix, grade) for grade, suffix in enumerate(["_0", "_1", "_2", "_god"])]},
            ]}],
        })
        write("Bullets/Bullet_" + weapon, {
            "name": "Bullet_" + weapon,
            "components": [
                {"type": "Rigidbody", "mass": 0.05, "useGravity": False},
                {"type": "Warhead"},
            ],
            "children": [
                {"name": "model", "transform": {"scale": [0.05, 0.05, 0.15]},
                 "components": [{"type": "MeshFilter", "mesh": "Capsule"},
                                {"type": "MeshRenderer", "material": {"color": "#E0B040"}}]},
            ] + [{"name": f"trajectory_{g}", "active": False,
                  "components": [{"type": "TrailRenderer", "time": 0.08 + 0.04 * g, "minVertexDistance": 0.1,
                                  "startWidth": 0.03 + 0.02 * g, "endWidth": 0,
                                  "startColor": "#FFE8A0C0", "endColor": "#FFE8A000"}]} for g in range(3)],
        })
        for grade, size in enumerate([0.15, 0.25, 0.35]):
            write_effect(f"hit/hit_{weapon}_{grade}", {
                "name": f"hit_{weapon}_{grade}",
                "transform": {"scale": [size, size, size]},
                "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                               {"type": "MeshRenderer", "material": {"color": "#FFD080"}}],
            })

    write("Bullets/cartridge", {
        "name": "cartridge",
        "transform": {"scale": [0.03, 0.06, 0.03]},
        "components": [
            {"type": "MeshFilter", "mesh": "Cylinder"},
            {"type": "MeshRenderer", "material": {"color": "#D8A838"}},
            {"type": "CapsuleCollider"},
            {"type": "Rigidbody", "mass": 0.01},
        ],
    })


if __name__ == "__main__":
    main()
