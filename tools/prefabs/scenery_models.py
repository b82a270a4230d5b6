#!/usr/bin/env python3
"""Writes the six sceneries, assets/Entities/Prefabs/Map/map_0 .. map_5, with their props'
meshes under assets/Models/Scenery/ (our own shapes, see obj_mesh.py).

  python3 tools/prefabs/scenery_models.py      (from the repository root)

  0 meadow   1 desert   2 old town   3 snow   4 fairground (Bounty)   5 volcano (Hell)

What the game looks up stays: "Ground" (layer 11, the collider coins land on and bullets stop
at), "Backdrop" (layer 8, what the aim ray meets), "TranPoint" with the camera stations, and
"FX_Rain" switched off (every scenery but 4). The sky, fog and light colours of each scenery
are GameSetting's BackGroudColor, FogColor and LightColor at its index, written from SKIES, and
the carnival's are its PigModel colours, from CARNIVAL_SKY.

Props keep out of play: the camera stands 6.5 units behind a station and, in the sceneries
that turn the rig, may face along +X or -X as well as +Z; the targets stand up to 15 units in
front of it. So nothing stands within CLEAR units of the line through the stations, and the
sceneries read through their ground, their sky and the props beyond that line.
"""
import json
import math
import os
import random

import obj_mesh

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
ROOT = os.path.join(ASSETS, "Entities", "Prefabs", "Map")

# Per scenery: the sky (the camera's clear colour), the haze the distance fades into, the sun.
SKIES = [("#8FC7F2", "#CCE3F2", "#FFF7E6"), ("#A9D2F0", "#F2DDB8", "#FFF2D9"), ("#A7C6E4", "#D6DEE6", "#FFF9F0"),
         ("#B9D3EC", "#E8EFF6", "#F2F6FF"), ("#7FB2D0", "#BCD8EA", "#EEF4FF"), ("#3A1426", "#6A2A48", "#FFD8C0")]
# Bounty's carnival: the fairground's sky, haze and sun are tweened to these (GameSetting's
# PigModelBackGroudColor, PigModelFogColor and PigModelLightColor), far enough from scenery 4's
# own that the whole view turns at a glance.
CARNIVAL_SKY = ("#FF9E1F", "#FFB233", "#FFC04D")
MODELS = "Models/Scenery/"
STATIONS = [0, 6, 12, 18, 24]  # z of the camera stations
# How far the ground lies below the stations. The golden pigs fly in the lower part of a
# rectangle of the view 18 to 24 units ahead, down to 4 units below the stations with
# the camera's downward tilt: the ground lies under all of it, so no pig ever dips into it.
GROUND_Y = -6.5
CLEAR = 18.0                     # nothing nearer to the stations' line than this


PLAY_X, PLAY_Z = 6.0, (5.0, 16.0)  # where objects stand, from a station, facing its way


def clear_of_play(x, z, radius):
    dz = max(STATIONS[0] - z, 0, z - STATIONS[-1])
    return math.hypot(x, dz) >= CLEAR + radius


def off_the_field(x, z):
    """Not on the ground under any object, whichever way the camera faces (+Z, +X or -X)."""
    for s in STATIONS:
        for fx, fz in ((x, z - s), (z - s, -x), (s - z, x)):  # the point in the station's own frame
            if abs(fx) < PLAY_X and PLAY_Z[0] < fz < PLAY_Z[1]:
                return False
    return True


def part(name, mesh, colour, position, scale=(1, 1, 1), rotation=(0, 0, 0), smooth=0.0, glow=None):
    mat = {"color": colour}
    if smooth:
        mat["smoothness"] = smooth
    if glow:
        mat["emission"] = glow
    return {
        "name": name,
        "transform": {"position": [round(v, 3) for v in position], "rotation": list(rotation),
                      "scale": [round(v, 3) for v in scale]},
        "components": [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "material": mat}],
    }


def group(name, x, z, parts, turn=0):
    return {"name": name, "transform": {"position": [round(x, 3), 0, round(z, 3)], "rotation": [0, turn, 0]},
            "children": parts}


# ---- shared prop meshes ------------------------------------------------------------------------

