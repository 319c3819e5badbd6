"""Skinned surfaces built from lofted rings around bones, with an even spread of vertices.

A loft is a run of cross-sections (centre, half-width rx, half-height ry) joined ring to ring.
Each ring gets about perimeter / h vertices, so a surface carries roughly one vertex per h x h
patch whatever its size; adjacent rings of different counts are stitched by walking both by
angle. A section of zero radius is a pole (one vertex), which closes the surface. Every section
carries the bone weights of its vertices; tubes along bone chains blend the weights of two
bones across each joint so bends do not tear.

    mb = MeshBuilder(h=0.06)
    tube(mb, [hip, knee, ankle], [0.2, 0.12, 0.1], ["thigh", "shin"], parent="hips")
    ellipsoid(mb, centre, (0.3, 0.25, 0.4), {"head": 1.0})

The sphere bake samples every n-th vertex, so `shuffle()` puts the vertices in a fixed
pseudo-random order at the end: any stride then picks an even sample of the whole surface
instead of the same few angles on every ring.
"""
import math

from . import vecmath as vm

WHITE = (1.0, 1.0, 1.0, 1.0)


class MeshBuilder:
    def __init__(self, h):
        self.h = h
        self.positions = []
        self.normals = []
        self.colors = []
        self.weights = []  # dicts bone key -> weight
        self.triangles = []

    def vertex_count(self):
        return len(self.positions)

    def add_vertex(self, p, weights, color=WHITE):
        self.positions.append(p)
        self.normals.append((0.0, 0.0, 0.0))
        self.colors.append(color)
        self.weights.append(dict(weights))
        return len(self.positions) - 1

    def add_triangle(self, a, b, c, outward):
        """Adds a triangle facing `outward` (glTF fronts are counter-clockwise)."""
        pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
        n = vm.cross(vm.sub(pb, pa), vm.sub(pc, pa))
        if vm.dot(n, outward) < 0:
            b, c = c, b
        self.triangles.append((a, b, c))

    def smooth_normals(self, first_vertex, first_triangle):
        """Area-weighted vertex normals over the triangles added since `first_triangle`."""
        acc = {}
        for a, b, c in self.triangles[first_triangle:]:
            pa, pb, pc = self.positions[a], self.positions[b], self.positions[c]
            n = vm.cross(vm.sub(pb, pa), vm.sub(pc, pa))
            for v in (a, b, c):
                acc[v] = vm.add(acc.get(v, (0.0, 0.0, 0.0)), n)
        for v in range(first_vertex, len(self.positions)):
            n = vm.normalize(acc.get(v, (0.0, 1.0, 0.0)))
            self.normals[v] = n if n != (0.0, 0.0, 0.0) else (0.0, 1.0, 0.0)

    def shuffle(self, seed):
        """Puts the vertices in a fixed pseudo-random order (see the module note)."""
        n = len(self.positions)
        order = list(range(n))
        state = seed & 0xFFFFFFFF or 1
        for i in range(n - 1, 0, -1):
            # xorshift32: the same numbers on every machine and Python version.
            state ^= (state << 13) & 0xFFFFFFFF
            state ^= state >> 17
            state ^= (state << 5) & 0xFFFFFFFF
            j = state % (i + 1)
            order[i], order[j] = order[j], order[i]
        new_index = [0] * n
        for new, old in enumerate(order):
            new_index[old] = new
        self.positions = [self.positions[o] for o in order]
        self.normals = [self.normals[o] for o in order]
        self.colors = [self.colors[o] for o in order]
        self.weights = [self.weights[o] for o in order]
        self.triangles = [(new_index[a], new_index[b], new_index[c]) for a, b, c in self.triangles]


class Section:
    """One cross-section of a loft. `tangent` and `up` may be left for the loft to work out."""

    def __init__(self, center, rx, ry, weights, color=WHITE, tangent=None, up=None):
        self.center = center
        self.rx = rx
        self.ry = ry
        self.weights = weights
        self.color = color
        self.tangent = tangent
        self.up = up


def _perimeter(rx, ry):
    # Ramanujan's approximation of an ellipse's perimeter.
    if rx <= 0 or ry <= 0:
        return 0.0
    return math.pi * (3 * (rx + ry) - math.sqrt((3 * rx + ry) * (rx + 3 * ry)))


