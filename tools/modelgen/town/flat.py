"""Flat-shaded meshes for buildings: boxes with bevelled edges, gable roofs, cylinders and
cones, coloured per vertex (one white material draws a whole building in one call).

    fb = FlatBuilder()
    fb.box((-1, 0, -1), (1, 1.3, 1), WALL, bevel=0.04)
    fb.gable((-1.1, -0.95), (1.1, 0.95), 1.3, 2.2, ROOF, ridge="x")
    primitive = fb.primitive(material)
"""
import math

from .. import vecmath as vm
from ..gltf import Primitive


class FlatBuilder:
    def __init__(self):
        self.positions = []
        self.normals = []
        self.colors = []
        self.indices = []

    def polygon(self, points, color, outward=None):
        """A convex polygon with its own vertices (flat normal), facing `outward` if given."""
        n = vm.normalize(vm.cross(vm.sub(points[1], points[0]), vm.sub(points[2], points[0])))
        if outward is not None and vm.dot(n, outward) < 0:
            points = list(reversed(points))
            n = vm.mul(n, -1.0)
        base = len(self.positions)
        for p in points:
            self.positions.append(p)
            self.normals.append(n)
            self.colors.append(color)
        for k in range(1, len(points) - 1):
            self.indices += [base, base + k, base + k + 1]

    def box(self, lo, hi, color, bevel=0.0, open=()):
        """An axis-aligned box from corner `lo` to corner `hi`, its edges cut by `bevel`. Faces
        named in `open` ("+y", "-z", ...) are left out: ones something else covers, such as a
        wall's top under its roof, which would only be drawn to be hidden."""
        c = vm.mul(vm.add(lo, hi), 0.5)
        h = vm.mul(vm.sub(hi, lo), 0.5)
        b = min(bevel, 0.45 * min(h))

        def point(axis, signs):
            return tuple(c[i] + signs[i] * (h[i] if i == axis or b <= 0 else h[i] - b) for i in range(3))

        for axis in range(3):
            u, v = (axis + 1) % 3, (axis + 2) % 3
            for s in (-1, 1):
                if ("+" if s > 0 else "-") + "xyz"[axis] in open:
                    continue
                quad = []
                for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                    signs = [0, 0, 0]
                    signs[axis], signs[u], signs[v] = s, su, sv
                    quad.append(point(axis, signs))
                self.polygon(quad, color, outward=vm.sub(vm.mul(vm.add(quad[0], quad[2]), 0.5), c))
        if b <= 0:
            return
        for a in range(3):
            for bb in range(a + 1, 3):
                other = 3 - a - bb
                for sa in (-1, 1):
                    for sb in (-1, 1):
                        quad = []
                        for face, so in ((a, -1), (a, 1), (bb, 1), (bb, -1)):
                            signs = [0, 0, 0]
                            signs[a], signs[bb], signs[other] = sa, sb, so
                            quad.append(point(face, signs))
                        self.polygon(quad, color, outward=vm.sub(vm.mul(vm.add(quad[0], quad[2]), 0.5), c))
        for sx in (-1, 1):
            for sy in (-1, 1):
                for sz in (-1, 1):
                    tri = [point(axis, (sx, sy, sz)) for axis in range(3)]
                    self.polygon(tri, color, outward=vm.sub(tri[0], c))

    def gable(self, lo, hi, eave, ridge_y, color, ridge="x", overhang=0.15, thickness=0.08):
        """A gable roof over the footprint lo=(x0, z0) .. hi=(x1, z1); the ridge runs along x or z."""
        x0, z0 = lo[0] - overhang, lo[1] - overhang
        x1, z1 = hi[0] + overhang, hi[1] + overhang
        if ridge == "x":
            zm = (z0 + z1) * 0.5
            slopes = [[(x0, eave, z0), (x1, eave, z0), (x1, ridge_y, zm), (x0, ridge_y, zm)],
                      [(x0, eave, z1), (x0, ridge_y, zm), (x1, ridge_y, zm), (x1, eave, z1)]]
            gables = [[(x0 + overhang, eave, z0 + overhang), (x0 + overhang, ridge_y - overhang * 0.5, zm),
                       (x0 + overhang, eave, z1 - overhang)],
                      [(x1 - overhang, eave, z0 + overhang), (x1 - overhang, ridge_y - overhang * 0.5, zm),
                       (x1 - overhang, eave, z1 - overhang)]]
        else:
            xm = (x0 + x1) * 0.5
            slopes = [[(x0, eave, z0), (xm, ridge_y, z0), (xm, ridge_y, z1), (x0, eave, z1)],
                      [(x1, eave, z0), (x1, eave, z1), (xm, ridge_y, z1), (xm, ridge_y, z0)]]
            gables = [[(x0 + overhang, eave, z0 + overhang), (xm, ridge_y - overhang * 0.5, z0 + overhang),
                       (x1 - overhang, eave, z0 + overhang)],
                      [(x0 + overhang, eave, z1 - overhang), (xm, ridge_y - overhang * 0.5, z1 - overhang),
                       (x1 - overhang, eave, z1 - overhang)]]
        center = ((x0 + x1) * 0.5, (eave + ridge_y) * 0.5 - 0.3, (z0 + z1) * 0.5)
        for s in slopes:
            self.polygon(s, color, outward=vm.sub(vm.mul(vm.add(s[0], s[2]), 0.5), center))
            # The underside, so the roof is not see-through from below the eaves.
            under = [vm.sub(p, (0, thickness, 0)) for p in s]
            self.polygon(under, color, outward=vm.sub(center, vm.mul(vm.add(under[0], under[2]), 0.5)))
        return gables

    def wall_gables(self, gables, color):
        center = vm.mul(vm.add(gables[0][1], gables[1][1]), 0.5)
        for g in gables:
            self.polygon(g, color, outward=vm.sub(g[1], center))

    def cylinder(self, center, radius, y0, y1, color, sides=16, top=True):
        """Upright, with smooth sides and a flat top unless `top` is False (something covers it);
        the bottom stands on something."""
        base = len(self.positions)
        for k in range(sides + 1):
            a = 2 * math.pi * k / sides
            n = (math.cos(a), 0.0, math.sin(a))
            for y in (y0, y1):
                self.positions.append((center[0] + radius * n[0], y, center[2] + radius * n[2]))
                self.normals.append(n)
                self.colors.append(color)
        for k in range(sides):
            a, b, c, d = base + 2 * k, base + 2 * k + 1, base + 2 * k + 2, base + 2 * k + 3
            for tri in ((a, b, d), (a, d, c)):
                pa, pb, pc = (self.positions[i] for i in tri)
                n = vm.cross(vm.sub(pb, pa), vm.sub(pc, pa))
                if vm.dot(n, (pa[0] - center[0], 0.0, pa[2] - center[2])) < 0:
                    tri = (tri[0], tri[2], tri[1])
                self.indices += list(tri)
        if top:
            self.polygon(self._ring(center, radius, y1, sides), color, outward=(0, 1, 0))

    def cone(self, center, radius, y0, y1, color, sides=16, hole=0.0):
        """An upright cone (a tower roof), faceted; its base is a ring round a hole of radius
        `hole` where something it stands on covers the base."""
        apex = (center[0], y1, center[2])
        for k in range(sides):
            a0 = 2 * math.pi * k / sides
            a1 = 2 * math.pi * (k + 1) / sides
            p0 = (center[0] + radius * math.cos(a0), y0, center[2] + radius * math.sin(a0))
            p1 = (center[0] + radius * math.cos(a1), y0, center[2] + radius * math.sin(a1))
            mid = vm.mul(vm.add(p0, p1), 0.5)
            self.polygon([p0, p1, apex], color, outward=(mid[0] - center[0], 0.3, mid[2] - center[2]))
        self.annulus(center, hole, radius, y0, color, (0, -1, 0), sides)

    def annulus(self, center, inner, outer, y, color, outward, sides=16):
        """A flat ring between radii `inner` and `outer` at height y (a disc when inner is 0)."""
        if inner <= 0:
            self.polygon(self._ring(center, outer, y, sides), color, outward=outward)
            return
        a, b = self._ring(center, inner, y, sides), self._ring(center, outer, y, sides)
        for k in range(sides):
            j = (k + 1) % sides
            self.polygon([a[k], b[k], b[j], a[j]], color, outward=outward)

    @staticmethod
    def _ring(center, radius, y, sides):
        return [(center[0] + radius * math.cos(2 * math.pi * k / sides), y, center[2] + radius * math.sin(2 * math.pi * k / sides))
                for k in range(sides)]

    def primitive(self, material):
        return Primitive(self.positions, self.normals, self.indices, material, colors=self.colors)
