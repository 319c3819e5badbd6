"""Dino: an upright two-legged dinosaur (a tyrannosaur): a big head with a dark jaw line on an
S-shaped neck, tiny arms, heavy thighs, three-toed feet and a long tail held out behind as a
counterweight. Length 3.0 (snout to tail tip), 1.9 to the top of the head."""
from .. import vecmath as vm
from ..gait import add_angles, chain_wave, lift_amount, mirror, to_quats
from ..mesh import MeshBuilder, cone, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel

DARK = (0.18, 0.2, 0.26, 1.0)
TAIL = ["tail 1", "tail 2", "tail 3", "tail 4", "tail 5", "tail 6"]


def skeleton():
    s = Skeleton()
    s.add("2", (0, 1.05, -0.1))
    s.add("1", (0, 1.28, 0.42), "2")
    s.add("neck", (0, 1.47, 0.68), "1")
    s.add("head", (0, 1.64, 0.86), "neck")
    s.add_mirrored("f arm 1_.L", (0.2, 1.27, 0.55), "1")
    s.add_mirrored("f arm 2_.L", (0.27, 1.13, 0.62), "f arm 1_.L")
    s.add_mirrored("f arm 3_.L", (0.28, 0.99, 0.72), "f arm 2_.L")
    s.add_mirrored("f arm 4_.L", (0.27, 0.96, 0.85), "f arm 3_.L")
    s.add("3", (0, 1.08, -0.36), "2")
    s.add("4", (0, 1.05, -0.6), "3")
    parent = "4"
    for k, key in enumerate(TAIL):
        s.add(key, (0, 1.0 - 0.06 * k, -0.85 - 0.245 * k), parent)
        parent = key
    s.add_mirrored("leg 1.L", (0.25, 1.0, -0.05), "2")
    s.add_mirrored("leg 2.L", (0.31, 0.62, 0.15), "leg 1.L")
    s.add_mirrored("leg 3.L", (0.29, 0.25, -0.1), "leg 2.L")
    s.add_mirrored("leg 4.L", (0.29, 0.08, 0.04), "leg 3.L")
    return s


def mesh(s):
    mb = MeshBuilder(h=0.076)
    tube(mb, [(0, 1.04, -0.62), (0, 1.07, -0.36), (0, 1.08, -0.1), (0, 1.2, 0.25), (0, 1.32, 0.5), (0, 1.45, 0.68)],
         [(0.22, 0.25), (0.3, 0.33), (0.33, 0.38), (0.3, 0.36), (0.23, 0.27), (0.17, 0.19)],
         ["3", "2", "2", "1", "1"], parent="4", child="neck", caps=(0.0, 0.3))
    tail = [s.head("4")] + [s.head(k) for k in TAIL] + [(0, 0.62, -2.35)]
    tube(mb, tail, [(0.22, 0.25), (0.2, 0.22), (0.17, 0.19), (0.14, 0.15), (0.11, 0.12), (0.08, 0.09), (0.05, 0.06),
                    (0.03, 0.03)], ["4"] + TAIL, parent="3", caps=(0.3, 1.0))
    tube(mb, [(0, 1.38, 0.6), (0, 1.49, 0.72), (0, 1.62, 0.85)], [0.2, 0.18, 0.17], "neck", parent="1",
         child="head", caps=(0.3, 0.3))

    def jaw(p, sec, a):
        return DARK if abs(p[1] - (1.6 - 0.12 * (p[2] - 0.9))) < 0.016 and p[2] > 0.95 and abs(p[0]) > 0.05 else sec.color
    tube(mb, [(0, 1.68, 0.8), (0, 1.68, 1.0), (0, 1.62, 1.24), (0, 1.57, 1.42)],
         [(0.17, 0.2), (0.18, 0.21), (0.15, 0.16), (0.12, 0.12)], "head", caps=(0.6, 0.5), color_fn=jaw)
    for side in (1, -1):
        ellipsoid(mb, (side * 0.13, 1.8, 0.98), (0.05, 0.04, 0.06), {"head": 1.0})
        ellipsoid(mb, (side * 0.16, 1.8, 1.01), (0.028, 0.03, 0.03), {"head": 1.0}, color=DARK)
        ellipsoid(mb, (side * 0.05, 1.64, 1.5), (0.02, 0.016, 0.016), {"head": 1.0}, color=DARK)
    for side, suffix in ((1, ".L"), (-1, ".R")):
        arm = ["f arm 1_" + suffix, "f arm 2_" + suffix, "f arm 3_" + suffix, "f arm 4_" + suffix]
        tube(mb, [s.head(k) for k in arm] + [(side * 0.26, 0.92, 0.93)], [0.06, 0.05, 0.042, 0.036, 0.03], arm,
             parent="1", caps=(0.3, 0.6))
        leg = ["leg 1" + suffix, "leg 2" + suffix, "leg 3" + suffix, "leg 4" + suffix]
        tube(mb, [s.head(k) for k in leg] + [(side * 0.29, 0.05, 0.24)], [0.21, 0.13, 0.085, (0.09, 0.06), (0.08, 0.04)],
             leg, parent="2", caps=(0.4, 0.5))
        for toe in (-1, 0, 1):
            base = (side * (0.29 + 0.06 * toe), 0.05, 0.24 - 0.03 * abs(toe))
            cone(mb, base, vm.add(base, (side * 0.03 * toe, -0.01, 0.1)), 0.035, {leg[3]: 1.0}, color=DARK)
    return mb


