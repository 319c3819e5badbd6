"""Tiger: a long low cat with dark stripes (vertex colour), a round head with ears, a long tail.
Length 2.6 from nose to tail tip (1.75 without the tail), 1.2 to the top of the head."""
import math

from .. import vecmath as vm
from ..gait import add_angles, chain_wave, lift_amount, mirror, to_quats
from ..mesh import MeshBuilder, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel

DARK = (0.2, 0.14, 0.12, 1.0)
EYE = (0.12, 0.1, 0.1, 1.0)
TAIL = ["Bone.006", "Bone.007", "Bone.008", "Bone.009", "Bone.010", "Bone.011"]


def skeleton():
    s = Skeleton()
    s.add("Bone", (0, 0.80, -0.45))
    s.add("Bone.001", (0, 0.83, -0.05), "Bone")
    s.add("Bone.002", (0, 0.84, 0.35), "Bone.001")
    s.add("Bone.003", (0, 0.92, 0.56), "Bone.002")
    s.add("Bone.004", (0, 1.02, 0.72), "Bone.003")
    s.add("Bone.005", (0, 0.98, 0.90), "Bone.004")
    s.add_mirrored("fleg 1.L", (0.16, 0.86, 0.38), "Bone.002")
    s.add_mirrored("fleg 2.L", (0.19, 0.58, 0.44), "fleg 1.L")
    s.add_mirrored("fleg 3.L", (0.19, 0.24, 0.40), "fleg 2.L")
    s.add_mirrored("fleg 4.L", (0.19, 0.07, 0.44), "fleg 3.L")
    tail = [(0, 0.84, -0.70), (0, 0.76, -0.90), (0, 0.66, -1.08), (0, 0.58, -1.26), (0, 0.56, -1.44), (0, 0.59, -1.60)]
    parent = "Bone"
    for key, p in zip(TAIL, tail):
        s.add(key, p, parent)
        parent = key
    s.add_mirrored("bleg 1.L", (0.17, 0.80, -0.50), "Bone")
    s.add_mirrored("bleg 2.L", (0.20, 0.50, -0.36), "bleg 1.L")
    s.add_mirrored("bleg 3.L", (0.19, 0.22, -0.62), "bleg 2.L")
    s.add_mirrored("bleg 4.L", (0.19, 0.07, -0.56), "bleg 3.L")
    return s


def stripes_along_z(center_y, frequency, width, min_height=-1.0):
    def color(p, section, angle):
        if p[1] < center_y(p) + min_height:
            return section.color
        band = (p[2] * frequency + 0.18 * math.sin(3.0 * angle)) % 1.0
        return DARK if band < width else section.color
    return color


def stripes_along_y(frequency, width):
    def color(p, section, angle):
        band = (p[1] * frequency + 0.1 * math.sin(2.0 * angle)) % 1.0
        return DARK if band < width and p[1] > 0.2 else section.color
    return color


def mesh(s):
    mb = MeshBuilder(h=0.06)
    body_y = lambda p: 0.82
    tube(mb, [(0, 0.82, -0.72), (0, 0.83, -0.45), (0, 0.82, -0.05), (0, 0.85, 0.35), (0, 0.9, 0.56)],
         [(0.19, 0.2), (0.23, 0.25), (0.21, 0.23), (0.25, 0.28), (0.17, 0.19)],
         ["Bone", "Bone", "Bone.001", "Bone.002"], child="Bone.003", caps=(0.7, 0.3),
         color_fn=stripes_along_z(body_y, 4.2, 0.3, min_height=-0.08))
    tube(mb, [(0, 0.86, 0.45), (0, 0.94, 0.6), (0, 1.02, 0.74)], [0.17, 0.16, 0.15], ["Bone.003", "Bone.003"],
         parent="Bone.002", child="Bone.004", caps=(0.3, 0.3))
    ellipsoid(mb, (0, 1.04, 0.79), (0.2, 0.18, 0.18), {"Bone.004": 1.0},
              color_fn=lambda p, sec, a: DARK if p[1] > 1.15 and (p[0] * 14.0) % 1.0 < 0.3 and p[2] > 0.78 else sec.color)
    ellipsoid(mb, (0, 0.97, 0.94), (0.12, 0.09, 0.1), {"Bone.005": 1.0})
    ellipsoid(mb, (0, 1.0, 1.035), (0.04, 0.03, 0.025), {"Bone.005": 1.0}, color=EYE)
    for side in (1, -1):
        ellipsoid(mb, (side * 0.13, 1.2, 0.74), (0.055, 0.065, 0.028), {"Bone.004": 1.0})
        ellipsoid(mb, (side * 0.085, 1.085, 0.935), (0.032, 0.035, 0.02), {"Bone.004": 1.0}, color=EYE)
    for side, suffix in ((1, ".L"), (-1, ".R")):
        def x(p):
            return (p[0] * side, p[1], p[2])
        tube(mb, [x(p) for p in [(0.16, 0.9, 0.36), (0.19, 0.58, 0.44), (0.19, 0.24, 0.40), (0.19, 0.07, 0.44),
                                  (0.19, 0.05, 0.54)]],
             [0.105, 0.085, 0.065, (0.075, 0.055), (0.07, 0.05)],
             ["fleg 1" + suffix, "fleg 2" + suffix, "fleg 3" + suffix, "fleg 4" + suffix], parent="Bone.002",
             caps=(0.5, 0.8), color_fn=stripes_along_y(9.0, 0.25))
        tube(mb, [x(p) for p in [(0.17, 0.84, -0.48), (0.2, 0.5, -0.36), (0.19, 0.22, -0.62), (0.19, 0.07, -0.56),
                                  (0.19, 0.05, -0.46)]],
             [0.14, 0.1, 0.065, (0.075, 0.055), (0.07, 0.05)],
             ["bleg 1" + suffix, "bleg 2" + suffix, "bleg 3" + suffix, "bleg 4" + suffix], parent="Bone",
             caps=(0.5, 0.8), color_fn=stripes_along_y(9.0, 0.25))
    tail = [s.head(k) for k in TAIL] + [(0, 0.66, -1.75)]
    tube(mb, tail, [0.06, 0.055, 0.05, 0.048, 0.046, 0.045, 0.045], TAIL, parent="Bone", caps=(0.5, 1.0),
         color_fn=lambda p, sec, a: DARK if (p[2] * 7.0) % 1.0 < 0.35 else sec.color)
    return mb


