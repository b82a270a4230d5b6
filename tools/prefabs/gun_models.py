#!/usr/bin/env python3
"""Writes the guns: a model for every row of the gun table (assets/Config/SkinTemplate.txt) with
its animator controller and muzzle effects by charge grade, its hit effects, and the bullets of
the five kinds. (The guns' icons come from tools/lobbygen.py.)

  python3 tools/prefabs/gun_models.py      (from the repository root)

A gun's kind is its row's Index: 1 pistol, 2 shotgun, 3 rifle, 4 sniper, 5 automatic. The nine
guns of a kind, in table order, are its variants, each with its own shape and colours. Shapes
are side profiles (z forward, y up, in metres) extruded across x with bevelled rims (smooth
normals, written as OBJ meshes under assets/Models/Guns/), plus cylinders for barrels, scopes
and magazines.

The game scene scales a gun model by 20 under the gun's holder, which stands at the camera (the
tuning asset's WeaponPos_Start) and turns toward the aim point. Each model holds its grip at HOLD,
low and to the right of that line, so the gun keeps its place beside the crosshair while aiming.
"""
import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
import uigen  # noqa: E402  (colour parsing)

ASSETS = os.path.join(HERE, "..", "..", "assets")
PREFABS = os.path.join(ASSETS, "Entities", "Prefabs")
MODEL_SCALE = 20  # the game scene's scale of every gun model
# World units per metre of gun, by kind: short guns are drawn larger so each reads on screen.
KIND_SCALE = {1: 2.2, 2: 1.45, 3: 1.45, 4: 1.2, 5: 1.45}
KIND_NAME = {1: "Pistol", 2: "Shotgun", 3: "Rifle", 4: "Sniper", 5: "Auto"}
BULLET = {1: "Bullet_Pistol", 2: "Bullet_Shotgun", 3: "Bullet_Rifle", 4: "Bullet_Sniper", 5: "Bullet_Minigun"}
TRAIL = {1: "#FFE8A0", 2: "#FFC080", 3: "#FFF0B0", 4: "#C0F0FF", 5: "#FFD070"}
# Where the grip is held, in world units from the holder (which sits at the camera and turns
# toward the aim point): right, up, forward. The gun points a little in toward the crosshair.
HOLD = (0.3, -0.4, 2.5)
REST_YAW = -7
REST_PITCH = 1
REST_ROLL = -14  # canted, so its side shows and not only its back


# ---- geometry -------------------------------------------------------------------------------

def v_add(a, b):
    return tuple(x + y for x, y in zip(a, b))


def v_sub(a, b):
    return tuple(x - y for x, y in zip(a, b))


def v_scale(a, k):
    return tuple(x * k for x in a)


def v_norm(a):
    n = math.sqrt(sum(x * x for x in a))
    return tuple(x / n for x in a) if n > 1e-12 else a


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return sum(x * y for x, y in zip(a, b))


def area2(poly):
    return sum(p[0] * q[1] - q[0] * p[1] for p, q in zip(poly, poly[1:] + poly[:1]))


def ccw(poly):
    return poly if area2(poly) > 0 else list(reversed(poly))


def outward_normals(poly):
    """Per-vertex 2D normals of a counter-clockwise polygon: the mean of the two edge normals."""
    n = len(poly)
    edge = []
    for i in range(n):
        (z0, y0), (z1, y1) = poly[i], poly[(i + 1) % n]
        edge.append(v_norm((y1 - y0, -(z1 - z0))))
    return [v_norm(v_add(edge[i - 1], edge[i])) for i in range(n)], edge


def inset(poly, d):
    """Each vertex moved inward by d along its mitred normal."""
    normals, edge = outward_normals(poly)
    out = []
    for i, p in enumerate(poly):
        c = max(dot(normals[i], edge[i]), 0.4)
        out.append(v_sub(p, v_scale(normals[i], d / c)))
    return out


def triangulate(poly):
    """Ear clipping of a simple counter-clockwise polygon; triangles of vertex indexes."""
    idx = list(range(len(poly)))
    tris = []

    def inside(p, a, b, c):
        def side(u, v, w):
            return (v[0] - u[0]) * (w[1] - u[1]) - (v[1] - u[1]) * (w[0] - u[0])
        return side(a, b, p) >= 0 and side(b, c, p) >= 0 and side(c, a, p) >= 0

    guard = 0
    while len(idx) > 3 and guard < 10000:
        guard += 1
        for k in range(len(idx)):
            i0, i1, i2 = idx[k - 1], idx[k], idx[(k + 1) % len(idx)]
            a, b, c = poly[i0], poly[i1], poly[i2]
            if (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]) <= 1e-12:
                continue
            if any(inside(poly[j], a, b, c) for j in idx if j not in (i0, i1, i2)):
                continue
            tris.append((i0, i1, i2))
            idx.pop(k)
            break
        else:
            break
    if len(idx) == 3:
        tris.append(tuple(idx))
    return tris


