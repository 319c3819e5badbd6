"""Crocodile and Lizard: one sprawling four-legged skeleton (the crocodile bone table), two
bodies.

Crocodile: long and low, a long flat snout with a dark mouth line, eyes on top of the head,
two rows of scutes along the back and tail. Length 2.9, 0.3 high.
Lizard: smaller and slimmer, legs held higher, a short round head with big eyes, dark spots,
a long thin tail. Length 2.0, 0.3 high.

The Lizard's bone table names its right shoulder "should.L" like the left one. Clips find their
bones by path, so that bone hangs from a plain node ("fronthip.R") of its own: the two
"should.L" bones then sit on different paths, and the right front leg can still be animated.
Depth first the left one comes first, which is the one a lookup by name finds.
"""
import math

from .. import vecmath as vm
from ..gait import add_angles, chain_wave, lift_amount, mirror, to_quats
from ..mesh import MeshBuilder, cone, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel
from ..tables import CROCODILE

DARK = (0.16, 0.14, 0.12, 1.0)
TAIL = ["tail.00", "tail.001", "tail.002", "tail.003", "tail.004", "tail.005"]
SPINE = ["hip", "middle", "fronthip", "neck.000", "neck.001", "head"]


class Shape:
    """The numbers that make the two animals different (before the overall scale)."""

    def __init__(self, lizard):
        self.lizard = lizard
        self.scale = 0.72 if not lizard else 0.62
        self.y = 0.3 if not lizard else 0.38
        self.body = (0.3, 0.19) if not lizard else (0.22, 0.16)
        self.leg_out = 0.42 if not lizard else 0.46
        self.leg_r = 0.075 if not lizard else 0.055
        self.snout = 0.72 if not lizard else 0.3
        self.head = (0.15, 0.11) if not lizard else (0.15, 0.12)
        self.tail_len = 1.6 if not lizard else 1.9
        self.tail_r = (0.17, 0.14) if not lizard else (0.11, 0.1)


def skeleton(shape):
    y = shape.y
    s = Skeleton()
    s.add("hip", (0, y, -0.35))
    s.add("middle", (0, y + 0.02, 0.05), "hip")
    s.add("fronthip", (0, y + 0.01, 0.45), "middle")
    s.add("neck.000", (0, y, 0.7), "fronthip")
    s.add("neck.001", (0, y - 0.01, 0.85), "neck.000")
    s.add("head", (0, y - 0.03, 1.0), "neck.001")
    o = shape.leg_out
    front = [("should.L", (0.14, y - 0.02, 0.45)), ("topfleg.L", (0.24, y - 0.04, 0.47)),
             ("botfleg.L", (o, y - 0.1, 0.5)), ("frontpaw.L", (o + 0.02, 0.05, 0.55))]
    parent = "fronthip"
    for key, p in front:
        s.add(key, p, parent)
        parent = key
    parent = "fronthip"
    if shape.lizard:
        s.add("fronthip.R", s.head("fronthip"), "fronthip", joint=False)
        parent = "fronthip.R"
    for key, p in front:
        right = key.replace(".L", ".R")
        s.add(right, vm.mirror_x(p), parent, name="should.L" if shape.lizard and key == "should.L" else right)
        parent = right
    step = shape.tail_len / 6.0
    parent = "hip"
    for k, key in enumerate(TAIL):
        s.add(key, (0, y - 0.01 - 0.025 * k, -0.6 - step * k), parent)
        parent = key
    back = [("hipout.L", (0.14, y - 0.01, -0.35)), ("topback.L", (0.24, y - 0.03, -0.33)),
            ("midback.L", (o, y - 0.1, -0.3)), ("botback.L", (o + 0.02, 0.06, -0.36)),
            ("backpaw.L", (o + 0.03, 0.04, -0.26))]
    for side in (1, -1):
        parent = "hip"
        for key, p in back:
            k = key if side == 1 else key.replace(".L", ".R")
            s.add(k, p if side == 1 else vm.mirror_x(p), parent)
            parent = k
    return s


