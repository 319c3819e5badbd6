"""Worm: a plump pink segmented body (a ring groove at every bone joint, a thicker saddle behind
the head), a round head with big eyes. It crawls with humps running from head to tail and a
little sway. Length 1.6, 0.3 high; the chain is rooted at the head bone ("head")."""
import math

from ..gait import add_angles, to_quats
from ..mesh import MeshBuilder, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel

EYE = (0.16, 0.1, 0.14, 1.0)
SADDLE = (0.86, 0.72, 0.78, 1.0)
CHAIN = ["head"] + ["Bone.%03d" % k for k in range(1, 10)]
SPACING = 0.135
HEAD_Z = 0.55
Y = 0.14


def radius(k):
    """Body radius at joint k (0 = head), fuller behind the head, thinner at the tail."""
    return 0.14 * (1.0 - 0.42 * (k / 9.5) ** 1.6) + (0.012 if 2 <= k <= 3 else 0.0)


def skeleton():
    s = Skeleton()
    parent = None
    for k, key in enumerate(CHAIN):
        s.add(key, (0, Y, HEAD_Z - SPACING * k), parent)
        parent = key
    return s


def mesh(s):
    mb = MeshBuilder(h=0.042)
    points, radii, bones = [], [], []
    for k in range(10):
        z = HEAD_Z - SPACING * k
        # A groove at each joint, a bulge halfway to the next.
        points += [(0, Y, z), (0, Y, z - SPACING * 0.5)]
        r = radius(k)
        radii += [r * 0.86, r]
        bones += [CHAIN[k], CHAIN[k]]
    points.append((0, Y, HEAD_Z - SPACING * 10 + 0.02))
    radii.append(radius(10) * 0.8)
    tube(mb, points, [(r, r * 0.92) for r in radii], bones, caps=(0.2, 1.0), blend=0.04,
         color_fn=lambda p, sec, a: SADDLE if 0.05 < p[2] < 0.3 else sec.color)
    ellipsoid(mb, (0, Y + 0.02, HEAD_Z + 0.07), (0.15, 0.15, 0.15), {"head": 1.0})
    for side in (1, -1):
        ellipsoid(mb, (side * 0.065, Y + 0.11, HEAD_Z + 0.17), (0.038, 0.045, 0.03), {"head": 1.0}, color=EYE)
    return mb


def chain_pose(p, pitch, yaw, head_pitch=0.0, head_yaw=0.0, lift=True):
    """Absolute headings of each segment as travelling waves, turned into local rotations; the
    whole worm is lifted so no joint sinks below its resting height."""
    pose = {}
    previous_pitch = previous_yaw = 0.0
    y = 0.0
    lowest = 0.0
    for k, key in enumerate(CHAIN):
        grow = 0.35 + 0.65 * k / 9.0
        a = pitch * grow * wave(p, -k / 6.0) if k > 0 else head_pitch
        b = yaw * grow * wave(p, 0.25 - k / 7.0) if k > 0 else head_yaw
        add_angles(pose, key, (a - previous_pitch, b - previous_yaw, 0))
        previous_pitch, previous_yaw = a, b
        # +x pitch raises the far (tail) end of a segment that points to -z.
        y += SPACING * math.sin(math.radians(a))
        lowest = min(lowest, y)
    return to_quats(pose, {"head": (0.0, -lowest if lift else 0.0, 0.0)})


def run_pose(p):
    return chain_pose(p, 20.0, 8.0, head_pitch=-5.0 * wave(p, 0.1))


def idle_pose(p):
    return chain_pose(p, 2.5, 3.0, head_pitch=-6.0 + 4.0 * wave(p * 2.0), head_yaw=16.0 * wave(p))


def build(color):
    s = skeleton()
    return SkinnedModel("Worm", s, list(CHAIN), mesh(s), [Clip("Idle", 2.4, idle_pose), Clip("Run", 0.8, run_pose)],
                        color)