class Mesh:
    def __init__(self):
        self.v, self.n, self.f = [], [], []

    def vertex(self, p, n):
        self.v.append(p)
        self.n.append(v_norm(n))
        return len(self.v) - 1

    def tri(self, a, b, c, outward):
        # Faces are kept counter-clockwise about their outward side, as OBJ files have them.
        pa, pb, pc = self.v[a], self.v[b], self.v[c]
        if dot(cross(v_sub(pb, pa), v_sub(pc, pa)), outward) < 0:
            b, c = c, b
        self.f.append((a, b, c))

    def quad(self, a, b, c, d, outward):
        self.tri(a, b, c, outward)
        self.tri(a, c, d, outward)

    def obj(self):
        # The engine reads OBJ files as right-handed and mirrors x: x is written mirrored here.
        lines = ["# gun part: tools/prefabs/gun_models.py"]
        lines += ["v %.5f %.5f %.5f" % (-x, y, z) for x, y, z in self.v]
        lines += ["vn %.4f %.4f %.4f" % (-x, y, z) for x, y, z in self.n]
        for a, b, c in self.f:
            # Mirroring x turns the winding; the faces are listed the other way round to match.
            lines.append("f %d//%d %d//%d %d//%d" % (a + 1, a + 1, c + 1, c + 1, b + 1, b + 1))
        return "\n".join(lines) + "\n"


def extrude(profile, x0, x1, bevel):
    """A side profile (z, y) extruded from x0 to x1, its rim bevelled by `bevel` on both sides."""
    poly = ccw(profile)
    bevel = min(bevel, (x1 - x0) * 0.45)
    normals, _ = outward_normals(poly)
    inner = inset(poly, bevel)
    m = Mesh()
    n = len(poly)
    rings = []
    for x, pts, side in ((x0, inner, -1), (x0 + bevel, poly, 0), (x1 - bevel, poly, 0), (x1, inner, 1)):
        ring = []
        for (z, y), (nz, ny) in zip(pts, normals):
            nrm = (0.0, ny, nz) if side == 0 else v_norm((side * 0.9, ny * 0.6, nz * 0.6))
            ring.append(m.vertex((x, y, z), nrm))
        rings.append(ring)
    for r0, r1 in zip(rings, rings[1:]):
        for i in range(n):
            j = (i + 1) % n
            out = v_norm(v_add(v_add(m.n[r0[i]], m.n[r0[j]]), v_add(m.n[r1[i]], m.n[r1[j]])))
            m.quad(r0[i], r0[j], r1[j], r1[i], out)
    for x, side in ((x0, -1), (x1, 1)):
        cap = [m.vertex((x, y, z), (side, 0, 0)) for z, y in inner]
        for a, b, c in triangulate(inner):
            m.tri(cap[a], cap[b], cap[c], (side, 0, 0))
    return m


def band(path, thickness):
    """A polygon of the given thickness around a polyline of (z, y) points."""
    left, right = [], []
    for i, p in enumerate(path):
        a = path[max(i - 1, 0)]
        b = path[min(i + 1, len(path) - 1)]
        d = v_norm(v_sub(b, a))
        nrm = (-d[1] * thickness / 2, d[0] * thickness / 2)
        left.append(v_add(p, nrm))
        right.append(v_sub(p, nrm))
    return left + list(reversed(right))


def rect(z0, y0, z1, y1, cut=0.0):
    """A rectangle in (z, y) with its corners cut by `cut`."""
    if cut <= 0:
        return [(z0, y0), (z1, y0), (z1, y1), (z0, y1)]
    return [(z0 + cut, y0), (z1 - cut, y0), (z1, y0 + cut), (z1, y1 - cut), (z1 - cut, y1), (z0 + cut, y1),
            (z0, y1 - cut), (z0, y0 + cut)]


# ---- parts ----------------------------------------------------------------------------------
# A part is drawn in one colour role of its gun's palette: body, accent, metal, dark, grip.

def prism(profile, width, role, x=0.0, bevel=0.004):
    return {"shape": "prism", "profile": profile, "x0": x - width / 2, "x1": x + width / 2, "role": role,
            "bevel": bevel}


def tube(z0, z1, y, radius, role, x=0.0):
    """A cylinder along z from z0 to z1."""
    return {"shape": "tube", "z0": z0, "z1": z1, "y": y, "x": x, "r": radius, "role": role}


def drum(z, y, radius, width, role, x=0.0):
    """A cylinder across x (drum magazines, wheels), centred at (x, y, z)."""
    return {"shape": "drum", "z": z, "y": y, "x": x, "r": radius, "w": width, "role": role}


def block(z0, y0, z1, y1, width, role, x=0.0):
    return {"shape": "block", "z0": z0, "z1": z1, "y0": y0, "y1": y1, "x": x, "w": width, "role": role}


def grip(z, y, length, slant, width, role):
    """A pistol grip hanging from (z, y), leaning back by `slant`."""
    return prism([(z - 0.018, y), (z + 0.022, y), (z + 0.016 - slant, y - length), (z - 0.026 - slant, y - length + 0.006)],
                 width, role, bevel=0.006)


def trigger_guard(z, y, width):
    return prism(band([(z - 0.004, y), (z - 0.004, y - 0.024), (z + 0.03, y - 0.026), (z + 0.042, y)], 0.006), width * 0.6,
                 "dark", bevel=0.002)


def scope(z0, z1, y, r, role="dark"):
    return [tube(z0, z1, y, r, role), tube(z1 - 0.05, z1, y, r * 1.35, role), tube(z0, z0 + 0.04, y, r * 1.25, role),
            block((z0 + z1) / 2 - 0.03, y - r * 1.6, (z0 + z1) / 2 + 0.03, y - r * 0.5, r * 0.8, "metal"),
            tube(z1 - 0.004, z1 + 0.001, y, r * 1.1, "lens")]