def write_meshes():
    cone = obj_mesh.Mesh()
    cone.lathe([(0.5, 0), (0, 1)])
    obj_mesh.write(MODELS + "cone", cone)
    frustum = obj_mesh.Mesh()  # a volcano or a mesa with a flat top
    frustum.lathe([(0.5, 0), (0.22, 1)], segments=28)
    obj_mesh.write(MODELS + "frustum", frustum)
    roof = obj_mesh.Mesh()  # a gable roof 1 wide, 1 deep, 0.5 high
    roof.prism([(-0.5, 0), (0.5, 0), (0, 0.5)], -0.5, 0.5)
    obj_mesh.write(MODELS + "roof", roof)
    for parity in (0, 1):
        obj_mesh.write(MODELS + f"tiles_{parity}", tiles(parity))


CONE, FRUSTUM, ROOF = MODELS + "cone", MODELS + "frustum", MODELS + "roof"
TILE, TILES_X, TILES_Z = 5.0, (-40, 40), (-25, 75)


def tiles(parity):
    """Every other square of a checkerboard on the ground around the play line: two of them in
    two shades give the ground its distance."""
    m = obj_mesh.Mesh()
    for i in range(int((TILES_X[1] - TILES_X[0]) / TILE)):
        for j in range(int((TILES_Z[1] - TILES_Z[0]) / TILE)):
            if (i + j) % 2 != parity:
                continue
            x0, z0 = TILES_X[0] + i * TILE, TILES_Z[0] + j * TILE
            m.quad((x0, 0, z0), (x0, 0, z0 + TILE), (x0 + TILE, 0, z0 + TILE), (x0 + TILE, 0, z0), (0, 1, 0))
    return m


# ---- props ---------------------------------------------------------------------------------------

def tree(rng, x, z, s):
    greens = ["#4E9A3A", "#5DAA44", "#3F8A35"]
    parts = [part("Trunk", "Cylinder", "#7A5334", (0, 1.0 * s, 0), (0.35 * s, 1.0 * s, 0.35 * s))]
    for i, (dx, dy, r) in enumerate([(0, 2.6, 1.5), (-0.6, 2.1, 1.1), (0.7, 2.2, 1.0)]):
        parts.append(part(f"Leaves_{i}", "Sphere", rng.choice(greens), (dx * s, dy * s, 0), (r * 2 * s,) * 3, smooth=0.1))
    return group("Tree", x, z, parts, rng.uniform(0, 360))


def pine(rng, x, z, s, snow=False):
    green = "#2F6B45" if not snow else "#2C5E47"
    parts = [part("Trunk", "Cylinder", "#6B4A2E", (0, 0.5 * s, 0), (0.3 * s, 0.5 * s, 0.3 * s))]
    for i, (y, w, h) in enumerate([(0.8, 2.4, 2.0), (1.9, 1.9, 1.8), (2.9, 1.3, 1.6)]):
        parts.append(part(f"Boughs_{i}", CONE, green, (0, y * s, 0), (w * s, h * s, w * s)))
        if snow:
            parts.append(part(f"Snow_{i}", CONE, "#F4F8FB", (0, (y + h * 0.55) * s, 0), (w * 0.45 * s, h * 0.45 * s, w * 0.45 * s)))
    return group("Pine", x, z, parts, rng.uniform(0, 360))


def hill(name, x, z, w, h, colour):
    return group(name, x, z, [part("Hill", "Sphere", colour, (0, 0, 0), (w, h * 2, w * 0.8))])


def rock(rng, x, z, s, colour):
    return group("Rock", x, z, [part("Stone", "Sphere", colour, (0, 0.3 * s, 0), (1.6 * s, 1.0 * s, 1.3 * s), smooth=0.15)],
                 rng.uniform(0, 360))