def mesh(s, shape):
    mb = MeshBuilder(h=(0.062 if not shape.lizard else 0.04) / shape.scale * 0.95)
    y = shape.y
    bw, bh = shape.body

    def spots(p, sec, a):
        if shape.lizard:
            # Round dark spots on the back.
            u, v = p[2] * 5.0, p[0] * 9.0 + (0.5 if int(math.floor(p[2] * 5.0)) % 2 else 0.0)
            du, dv = u - math.floor(u) - 0.5, v - math.floor(v) - 0.5
            return DARK if math.sin(a) > 0.3 and du * du + dv * dv < 0.05 else sec.color
        return sec.color
    tube(mb, [(0, y, -0.62), (0, y + 0.01, -0.35), (0, y + 0.03, 0.05), (0, y + 0.02, 0.45), (0, y, 0.72)],
         [(bw * 0.68, bh * 0.8), (bw * 0.9, bh * 0.95), (bw, bh), (bw * 0.88, bh * 0.92), (bw * 0.58, bh * 0.72)],
         ["hip", "hip", "middle", "fronthip"], child="neck.000", caps=(0.4, 0.3), color_fn=spots)
    tube(mb, [(0, y, 0.62), (0, y, 0.78), (0, y - 0.01, 0.92), (0, y - 0.03, 1.02)],
         [bh * 0.85, bh * 0.8, bh * 0.75, shape.head[1] * 1.1], ["neck.000", "neck.000", "neck.001"],
         parent="fronthip", child="head", caps=(0.3, 0.3), color_fn=spots)
    hw, hh = shape.head
    tip = 1.0 + shape.snout + 0.12
    mouth_y = y - 0.05

    def mouth(p, sec, a):
        return DARK if abs(p[1] - mouth_y) < 0.012 and abs(p[0]) > 0.03 else sec.color
    tube(mb, [(0, y - 0.02, 0.95), (0, y - 0.02, 1.1), (0, y - 0.05, 1.1 + shape.snout * 0.5), (0, y - 0.08, tip)],
         [(hw, hh), (hw * 0.95, hh * 0.92), (hw * 0.7, hh * 0.62), (hw * 0.55, hh * 0.48)], "head",
         caps=(0.4, 0.5), color_fn=mouth)
    eye_r = 0.045 if not shape.lizard else 0.06
    for side in (1, -1):
        ellipsoid(mb, (side * hw * 0.55, y + hh * 0.8, 1.07), (eye_r, eye_r * 0.9, eye_r), {"head": 1.0})
        ellipsoid(mb, (side * hw * 0.62, y + hh * 0.8 + eye_r * 0.45, 1.07 + eye_r * 0.55),
                  (eye_r * 0.5, eye_r * 0.55, eye_r * 0.45), {"head": 1.0}, color=DARK)
        ellipsoid(mb, (side * 0.035, y - 0.04 + hh * 0.45, tip - 0.04), (0.018, 0.014, 0.018), {"head": 1.0},
                  color=DARK)

    tail = [s.head(k) for k in TAIL] + [(0, y - 0.18, -0.6 - shape.tail_len - 0.25)]
    tw, th = shape.tail_r
    tube(mb, tail, [(tw * (1 - 0.85 * k / 6.0), th * (1 - 0.6 * k / 6.0)) for k in range(7)], TAIL, parent="hip",
         caps=(0.3, 1.0), color_fn=spots)
    if not shape.lizard:
        # Scutes: two rows of small ridges along the back and one along the tail.
        bone_at = [(0.6, "fronthip"), (0.25, "middle"), (-0.15, "hip")] + \
                  [(s.head(k)[2] + 0.01, k) for k in TAIL]
        z = 0.62
        while z > -0.6 - shape.tail_len:
            bone = next((b for limit, b in bone_at if z > limit), TAIL[-1])
            if z > -0.55:
                for side in (1, -1):
                    base = (side * 0.09, y + bh * 0.93, z)
                    cone(mb, base, vm.add(base, (0, 0.055, 0)), 0.03, {bone: 1.0}, nmin=5)
            else:
                t = (-0.6 - z) / shape.tail_len
                base = (0, y - 0.01 - 0.15 * t + th * (1 - 0.6 * t) * 0.85, z)
                cone(mb, base, vm.add(base, (0, 0.05 * (1 - 0.5 * t), 0)), 0.03, {bone: 1.0}, nmin=5)
            z -= 0.15

    r = shape.leg_r
    for side, suffix in ((1, ".L"), (-1, ".R")):
        def x(p):
            return (p[0] * side, p[1], p[2])
        front = ["should" + suffix, "topfleg" + suffix, "botfleg" + suffix, "frontpaw" + suffix]
        pts = [s.head(k) for k in front] + [x((shape.leg_out + 0.04, 0.035, 0.68))]
        tube(mb, pts, [r * 1.2, r * 1.1, r * 0.85, (r * 0.9, r * 0.5), (r * 0.85, r * 0.4)], front, parent="fronthip",
             caps=(0.3, 0.8))
        back = ["hipout" + suffix, "topback" + suffix, "midback" + suffix, "botback" + suffix, "backpaw" + suffix]
        pts = [s.head(k) for k in back] + [x((shape.leg_out + 0.04, 0.035, -0.1))]
        tube(mb, pts, [r * 1.5, r * 1.4, r, r * 0.85, (r * 0.95, r * 0.5), (r * 0.9, r * 0.4)], back, parent="hip",
             caps=(0.3, 0.8))
    return mb