def stock(z, y_top, y_bottom, length, role, drop=0.03, thin=False):
    """A shoulder stock behind z, from the receiver's top y_top down to y_bottom."""
    end = z - length
    if thin:
        return prism(band([(z, y_top - 0.01), (end + 0.02, y_top - drop), (end, y_top - drop - 0.02), (end, y_bottom - drop),
                           (z - 0.02, y_bottom)], 0.016), 0.02, role, bevel=0.004)
    return prism([(z, y_top), (end + 0.03, y_top - drop), (end, y_top - drop - 0.005), (end, y_bottom - drop - 0.03),
                  (end + 0.03, y_bottom - drop - 0.035), (z - 0.06, y_bottom), (z, y_bottom)], 0.036, role, bevel=0.008)


def bipod(z, y):
    """Folded legs along the barrel."""
    return [prism(band([(z, y), (z - 0.015, y - 0.015), (z - 0.16, y - 0.02)], 0.008), 0.008, "dark", x=x, bevel=0.002)
            for x in (0.018, -0.018)]


# ---- the five kinds, nine variants each -------------------------------------------------------
# Each builder returns (parts, muzzle (z, y)).

def pistol(v):
    slide_len = [0.17, 0.21, 0.0, 0.18, 0.14, 0.18, 0.17, 0.0, 0.2][v]
    parts = []
    if v in (2, 7):  # revolvers: a frame, a cylinder and a round barrel
        barrel = 0.12 if v == 2 else 0.2
        parts += [prism([(-0.05, 0.0), (0.07, 0.0), (0.07, 0.05), (0.04, 0.075), (-0.03, 0.075), (-0.06, 0.05)], 0.03, "body"),
                  drum(0.02, 0.045, 0.03, 0.044, "metal"),
                  tube(0.06, 0.06 + barrel, 0.058, 0.011, "metal"),
                  block(0.06, 0.064, 0.06 + barrel, 0.074, 0.012, "accent" if v == 7 else "body"),
                  grip(-0.04, 0.01, 0.1, 0.03, 0.034, "grip"), trigger_guard(-0.005, 0.0, 0.03)]
        return parts, (0.06 + barrel, 0.058)
    top = 0.082 if v == 8 else 0.072
    slide = [(-0.05, 0.035), (slide_len - 0.05, 0.035), (slide_len - 0.05, top - 0.008), (slide_len - 0.058, top),
             (-0.045, top), (-0.05, top - 0.006)]
    if v == 8:  # a tall slide that narrows to the front
        slide = [(-0.05, 0.035), (slide_len - 0.05, 0.035), (slide_len - 0.05, 0.07), (slide_len - 0.09, top), (-0.045, top)]
    parts.append(prism(slide, 0.034 if v == 8 else 0.03, "body"))
    parts.append(prism(rect(-0.045, 0.0, slide_len - 0.08, 0.036, 0.004), 0.028, "accent" if v in (3, 5) else "dark"))
    grip_len = 0.13 if v == 5 else 0.1
    parts.append(grip(-0.035, 0.005, grip_len, 0.03, 0.032, "grip"))
    parts.append(trigger_guard(-0.002, 0.0, 0.03))
    muzzle_z = slide_len - 0.05
    if v == 1:  # compensator
        parts.append(block(muzzle_z, 0.038, muzzle_z + 0.035, 0.07, 0.032, "accent"))
        muzzle_z += 0.035
    if v == 3:  # laser under the barrel
        parts += [block(muzzle_z - 0.06, 0.005, muzzle_z - 0.01, 0.03, 0.022, "dark"),
                  tube(muzzle_z - 0.012, muzzle_z - 0.008, 0.018, 0.007, "lens")]
    if v == 6:  # suppressor
        parts.append(tube(muzzle_z, muzzle_z + 0.11, 0.055, 0.016, "dark"))
        muzzle_z += 0.11
    if v == 4:  # a stubby barrel tip
        parts.append(tube(muzzle_z, muzzle_z + 0.01, 0.055, 0.008, "metal"))
        muzzle_z += 0.01
    if v in (0, 5, 8):
        parts.append(block(-0.03, top, -0.02, top + 0.008, 0.012, "dark"))  # rear sight
    return parts, (muzzle_z, 0.055)


def receiver(z0, z1, y0, y1, role, width=0.04):
    return prism(rect(z0, y0, z1, y1, 0.006), width, role, bevel=0.006)


