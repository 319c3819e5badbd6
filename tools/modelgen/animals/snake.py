"""Snake: a long thin violet body with dark bands along its back, the neck curved up so the
flat wedge head rides above the ground, slithering in a sideways S. Length 2.5, head 0.36
high; the chain is rooted at the head bone ("Bone") and runs back to the tail ("Bone.010")."""
import math

from ..gait import add_angles, to_quats
from ..mesh import MeshBuilder, cone, ellipsoid, tube
from ..skeleton import Clip, Skeleton, wave
from ..spec import SkinnedModel

EYE = (0.12, 0.1, 0.12, 1.0)
BAND = (0.55, 0.5, 0.6, 1.0)
CHAIN = ["Bone"] + ["Bone.%03d" % k for k in range(1, 11)]
# Joint positions: the neck rises from the ground to the head.
JOINTS = [(0, 0.33, 1.0), (0, 0.25, 0.82), (0, 0.13, 0.62), (0, 0.085, 0.4), (0, 0.08, 0.17), (0, 0.08, -0.06),
          (0, 0.075, -0.29), (0, 0.07, -0.52), (0, 0.06, -0.74), (0, 0.05, -0.95), (0, 0.04, -1.14)]
TIP = (0, 0.03, -1.32)


def skeleton():
    s = Skeleton()
    parent = None
    for key, p in zip(CHAIN, JOINTS):
        s.add(key, p, parent)
        parent = key
    return s


def body_radius(k):
    return [0.058, 0.066, 0.075, 0.082, 0.085, 0.084, 0.08, 0.072, 0.06, 0.046, 0.032, 0.012][k]


def mesh(s):
    mb = MeshBuilder(h=0.034)
    points = list(JOINTS) + [TIP]

    def bands(p, sec, a):
        # Dark bands across the back (the upper half of each ring).
        return BAND if math.sin(a) > -0.2 and (p[2] * 6.5) % 1.0 < 0.33 else sec.color
    tube(mb, points, [(body_radius(k), body_radius(k) * 0.85) for k in range(12)], CHAIN, caps=(0.3, 1.0),
         color_fn=bands)
    # The head: a flat wedge ahead of the first joint, pointing forward and a little down.
    ellipsoid(mb, (0, 0.345, 1.1), (0.085, 0.055, 0.13), {"Bone": 1.0})
    cone(mb, (0, 0.335, 1.16), (0, 0.32, 1.27), 0.055, {"Bone": 1.0}, ry=0.035)
    for side in (1, -1):
        ellipsoid(mb, (side * 0.06, 0.38, 1.14), (0.022, 0.024, 0.026), {"Bone": 1.0}, color=EYE)
    return mb


def slither(p, amplitude, wavelength, head_yaw=0.0, head_pitch=0.0, cycles=1.0):
    """Sideways travelling wave: each segment's absolute heading, as local rotations."""
    pose = {}
    previous = 0.0
    for k, key in enumerate(CHAIN):
        grow = 0.15 + 0.85 * min(1.0, k / 4.0)
        heading = amplitude * grow * wave(p * cycles, -k / wavelength) if k > 0 else head_yaw
        add_angles(pose, key, (head_pitch if k == 0 else 0.0, heading - previous, 0))
        previous = heading
    return pose


def run_pose(p):
    pose = slither(p, 30.0, 4.5, head_yaw=4.0 * wave(p, 0.4), head_pitch=3.0 * wave(p * 2.0))
    return to_quats(pose)


def idle_pose(p):
    pose = slither(p, 5.0, 5.0, head_yaw=14.0 * wave(p), head_pitch=-5.0 * wave(p * 2.0, 0.25))
    # The raised neck breathes with the head.
    add_angles(pose, "Bone.001", (3.0 * wave(p * 2.0), 0, 0))
    return to_quats(pose)


def build(color):
    s = skeleton()
    return SkinnedModel("Snake", s, list(CHAIN), mesh(s), [Clip("Idle", 2.4, idle_pose), Clip("Run", 0.7, run_pose)],
                        color)
