"""EnemyHuman: a sturdy little person with a big round head (a nose shows which way it looks),
a broad chest, arms and legs, and feet. 1.8 high. Its visible front is its local -z: it is
built facing +z and written turned round.

Joint 18 of the bone table is "NULLKEKEKE", which names no bone on purpose. Here joint 18 is
"mixamorig:LeftToe_End", the tip of the left foot, with the vertices of the toe tip weighted to
it: a sphere bake that looks bones up by the table finds nothing for them and places no sphere.

Clips: Idle (a loose fighting stance, breathing), Run, and three attacks that loop in place for
the fight: Punch (a right jab), Swing (a two-handed overhead blow) and Kick (a right front
kick). Each attack lasts one second, the period of the enemy's lunge in the fight.
"""
from ..gait import add_angles, lift_amount, mirror, to_quats
from ..mesh import MeshBuilder, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel

M = "mixamorig:"
EYE = (0.25, 0.14, 0.14, 1.0)
BELT = (0.62, 0.5, 0.5, 1.0)
TOE_END = M + "LeftToe_End"


def skeleton():
    s = Skeleton()
    s.add(M + "Hips", (0, 1.0, 0))
    s.add(M + "Spine", (0, 1.1, 0.005), M + "Hips")
    s.add(M + "Spine1", (0, 1.22, 0.01), M + "Spine")
    s.add(M + "Spine2", (0, 1.34, 0.0), M + "Spine1")
    s.add(M + "Neck", (0, 1.52, 0.0), M + "Spine2")
    s.add(M + "Head", (0, 1.6, 0.01), M + "Neck")
    for side, name in ((1, "Left"), (-1, "Right")):
        s.add(M + name + "Shoulder", (side * 0.06, 1.47, 0.0), M + "Spine2")
        s.add(M + name + "Arm", (side * 0.2, 1.46, 0.0), M + name + "Shoulder")
        s.add(M + name + "ForeArm", (side * 0.24, 1.18, -0.01), M + name + "Arm")
        s.add(M + name + "Hand", (side * 0.26, 0.94, 0.02), M + name + "ForeArm")
    for side, name in ((1, "Left"), (-1, "Right")):
        s.add(M + name + "UpLeg", (side * 0.1, 0.95, 0.0), M + "Hips")
        s.add(M + name + "Leg", (side * 0.11, 0.53, 0.015), M + name + "UpLeg")
        s.add(M + name + "Foot", (side * 0.11, 0.11, -0.02), M + name + "Leg")
        s.add(M + name + "ToeBase", (side * 0.11, 0.04, 0.1), M + name + "Foot")
    s.add(TOE_END, (0.11, 0.04, 0.17), M + "LeftToeBase")
    return s