def shotgun(v):
    parts = []
    barrel = [0.5, 0.46, 0.26, 0.42, 0.4, 0.5, 0.36, 0.48, 0.52][v]
    rz0, rz1 = (-0.08, 0.12) if v != 6 else (-0.26, 0.02)
    parts.append(receiver(rz0, rz1, 0.0, 0.07, "body"))
    y = 0.052
    if v in (0, 5):  # two barrels: side by side, or one over the other
        offsets = [(-0.015, y), (0.015, y)] if v == 0 else [(0.0, y + 0.008), (0.0, y - 0.022)]
        for x, yy in offsets:
            parts.append(tube(rz1, rz1 + barrel, yy, 0.014, "metal", x=x))
        parts.append(prism(rect(rz1, 0.0, rz1 + barrel * 0.45, 0.035, 0.006), 0.04, "grip", bevel=0.008))
    else:
        parts.append(tube(rz1, rz1 + barrel, y, 0.014, "metal"))
        if v in (1, 7, 8, 2):  # a tube magazine under the barrel and the pump on it
            parts.append(tube(rz1, rz1 + barrel * 0.85, 0.024, 0.012, "dark"))
            parts.append(prism(rect(rz1 + 0.06, 0.006, rz1 + 0.22, 0.044, 0.01), 0.046, "grip", bevel=0.01))
        if v == 3:  # box magazine
            parts.append(prism([(0.02, 0.0), (0.08, 0.0), (0.09, -0.1), (0.03, -0.1)], 0.032, "dark"))
            parts.append(prism(rect(rz1, 0.01, rz1 + 0.2, 0.045, 0.008), 0.04, "accent"))
        if v == 4:  # drum magazine
            parts.append(drum(0.04, -0.04, 0.055, 0.05, "accent"))
        if v == 6:  # bullpup: the magazine behind the grip
            parts.append(prism([(-0.2, 0.0), (-0.12, 0.0), (-0.12, -0.07), (-0.2, -0.07)], 0.034, "dark"))
            parts.append(prism(rect(rz1, 0.008, rz1 + 0.16, 0.044, 0.008), 0.042, "accent"))
        if v == 7:  # heat shield on the barrel
            for i in range(4):
                z = rz1 + 0.04 + i * 0.09
                parts.append(block(z, y + 0.01, z + 0.06, y + 0.022, 0.03, "accent"))
    gz = 0.02 if v == 6 else -0.05
    parts.append(grip(gz, 0.01, 0.1, 0.03, 0.034, "grip"))
    parts.append(trigger_guard(gz + 0.035, 0.0, 0.03))
    if v != 2 and v != 6:
        parts.append(stock(rz0, 0.066, 0.0, [0.32, 0.3, 0, 0.28, 0.3, 0.32, 0, 0.3, 0.34][v], "grip" if v in (0, 1, 5, 8) else "body",
                           thin=v == 3))
    if v == 6:
        parts.append(prism([(rz0, 0.07), (rz0, -0.07), (rz0 - 0.03, -0.08), (rz0 - 0.03, 0.075)], 0.04, "grip"))
    if v == 8:  # a dragon-mouth muzzle
        parts.append(prism([(rz1 + barrel, y - 0.025), (rz1 + barrel + 0.05, y - 0.035), (rz1 + barrel + 0.06, y + 0.03),
                            (rz1 + barrel, y + 0.025)], 0.05, "accent"))
        return parts, (rz1 + barrel + 0.06, y)
    if v == 2:
        parts.append(block(rz1 + barrel - 0.04, y - 0.022, rz1 + barrel, y + 0.022, 0.044, "accent"))  # breaching teeth
    return parts, (rz1 + barrel, y)


def magazine(z, length, curve, width, role):
    """A box magazine under the receiver at z, curving forward by `curve`."""
    return prism([(z, 0.0), (z + 0.055, 0.0), (z + 0.055 + curve, -length), (z + curve, -length + 0.01)], width, role)


def rifle(v):
    parts = []
    barrel = [0.3, 0.28, 0.42, 0.3, 0.26, 0.38, 0.3, 0.34, 0.3][v]
    rz0, rz1 = (-0.1, 0.2) if v != 4 else (-0.3, 0.02)
    parts.append(receiver(rz0, rz1, 0.0, 0.07, "body"))
    parts.append(prism(rect(rz1, 0.012, rz1 + barrel * 0.6, 0.066, 0.01), 0.05, "accent" if v in (1, 3, 8) else "dark",
                       bevel=0.01))
    parts.append(tube(rz1, rz1 + barrel, 0.04, 0.011, "metal"))
    mz = 0.07 if v != 4 else -0.24
    if v == 6:
        parts.append(drum(mz + 0.03, -0.06, 0.06, 0.05, "accent"))
    else:
        parts.append(magazine(mz, 0.17 if v != 3 else 0.16, 0.04 if v in (3, 6) else 0.015, 0.03, "dark" if v != 3 else "grip"))
    gz = -0.04 if v != 4 else 0.0
    parts.append(grip(gz, 0.005, 0.095, 0.03, 0.032, "grip"))
    parts.append(trigger_guard(gz + 0.035, 0.0, 0.03))
    if v == 4:  # bullpup: the stock is the receiver's end
        parts.append(prism([(rz0, 0.07), (rz0, -0.06), (rz0 - 0.04, -0.075), (rz0 - 0.04, 0.065)], 0.045, "grip"))
    else:
        parts.append(stock(rz0, 0.065, 0.0, [0.26, 0.26, 0.28, 0.3, 0, 0.3, 0.26, 0.3, 0.26][v],
                           "grip" if v == 3 else "body", thin=v in (1, 7)))
    top = 0.07
    if v == 0:  # carry handle
        parts.append(prism(band([(rz0 + 0.04, top), (rz0 + 0.06, top + 0.035), (rz0 + 0.2, top + 0.035), (rz0 + 0.22, top)], 0.012),
                           0.02, "body", bevel=0.003))
    elif v in (1, 8):  # red dot
        parts += [block(0.0, top, 0.07, top + 0.01, 0.02, "dark"), tube(0.005, 0.065, top + 0.03, 0.018, "dark"),
                  tube(0.064, 0.067, top + 0.03, 0.014, "lens")]
    elif v in (2, 5, 7):
        parts += scope(-0.04, 0.14, top + 0.03, 0.016)
    if v == 7:
        parts += bipod(rz1 + barrel * 0.55, 0.012)
    if v == 3:  # front sight post
        parts.append(block(rz1 + barrel - 0.04, 0.05, rz1 + barrel - 0.03, 0.07, 0.01, "dark"))
    return parts, (rz1 + barrel, 0.04)


