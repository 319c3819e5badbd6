"""Rhino: a heavy barrel body on short thick legs, a big low head with a curved front horn and a
small second horn, a shoulder hump and a thin tail with a tuft. Length 2.6 (horn to tail),
1.4 to the top of the hump."""
from ..gait import add_angles, chain_wave, lift_amount, mirror, to_quats
from ..mesh import MeshBuilder, cone, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel

DARK = (0.3, 0.3, 0.32, 1.0)
HORN = (0.72, 0.7, 0.66, 1.0)


def skeleton():
    s = Skeleton()
    s.add("Bone", (0, 1.0, -0.55))
    s.add("Bone.001", (0, 1.05, -0.1), "Bone")
    s.add("Bone.002", (0, 1.06, 0.38), "Bone.001")
    s.add("Bone.003", (0, 1.0, 0.68), "Bone.002")
    s.add("Bone.004", (0, 0.9, 0.88), "Bone.003")
    s.add("Bone.005", (0, 0.76, 1.18), "Bone.004")
    s.add_mirrored("fleg 1.L", (0.28, 0.98, 0.38), "Bone.002")
    s.add_mirrored("fleg 2.L", (0.31, 0.64, 0.44), "fleg 1.L")
    s.add_mirrored("fleg 3.L", (0.31, 0.36, 0.42), "fleg 2.L")
    s.add_mirrored("fleg 4.L", (0.31, 0.13, 0.44), "fleg 3.L")
    s.add("Bone.006", (0, 1.05, -0.96), "Bone")
    s.add("Bone.007", (0, 0.93, -1.07), "Bone.006")
    s.add_mirrored("bleg 1.L", (0.28, 0.98, -0.6), "Bone")
    s.add_mirrored("bleg 2.L", (0.31, 0.6, -0.5), "bleg 1.L")
    s.add_mirrored("bleg 3.L", (0.31, 0.34, -0.57), "bleg 2.L")
    s.add_mirrored("bleg 4.L", (0.31, 0.13, -0.55), "bleg 3.L")
    return s


def mesh(s):
    mb = MeshBuilder(h=0.095)
    tube(mb, [(0, 0.98, -0.98), (0, 1.0, -0.55), (0, 1.06, -0.1), (0, 1.08, 0.38), (0, 1.02, 0.66)],
         [(0.32, 0.34), (0.44, 0.46), (0.46, 0.5), (0.42, 0.48), (0.3, 0.32)],
         ["Bone", "Bone", "Bone.001", "Bone.002"], child="Bone.003", caps=(0.7, 0.3))
    ellipsoid(mb, (0, 1.36, 0.28), (0.28, 0.16, 0.3), {"Bone.002": 1.0})
    tube(mb, [(0, 1.02, 0.5), (0, 0.98, 0.72), (0, 0.92, 0.88)], [0.34, 0.31, 0.28], "Bone.003",
         parent="Bone.002", child="Bone.004", caps=(0.3, 0.3))
    tube(mb, [(0, 0.97, 0.78), (0, 0.85, 1.04), (0, 0.73, 1.32)], [(0.25, 0.28), (0.21, 0.24), (0.15, 0.16)],
         ["Bone.004", "Bone.005"], caps=(0.5, 0.7))
    tube(mb, [(0, 0.84, 1.2), (0, 1.04, 1.3), (0, 1.26, 1.36), (0, 1.44, 1.3)], [0.13, 0.095, 0.05, 0.01],
         "Bone.005", caps=(0.0, 0.2), color=HORN, nmin=8)
    cone(mb, (0, 0.98, 1.02), (0, 1.13, 1.08), 0.055, {"Bone.004": 1.0}, color=HORN)
    for side in (1, -1):
        ellipsoid(mb, (side * 0.16, 1.17, 0.76), (0.05, 0.1, 0.04), {"Bone.004": 1.0})
        ellipsoid(mb, (side * 0.2, 0.95, 0.98), (0.03, 0.035, 0.035), {"Bone.004": 1.0}, color=DARK)
    for side, suffix in ((1, ".L"), (-1, ".R")):
        def x(p):
            return (p[0] * side, p[1], p[2])
        tube(mb, [x(p) for p in [(0.28, 1.0, 0.38), (0.31, 0.64, 0.44), (0.31, 0.36, 0.42), (0.31, 0.13, 0.44),
                                  (0.31, 0.11, 0.5)]],
             [0.22, 0.18, 0.15, 0.15, 0.14],
             ["fleg 1" + suffix, "fleg 2" + suffix, "fleg 3" + suffix, "fleg 4" + suffix], parent="Bone.002",
             caps=(0.5, 0.6))
        tube(mb, [x(p) for p in [(0.28, 1.0, -0.6), (0.31, 0.6, -0.5), (0.31, 0.34, -0.57), (0.31, 0.13, -0.55),
                                  (0.31, 0.11, -0.48)]],
             [0.27, 0.2, 0.15, 0.15, 0.14],
             ["bleg 1" + suffix, "bleg 2" + suffix, "bleg 3" + suffix, "bleg 4" + suffix], parent="Bone",
             caps=(0.5, 0.6))
    tube(mb, [(0, 1.02, -0.94), (0, 0.93, -1.07), (0, 0.76, -1.12)], [0.05, 0.035, 0.03],
         ["Bone.006", "Bone.007"], parent="Bone", caps=(0.3, 0.5))
    ellipsoid(mb, (0, 0.72, -1.12), (0.045, 0.07, 0.045), {"Bone.007": 1.0}, color=DARK)
    return mb