def cactus(rng, x, z, s):
    g = "#4F8F3A"
    parts = [part("Stem", "Capsule", g, (0, 1.6 * s, 0), (0.6 * s, 1.6 * s, 0.6 * s)),
             part("ArmL", "Capsule", g, (-0.55 * s, 1.9 * s, 0), (0.4 * s, 0.55 * s, 0.4 * s)),
             part("ArmR", "Capsule", g, (0.55 * s, 2.4 * s, 0), (0.4 * s, 0.5 * s, 0.4 * s)),
             part("JoinL", "Capsule", g, (-0.3 * s, 1.45 * s, 0), (0.36 * s, 0.3 * s, 0.36 * s), rotation=(0, 0, 90)),
             part("JoinR", "Capsule", g, (0.3 * s, 1.95 * s, 0), (0.36 * s, 0.3 * s, 0.36 * s), rotation=(0, 0, 90))]
    return group("Cactus", x, z, parts, rng.uniform(0, 360))


def mesa(x, z, w, h, colour, top):
    return group("Mesa", x, z, [part("Rock", FRUSTUM, colour, (0, 0, 0), (w, h, w * 0.7)),
                                part("Top", FRUSTUM, top, (0, h * 0.97, 0), (w * 0.46, h * 0.06, w * 0.33))])


def house(rng, x, z, s, turn):
    walls = rng.choice(["#E8D8B8", "#F0E6D0", "#D9C4A0", "#E6CFC0"])
    roofs = rng.choice(["#B5483A", "#8E3B30", "#5D6F8A"])
    w, d, h = 3.2 * s, 3.0 * s, 2.6 * s
    parts = [part("Walls", "Cube", walls, (0, h / 2, 0), (w, h, d)),
             part("Roof", ROOF, roofs, (0, h, 0), (w * 1.12, w * 0.9, d * 1.1)),
             part("Door", "Cube", "#6B4A2E", (0, 0.6 * s, -d / 2 - 0.01), (0.6 * s, 1.2 * s, 0.05)),
             part("Window", "Cube", "#8FB4D8", (0.9 * s, 1.6 * s, -d / 2 - 0.01), (0.6 * s, 0.5 * s, 0.05), smooth=0.6)]
    return group("House", x, z, parts, turn)


def tower(x, z):
    return group("Tower", x, z, [part("Body", "Cube", "#CDBB98", (0, 5, 0), (3, 10, 3)),
                                 part("Clock", "Cylinder", "#F4EEDC", (0, 8, -1.52), (1.4, 0.02, 1.4), rotation=(90, 0, 0)),
                                 part("Spire", CONE, "#5D6F8A", (0, 10, 0), (3.6, 4, 3.6))])


def tent(rng, x, z, s, colour):
    return group("Tent", x, z, [
        part("Body", "Cylinder", "#F6F1E4", (0, 1.2 * s, 0), (4 * s, 1.2 * s, 4 * s)),
        part("Band", "Cylinder", colour, (0, 2.2 * s, 0), (4.05 * s, 0.2 * s, 4.05 * s)),
        part("Roof", CONE, colour, (0, 2.4 * s, 0), (4.6 * s, 2.4 * s, 4.6 * s)),
        part("Flag", "Cube", "#FFD21F", (0.35 * s, 5.1 * s, 0), (0.7 * s, 0.4 * s, 0.05)),
        part("Pole", "Cylinder", "#6B4A2E", (0, 4.9 * s, 0), (0.06, 0.5 * s, 0.06))], rng.uniform(0, 360))


def balloon(x, y, z, colour):
    return group("Balloon", x, z, [part("Ball", "Sphere", colour, (0, y, 0), (1.2, 1.5, 1.2), smooth=0.6),
                                   part("String", "Cylinder", "#EEEEEE", (0, y - 1.6, 0), (0.03, 0.9, 0.03))])


def volcano(x, z, w, h):
    return group("Volcano", x, z, [part("Cone", FRUSTUM, "#3A1A17", (0, 0, 0), (w, h, w)),
                                   part("Lava", "Cylinder", "#FF6A1A", (0, h, 0), (w * 0.2, 0.05, w * 0.2), glow="#FF4A00")])


def lava_pool(x, z, r):
    return group("Lava", x, z, [part("Pool", "Cylinder", "#FF7A22", (0, 0.02, 0), (r * 2, 0.02, r * 1.4), glow="#C83A00")])


# ---- layout ------------------------------------------------------------------------------------