def sniper(v):
    parts = []
    barrel = [0.55, 0.5, 0.72, 0.5, 0.52, 0.54, 0.6, 0.5, 0.56][v]
    parts.append(receiver(-0.12, 0.16, 0.0, 0.06, "body", width=0.038))
    parts.append(prism([(0.16, 0.005), (0.16 + barrel * 0.5, 0.02), (0.16 + barrel * 0.5, 0.045), (0.16, 0.055)], 0.045,
                       "accent" if v in (1, 4, 8) else "body", bevel=0.01))
    parts.append(tube(0.16, 0.16 + barrel, 0.035, 0.009 if v != 6 else 0.013, "metal"))
    parts += scope(-0.1, 0.2 if v != 6 else 0.24, 0.1, 0.02 if v != 2 else 0.017)
    parts.append(block(0.0, 0.035, 0.02, 0.05, 0.02, "metal", x=0.03))  # bolt handle
    parts.append(drum(0.01, 0.043, 0.008, 0.01, "metal", x=0.045))
    parts.append(prism([(0.02, 0.0), (0.08, 0.0), (0.08, -0.06), (0.02, -0.06)], 0.028, "dark"))
    parts.append(grip(-0.07, 0.005, 0.09, 0.035, 0.032, "grip"))
    parts.append(trigger_guard(-0.035, 0.0, 0.03))
    stock_len = [0.34, 0.34, 0.32, 0.34, 0.36, 0.34, 0.38, 0.32, 0.34][v]
    parts.append(stock(-0.12, 0.06, 0.0, stock_len, "body" if v not in (1, 4) else "accent", thin=v == 7))
    parts.append(prism(rect(-0.12 - stock_len * 0.7, 0.06, -0.16, 0.075, 0.006), 0.03, "grip"))  # cheek rest
    end = 0.16 + barrel
    if v == 3:  # suppressor
        parts.append(tube(end, end + 0.16, 0.035, 0.02, "dark"))
        end += 0.16
    elif v == 6:  # muzzle brake
        parts.append(block(end, 0.02, end + 0.06, 0.05, 0.05, "accent"))
        end += 0.06
    if v in (0, 6, 5):
        parts += bipod(0.16 + barrel * 0.45, 0.01)
    return parts, (end, 0.035)


def automatic(v):
    parts = []
    if v in (4, 5, 7, 8):  # rotary guns: a cluster of barrels on a body with a handle
        barrels = 2 if v == 7 else 6
        length = [0, 0, 0, 0, 0.42, 0.5, 0, 0.44, 0.46][v]
        parts.append(prism([(-0.16, -0.04), (0.08, -0.04), (0.12, 0.0), (0.12, 0.08), (0.08, 0.11), (-0.16, 0.11)], 0.09, "body",
                           bevel=0.012))
        parts.append(drum(0.1, 0.035, 0.055, 0.09, "accent"))
        ring = 0.028 if barrels == 6 else 0.0
        for i in range(barrels):
            a = 2 * math.pi * i / barrels
            x, y = (math.cos(a) * ring, 0.035 + math.sin(a) * ring) if barrels == 6 else ((i - 0.5) * 0.04, 0.035)
            parts.append(tube(0.12, 0.12 + length, y, 0.011, "metal", x=x))
        for z in (0.12 + length * 0.45, 0.12 + length - 0.02):
            parts.append(drum(z, 0.035, 0.045 if barrels == 6 else 0.03, 0.095 if barrels == 2 else 0.085, "dark"))
        parts.append(prism(band([(-0.12, 0.11), (-0.08, 0.17), (0.04, 0.17), (0.07, 0.11)], 0.018), 0.024, "dark", bevel=0.004))
        parts.append(grip(-0.1, -0.035, 0.09, 0.02, 0.034, "grip"))
        parts.append(drum(-0.03, -0.08, 0.05, 0.06, "accent" if v != 8 else "lens"))  # ammunition drum
        return parts, (0.12 + length, 0.035)
    barrel = [0.12, 0.1, 0.34, 0.1, 0, 0, 0.3, 0, 0][v]
    rz0, rz1 = (-0.1, 0.14) if v != 2 and v != 6 else (-0.14, 0.2)
    parts.append(receiver(rz0, rz1, 0.0, 0.075, "body", width=0.045))
    parts.append(tube(rz1, rz1 + barrel, 0.045, 0.01 if v < 2 or v == 3 else 0.013, "metal"))
    if v == 0:
        parts.append(magazine(0.04, 0.16, 0.01, 0.026, "dark"))
        parts.append(stock(rz0, 0.07, 0.02, 0.2, "dark", thin=True))
    elif v == 1:  # a magazine along the top
        parts.append(prism(rect(rz0 + 0.02, 0.075, rz1 - 0.01, 0.1, 0.008), 0.04, "accent"))
        parts.append(prism([(rz0, 0.075), (rz0, -0.03), (rz0 - 0.08, -0.04), (rz0 - 0.1, 0.07)], 0.045, "body"))
    elif v == 2:  # light machine gun: box magazine, bipod, heat shield
        parts.append(block(0.0, -0.09, 0.12, 0.0, 0.06, "accent"))
        parts += bipod(rz1 + barrel * 0.6, 0.03)
        parts.append(prism(rect(rz1, 0.03, rz1 + barrel * 0.5, 0.07, 0.006), 0.04, "dark"))
        parts.append(stock(rz0, 0.07, 0.0, 0.28, "body"))
    elif v == 3:  # a short angular machine pistol
        parts.append(prism([(rz1, 0.0), (rz1 + 0.02, -0.03), (rz1 - 0.06, -0.05), (rz1 - 0.08, 0.0)], 0.044, "accent"))
        parts.append(magazine(0.02, 0.18, 0.0, 0.026, "dark"))
        parts.append(stock(rz0, 0.07, 0.03, 0.22, "dark", thin=True))
    elif v == 6:  # drum machine gun with a heat shroud
        parts.append(drum(0.05, -0.05, 0.065, 0.055, "accent"))
        parts.append(tube(rz1, rz1 + barrel * 0.8, 0.045, 0.024, "dark"))
        parts.append(stock(rz0, 0.07, 0.0, 0.28, "body"))
        parts += bipod(rz1 + barrel * 0.7, 0.02)
    gz = -0.05 if v not in (2, 6) else -0.08
    parts.append(grip(gz, 0.005, 0.1, 0.025, 0.032, "grip"))
    parts.append(trigger_guard(gz + 0.035, 0.0, 0.03))
    return parts, (rz1 + barrel, 0.045)