def run_pose(p):
    """A heavy trot: diagonal pairs of legs together, the head bobbing with each stride."""
    pose = {}
    bob = wave(p * 2.0)
    add_angles(pose, "Bone", (2.5 * bob, 3.0 * wave(p), 0))
    add_angles(pose, "Bone.002", (-2.0 * bob, -3.0 * wave(p), 0))
    add_angles(pose, "Bone.003", (5.0 * wave(p * 2.0, 0.2), 0, 0))
    add_angles(pose, "Bone.004", (4.0 * wave(p * 2.0, 0.35), 0, 0))
    for suffix, lag in ((".L", 0.0), (".R", 0.5)):
        fp = p + lag
        lift = lift_amount(fp)
        front = {"fleg 1": (-26.0 * wave(fp), 0, 0), "fleg 3": (50.0 * lift, 0, 0), "fleg 4": (20.0 * lift, 0, 0)}
        bp = fp + 0.5
        lift = lift_amount(bp)
        back = {"bleg 1": (-22.0 * wave(bp), 0, 0), "bleg 2": (20.0 * lift, 0, 0), "bleg 3": (-35.0 * lift, 0, 0),
                "bleg 4": (25.0 * lift, 0, 0)}
        for bone, angles in list(front.items()) + list(back.items()):
            add_angles(pose, bone + suffix, angles if suffix == ".L" else mirror(angles))
    for key, a in chain_wave(["Bone.006", "Bone.007"], p * 2.0, 12.0, 2.0, axis="y").items():
        add_angles(pose, key, a)
    add_angles(pose, "Bone.006", (-25.0, 0, 0))
    return to_quats(pose, {"Bone": (0.0, 0.035 * wave(p * 2.0, 0.25) - 0.015, 0.0)})


def idle_pose(p):
    pose = {}
    breath = wave(p * 2.0)
    add_angles(pose, "Bone.002", (0.8 * breath, 0, 0))
    add_angles(pose, "Bone.003", (3.0 * wave(p, 0.1), 9.0 * wave(p), 0))
    add_angles(pose, "Bone.004", (6.0 * wave(p * 2.0, 0.3), 4.0 * wave(p), 0))
    for key, a in chain_wave(["Bone.006", "Bone.007"], p * 3.0, 18.0, 2.0, axis="y").items():
        add_angles(pose, key, a)
    return to_quats(pose, {"Bone": (0.0, 0.006 * breath, 0.0)})


def build(color):
    joints = ["Bone", "Bone.001", "Bone.002", "Bone.003", "Bone.004", "Bone.005", "fleg 1.L", "fleg 2.L",
              "fleg 3.L", "fleg 4.L", "fleg 1.R", "fleg 2.R", "fleg 3.R", "fleg 4.R", "Bone.006", "Bone.007",
              "bleg 1.L", "bleg 2.L", "bleg 3.L", "bleg 4.L", "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"]
    s = skeleton()
    return SkinnedModel("Rhino", s, joints, mesh(s), [Clip("Idle", 3.0, idle_pose), Clip("Run", 0.6, run_pose)], color)
