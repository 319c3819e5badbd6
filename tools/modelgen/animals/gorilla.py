"""Gorilla: a knuckle-walker with a huge chest and shoulders, long thick arms ending in knuckle
fists on the ground, short bowed legs, a small head with a heavy brow and a lighter muzzle.
Length 1.3, 1.55 to the top of the head."""
from ..gait import add_angles, lift_amount, mirror, to_quats
from ..mesh import MeshBuilder, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel

FUR = (1.0, 1.0, 1.0, 1.0)
FACE = (0.7, 0.68, 0.72, 1.0)
EYE = (0.3, 0.26, 0.26, 1.0)


def skeleton():
    s = Skeleton()
    s.add("Bone", (0, 0.78, -0.28))
    s.add("Bone.001", (0, 0.94, -0.05), "Bone")
    s.add("Bone.002", (0, 1.14, 0.2), "Bone.001")
    s.add("HEAD", (0, 1.27, 0.36), "Bone.002")
    s.add_mirrored("front 1.L", (0.38, 1.16, 0.24), "Bone.002")
    s.add_mirrored("front 2.L", (0.45, 0.66, 0.36), "front 1.L")
    s.add_mirrored("front 3.L", (0.43, 0.2, 0.42), "front 2.L")
    s.add("Bone.005", (0, 0.7, -0.36), "Bone")
    s.add("5", (0, 0.62, -0.42), "Bone.005")
    s.add_mirrored("back 1.L", (0.2, 0.62, -0.42), "5")
    s.add_mirrored("back 2.L", (0.25, 0.36, -0.24), "back 1.L")
    s.add_mirrored("back 3.L", (0.23, 0.1, -0.38), "back 2.L")
    return s


def mesh(s):
    mb = MeshBuilder(h=0.068)
    tube(mb, [(0, 0.68, -0.48), (0, 0.78, -0.3), (0, 0.94, -0.05), (0, 1.13, 0.2), (0, 1.24, 0.34)],
         [(0.27, 0.25), (0.33, 0.31), (0.4, 0.37), (0.42, 0.35), (0.24, 0.2)],
         ["Bone.005", "Bone", "Bone.001", "Bone.002"], child="HEAD", caps=(0.6, 0.3), color=FUR)
    for side in (1, -1):
        ellipsoid(mb, (side * 0.32, 1.22, 0.2), (0.19, 0.17, 0.19), {"Bone.002": 1.0}, color=FUR)
    ellipsoid(mb, (0, 1.37, 0.42), (0.16, 0.17, 0.15), {"HEAD": 1.0}, color=FUR)
    ellipsoid(mb, (0, 1.49, 0.38), (0.1, 0.09, 0.1), {"HEAD": 1.0}, color=FUR)
    ellipsoid(mb, (0, 1.42, 0.54), (0.15, 0.045, 0.05), {"HEAD": 1.0}, color=FUR)
    ellipsoid(mb, (0, 1.3, 0.55), (0.12, 0.085, 0.08), {"HEAD": 1.0}, color=FACE)
    for side in (1, -1):
        ellipsoid(mb, (side * 0.06, 1.38, 0.57), (0.025, 0.02, 0.015), {"HEAD": 1.0}, color=EYE)
        ellipsoid(mb, (side * 0.15, 1.36, 0.42), (0.03, 0.05, 0.04), {"HEAD": 1.0}, color=FUR)
    for side, suffix in ((1, ".L"), (-1, ".R")):
        arm = ["front 1" + suffix, "front 2" + suffix, "front 3" + suffix]
        tube(mb, [s.head(k) for k in arm] + [(side * 0.43, 0.12, 0.47)], [0.15, 0.125, 0.11, 0.1], arm,
             parent="Bone.002", caps=(0.4, 0.3), color=FUR)
        ellipsoid(mb, (side * 0.43, 0.11, 0.47), (0.12, 0.1, 0.13), {arm[2]: 1.0}, color=FACE)
        leg = ["back 1" + suffix, "back 2" + suffix, "back 3" + suffix]
        tube(mb, [s.head(k) for k in leg] + [(side * 0.23, 0.06, -0.17)], [0.16, 0.12, (0.1, 0.07), (0.1, 0.05)], leg,
             parent="5", caps=(0.4, 0.6), color=FUR)
    return mb


def run_pose(p):
    """Knuckle-walking at a run: arms swing in turn, legs half a stride behind them, the
    shoulders rolling and the head nodding."""
    pose = {}
    add_angles(pose, "Bone", (3.0 * wave(p * 2.0), 0, 4.0 * wave(p)))
    add_angles(pose, "Bone.002", (-3.0 * wave(p * 2.0, 0.2), 6.0 * wave(p), -7.0 * wave(p)))
    add_angles(pose, "HEAD", (5.0 * wave(p * 2.0, 0.35), -4.0 * wave(p), 3.0 * wave(p)))
    for suffix, lag in ((".L", 0.0), (".R", 0.5)):
        fp = p + lag
        lift = lift_amount(fp)
        arm = {"front 1": (-32.0 * wave(fp), 0, 4.0 * lift), "front 2": (-25.0 * lift, 0, 0),
               "front 3": (30.0 * lift, 0, 0)}
        bp = fp + 0.3
        lift = lift_amount(bp)
        leg = {"back 1": (-28.0 * wave(bp), 0, 0), "back 2": (30.0 * lift, 0, 0), "back 3": (-25.0 * lift, 0, 0)}
        for bone, angles in list(arm.items()) + list(leg.items()):
            add_angles(pose, bone + suffix, angles if suffix == ".L" else mirror(angles))
    return to_quats(pose, {"Bone": (0.0, 0.05 * abs(wave(p)) - 0.03, 0.0)})


def idle_pose(p):
    pose = {}
    breath = wave(p * 3.0)
    add_angles(pose, "Bone.001", (-1.5 * breath, 0, 0))
    add_angles(pose, "Bone.002", (1.0 * breath, 0, 3.0 * wave(p)))
    add_angles(pose, "HEAD", (3.0 * wave(p * 2.0, 0.3), 18.0 * wave(p), 0))
    for suffix in (".L", ".R"):
        a = (-2.0 * breath, 0, 1.5 * breath)
        add_angles(pose, "front 1" + suffix, a if suffix == ".L" else mirror(a))
    return to_quats(pose, {"Bone": (0.0, 0.01 * breath, 0.0)})


def build(color):
    joints = ["Bone", "Bone.001", "Bone.002", "HEAD", "front 1.L", "front 2.L", "front 3.L", "front 1.R",
              "front 2.R", "front 3.R", "Bone.005", "5", "back 1.L", "back 2.L", "back 3.L", "back 1.R",
              "back 2.R", "back 3.R"]
    s = skeleton()
    return SkinnedModel("Gorilla", s, joints, mesh(s), [Clip("Idle", 3.0, idle_pose), Clip("Run", 0.6, run_pose)],
                        color)
