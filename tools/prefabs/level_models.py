"""The breakable models of the level objects and the thrown coin, for tools/prefabs/object_models.py.

Every model keeps the intact collider the maps and the aiming were laid out with (its size is
the first number of each block below); what changes is what the chunks look like:

  target01, target02   round targets of four rings; the rings break as ring pieces
  gold01               a target of gold rings with a star
  boss01               a crowned brute with a target on its chest; every chunk sits under its
                       child "boss01", which a decoy track (objname "boss01S") copies to its
                       points, so that child keeps its name
  Pitfall/pitfall01    a black bomb with a lit fuse and a hazard band: do not hit
  brick/brick01        a brick wall in running bond over mortar, intact and cracked
  gold/PopupGold       a coin with a star on both faces
  target/targetS_GUN, boss/boss01S, gold/goldS, Pitfall/pitfallS
                       the objects that cross the screen in Bounty mode: the map's own looks

Curved pieces are OBJ meshes under assets/Models/Level/ (see obj_mesh.py); the rest are
primitives. Each model casts a soft ground shadow (BlobShadow). The ring that a hit scores is
measured from the model's centre (GameSetting One_Ring 0.3, Two_Ring 0.8), so every ring
target has its bullseye at the centre with radius 0.3.
"""
import math

import obj_mesh

MODELS = "Models/Level/"
GAP = 0.014  # between ring pieces: the back plate shows through as a thin dark line


def euler(ex, ey, ez, v):
    """The engine's Euler rotation (Z, then X, then Y; degrees) applied to a point."""
    x, y, z = v
    a = math.radians(ez)
    x, y = x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)
    a = math.radians(ex)
    y, z = y * math.cos(a) - z * math.sin(a), y * math.sin(a) + z * math.cos(a)
    a = math.radians(ey)
    x, z = x * math.cos(a) + z * math.sin(a), -x * math.sin(a) + z * math.cos(a)
    return [round(x, 4), round(y, 4), round(z, 4)]


def material(colour, smooth=0.0, glow=None):
    m = {"color": colour}
    if smooth:
        m["smoothness"] = smooth
    if glow:
        m["emission"] = glow
    return m


# Local box of the primitives, for the chunks' colliders.
PRIMITIVE_BOX = {"Cube": [1, 1, 1], "Sphere": [1, 1, 1], "Cylinder": [1, 2, 1], "Capsule": [1, 2, 1]}


def chunk(name, mesh, mat, position, rotation=(0, 0, 0), scale=(1, 1, 1), box=None, children=None):
    """One piece of a breakable model: drawn, and freed by a hit near it."""
    node = {
        "name": name,
        "transform": {"position": [round(v, 4) for v in position], "rotation": list(rotation),
                      "scale": list(scale)},
        "components": [
            {"type": "MeshFilter", "mesh": mesh},
            {"type": "MeshRenderer", "material": mat},
            {"type": "BoxCollider", "size": [round(v, 4) for v in (box or PRIMITIVE_BOX[mesh])]},
            {"type": "Rigidbody", "isKinematic": True, "mass": 0.2},
            {"type": "FracturedChunk"},
        ],
    }
    if children:
        node["children"] = children
    return node


def mesh_chunks(name, path, mesh, mat, placements):
    """Chunks that share one OBJ piece, each at (rotation, extra offset); the piece is written once."""
    offset = mesh.centre()
    box = mesh.size()
    obj_mesh.write(MODELS + path, mesh)
    out = []
    for i, (rotation, shift) in enumerate(placements):
        at = euler(*rotation, offset)
        out.append(chunk(f"{name}_{i}", MODELS + path, mat, [at[k] + shift[k] for k in range(3)], rotation, box=box))
    return out


def rings(prefix, bands, counts, colours, front=-0.1, back=0.06, step=0.012, smooth=0.0, glow_centre=None):
    """Concentric rings as chunks: ring k runs from bands[k] to bands[k + 1] in counts[k] pieces,
    each ring standing a little prouder than the one around it; neighbouring rings' seams are
    staggered so the cracks do not line up."""
    out = []
    n = len(counts)
    for k in range(n):
        r0 = bands[k] + (GAP if k else 0)
        r1 = bands[k + 1] - GAP
        z0 = front - step * (n - 1 - k)
        span = 360 / counts[k]
        piece = obj_mesh.Mesh()
        if counts[k] == 1:
            piece.sector(r0, r1, 0, 360, z0, back)
        else:
            piece.sector(r0, r1, -span / 2 + math.degrees(GAP / r1), span / 2 - math.degrees(GAP / r1), z0, back)
        glow = glow_centre if k == 0 else None
        stagger = span / 2 if k % 2 else 0
        out += mesh_chunks(f"{prefix}{k + 1}", f"{prefix}ring{k + 1}", piece, material(colours[k], smooth, glow),
                           [((0, 0, stagger + i * span), (0, 0, 0)) for i in range(counts[k])])
    return out