def loft(mb, sections, nmin=6, color_fn=None, up=(0.0, 1.0, 0.0)):
    """Joins `sections` ring to ring. `color_fn(point, section, angle)` may colour vertices."""
    first_vertex, first_triangle = mb.vertex_count(), len(mb.triangles)
    count = len(sections)
    # Tangents from the neighbouring centres; frames carried along by parallel transport.
    tangents = []
    for i, s in enumerate(sections):
        if s.tangent is not None:
            tangents.append(vm.normalize(s.tangent))
            continue
        a = sections[max(i - 1, 0)].center
        b = sections[min(i + 1, count - 1)].center
        t = vm.normalize(vm.sub(b, a))
        tangents.append(t if t != (0.0, 0.0, 0.0) else (0.0, 0.0, 1.0))
    hint = sections[0].up or up
    if abs(vm.dot(vm.normalize(hint), tangents[0])) > 0.95:
        hint = (0.0, 0.0, 1.0) if abs(tangents[0][2]) < 0.9 else (0.0, 1.0, 0.0)
    normal = hint
    rings = []
    for i, s in enumerate(sections):
        t = tangents[i]
        if s.up is not None:
            normal = s.up
        normal = vm.normalize(vm.sub(normal, vm.mul(t, vm.dot(normal, t))))
        side = vm.cross(normal, t)
        if s.rx <= 1e-6 and s.ry <= 1e-6:
            color = color_fn(s.center, s, 0.0) if color_fn else s.color
            rings.append([mb.add_vertex(s.center, s.weights, color)])
            continue
        n = max(nmin, int(round(_perimeter(s.rx, s.ry) / mb.h)))
        ring = []
        for k in range(n):
            a = 2.0 * math.pi * k / n
            p = vm.add(s.center, vm.add(vm.mul(side, s.rx * math.cos(a)), vm.mul(normal, s.ry * math.sin(a))))
            color = color_fn(p, s, a) if color_fn else s.color
            ring.append(mb.add_vertex(p, s.weights, color))
        rings.append(ring)
    for i in range(count - 1):
        _stitch(mb, rings[i], rings[i + 1], sections[i].center, sections[i + 1].center, tangents[i])
    mb.smooth_normals(first_vertex, first_triangle)


def _stitch(mb, ring_a, ring_b, center_a, center_b, tangent):
    na, nb = len(ring_a), len(ring_b)
    if na == 1 and nb == 1:
        return
    if na == 1 or nb == 1:
        # A cap: outward is away from the rest of the loft along its axis, and away from the
        # axis (a flat cap has only the first, a pointed one mostly the second).
        pole, ring, ring_center = (ring_a[0], ring_b, center_b) if na == 1 else (ring_b[0], ring_a, center_a)
        axial = vm.mul(tangent, -1.0 if na == 1 else 1.0)
        for k in range(len(ring)):
            a, b = ring[k], ring[(k + 1) % len(ring)]
            mid = vm.mul(vm.add(vm.add(mb.positions[a], mb.positions[b]), mb.positions[pole]), 1.0 / 3.0)
            mb.add_triangle(pole, a, b, vm.add(vm.normalize(vm.sub(mid, ring_center)), axial))
        return
    center = vm.lerp(center_a, center_b, 0.5)
    i = j = 0
    while i < na or j < nb:
        advance_a = j >= nb or (i < na and (i + 1) / na <= (j + 1) / nb)
        a0, b0 = ring_a[i % na], ring_b[j % nb]
        third = ring_a[(i + 1) % na] if advance_a else ring_b[(j + 1) % nb]
        mid = vm.mul(vm.add(vm.add(mb.positions[a0], mb.positions[b0]), mb.positions[third]), 1.0 / 3.0)
        mb.add_triangle(a0, b0, third, vm.sub(mid, center))
        if advance_a:
            i += 1
        else:
            j += 1


def _radius_pair(r):
    return (r, r) if isinstance(r, (int, float)) else (r[0], r[1])