def mesh(s):
    mb = MeshBuilder(h=0.04)
    tube(mb, [(0, 0.9, 0.0), (0, 1.0, 0.0), (0, 1.1, 0.005), (0, 1.22, 0.01), (0, 1.34, 0.01), (0, 1.45, 0.0)],
         [(0.16, 0.1), (0.165, 0.105), (0.15, 0.1), (0.17, 0.11), (0.2, 0.12), (0.17, 0.1)],
         [M + "Hips", M + "Hips", M + "Spine", M + "Spine1", M + "Spine2"], child=M + "Neck", caps=(0.5, 0.5),
         color_fn=lambda p, sec, a: BELT if 0.98 < p[1] < 1.03 else sec.color)
    tube(mb, [(0, 1.47, 0.0), (0, 1.55, 0.0), (0, 1.62, 0.01)], [0.055, 0.05, 0.05], [M + "Neck", M + "Neck"],
         parent=M + "Spine2", child=M + "Head", caps=(0.3, 0.3))
    ellipsoid(mb, (0, 1.74, 0.02), (0.135, 0.15, 0.14), {M + "Head": 1.0})
    ellipsoid(mb, (0, 1.72, 0.16), (0.03, 0.04, 0.04), {M + "Head": 1.0})
    for side in (1, -1):
        ellipsoid(mb, (side * 0.05, 1.77, 0.135), (0.02, 0.026, 0.014), {M + "Head": 1.0}, color=EYE)
        ellipsoid(mb, (side * 0.135, 1.73, 0.01), (0.025, 0.04, 0.03), {M + "Head": 1.0})
    for side, name in ((1, "Left"), (-1, "Right")):
        arm = [M + name + k for k in ("Shoulder", "Arm", "ForeArm", "Hand")]
        tube(mb, [(side * 0.1, 1.45, 0.0)] + [s.head(k) for k in arm[1:]] + [(side * 0.265, 0.86, 0.025)],
             [0.065, 0.068, 0.055, 0.047, 0.045], arm, parent=M + "Spine2", caps=(0.5, 0.3))
        ellipsoid(mb, (side * 0.27, 0.84, 0.03), (0.05, 0.06, 0.055), {arm[3]: 1.0})
        leg = [M + name + k for k in ("UpLeg", "Leg", "Foot")]
        tube(mb, [s.head(k) for k in leg], [0.085, 0.068, 0.058], leg[:2], parent=M + "Hips", child=leg[2],
             caps=(0.5, 0.0))
        # The foot: heel to toe tip, the tip of the left one on its own joint.
        foot = [s.head(leg[2]), (side * 0.11, 0.05, 0.1), (side * 0.11, 0.045, 0.17), (side * 0.11, 0.045, 0.21)]
        bones = [leg[2], M + name + "ToeBase", TOE_END if side == 1 else M + name + "ToeBase"]
        tube(mb, foot, [(0.06, 0.06), (0.055, 0.045), (0.05, 0.04), (0.045, 0.035)], bones, parent=leg[1],
             caps=(0.5, 0.6), blend=0.02)
    return mb


def _arms_and_legs(pose, left, right):
    for name, angles in left.items():
        add_angles(pose, M + "Left" + name, angles)
    for name, angles in right.items():
        add_angles(pose, M + "Right" + name, mirror(angles))


STANCE_ARM = {"Arm": (-25.0, 0, 12.0), "ForeArm": (-70.0, 0, 0)}


def idle_pose(p):
    pose = {}
    breath = wave(p * 2.0)
    add_angles(pose, M + "Spine1", (1.5 * breath, 0, 0))
    add_angles(pose, M + "Head", (-2.0 * breath, 8.0 * wave(p), 0))
    arm = {"Arm": (-20.0 - 3.0 * breath, 0, 10.0), "ForeArm": (-55.0, 0, 0)}
    _arms_and_legs(pose, arm, arm)
    return to_quats(pose, {M + "Hips": (0.0, -0.008 + 0.006 * breath, 0.0)})


def run_pose(p):
    pose = {}
    add_angles(pose, M + "Hips", (0, 8.0 * wave(p), 0))
    add_angles(pose, M + "Spine", (12.0, -6.0 * wave(p), 0))
    add_angles(pose, M + "Spine2", (0, -6.0 * wave(p), 0))
    add_angles(pose, M + "Head", (-10.0, 4.0 * wave(p), 0))
    for side, lag in (("Left", 0.0), ("Right", 0.5)):
        fp = p + lag
        lift = lift_amount(fp)
        leg = {"UpLeg": (-40.0 * wave(fp) - 15.0 * lift, 0, 0), "Leg": (80.0 * lift + 5.0, 0, 0),
               "Foot": (-10.0 * lift, 0, 0)}
        arm = {"Arm": (38.0 * wave(fp), 0, 8.0), "ForeArm": (-75.0 - 15.0 * wave(fp), 0, 0)}
        for name, angles in list(leg.items()) + list(arm.items()):
            add_angles(pose, M + side + name, angles if side == "Left" else mirror(angles))
    return to_quats(pose, {M + "Hips": (0.0, 0.05 * abs(wave(p)) - 0.05, 0.0)})