def back_plate(prefix, radius, colour, z0=0.0, z1=0.1):
    plate = obj_mesh.Mesh()
    plate.sector(0, radius, 0, 360, z0, z1, steps=48)
    return mesh_chunks("Plate", prefix + "plate", plate, material(colour), [((0, 0, 0), (0, 0, 0))])


def model(name, layer, collider, chunks, radius=0.6, shadow=1.0):
    """A breakable model; `shadow` is the radius of its ground shadow, None for none."""
    components = [
        {"type": "BoxCollider", "size": collider},
        {"type": "FracturedObject"},
        {"type": "BrokenControl", "SoundKey": "", "ExplosionForce": 1, "ExplosionRadius": radius},
    ]
    if shadow:
        components.append({"type": "BlobShadow", "radius": shadow})
    return {"name": name, "layer": layer, "components": components, "children": chunks}


def ring_target(name, half, bands, counts, colours, rim):
    pieces = rings(name + "_", bands, counts, colours) + back_plate(name + "_", half, rim)
    # A hit anywhere on the face frees every piece, so a broken target shows nothing whole.
    return model(name, 17, [half * 2, half * 2, 0.2], pieces, radius=half * 2.2, shadow=half * 0.9)


def star_outline(outer, inner, points=5, turn=90):
    out = []
    for i in range(points * 2):
        a = math.radians(turn + i * 180 / points)
        r = outer if i % 2 == 0 else inner
        out.append((r * math.cos(a), r * math.sin(a)))
    return out


def gold_target():
    half = 1.05
    colours = ["#FFF0A0", "#F5B400", "#FFD84A", "#D08A00"]
    pieces = rings("gold01_", [0, 0.3, 0.6, 0.84, half - 0.04], [1, 5, 7, 9], colours, smooth=0.75,
                   glow_centre="#3A2A00")
    star = obj_mesh.Mesh()
    star.prism(star_outline(0.22, 0.09), -0.16, -0.12)
    pieces += mesh_chunks("Star", "gold01_star", star, material("#FFB000", 0.8, "#402800"), [((0, 0, 0), (0, 0, 0))])
    pieces += back_plate("gold01_", half, "#7A4A00")
    return model("gold01", 15, [half * 2, half * 2, 0.2], pieces, radius=half * 2.2, shadow=0.95)


