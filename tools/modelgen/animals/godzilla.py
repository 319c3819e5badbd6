"""Godzilla: a tall monster standing upright on thick legs, a pear-shaped body, a small head,
arms held forward, three rows of spiky plates down its back and a long heavy tail that drags
on the ground. 3.0 high, 3.5 long with the tail."""
from .. import vecmath as vm
from ..gait import add_angles, chain_wave, lift_amount, mirror, to_quats
from ..mesh import MeshBuilder, cone, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel

DARK = (0.2, 0.2, 0.26, 1.0)
TAIL = ["Bone.%03d" % k for k in range(6, 13)]
TAIL_JOINTS = [(0, 1.05, -0.45), (0, 0.8, -0.8), (0, 0.58, -1.15), (0, 0.41, -1.5), (0, 0.29, -1.85), (0, 0.22, -2.2),
               (0, 0.18, -2.55)]
TAIL_TIP = (0, 0.15, -2.9)


def skeleton():
    s = Skeleton()
    s.add("Bone", (0, 1.25, -0.1))
    s.add("Bone.001", (0, 1.95, 0.02), "Bone")
    s.add("head", (0, 2.55, 0.16), "Bone.001")
    s.add_mirrored("fleg 1.L", (0.36, 2.15, 0.1), "Bone.001")
    s.add_mirrored("fleg 2.L", (0.5, 1.8, 0.22), "fleg 1.L")
    s.add_mirrored("fleg 3.L", (0.5, 1.58, 0.44), "fleg 2.L")
    parent = "Bone"
    for key, p in zip(TAIL, TAIL_JOINTS):
        s.add(key, p, parent)
        parent = key
    s.add_mirrored("bleg 1.L", (0.34, 1.18, -0.02), "Bone")
    s.add_mirrored("bleg 2.L", (0.42, 0.72, 0.12), "bleg 1.L")
    s.add_mirrored("bleg 3.L", (0.4, 0.27, -0.06), "bleg 2.L")
    s.add_mirrored("bleg 4.L", (0.4, 0.13, 0.08), "bleg 3.L")
    return s


def plate(mb, base, outward, along, size, bone):
    """A spiky plate: flat across the body, long along the spine."""
    tip = vm.add(base, vm.mul(outward, size))
    cone(mb, vm.add(base, vm.mul(outward, -0.04)), tip, size * 0.16, {bone: 1.0}, up=along, ry=size * 0.55, nmin=6)


def mesh(s):
    mb = MeshBuilder(h=0.108)
    tube(mb, [(0, 1.02, -0.32), (0, 1.25, -0.1), (0, 1.6, -0.03), (0, 1.95, 0.02), (0, 2.3, 0.08), (0, 2.52, 0.14)],
         [(0.44, 0.36), (0.5, 0.44), (0.46, 0.42), (0.4, 0.36), (0.3, 0.28), (0.21, 0.21)],
         ["Bone", "Bone", "Bone", "Bone.001", "Bone.001"], child="head", caps=(0.5, 0.3))
    tube(mb, TAIL_JOINTS + [TAIL_TIP], [(0.34, 0.32), (0.3, 0.28), (0.25, 0.23), (0.2, 0.18), (0.16, 0.14),
                                        (0.12, 0.1), (0.09, 0.07), (0.05, 0.04)], TAIL, parent="Bone",
         caps=(0.3, 1.0))

    def mouth(p, sec, a):
        return DARK if abs(p[1] - 2.6) < 0.018 and p[2] > 0.38 and abs(p[0]) > 0.06 else sec.color
    tube(mb, [(0, 2.62, 0.12), (0, 2.66, 0.3), (0, 2.62, 0.5), (0, 2.6, 0.64)],
         [(0.2, 0.19), (0.19, 0.19), (0.15, 0.14), (0.12, 0.1)], "head", caps=(0.5, 0.5), color_fn=mouth)
    for side in (1, -1):
        ellipsoid(mb, (side * 0.13, 2.75, 0.42), (0.045, 0.035, 0.04), {"head": 1.0}, color=DARK)
        arm = ["fleg 1" + suffix for suffix in [".L" if side == 1 else ".R"]] + \
              ["fleg 2" + (".L" if side == 1 else ".R"), "fleg 3" + (".L" if side == 1 else ".R")]
        tube(mb, [s.head(k) for k in arm] + [(side * 0.48, 1.5, 0.58)], [0.14, 0.12, 0.09, 0.08], arm,
             parent="Bone.001", caps=(0.4, 0.4))
        for claw in (-1, 0, 1):
            base = (side * (0.48 + 0.04 * claw), 1.5, 0.6)
            cone(mb, base, vm.add(base, (0, -0.06, 0.1)), 0.03, {arm[2]: 1.0}, color=DARK, nmin=5)
        leg = ["bleg %d" % k + (".L" if side == 1 else ".R") for k in (1, 2, 3, 4)]
        tube(mb, [s.head(k) for k in leg] + [(side * 0.4, 0.09, 0.34)], [0.3, 0.22, 0.17, (0.16, 0.11), (0.14, 0.08)],
             leg, parent="Bone", caps=(0.4, 0.5))
    # Plates down the back of the body (leaning back) and along the top of the tail.
    back = [(2.35, "Bone.001", 0.16, 0.2), (2.1, "Bone.001", 0.24, 0.26), (1.85, "Bone.001", 0.3, 0.32),
            (1.6, "Bone", 0.33, 0.36), (1.35, "Bone", 0.35, 0.36)]
    for y, bone, depth, size in back:
        z = -0.03 - depth
        plate(mb, (0, y, z), vm.normalize((0, 0.35, -1)), (0, 1, 0), size, bone)
        for side in (1, -1):
            plate(mb, (side * 0.12, y - 0.08, z + 0.03), vm.normalize((side * 0.5, 0.3, -1)), (0, 1, 0), size * 0.6, bone)
    for k, key in enumerate(TAIL[:-1]):
        a, b = TAIL_JOINTS[k], TAIL_JOINTS[k + 1]
        mid = vm.lerp(a, b, 0.5)
        r = 0.32 * (1 - k / 7.5)
        along = vm.normalize(vm.sub(b, a))
        up = vm.normalize(vm.cross(along, (1, 0, 0)))
        up = up if up[1] > 0 else vm.mul(up, -1)
        plate(mb, vm.add(mid, vm.mul(up, r * 0.8)), up, along, 0.3 * (1 - k / 8.0), key)
    return mb