def _hit(p, start, peak, end):
    """0 before start, rising to 1 at peak, back to 0 at end (a strike's timing)."""
    if p <= start or p >= end:
        return 0.0
    if p < peak:
        t = (p - start) / (peak - start)
    else:
        t = 1.0 - (p - peak) / (end - peak)
    return t * t * (3.0 - 2.0 * t)


def punch_pose(p):
    pose = {}
    h = _hit(p, 0.15, 0.4, 0.8)
    add_angles(pose, M + "Spine1", (4.0 * h, -22.0 * h + 8.0, 0))
    add_angles(pose, M + "Head", (0, 14.0 * h - 6.0, 0))
    left = dict(STANCE_ARM)
    right = {"Arm": (-25.0 - 60.0 * h, 0, 12.0 - 4.0 * h), "ForeArm": (-70.0 + 68.0 * h, 0, 0)}
    _arms_and_legs(pose, left, right)
    _arms_and_legs(pose, {"UpLeg": (-12.0, 0, 2.0), "Leg": (12.0, 0, 0)}, {"UpLeg": (10.0, 0, 2.0), "Leg": (8.0, 0, 0)})
    return to_quats(pose, {M + "Hips": (0.0, -0.02, 0.0)})


def swing_pose(p):
    pose = {}
    raised = _hit(p, 0.0, 0.35, 0.55)
    strike = _hit(p, 0.4, 0.6, 0.95)
    add_angles(pose, M + "Spine", (-8.0 * raised + 22.0 * strike, 0, 0))
    add_angles(pose, M + "Spine2", (-6.0 * raised + 10.0 * strike, 0, 0))
    arm = {"Arm": (-25.0 - 140.0 * raised - 70.0 * strike, 0, 12.0 - 6.0 * raised),
           "ForeArm": (-70.0 + 30.0 * raised + 55.0 * strike, 0, 0)}
    _arms_and_legs(pose, arm, arm)
    legs = {"UpLeg": (-6.0 * strike, 0, 3.0), "Leg": (10.0 * strike, 0, 0)}
    _arms_and_legs(pose, legs, legs)
    return to_quats(pose, {M + "Hips": (0.0, -0.03 * strike, 0.0)})


def kick_pose(p):
    pose = {}
    h = _hit(p, 0.15, 0.45, 0.85)
    chamber = _hit(p, 0.1, 0.3, 0.5)
    add_angles(pose, M + "Spine", (-14.0 * h, 0, 0))
    _arms_and_legs(pose, {"Arm": (-25.0 + 15.0 * h, 0, 12.0 + 20.0 * h), "ForeArm": (-70.0, 0, 0)},
                   {"Arm": (-25.0 + 25.0 * h, 0, 12.0 + 15.0 * h), "ForeArm": (-70.0, 0, 0)})
    _arms_and_legs(pose, {"UpLeg": (6.0 * h, 0, 0), "Leg": (8.0 * h, 0, 0)},
                   {"UpLeg": (-85.0 * h, 0, 0), "Leg": (70.0 * chamber + 5.0 * h, 0, 0), "Foot": (25.0 * h, 0, 0)})
    return to_quats(pose, {M + "Hips": (0.0, -0.02 * h, -0.03 * h)})


def build(color):
    s = skeleton()
    joints = [M + n for n in ("Hips", "Spine", "Spine1", "Spine2", "Neck", "Head", "LeftShoulder", "LeftArm",
                              "LeftForeArm", "LeftHand", "RightShoulder", "RightArm", "RightForeArm", "RightHand",
                              "LeftUpLeg", "LeftLeg", "LeftFoot", "LeftToeBase")] + [TOE_END] + \
             [M + n for n in ("RightUpLeg", "RightLeg", "RightFoot", "RightToeBase")]
    clips = [Clip("Idle", 2.0, idle_pose), Clip("Run", 0.6, run_pose), Clip("Punch", 1.0, punch_pose),
             Clip("Swing", 1.0, swing_pose), Clip("Kick", 1.0, kick_pose)]
    return SkinnedModel("EnemyHuman", s, joints, mesh(s), clips, color, turn_around=True)