def boss():
    purple, dark, gold, skin = "#7B35A8", "#2E1A47", "#F2C14E", "#F0B27A"
    p = [
        chunk("LegL", "Capsule", material(dark), (-0.36, -1.02, 0), scale=(0.42, 0.34, 0.42)),
        chunk("LegR", "Capsule", material(dark), (0.36, -1.02, 0), scale=(0.42, 0.34, 0.42)),
        chunk("BootL", "Sphere", material("#1B1030", 0.4), (-0.38, -1.28, -0.06), scale=(0.5, 0.24, 0.62)),
        chunk("BootR", "Sphere", material("#1B1030", 0.4), (0.38, -1.28, -0.06), scale=(0.5, 0.24, 0.62)),
        chunk("Belt", "Cube", material(gold, 0.7), (0, -0.6, 0), scale=(1.34, 0.18, 0.64)),
        chunk("Torso", "Cube", material(purple, 0.3), (0, 0.0, 0), scale=(1.4, 1.06, 0.6)),
        chunk("ShoulderL", "Sphere", material(purple, 0.5), (-0.86, 0.4, 0), scale=(0.62, 0.62, 0.62)),
        chunk("ShoulderR", "Sphere", material(purple, 0.5), (0.86, 0.4, 0), scale=(0.62, 0.62, 0.62)),
        chunk("ArmL", "Capsule", material(purple), (-1.02, -0.12, 0), (0, 0, -8), (0.36, 0.42, 0.36)),
        chunk("ArmR", "Capsule", material(purple), (1.02, -0.12, 0), (0, 0, 8), (0.36, 0.42, 0.36)),
        chunk("FistL", "Sphere", material(skin), (-1.1, -0.64, -0.04), scale=(0.44, 0.44, 0.44)),
        chunk("FistR", "Sphere", material(skin), (1.1, -0.64, -0.04), scale=(0.44, 0.44, 0.44)),
        chunk("Head", "Sphere", material(skin), (0, 0.84, 0), scale=(0.78, 0.74, 0.74)),
        chunk("Mask", "Cube", material("#1B1030"), (0, 0.88, -0.33), scale=(0.74, 0.16, 0.12)),
        chunk("EyeL", "Sphere", material("#FF4A3A", 0, "#C01000"), (-0.15, 0.88, -0.4), scale=(0.12, 0.1, 0.06)),
        chunk("EyeR", "Sphere", material("#FF4A3A", 0, "#C01000"), (0.15, 0.88, -0.4), scale=(0.12, 0.1, 0.06)),
        chunk("Mouth", "Cube", material("#5A1E1E"), (0, 0.66, -0.36), scale=(0.26, 0.05, 0.04)),
        chunk("Helmet", "Sphere", material(purple, 0.5), (0, 1.04, 0.02), scale=(0.84, 0.42, 0.8)),
    ]
    for i, (x, h) in enumerate([(-0.3, 0.2), (-0.15, 0.26), (0, 0.32), (0.15, 0.26), (0.3, 0.2)]):
        p.append(chunk(f"Crown_{i}", "Cube", material(gold, 0.8, "#2A1C00"), (x, 1.2 + h / 2 - 0.02, 0.0),
                       (0, 0, 45), (h * 0.55, h * 0.55, 0.1)))
    p.append(chunk("CrownBand", "Cube", material(gold, 0.8), (0, 1.2, 0), scale=(0.78, 0.1, 0.5)))
    p += rings("boss01_emblem", [0, 0.16, 0.3, 0.42], [1, 4, 6], ["#FFC928", "#E23B2E", "#F7F4EC"],
               front=-0.36, back=-0.3, step=0.01)
    # One hit breaks the boss: the radius reaches from a boot to the crown, so it comes apart whole.
    node = model("boss01", 13, [2.8, 2.8, 0.4], p, radius=2.9, shadow=1.2)
    # The look as one child; its collider is off here and on in the decoys copied from it.
    node["children"] = [{"name": "boss01", "components": [{"type": "BoxCollider", "size": [2.8, 2.8, 0.4], "enabled": False}],
                         "children": node["children"]}]
    return node


def bomb():
    r, cy = 0.72, -0.22
    p = []
    for half, (z0, z1) in (("Front", (-r, 0.0)), ("Back", (0.0, r))):
        wedge = obj_mesh.Mesh()
        wedge.wedge(r, 0, 45, z0, z1)
        p += mesh_chunks("Body" + half, "pitfall01_body" + half.lower(), wedge, material("#262A33", 0.65),
                         [((0, 0, 45 * i), (0, cy, 0)) for i in range(8)])
    band = obj_mesh.Mesh()
    band.sector(r - 0.03, r + 0.05, -11.25, 11.25, -0.12, 0.12)
    p += mesh_chunks("Band", "pitfall01_band", band, material("#FFD21F"),
                     [((90, 0, 22.5 * i), (0, cy, 0)) for i in range(0, 16, 2)])
    p += mesh_chunks("BandDark", "pitfall01_band", band, material("#3A3C44"),
                     [((90, 0, 22.5 * i), (0, cy, 0)) for i in range(1, 16, 2)])
    p.append(chunk("Cap", "Cylinder", material("#B08D57", 0.6), (0, cy + r + 0.02, 0), scale=(0.34, 0.07, 0.34)))
    p.append(chunk("Fuse", "Cylinder", material("#7A5C3A"), (0.09, cy + r + 0.17, 0), (0, 0, -28), (0.07, 0.14, 0.07)))
    spark = chunk("Spark", "Sphere", material("#FFC040", 0, "#FF7A00"), (0.2, cy + r + 0.33, 0), scale=(0.2, 0.2, 0.2),
                  children=[{"name": "Sparks", "components": [{
                      "type": "ParticleSystem", "loop": True, "startLifetime": [0.2, 0.4], "startSpeed": [0.6, 1.2],
                      "startSize": [0.2, 0.35], "startColor": "#FFD060", "rateOverTime": 18, "maxParticles": 16,
                      "shape": {"type": "Sphere", "radius": 0.2}, "sizeOverLifetime": [1, 0],
                      "colorOverLifetime": ["#FFFFFF", "#FF600000"]}]}])
    p.append(spark)
    return model("pitfall01", 14, [2.1, 2.1, 0.2], p, shadow=0.8)