BUILDERS = {1: pistol, 2: shotgun, 3: rifle, 4: sniper, 5: automatic}

# Palettes by kind and variant: body, accent, metal, dark, grip, lens.
PALETTES = {
    1: [("#2B2F36", "#5A6270"), ("#C9CED6", "#262A30"), ("#2C4A7A", "#8FA8C8"), ("#B59B6A", "#2E2E2E"),
        ("#F2C230", "#1E1E1E"), ("#E06A2B", "#252525"), ("#4B3A66", "#8C7BB0"), ("#8E1F2A", "#D9D9D9"),
        ("#D4A62A", "#7A5A10")],
    2: [("#6B3E22", "#3A3A3A"), ("#2E2E2E", "#8A5A32"), ("#4C6B3A", "#222222"), ("#B8A070", "#3C3C3C"),
        ("#1F1F1F", "#B02A2A"), ("#B9BEC6", "#7A4A2A"), ("#5A6148", "#9AA18A"), ("#2F5B9A", "#C8D4E6"),
        ("#A8201A", "#E3B23C")],
    3: [("#262A2F", "#3F4650"), ("#B49A6C", "#404040"), ("#4D5A3A", "#2A2A2A"), ("#7A4A26", "#303030"),
        ("#3E6A9A", "#1E2630"), ("#33352E", "#6B7355"), ("#1E1E1E", "#C0302A"), ("#6C7178", "#2B2B2B"),
        ("#E8ECF0", "#3CC8E0")],
    4: [("#3D5A3A", "#1E1E1E"), ("#C2A878", "#4A3E2A"), ("#C9CED6", "#3A3F47"), ("#2A2D33", "#4F5660"),
        ("#E6EEF5", "#7FB8E0"), ("#221E2E", "#7A4FC0"), ("#4A4A42", "#C47A2A"), ("#6F757D", "#2A2A2A"),
        ("#161616", "#D4A62A")],
    5: [("#1E1E22", "#4A4E56"), ("#8A9A6A", "#2A2A2A"), ("#4F5A3A", "#2E2E2E"), ("#E07A20", "#1E1E1E"),
        ("#E04F9A", "#F2D030"), ("#A01E1E", "#262626"), ("#5A1A14", "#F08020"), ("#1E7A7A", "#D0E8E8"),
        ("#F0F0F5", "#8A4FE0")],
}
METAL = "#5A5F66"
DARK = "#22252A"
LENS = "#60D0FF"


def colours(kind, variant):
    body, accent = PALETTES[kind][variant]
    grip_colour = {1: "#2A2420", 2: "#5A3520", 3: "#2A2A2A", 4: "#3A3026", 5: "#262626"}[kind]
    if (kind, variant) in ((2, 0), (2, 1), (2, 5), (2, 8), (3, 3)):
        grip_colour = "#7A4A26"  # wood
    return {"body": body, "accent": accent, "metal": METAL, "dark": DARK, "grip": grip_colour, "lens": LENS}


# ---- the table --------------------------------------------------------------------------------

def gun_rows():
    """(key, index, weapon model) of every gun, in table order."""
    table = os.path.join(ASSETS, "Config", "SkinTemplate.txt")
    rows = []
    with open(table, encoding="utf-8-sig") as f:
        for line in f.read().splitlines():
            if not line or line.startswith("#"):
                continue
            c = line.split("%^%")
            rows.append((c[0], int(c[1]), c[19]))
    return rows