def tube(mb, points, radii, bones, parent=None, child=None, caps=(1.0, 1.0), blend=None, color=WHITE,
         color_fn=None, nmin=6, up=(0.0, 1.0, 0.0), spacing=None):
    """A smooth tube through `points` (a Catmull-Rom curve) with radii per point (a number or
    (rx, ry)); segment k belongs to bones[k] (one key for all), blended across each point where
    the bone changes, and into `parent` / `child` at the ends. `caps` are the lengths of the
    rounded ends as fractions of the end radius (0 for a flat end)."""
    n = len(points) - 1
    if isinstance(bones, str):
        bones = [bones] * n
    radii = [_radius_pair(r) for r in radii]
    spacing = spacing or mb.h

    # The curve, finely sampled, for arclength.
    ext = [vm.sub(vm.mul(points[0], 2), points[1])] + list(points) + [vm.sub(vm.mul(points[-1], 2), points[-2])]
    rext = [radii[0]] + radii + [radii[-1]]
    fine = []  # (arclength, segment, t)
    total = 0.0
    prev = points[0]
    steps = 16
    joint_s = [0.0]
    for k in range(n):
        for q in range(steps + 1):
            if k > 0 and q == 0:
                continue
            t = q / steps
            p = vm.catmull_rom(ext[k], ext[k + 1], ext[k + 2], ext[k + 3], t)
            total += vm.length(vm.sub(p, prev))
            prev = p
            fine.append((total, k, t))
        joint_s.append(total)

    def at(s):
        s = min(max(s, 0.0), total)
        lo = 0
        for idx in range(len(fine)):
            if fine[idx][0] >= s:
                lo = idx
                break
        else:
            lo = len(fine) - 1
        if lo == 0:
            k, t = fine[0][1], fine[0][2]
        else:
            s0, k0, t0 = fine[lo - 1]
            s1, k1, t1 = fine[lo]
            f = (s - s0) / (s1 - s0) if s1 > s0 else 0.0
            if k1 != k0:
                t0 = 0.0
            k, t = k1, t0 + (t1 - t0) * f
        c = vm.catmull_rom(ext[k], ext[k + 1], ext[k + 2], ext[k + 3], t)
        r = vm.catmull_rom(rext[k], rext[k + 1], rext[k + 2], rext[k + 3], t)
        return c, (max(r[0], 0.0), max(r[1], 0.0))

    def bone_left(j):
        return bones[j - 1] if j > 0 else parent

    def bone_right(j):
        return bones[j] if j < n else child

    def weights_at(s):
        k = 0
        while k < n - 1 and s > joint_s[k + 1]:
            k += 1
        for j in (k, k + 1):
            left, right = bone_left(j), bone_right(j)
            if left is None or right is None or left == right:
                continue
            r = max(radii[j])
            d = blend if blend is not None else r
            lens = [joint_s[x + 1] - joint_s[x] for x in (j - 1, j) if 0 <= x < n]
            d = max(min(d, 0.45 * min(lens)), 1e-4)
            u = (s - joint_s[j]) / d
            if -1.0 < u < 1.0:
                wr = vm.smoothstep((u + 1.0) * 0.5)
                if wr >= 1.0:
                    return {right: 1.0}
                if wr <= 0.0:
                    return {left: 1.0}
                return {left: 1.0 - wr, right: wr}
        return {bones[k]: 1.0}

    sections = []
    m = max(2, int(math.ceil(total / spacing)))

    def cap(end):
        frac = caps[0] if end == 0 else caps[1]
        s = 0.0 if end == 0 else total
        c, (rx, ry) = at(s)
        w = weights_at(s)
        near = at(min(spacing, total * 0.25) if end == 0 else max(total - spacing, total * 0.75))[0]
        direction = vm.normalize(vm.sub(c, near))
        result = []
        if frac <= 0:
            result.append(Section(c, 0.0, 0.0, w, color, tangent=vm.mul(direction, -1 if end == 0 else 1)))
            return result
        r = max(rx, ry)
        k = max(2, int(round(0.5 * math.pi * r * frac / spacing)) + 1)
        for q in range(k, 0, -1):
            phi = 0.5 * math.pi * q / k
            center = vm.add(c, vm.mul(direction, r * frac * math.sin(phi)))
            f = math.cos(phi) if q < k else 0.0
            result.append(Section(center, rx * f, ry * f, w, color,
                                  tangent=vm.mul(direction, -1 if end == 0 else 1)))
        return result

    sections += cap(0)
    for j in range(m + 1):
        s = total * j / m
        c, (rx, ry) = at(s)
        sections.append(Section(c, rx, ry, weights_at(s), color))
    sections += list(reversed(cap(1)))
    loft(mb, sections, nmin=nmin, color_fn=color_fn, up=up)


def ellipsoid(mb, center, radii, weights, axes=None, color=WHITE, color_fn=None, nmin=6):
    """An ellipsoid with half-axes `radii` along `axes` (three unit vectors; default x, y, z)."""
    ex, ey, ez = axes or ((1.0, 0.0, 0.0), (0.0, 1.0, 0.0), (0.0, 0.0, 1.0))
    rx, ry, rz = radii
    half = math.pi * math.sqrt((rz * rz + max(rx, ry) ** 2) * 0.5)
    m = max(4, int(round(half / mb.h)))
    sections = []
    for j in range(m + 1):
        phi = math.pi * j / m
        c = vm.add(center, vm.mul(ez, -rz * math.cos(phi)))
        f = math.sin(phi) if 0 < j < m else 0.0
        sections.append(Section(c, rx * f, ry * f, weights, color, tangent=ez, up=ey))
    loft(mb, sections, nmin=nmin, color_fn=color_fn)


def cone(mb, base, tip, radius, weights, color=WHITE, nmin=6, up=(0.0, 1.0, 0.0), ry=None):
    """A closed cone from a disc at `base` to `tip`."""
    ry = radius if ry is None else ry
    axis = vm.sub(tip, base)
    length = vm.length(axis)
    m = max(2, int(math.ceil(length / mb.h)))
    t = vm.normalize(axis)
    sections = [Section(base, 0.0, 0.0, weights, color, tangent=t)]
    for j in range(m):
        f = 1.0 - j / m
        sections.append(Section(vm.lerp(base, tip, j / m), radius * f, ry * f, weights, color, tangent=t))
    sections.append(Section(tip, 0.0, 0.0, weights, color, tangent=t))
    loft(mb, sections, nmin=nmin, up=up)