def brick_stage(name, cracked):
    """One stage of the wall: four courses of bricks in running bond, proud of a mortar bed."""
    p = []
    w, h, course = 0.6, 0.4, 4
    mortar = material("#D9D2C2")
    for i, (x, y) in enumerate([(-0.6, 0.4), (0.6, 0.4), (-0.6, -0.4), (0.6, -0.4)]):
        p.append(chunk(f"Mortar_{i}", "Cube", mortar, (x, y, 0.04), scale=(1.18, 0.78, 0.4)))
    reds = ["#C65A3A", "#B54E33", "#D06A46", "#AE4A30"]
    missing = {(1, 2), (2, 1), (3, 3)} if cracked else set()
    n = 0
    for row in range(course):
        y = -0.8 + h * (row + 0.5)
        edges = [-1.2 + w * i for i in range(5)] if row % 2 == 0 else [-1.2, -0.9, -0.3, 0.3, 0.9, 1.2]
        for col, (x0, x1) in enumerate(zip(edges, edges[1:])):
            if (row, col) in missing:
                continue
            tilt = (0, 0, (-4 if (row + col) % 2 else 3)) if cracked and (row + col) % 3 == 0 else (0, 0, 0)
            colour = reds[(row * 3 + col) % 4] if not cracked else ["#8C3A26", "#7E321F", "#9A4630", "#70301E"][(row + col) % 4]
            p.append(chunk(f"Brick_{n}", "Cube", material(colour), ((x0 + x1) / 2, y, -0.02), tilt,
                           (x1 - x0 - 0.05, h - 0.05, 0.46)))
            n += 1
    # The wall casts the shadow, not each of its stages.
    return model(name, 12, [2.4, 1.6, 0.5], p, radius=1.0, shadow=None)


def brick_wall():
    stages = [brick_stage("Stage0", False), brick_stage("Stage1", True)]
    return {
        "name": "brick01",
        "layer": 12,
        "components": [{"type": "Obstacle", "PlaySound": "brick", "HitBreakForce": 2, "Lis_Models": ["Stage0", "Stage1"]},
                       {"type": "BlobShadow", "radius": 1.1}],
        "children": stages,
    }


def coin():
    """Faces toward the camera when it flies out; the collider keeps the coin's old size."""
    gold, rim, face = material("#F2B81E", 0.7), material("#C8870A", 0.6), material("#FFE07A", 0.8, "#2A1E00")
    body, edge, star = obj_mesh.Mesh(), obj_mesh.Mesh(), obj_mesh.Mesh()
    body.sector(0, 0.19, 0, 360, -0.035, 0.035, steps=32)
    edge.sector(0.17, 0.22, 0, 360, -0.05, 0.05, steps=32)
    star.prism(star_outline(0.13, 0.055), -0.05, 0.05)
    parts = []
    for name, mesh, mat in (("Body", body, gold), ("Rim", edge, rim), ("Star", star, face)):
        obj_mesh.write(MODELS + "coin_" + name.lower(), mesh)
        parts.append({"name": name, "components": [{"type": "MeshFilter", "mesh": MODELS + "coin_" + name.lower()},
                                                   {"type": "MeshRenderer", "material": mat}]})
    return {
        "name": "PopupGold",
        "layer": 4,
        "components": [
            {"type": "SphereCollider", "radius": 0.3},
            {"type": "Rigidbody", "mass": 0.1},
            {"type": "Gold", "LifeTime": 6},
        ],
        "children": parts,
    }


def write_level_models(write, gun_keys):
    targets = {
        "target01": ring_target("target01", 1.2, [0, 0.3, 0.8, 1.0, 1.16], [1, 6, 8, 10],
                                ["#FFC928", "#E23B2E", "#F7F4EC", "#E23B2E"], "#2B2F3A"),
        "target02": ring_target("target02", 0.9, [0, 0.3, 0.5, 0.7, 0.86], [1, 5, 6, 8],
                                ["#FFC928", "#2F6FDB", "#F7F4EC", "#2F6FDB"], "#1E2433"),
    }
    for name, node in targets.items():
        write("target/base/" + name, node)
        for key in gun_keys:
            write(f"target/{name}_{key}", {"template": "Entities/Prefabs/target/base/" + name, "name": f"{name}_{key}"})
    write("boss/boss01", boss())
    write("gold/gold01", gold_target())
    write("Pitfall/pitfall01", bomb())
    for key in gun_keys:
        write(f"target/targetS_{key}", {"template": "Entities/Prefabs/target/base/target01", "name": f"targetS_{key}"})
    write("boss/boss01S", {"template": "Entities/Prefabs/boss/boss01", "name": "boss01S"})
    write("gold/goldS", {"template": "Entities/Prefabs/gold/gold01", "name": "goldS"})
    write("Pitfall/pitfallS", {"template": "Entities/Prefabs/Pitfall/pitfall01", "name": "pitfallS"})
    write("brick/brick01", brick_wall())
    write("gold/PopupGold", coin())
