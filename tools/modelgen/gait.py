"""Pose helpers shared by the clips: legs that swing and lift, chains that wave, mirrored twins.

Angles are degrees about the bone's local (model) axes: +x rotation swings a limb that hangs
down towards the back (its end moves to -z), +y turns towards the left (+x), +z rolls the top
towards the right. `swing` is the leg's forward angle (positive: the foot is ahead).
"""
import math

from . import vecmath as vm
from .skeleton import wave


def euler(x=0.0, y=0.0, z=0.0):
    return vm.quat_euler(x, y, z)


def mirror(angles):
    """The pose of the right-hand twin of a left bone: the same pitch, yaw and roll reversed."""
    x, y, z = angles
    return (x, -y, -z)


def lift_amount(phase):
    """0 while the foot is on the ground, rising to 1 mid-way through the forward swing. With
    swing = A sin(2 pi p) the foot moves forward while cos(2 pi p) > 0."""
    c = math.cos(2.0 * math.pi * phase)
    return max(0.0, c) ** 1.5


def chain_wave(keys, phase, amplitude, wavelength, axis="y", grow=0.0, offset=0.0):
    """Local rotations that make a chain follow a travelling wave: bone k heads along
    amplitude * sin(2 pi (phase - k / wavelength)), and its local rotation is the difference
    from its parent's heading. `grow` makes the wave larger towards the end of the chain."""
    out = {}
    previous = 0.0
    n = max(len(keys) - 1, 1)
    for k, key in enumerate(keys):
        a = amplitude * (1.0 + grow * k / n)
        heading = a * wave(phase, offset - k / wavelength)
        local = heading - previous
        previous = heading
        out[key] = (local, 0.0, 0.0) if axis == "x" else (0.0, local, 0.0) if axis == "y" else (0.0, 0.0, local)
    return out


def add_angles(pose, key, angles):
    x, y, z = pose.get(key, (0.0, 0.0, 0.0))
    pose[key] = (x + angles[0], y + angles[1], z + angles[2])


def to_quats(angle_pose, offsets=None):
    """Degrees per bone (and optional translation offsets) as the entries a clip returns."""
    out = {}
    for key, (x, y, z) in angle_pose.items():
        out[key] = euler(x, y, z)
    for key, offset in (offsets or {}).items():
        out[key] = (out.get(key, vm.IDENTITY), offset)
    return out