def run_pose(p):
    """A heavy stomp: long strides, the body rolling over the standing leg, the tail swinging
    the other way, arms swaying."""
    pose = {}
    add_angles(pose, "Bone", (3.0, 4.0 * wave(p), 4.0 * wave(p, 0.25)))
    add_angles(pose, "Bone.001", (2.0 * wave(p * 2.0), -5.0 * wave(p), -5.0 * wave(p, 0.25)))
    add_angles(pose, "head", (-4.0 * wave(p * 2.0, 0.3), 3.0 * wave(p), 3.0 * wave(p, 0.25)))
    for key, a in chain_wave(TAIL, p, 6.0, 5.0, axis="y", grow=0.8, offset=0.5).items():
        add_angles(pose, key, a)
    for suffix, lag in ((".L", 0.0), (".R", 0.5)):
        fp = p + lag
        lift = lift_amount(fp)
        leg = {"bleg 1": (-28.0 * wave(fp) - 10.0 * lift, 0, 0), "bleg 2": (28.0 * lift, 0, 0),
               "bleg 3": (-18.0 * lift, 0, 0), "bleg 4": (20.0 * lift, 0, 0)}
        arm = {"fleg 1": (12.0 * wave(fp), 0, 0), "fleg 2": (-10.0 - 8.0 * wave(fp, 0.1), 0, 0)}
        for bone, angles in list(leg.items()) + list(arm.items()):
            add_angles(pose, bone + suffix, angles if suffix == ".L" else mirror(angles))
    return to_quats(pose, {"Bone": (0.0, 0.06 * abs(wave(p)) - 0.05, 0.0)})


def idle_pose(p):
    """Breathing heavily, looking round, and once a cycle throwing its head back in a roar."""
    pose = {}
    breath = wave(p * 3.0)
    roar = max(0.0, wave(p, 0.0)) ** 3
    add_angles(pose, "Bone.001", (1.5 * breath - 6.0 * roar, 0, 0))
    add_angles(pose, "head", (-22.0 * roar, 16.0 * wave(p, 0.5), 0))
    for suffix in (".L", ".R"):
        a = (-14.0 * roar, 0, 10.0 * roar)
        add_angles(pose, "fleg 1" + suffix, a if suffix == ".L" else mirror(a))
        add_angles(pose, "fleg 2" + suffix, (-8.0 - 4.0 * breath, 0, 0))
    for key, a in chain_wave(TAIL, p, 5.0, 4.0, axis="y", grow=1.0).items():
        add_angles(pose, key, a)
    return to_quats(pose, {"Bone": (0.0, 0.012 * breath, 0.0)})


def build(color):
    joints = ["Bone", "Bone.001", "head", "fleg 1.L", "fleg 2.L", "fleg 3.L", "fleg 1.R", "fleg 2.R", "fleg 3.R"] + \
             TAIL + ["bleg 1.L", "bleg 2.L", "bleg 3.L", "bleg 4.L", "bleg 1.R", "bleg 2.R", "bleg 3.R", "bleg 4.R"]
    s = skeleton()
    return SkinnedModel("Godzilla", s, joints, mesh(s), [Clip("Idle", 3.0, idle_pose), Clip("Run", 0.8, run_pose)],
                        color)