def run_pose(p):
    """A bounding gallop: front legs together, back legs half a cycle later, the back flexing."""
    pose = {}
    spine = wave(p, 0.0)
    add_angles(pose, "Bone", (6.0 * spine, 0, 0))
    add_angles(pose, "Bone.001", (-7.0 * spine, 0, 0))
    add_angles(pose, "Bone.002", (-4.0 * spine, 0, 0))
    add_angles(pose, "Bone.003", (6.0 * spine, 0, 0))
    add_angles(pose, "Bone.004", (5.0 * spine, 0, 0))
    for suffix, lag in ((".L", 0.0), (".R", 0.08)):
        fp = p + lag
        swing = 34.0 * wave(fp)
        lift = lift_amount(fp)
        front = {"fleg 1": (-swing, 0, 0), "fleg 2": (-10.0 * lift, 0, 0), "fleg 3": (55.0 * lift, 0, 0),
                 "fleg 4": (25.0 * lift - 10.0 * (1 - lift), 0, 0)}
        bp = fp + 0.5
        swing = 30.0 * wave(bp)
        lift = lift_amount(bp)
        back = {"bleg 1": (-swing, 0, 0), "bleg 2": (25.0 * lift, 0, 0), "bleg 3": (-40.0 * lift, 0, 0),
                "bleg 4": (30.0 * lift, 0, 0)}
        for bone, angles in list(front.items()) + list(back.items()):
            add_angles(pose, bone + suffix, angles if suffix == ".L" else mirror(angles))
    for key, a in chain_wave(TAIL, p, 6.0, 3.0, axis="x", grow=1.0).items():
        add_angles(pose, key, vm.add(a, (4.0, 0, 0)))
    for key, a in chain_wave(TAIL, p, 5.0, 2.5, axis="y", grow=0.5, offset=0.25).items():
        add_angles(pose, key, a)
    return to_quats(pose, {"Bone": (0.0, 0.05 * abs(math.sin(2.0 * math.pi * p)) - 0.02, 0.0)})


def idle_pose(p):
    pose = {}
    breath = wave(p * 2.0)
    add_angles(pose, "Bone.002", (1.2 * breath, 0, 0))
    add_angles(pose, "Bone.003", (-1.5 * breath, 14.0 * wave(p), 0))
    add_angles(pose, "Bone.004", (4.0 * wave(p, 0.25), 6.0 * wave(p), 0))
    for key, a in chain_wave(TAIL, p, 12.0, 2.0, axis="y", grow=0.8).items():
        add_angles(pose, key, a)
    for key, a in chain_wave(TAIL, p * 2.0, 4.0, 2.0, axis="x").items():
        add_angles(pose, key, a)
    return to_quats(pose, {"Bone": (0.0, 0.006 * breath, 0.0)})


def build(color):
    s = skeleton()
    joints = ["Bone", "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005", "fleg 1.L", "fleg 2.L",
              "fleg 3.L", "fleg 4.L", "fleg 1.R", "fleg 2.R", "fleg 3.R", "fleg 4.R"] + TAIL + \
             ["bleg 1.L", "bleg 2.L", "bleg 3.L", "bleg 4.L", "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"]
    clips = [Clip("Idle", 2.4, idle_pose), Clip("Run", 0.5, run_pose)]
    return SkinnedModel("Tiger", s, joints, mesh(s), clips, color)