def scatter(rng, count, make, radius, near=(CLEAR, 45), far_z=(48, 80)):
    """Props on both sides of the play line and across the far end, none in play."""
    out = []
    tries = 0
    while len(out) < count and tries < count * 50:
        tries += 1
        if rng.random() < 0.7:
            x = rng.choice([-1, 1]) * rng.uniform(*near)
            z = rng.uniform(-40, 70)
        else:
            x = rng.uniform(-45, 45)
            z = rng.uniform(*far_z)
        if clear_of_play(x, z, radius):
            out.append(make(x, z))
    return out


def ground(colour, shade):
    """Wide and long enough to reach the fog whichever way the camera faces, checkered in two
    shades near the play line; the collider stays the 80 x 80 field around the stations.
    Colours are chosen darker than they show: the sun and the sky's ambient light the flat
    ground by about a third more than upright faces."""
    return {
        "name": "Ground",
        "layer": 11,
        "transform": {"position": [0, GROUND_Y, 10]},
        "components": [{"type": "BoxCollider", "center": [0, -0.05, 0], "size": [80, 0.1, 80]}],
        "children": [part("Far", "Plane", colour, (0, 0, 0), (30, 1, 30)),
                     part("Tiles", MODELS + "tiles_0", colour, (0, 0.006, -10)),
                     part("TilesShade", MODELS + "tiles_1", shade, (0, 0.006, -10))],
    }


def lowlife(rng, count, make, area=(-40, 40, -20, 70)):
    """Small things on the ground (half a unit high at most) off the field: a line of sight
    only comes that low where it reaches an object standing on the field."""
    out = []
    while len(out) < count:
        x, z = rng.uniform(area[0], area[1]), rng.uniform(area[2], area[3])
        if off_the_field(x, z):
            out.append(make(x, z))
    return out


def flower(rng, x, z):
    colour = rng.choice(["#FFFFFF", "#FFE14D", "#FF8FB8", "#B58CFF"])
    return group("Flower", x, z, [part("Stem", "Cylinder", "#4E8C34", (0, 0.16, 0), (0.04, 0.16, 0.04)),
                                  part("Bloom", "Sphere", colour, (0, 0.36, 0), (0.24, 0.14, 0.24))])


def tuft(rng, x, z, colour):
    return group("Tuft", x, z, [part(f"Blade_{i}", CONE, colour, (dx, 0, dz), (0.24, 0.45, 0.24))
                                for i, (dx, dz) in enumerate([(0, 0), (0.12, 0.05), (-0.1, 0.08)])], rng.uniform(0, 360))


def pebble(rng, x, z, colour, size=0.5):
    s = rng.uniform(0.6, 1.4) * size
    return group("Pebble", x, z, [part("Stone", "Sphere", colour, (0, 0.1 * s, 0), (s * 1.3, s * 0.7, s))],
                 rng.uniform(0, 360))


def rain():
    """Streaks falling a little aslant over the whole play line, every station and facing."""
    return {
        "name": "FX_Rain",
        "active": False,
        "transform": {"position": [0, 16, 12], "rotation": [83, 90, 0]},
        "components": [{
            "type": "ParticleSystem", "loop": True, "duration": 1, "startLifetime": 0.9, "startSpeed": [20, 24],
            "startSize": 0.07, "lengthScale": 14, "startColor": "#E6EEF8D0", "rateOverTime": 2200,
            "maxParticles": 2200, "simulationSpace": "World", "shape": {"type": "Cone", "radius": 26, "angle": 0}}],
    }


def scenery(index, ground_colours, props, with_rain=True):
    children = [
        ground(*ground_colours),
        {"name": "Backdrop", "layer": 8, "transform": {"position": [0, 15, 60]},
         "components": [{"type": "BoxCollider", "size": [200, 60, 1]}]},
        {"name": "Props", "transform": {"position": [0, GROUND_Y, 0]},
         "children": [dict(p, name=f"{p['name']}_{i}") for i, p in enumerate(props)]},
        {"name": "TranPoint", "children": [{"name": f"Point_{i}", "transform": {"position": [0, 0, z]}}
                                           for i, z in enumerate(STATIONS)]},
    ]
    if with_rain:
        children.append(rain())
    return {"name": f"map_{index}", "children": children}