def variants(rows):
    """Each row's variant: its place among the guns of its kind, in table order."""
    seen = {}
    out = []
    for key, index, model in rows:
        out.append(seen.get(index, 0) % 9)
        seen[index] = seen.get(index, 0) + 1
    return out


# ---- writing ------------------------------------------------------------------------------------

def write_json(path, node):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(node, f, indent=1, ensure_ascii=False)
        f.write("\n")


def renderer(mesh, colour):
    return [{"type": "MeshFilter", "mesh": mesh}, {"type": "MeshRenderer", "material": {"color": colour}}]


def part_nodes(model, parts, palette, scale):
    """The scene objects of a gun's parts; prisms become OBJ files of their own."""
    k = scale / MODEL_SCALE
    nodes = []
    for i, p in enumerate(parts):
        colour = palette[p["role"]]
        name = f"{p['shape']}_{i}"
        if p["shape"] == "prism":
            mesh = extrude([(z * k, y * k) for z, y in p["profile"]], p["x0"] * k, p["x1"] * k, p["bevel"] * k)
            path = f"Models/Guns/{model}_{i}"
            with open(os.path.join(ASSETS, path + ".obj"), "w", encoding="utf-8") as f:
                f.write(mesh.obj())
            nodes.append({"name": name, "components": renderer(path, colour)})
        elif p["shape"] == "tube":
            length = p["z1"] - p["z0"]
            nodes.append({"name": name, "transform": {"position": [p["x"] * k, p["y"] * k, (p["z0"] + length / 2) * k],
                                                      "rotation": [90, 0, 0],
                                                      "scale": [2 * p["r"] * k, length / 2 * k, 2 * p["r"] * k]},
                          "components": renderer("Cylinder", colour)})
        elif p["shape"] == "drum":
            nodes.append({"name": name, "transform": {"position": [p["x"] * k, p["y"] * k, p["z"] * k], "rotation": [0, 0, 90],
                                                      "scale": [2 * p["r"] * k, p["w"] / 2 * k, 2 * p["r"] * k]},
                          "components": renderer("Cylinder", colour)})
        else:
            nodes.append({"name": name, "transform": {"position": [p["x"] * k, (p["y0"] + p["y1"]) / 2 * k, (p["z0"] + p["z1"]) / 2 * k],
                                                      "scale": [p["w"] * k, (p["y1"] - p["y0"]) * k, (p["z1"] - p["z0"]) * k]},
                          "components": renderer("Cube", colour)})
    return nodes


def muzzle_effect(model, suffix, grade, colour):
    god = suffix == "_god"
    fx = {"type": "ParticleSystem", "playOnAwake": False, "loop": god, "duration": 0.1,
          "startLifetime": 0.1 + 0.03 * min(grade, 2), "startSpeed": 1.5 + grade,
          "startSize": 0.05 + 0.03 * min(grade, 2), "startColor": colour if not god else "#FFF0A0", "maxParticles": 40}
    if god:
        fx["rateOverTime"] = 30
    else:
        fx["rateOverTime"] = 0
        fx["bursts"] = [{"time": 0, "count": 6 + 5 * grade}]
    return {"name": f"muzzle_{model}{suffix}", "components": [fx]}


