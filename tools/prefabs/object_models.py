#!/usr/bin/env python3
"""Writes the level-object templates, their breakable models, the coin and the cartridge under
assets/Entities/Prefabs/, and the small score, brick and ring-tip effects under assets/Effect/.
The guns, their bullets and hit effects come from tools/prefabs/gun_models.py.

  python3 tools/prefabs/object_models.py      (from the repository root)

The level objects' breakable models and the coin come from level_models.py; the golden pig,
the boss shields and their unlock pieces from pig_models.py. The per-gun target models point
at one shared model each. Layers: 12 bricks, 13 boss, 14 pitfalls (stop bullets), 15 gold
targets, 17 plain targets, 22 cartridges (they pass through one another).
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

    write("Bullets/cartridge", {
        "name": "cartridge",
        "layer": 22,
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