def meadow(rng):
    props = scatter(rng, 34, lambda x, z: tree(rng, x, z, rng.uniform(1.0, 1.6)), 2.5)
    props += [hill(f"Hill", x, z, w, h, c) for x, z, w, h, c in
              [(-60, 95, 70, 9, "#6FAE5A"), (10, 110, 90, 12, "#78B862"), (70, 95, 70, 8, "#6FAE5A"),
               (-95, 20, 60, 8, "#74B45E"), (95, 30, 60, 9, "#74B45E")]]
    props += lowlife(rng, 40, lambda x, z: flower(rng, x, z))
    props += lowlife(rng, 30, lambda x, z: tuft(rng, x, z, "#4F8E36"))
    return scenery(0, ("#5E9444", "#578B3F"), props)


def desert(rng):
    props = scatter(rng, 18, lambda x, z: cactus(rng, x, z, rng.uniform(0.9, 1.4)), 1.5)
    props += scatter(rng, 10, lambda x, z: rock(rng, x, z, rng.uniform(1.0, 2.2), "#C48A5A"), 2.0)
    props += [mesa(x, z, w, h, "#C8714A", "#A85A3A") for x, z, w, h in
              [(-75, 120, 34, 13), (35, 135, 44, 15), (95, 110, 28, 10), (-125, 50, 30, 11), (125, 25, 34, 13)]]
    props += lowlife(rng, 40, lambda x, z: pebble(rng, x, z, "#A87A52"))
    props += lowlife(rng, 20, lambda x, z: tuft(rng, x, z, "#9A8A48"))
    return scenery(1, ("#C9A26A", "#C19A62"), props)


def town(rng):
    props = []
    for side in (-1, 1):
        for i, z in enumerate(range(-30, 75, 9)):
            x = side * (CLEAR + 3 + rng.uniform(0, 3))
            props.append(house(rng, x, z, rng.uniform(0.9, 1.2), -90 if side < 0 else 90))
    props += [house(rng, x, rng.uniform(50, 58), 1.2, 0) for x in range(-32, 33, 8)]
    props.append(tower(-6, 66))
    props += lowlife(rng, 30, lambda x, z: pebble(rng, x, z, "#8C8A86", 0.3))
    return scenery(2, ("#8E8A82", "#85817A"), props)


def snow(rng):
    props = scatter(rng, 34, lambda x, z: pine(rng, x, z, rng.uniform(1.0, 1.7), snow=True), 2.0)
    props += [hill("Drift", x, z, w, h, "#E6EEF5") for x, z, w, h in
              [(-60, 95, 80, 12), (20, 115, 90, 16), (80, 90, 60, 10), (-95, 25, 60, 9), (95, 40, 60, 10)]]
    props += lowlife(rng, 30, lambda x, z: pebble(rng, x, z, "#C9D6E2", 0.6))
    return scenery(3, ("#A9B5C2", "#A1ADBA"), props)