def muzzle_colour(palette):
    """The flash: warm, tinted toward the gun's accent."""
    r, g, b = uigen.hex_colour(palette["accent"])
    return "#%02X%02X%02X" % ((255 * 3 + r) // 4, (208 * 3 + g) // 4, (96 * 3 + b) // 4)


def clip(keys, loop=False):
    """A clip of the gun's "Hold/Model": keys are [time, z offset, pitch up]."""
    return {
        "length": keys[-1][0],
        "loop": loop,
        "curves": [
            {"path": "Hold/Model", "property": "localPosition", "interpolation": "smooth",
             "keys": [[t, 0, 0, z] for t, z, _ in keys]},
            {"path": "Hold/Model", "property": "localEulerAngles", "interpolation": "smooth",
             "keys": [[t, -p, 0, 0] for t, _, p in keys]},
        ],
    }


# Recoil kick (metres back, degrees up) by kind: the heavy guns kick harder.
KICK = {1: (0.03, 10), 2: (0.06, 14), 3: (0.02, 4), 4: (0.06, 9), 5: (0.015, 2)}
# Rest bob (metres, seconds) by kind.
BOB = {1: (0.002, 1.6), 2: (0.003, 2.0), 3: (0.002, 1.8), 4: (0.0015, 2.4), 5: (0.003, 2.2)}


def write_clips():
    root = os.path.join(ASSETS, "Animations", "Weapon")
    os.makedirs(root, exist_ok=True)
    for kind in KIND_NAME:
        k = KIND_SCALE[kind] / MODEL_SCALE
        back, up = KICK[kind]
        bob, period = BOB[kind]
        name = KIND_NAME[kind]
        write_json(os.path.join(root, f"Idle_{name}.anim.json"),
                   clip([[0, 0, 0], [period / 2, -bob * k, 0.6], [period, 0, 0]], loop=True))
        write_json(os.path.join(root, f"Recoil_{name}.anim.json"),
                   clip([[0, 0, 0], [0.05, -back * k, up], [0.3, 0, 0]]))
        write_json(os.path.join(root, f"Charge_{name}.anim.json"),
                   clip([[0, 0, 0], [0.2, -back * 0.4 * k, up * 0.25], [1, -back * 0.4 * k, up * 0.25]], loop=True))
        write_json(os.path.join(root, f"AutoFire_{name}.anim.json"),
                   clip([[0, 0, 0], [0.02, -back * k, up], [0.05, 0, 0]], loop=True))
    write_json(os.path.join(root, "Ready.anim.json"), {"length": 0.02, "loop": False, "curves": []})


def write_controller(model, kind):
    """States "force_"+gun (charge), gun (recoil), "fire_"+gun (full-automatic loop on "IsFier");
    at rest the int "WeaponKey" (the row's Index) picks the rest pose of the kind."""
    clips = "Animations/Weapon/"
    name = KIND_NAME[kind]
    idles = [f"Idle_{KIND_NAME[i]}" for i in KIND_NAME]
    states = [{"name": "Ready", "clip": clips + "Ready.anim"}]
    states += [{"name": s, "clip": clips + s + ".anim"} for s in idles]
    states += [{"name": model, "clip": clips + f"Recoil_{name}.anim"},
               {"name": "force_" + model, "clip": clips + f"Charge_{name}.anim"},
               {"name": "fire_" + model, "clip": clips + f"AutoFire_{name}.anim"}]
    transitions = [{"from": "Ready", "to": idle, "conditions": [{"parameter": "WeaponKey", "mode": "Equals", "threshold": i}]}
                   for i, idle in zip(KIND_NAME, idles)]
    for s in ["Ready"] + idles:
        transitions.append({"from": s, "to": "fire_" + model, "conditions": [{"parameter": "IsFier", "mode": "If"}]})
    transitions += [{"from": model, "to": "Ready", "hasExitTime": True, "exitTime": 1},
                    {"from": "fire_" + model, "to": "Ready", "conditions": [{"parameter": "IsFier", "mode": "IfNot"}]}]
    write_json(os.path.join(ASSETS, "Animations", "Weapon", model + ".controller.json"), {
        "parameters": [{"name": "IsFier", "type": "bool", "default": False},
                       {"name": "WeaponKey", "type": "int", "default": 0}],
        "defaultState": "Ready",
        "states": states,
        "transitions": transitions,
    })


def write_gun(model, kind, variant):
    parts, (mz, my) = BUILDERS[kind](variant)
    palette = colours(kind, variant)
    k = KIND_SCALE[kind] / MODEL_SCALE
    write_controller(model, kind)
    flash = muzzle_colour(palette)
    children = part_nodes(model, parts, palette, KIND_SCALE[kind])
    children.append({"name": "muzzle", "transform": {"position": [0, my * k, mz * k]},
                     "children": [muzzle_effect(model, s, g, flash) for g, s in enumerate(["_0", "_1", "_2", "_god"])]})
    write_json(os.path.join(PREFABS, "Weapon", model + ".prefab.json"), {
        "name": model,
        "components": [{"type": "Animator", "controller": f"Animations/Weapon/{model}.controller"}],
        "children": [{"name": "Hold", "transform": {"position": [c / MODEL_SCALE for c in HOLD],
                                                    "rotation": [-REST_PITCH, REST_YAW, REST_ROLL]},
                      "children": [{"name": "Model", "children": children}]}],
    })
    for grade, size in enumerate([0.15, 0.25, 0.35]):
        write_json(os.path.join(ASSETS, "Effect", "hit", f"hit_{model}_{grade}.prefab.json"), {
            "name": f"hit_{model}_{grade}",
            "transform": {"scale": [size, size, size]},
            "components": [{"type": "MeshFilter", "mesh": "Sphere"},
                           {"type": "MeshRenderer", "material": {"color": flash}}],
        })


def write_bullets():
    for kind, name in BULLET.items():
        write_json(os.path.join(PREFABS, "Bullets", name + ".prefab.json"), {
            "name": name,
            "components": [{"type": "Rigidbody", "mass": 0.05, "useGravity": False}, {"type": "Warhead"}],
            "children": [
                {"name": "model", "transform": {"scale": [0.05, 0.05, 0.15]},
                 "components": [{"type": "MeshFilter", "mesh": "Capsule"},
                                {"type": "MeshRenderer", "material": {"color": "#E0B040"}}]},
            ] + [{"name": f"trajectory_{g}", "active": False,
                  "components": [{"type": "TrailRenderer", "time": 0.08 + 0.04 * g, "minVertexDistance": 0.1,
                                  "startWidth": 0.03 + 0.02 * g, "endWidth": 0,
                                  "startColor": TRAIL[kind] + "C0", "endColor": TRAIL[kind] + "00"}]} for g in range(3)],
        })


def main():
    os.makedirs(os.path.join(ASSETS, "Models", "Guns"), exist_ok=True)
    rows = gun_rows()
    write_clips()
    write_bullets()
    for (key, index, model), variant in zip(rows, variants(rows)):
        if index not in BUILDERS:
            print(f"gun {key}: Index {index} is no kind of gun; skipped", file=sys.stderr)
            continue
        write_gun(model, index, variant)


if __name__ == "__main__":
    main()
