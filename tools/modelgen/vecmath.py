"""Small vector, quaternion and matrix helpers on plain tuples (standard library only).

Vectors are 3-tuples, quaternions (x, y, z, w) 4-tuples, matrices glTF's column-major 16-lists.
Everything here works in glTF's own frame: right-handed, +y up; a model facing +z has its left
side at +x.
"""
import math


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def hadamard(a, b):
    return (a[0] * b[0], a[1] * b[1], a[2] * b[2])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def length(a):
    return math.sqrt(dot(a, a))


def normalize(a):
    n = length(a)
    return (a[0] / n, a[1] / n, a[2] / n) if n > 1e-12 else (0.0, 0.0, 0.0)


def lerp(a, b, t):
    return (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t)


def mirror_x(a):
    return (-a[0], a[1], a[2])


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def catmull_rom(p0, p1, p2, p3, t):
    """Uniform Catmull-Rom between p1 and p2; works on tuples of any length."""
    t2, t3 = t * t, t * t * t
    return tuple(0.5 * (2 * b + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 + (-a + 3 * b - 3 * c + d) * t3)
                 for a, b, c, d in zip(p0, p1, p2, p3))


# ---- quaternions ------------------------------------------------------------------------------

IDENTITY = (0.0, 0.0, 0.0, 1.0)


def quat_axis_angle(axis, degrees):
    axis = normalize(axis)
    h = math.radians(degrees) * 0.5
    s = math.sin(h)
    return (axis[0] * s, axis[1] * s, axis[2] * s, math.cos(h))


def quat_mul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by,
            aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw,
            aw * bw - ax * bx - ay * by - az * bz)


def quat_euler(x=0.0, y=0.0, z=0.0):
    """Degrees about the bone's local axes: z first, then x, then y (yaw outermost)."""
    return quat_mul(quat_axis_angle((0, 1, 0), y), quat_mul(quat_axis_angle((1, 0, 0), x), quat_axis_angle((0, 0, 1), z)))


def quat_normalize(q):
    n = math.sqrt(sum(c * c for c in q))
    q = tuple(c / n for c in q)
    # One sign per rotation, so keys of the same pose are the same numbers.
    return q if q[3] >= 0 else tuple(-c for c in q)


def quat_rotate(q, v):
    qv = (q[0], q[1], q[2])
    t = mul(cross(qv, v), 2.0)
    return add(add(v, mul(t, q[3])), cross(qv, t))


# ---- matrices ---------------------------------------------------------------------------------

def translation_matrix(t):
    return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, t[0], t[1], t[2], 1]