def scaled(s, mb, k):
    for b in s.bones.values():
        b.head = vm.mul(b.head, k)
    mb.positions = [vm.mul(p, k) for p in mb.positions]
    mb.h *= k


def walk_pose(p, shape, speed_scale=1.0):
    """A sprawling trot: diagonal legs together, sweeping forward and back in the ground plane,
    while the body and tail bend side to side."""
    pose = {}
    bend = 7.0 if not shape.lizard else 11.0
    add_angles(pose, "hip", (0, bend * wave(p, 0.0), 0))
    add_angles(pose, "middle", (0, -bend * wave(p, 0.0), 0))
    add_angles(pose, "fronthip", (0, -bend * 0.8 * wave(p, 0.0), 0))
    add_angles(pose, "neck.000", (0, bend * 0.9 * wave(p, 0.05), 0))
    add_angles(pose, "head", (-2.0 * wave(p * 2.0), bend * 0.4 * wave(p, 0.1), 0))
    for key, a in chain_wave(TAIL, p, bend * 1.6, 4.0, axis="y", grow=0.8, offset=0.5).items():
        add_angles(pose, key, a)
    for suffix, lag in ((".L", 0.0), (".R", 0.5)):
        fp = p + lag
        lift = lift_amount(fp)
        sweep = 34.0 * speed_scale * wave(fp)
        front = {"topfleg": (0, sweep, 28.0 * lift), "botfleg": (0, 0, -18.0 * lift),
                 "frontpaw": (0, -0.4 * sweep, -10.0 * lift)}
        bp = fp + 0.5
        lift = lift_amount(bp)
        sweep = 30.0 * speed_scale * wave(bp)
        back = {"topback": (0, sweep, 28.0 * lift), "midback": (0, 0, -15.0 * lift),
                "botback": (0, -0.4 * sweep, -10.0 * lift)}
        for bone, angles in list(front.items()) + list(back.items()):
            add_angles(pose, bone + suffix, angles if suffix == ".L" else mirror(angles))
    return to_quats(pose)


def idle_pose(p, shape):
    pose = {}
    breath = wave(p * 2.0)
    add_angles(pose, "middle", (0.8 * breath, 0, 0))
    add_angles(pose, "neck.000", (-3.0 - 2.0 * wave(p), 8.0 * wave(p), 0))
    add_angles(pose, "head", (-2.0 * breath, 4.0 * wave(p, 0.2), 0))
    for key, a in chain_wave(TAIL, p, 6.0, 3.0, axis="y", grow=1.0).items():
        add_angles(pose, key, a)
    return to_quats(pose)


def _build(color, lizard):
    shape = Shape(lizard)
    s = skeleton(shape)
    mb = mesh(s, shape)
    scaled(s, mb, shape.scale)
    joints = list(CROCODILE)
    if lizard:
        joints[10] = "should.R"  # the key of the right shoulder; its name in the file is "should.L"
    run = Clip("Run", 0.45 if lizard else 0.6, lambda p: walk_pose(p, shape))
    idle = Clip("Idle", 2.4 if lizard else 3.0, lambda p: idle_pose(p, shape))
    return SkinnedModel("Lizard" if lizard else "Crocodile", s, joints, mb, [idle, run], color)


def build_crocodile(color):
    return _build(color, False)


def build_lizard(color):
    return _build(color, True)
