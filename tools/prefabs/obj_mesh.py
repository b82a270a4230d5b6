"""Small meshes for the template generators, written as Wavefront OBJ under assets/Models/.

Geometry is built in the game's own frame (left-handed, +Y up, +Z away from the camera) with
every triangle's Cross(b - a, c - a) pointing out of the surface; `write` turns it into the
right-handed OBJ the engine's loader mirrors back. Normals are given per corner, so curved
sides shade smoothly and flat faces stay flat.

    m = Mesh()
    m.sector(0.3, 0.8, -30, 30, -0.1, 0.1)     # a flat ring piece, front facing -Z
    m.centre()                                 # returns the old centre: place the chunk there
    write("Models/Rings/r2", m)                # -> assets/Models/Rings/r2.obj
"""
import math
import os

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")


def _sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def _cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def _dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def _unit(v):
    m = math.sqrt(_dot(v, v))
    return (v[0] / m, v[1] / m, v[2] / m) if m > 1e-12 else (0.0, 1.0, 0.0)


class Mesh:
    def __init__(self):
        self.corners = []  # (position, normal)
        self.triangles = []
        self._index = {}

    def _corner(self, p, n):
        n = _unit(n)
        key = tuple(round(v, 5) for v in (*p, *n))
        if key not in self._index:
            self._index[key] = len(self.corners)
            self.corners.append((tuple(p), n))
        return self._index[key]

    def triangle(self, a, b, c, na, nb=None, nc=None):
        """One triangle; turned round when its winding disagrees with the normals."""
        nb, nc = nb or na, nc or na
        face = _cross(_sub(b, a), _sub(c, a))
        if _dot(face, face) < 1e-16:
            return  # no area: a pole or a closed ring
        if _dot(face, (na[0] + nb[0] + nc[0], na[1] + nb[1] + nc[1], na[2] + nb[2] + nc[2])) < 0:
            b, c, nb, nc = c, b, nc, nb
        self.triangles.append((self._corner(a, na), self._corner(b, nb), self._corner(c, nc)))

    def quad(self, a, b, c, d, na, nb=None, nc=None, nd=None):
        nb, nc, nd = nb or na, nc or na, nd or na
        self.triangle(a, b, c, na, nb, nc)
        self.triangle(a, c, d, na, nc, nd)

    def sector(self, r0, r1, deg0, deg1, z0, z1, steps=None):
        """A flat ring piece between radii r0 < r1 and angles deg0 < deg1 (around +Z, from +X
        toward +Y), from its front at z0 to its back at z1; r0 0 makes a pie slice."""
        steps = steps or max(2, int(math.ceil((deg1 - deg0) / 6)))
        angles = [math.radians(deg0 + (deg1 - deg0) * i / steps) for i in range(steps + 1)]
        ring = [((r0 * math.cos(a), r0 * math.sin(a)), (r1 * math.cos(a), r1 * math.sin(a)), a) for a in angles]
        front, back = (0, 0, -1), (0, 0, 1)
        for (i0, o0, a0), (i1, o1, a1) in zip(ring, ring[1:]):
            for z, n in ((z0, front), (z1, back)):
                self.quad((*i0, z), (*o0, z), (*o1, z), (*i1, z), n)
            out0, out1 = (math.cos(a0), math.sin(a0), 0), (math.cos(a1), math.sin(a1), 0)
            self.quad((*o0, z0), (*o1, z0), (*o1, z1), (*o0, z1), out0, out1, out1, out0)
            if r0 > 0:
                in0, in1 = tuple(-v for v in out0), tuple(-v for v in out1)
                self.quad((*i0, z0), (*i1, z0), (*i1, z1), (*i0, z1), in0, in1, in1, in0)
        if deg1 - deg0 < 360:
            for (i, o, a), sign in ((ring[0], -1), (ring[-1], 1)):
                n = (-math.sin(a) * sign, math.cos(a) * sign, 0)
                self.quad((*i, z0), (*o, z0), (*o, z1), (*i, z1), n)

    def prism(self, outline, z0, z1):
        """A flat piece from a convex outline of (x, y) points, front at z0, back at z1."""
        cx = sum(p[0] for p in outline) / len(outline)
        cy = sum(p[1] for p in outline) / len(outline)
        for z, n in ((z0, (0, 0, -1)), (z1, (0, 0, 1))):
            for a, b in zip(outline, outline[1:] + outline[:1]):
                self.triangle((cx, cy, z), (*a, z), (*b, z), n)
        for a, b in zip(outline, outline[1:] + outline[:1]):
            n = _unit((b[1] - a[1], a[0] - b[0], 0))
            if _dot(n, (a[0] - cx, a[1] - cy, 0)) < 0:
                n = (-n[0], -n[1], 0)
            self.quad((*a, z0), (*b, z0), (*b, z1), (*a, z1), n)

    def wedge(self, radius, deg0, deg1, z_from, z_to, steps=8):
        """Part of a ball of `radius` around the origin: the angles deg0..deg1 around +Z and the
        slab z_from < z_to (both within -radius..radius), with flat cut faces."""
        def ring_at(z):
            r = math.sqrt(max(radius * radius - z * z, 0.0))
            return [(r * math.cos(math.radians(deg0 + (deg1 - deg0) * i / steps)),
                     r * math.sin(math.radians(deg0 + (deg1 - deg0) * i / steps)), z) for i in range(steps + 1)]
        rows = [ring_at(z_from + (z_to - z_from) * j / steps) for j in range(steps + 1)]
        for r0, r1 in zip(rows, rows[1:]):
            for i in range(steps):
                ps = (r0[i], r0[i + 1], r1[i + 1], r1[i])
                self.quad(*ps, *(_unit(p) for p in ps))
        for z, n in ((z_from, (0, 0, -1)), (z_to, (0, 0, 1))):
            if abs(z) < radius - 1e-6:
                rim = ring_at(z)
                for a, b in zip(rim, rim[1:]):
                    self.triangle((0, 0, z), a, b, n)
        for deg, sign in ((deg0, -1), (deg1, 1)):
            a = math.radians(deg)
            n = (-math.sin(a) * sign, math.cos(a) * sign, 0)
            edge = [row[0] if deg == deg0 else row[-1] for row in rows]
            for p, q in zip(edge, edge[1:]):
                self.quad((0, 0, p[2]), p, q, (0, 0, q[2]), n)

    def lathe(self, profile, segments=24):
        """A surface turned around +Y from a profile of (radius, y) points, bottom first; ends of
        non-zero radius are closed with flat caps."""
        rings = []
        for i, (r, y) in enumerate(profile):
            (r0, y0), (r1, y1) = profile[max(i - 1, 0)], profile[min(i + 1, len(profile) - 1)]
            dr, dy = r1 - r0, y1 - y0
            rings.append((r, y, dy, -dr))  # the outward normal of the profile, in (radius, y)
        for (ra, ya, na_r, na_y), (rb, yb, nb_r, nb_y) in zip(rings, rings[1:]):
            for j in range(segments):
                a0, a1 = 2 * math.pi * j / segments, 2 * math.pi * (j + 1) / segments
                p = [(ra * math.cos(a0), ya, ra * math.sin(a0)), (ra * math.cos(a1), ya, ra * math.sin(a1)),
                     (rb * math.cos(a1), yb, rb * math.sin(a1)), (rb * math.cos(a0), yb, rb * math.sin(a0))]
                n = [(na_r * math.cos(a0), na_y, na_r * math.sin(a0)), (na_r * math.cos(a1), na_y, na_r * math.sin(a1)),
                     (nb_r * math.cos(a1), nb_y, nb_r * math.sin(a1)), (nb_r * math.cos(a0), nb_y, nb_r * math.sin(a0))]
                self.quad(*p, *n)
        for (r, y, _, _), ny in ((rings[0], -1), (rings[-1], 1)):
            if r > 0:
                for j in range(segments):
                    a0, a1 = 2 * math.pi * j / segments, 2 * math.pi * (j + 1) / segments
                    self.triangle((0, y, 0), (r * math.cos(a0), y, r * math.sin(a0)), (r * math.cos(a1), y, r * math.sin(a1)),
                                  (0, ny, 0))

    def centre(self):
        """Moves the mesh so its box centre is the origin; returns where that centre was."""
        lo = [min(p[i] for p, _ in self.corners) for i in range(3)]
        hi = [max(p[i] for p, _ in self.corners) for i in range(3)]
        c = tuple((lo[i] + hi[i]) / 2 for i in range(3))
        self.corners = [(_sub(p, c), n) for p, n in self.corners]
        self._index = {}
        return c

    def size(self):
        return [max(p[i] for p, _ in self.corners) - min(p[i] for p, _ in self.corners) for i in range(3)]


def write(path, mesh):
    """assets/<path>.obj; x is mirrored and the corners listed the other way round for OBJ."""
    full = os.path.join(ASSETS, path + ".obj")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    def r(v):
        s = f"{v:.4f}".rstrip("0").rstrip(".")
        return "0" if s in ("", "-0") else s
    lines = [f"# {os.path.basename(path)}: written by tools/prefabs/obj_mesh.py"]
    for p, _ in mesh.corners:
        lines.append(f"v {r(-p[0])} {r(p[1])} {r(p[2])}")
    for _, n in mesh.corners:
        lines.append(f"vn {r(-n[0])} {r(n[1])} {r(n[2])}")
    for a, b, c in mesh.triangles:
        lines.append(f"f {a + 1}//{a + 1} {c + 1}//{c + 1} {b + 1}//{b + 1}")
    with open(full, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