def run_pose(p):
    """A stomping run: the thighs swing hard, the body bobs twice a stride and rolls over the
    standing leg, the tail and head swing against it."""
    pose = {}
    add_angles(pose, "2", (4.0 * wave(p * 2.0), 5.0 * wave(p), 5.0 * wave(p, 0.25)))
    add_angles(pose, "1", (-3.0 * wave(p * 2.0, 0.15), -6.0 * wave(p), 0))
    add_angles(pose, "neck", (-4.0 * wave(p * 2.0, 0.3), 0, 0))
    add_angles(pose, "head", (-5.0 * wave(p * 2.0, 0.4), 4.0 * wave(p, 0.1), 0))
    for key, a in chain_wave(["3", "4"] + TAIL, p, 7.0, 4.0, axis="y", grow=0.7, offset=0.5).items():
        add_angles(pose, key, a)
    for key, a in chain_wave(TAIL, p * 2.0, 3.0, 3.0, axis="x").items():
        add_angles(pose, key, a)
    for suffix, lag in ((".L", 0.0), (".R", 0.5)):
        fp = p + lag
        lift = lift_amount(fp)
        leg = {"leg 1": (-35.0 * wave(fp) - 12.0 * lift, 0, 0), "leg 2": (30.0 * lift, 0, 0),
               "leg 3": (-25.0 * lift, 0, 0), "leg 4": (35.0 * lift - 5.0, 0, 0)}
        arm = {"f arm 2_": (-20.0 * wave(fp, 0.5), 0, 0)}
        for bone, angles in list(leg.items()) + list(arm.items()):
            add_angles(pose, bone + suffix, angles if suffix == ".L" else mirror(angles))
    return to_quats(pose, {"2": (0.0, 0.07 * abs(wave(p)) - 0.06, 0.0)})


def idle_pose(p):
    pose = {}
    breath = wave(p * 3.0)
    add_angles(pose, "1", (1.5 * breath, 0, 0))
    add_angles(pose, "neck", (-2.0 * breath, 10.0 * wave(p), 0))
    add_angles(pose, "head", (6.0 * wave(p * 2.0, 0.2), 8.0 * wave(p, 0.1), 0))
    for key, a in chain_wave(["3", "4"] + TAIL, p, 6.0, 4.0, axis="y", grow=1.0).items():
        add_angles(pose, key, a)
    for suffix in (".L", ".R"):
        a = (-8.0 * wave(p * 2.0, 0.1 if suffix == ".L" else 0.6), 0, 0)
        add_angles(pose, "f arm 2_" + suffix, a)
    return to_quats(pose, {"2": (0.0, 0.008 * breath, 0.0)})


def build(color):
    joints = ["2", "1", "neck", "head", "f arm 1_.L", "f arm 2_.L", "f arm 3_.L", "f arm 4_.L", "f arm 1_.R",
              "f arm 2_.R", "f arm 3_.R", "f arm 4_.R", "3", "4"] + TAIL + \
             ["leg 1.L", "leg 2.L", "leg 3.L", "leg 4.L", "leg 1.R", "leg 2.R", "leg 3.R", "leg 4.R"]
    s = skeleton()
    return SkinnedModel("Dino", s, joints, mesh(s), [Clip("Idle", 3.0, idle_pose), Clip("Run", 0.6, run_pose)], color)