def fairground(rng):
    """Bounty's shooting gallery under a big top: a curtain across the far end with a gold
    fringe, bunting and a string of lamps, a board floor far below the line of sight, striped
    poles at the sides and the counter's edge at the foot of the view. Bounty's objects cross
    the middle of the view 25 to 45 units away, where the other sceneries have their ground;
    here nothing stands between them and the curtain, and the backdrop the aim meets covers the
    whole view."""
    floor_y, wall_z, top_y = -42.0, 62.0, 46.0
    colours = ["#D93A3A", "#2F6FDB", "#2E9E4F", "#FFD21F"]
    pleats = [part(f"Pleat_{i}", "Cube", "#246E6A" if i % 2 else "#1C5552", (x, (floor_y + top_y) / 2, 0),
                   (8.05, top_y - floor_y, 0.6)) for i, x in enumerate(range(-96, 97, 8))]
    fringe = [part(f"Fringe_{i}", "Cube", "#F2C14E" if i % 2 else "#D9A030", (x, top_y - 2, -0.5), (4.05, 2.4, 0.3),
                   smooth=0.6) for i, x in enumerate(range(-98, 99, 4))]
    bunting = [part(f"Flag_{i}", CONE, colours[i % 4], (x, top_y - 4.5, -1.0), (2.2, 3.0, 0.2), rotation=(180, 0, 0))
               for i, x in enumerate(range(-90, 91, 5))]
    lamps = [part(f"Lamp_{i}", "Sphere", "#FFF3C4", (x, top_y - 11 - 1.5 * math.cos(x / 9.0), -1.2), (0.9, 0.9, 0.9),
                  glow="#FFC040") for i, x in enumerate(range(-88, 89, 6))]
    curtain = group("Curtain", 0, wall_z, pleats + fringe + bunting + lamps)
    boards = [part(f"Board_{i}", "Cube", "#9A6A44" if i % 2 else "#8A5C3A", (x, -0.5, 0), (4.0, 1.0, 100))
              for i, x in enumerate(range(-100, 101, 4))]
    poles = []
    for i, (x, z) in enumerate([(-44, 40), (44, 40), (-56, 56), (56, 56)]):
        height = top_y - floor_y
        stripes = [part(f"Stripe_{k}", "Cylinder", colours[(i + k) % 4], (0, floor_y + 8 + 12 * k, 0), (1.55, 1.0, 1.55))
                   for k in range(7)]
        poles.append(group("Pole", x, z, [part("Post", "Cylinder", "#F6F1E4", (0, (floor_y + top_y) / 2, 0),
                                               (1.4, height / 2, 1.4))] + stripes))
    counter = group("Counter", 0, 0, [part("Top", "Cube", "#5A3424", (0, -0.3, -4.0), (30, 0.6, 4))])
    return {"name": "map_4", "children": [
        {"name": "Ground", "layer": 11, "transform": {"position": [0, floor_y, 20]},
         "components": [{"type": "BoxCollider", "center": [0, -0.05, 0], "size": [200, 0.1, 100]}],
         "children": boards},
        {"name": "Backdrop", "layer": 8, "transform": {"position": [0, -10, wall_z - 1]},
         "components": [{"type": "BoxCollider", "size": [240, 160, 1]}]},
        {"name": "Props", "children": [curtain, counter] + poles},
        {"name": "TranPoint", "children": [{"name": f"Point_{i}", "transform": {"position": [0, 0, z]}}
                                           for i, z in enumerate(STATIONS)]},
    ]}


def volcano_land(rng):
    props = scatter(rng, 16, lambda x, z: rock(rng, x, z, rng.uniform(1.2, 2.6), "#2C2228"), 2.5)
    props += lowlife(rng, 10, lambda x, z: lava_pool(x, z, rng.uniform(0.8, 2.0)))
    props += [volcano(x, z, w, h) for x, z, w, h in
              [(-50, 90, 50, 26), (30, 105, 60, 32), (85, 75, 40, 18), (-115, 30, 40, 20), (115, 10, 44, 22)]]
    props += lowlife(rng, 40, lambda x, z: pebble(rng, x, z, "#3A2C30"))
    return scenery(5, ("#3A2E34", "#342A30"), props)


def write_skies():
    """GameSetting's BackGroudColor, FogColor and LightColor, one entry per scenery, and the
    carnival's; the rest of the file is left as it is."""
    path = os.path.join(ASSETS, "GameSetting.json")
    with open(path, encoding="utf-8") as f:
        setting = json.load(f)
    rgba = lambda h: [round(int(h[i:i + 2], 16) / 255, 3) for i in (1, 3, 5)] + [1]
    for key, pig, k in (("BackGroudColor", "PigModelBackGroudColor", 0), ("FogColor", "PigModelFogColor", 1),
                        ("LightColor", "PigModelLightColor", 2)):
        setting[key] = [rgba(sky[k]) for sky in SKIES]
        setting[pig] = rgba(CARNIVAL_SKY[k])
    with open(path, "w", encoding="utf-8") as f:
        f.write(json.dumps(setting, indent=2, ensure_ascii=False) + "\n")


def main():
    write_meshes()
    write_skies()
    makers = [meadow, desert, town, snow, fairground, volcano_land]
    for i, make in enumerate(makers):
        node = make(random.Random(1000 + i))
        with open(os.path.join(ROOT, f"map_{i}.prefab.json"), "w", encoding="utf-8") as f:
            json.dump(node, f, indent=1)
            f.write("\n")


if __name__ == "__main__":
    main()
