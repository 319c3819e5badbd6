"""Skeletons, clips and the skinned model they make together.

A bone has a unique key (what shapes and clips name it by), the name written to the file (the
game's bone table name; Lizard has two bones named "should.L"), a parent and the position of
its head in the rest pose. Rest rotations are the identity, so a bone's local axes are the
model's axes and a clip's rotation keys are plain rotations about x (left), y (up), z (front).
The skin's joint array lists the bones in the order of the game's bone table, which is not the
order of the tree. A bone marked `joint=False` is a plain node in the hierarchy (it keeps two
equally named bones on different paths, so clips can reach both).

A clip is a function of the phase (0 <= p < 1) returning, per bone key, a rotation (quaternion)
and optionally an offset from the rest translation. It is sampled at `fps` and its last key is
the pose of phase 0 again, so every clip loops without a seam.
"""
import math

from . import vecmath as vm
from .gltf import Document, Primitive


class Bone:
    def __init__(self, key, head, parent, name, joint):
        self.key = key
        self.head = head
        self.parent = parent
        self.name = name
        self.joint = joint
        self.children = []


class Skeleton:
    def __init__(self):
        self.bones = {}

    def add(self, key, head, parent=None, name=None, joint=True):
        if key in self.bones:
            raise ValueError("bone %s twice" % key)
        if parent is not None and parent not in self.bones:
            raise ValueError("bone %s: parent %s comes later or does not exist" % (key, parent))
        self.bones[key] = Bone(key, head, parent, name or key, joint)
        if parent is not None:
            self.bones[parent].children.append(key)
        return key

    def add_mirrored(self, key_l, head_l, parent_l, name_l=None):
        """Adds the .L bone and its .R twin at the mirrored position (x negated)."""
        self.add(key_l, head_l, parent_l, name_l)
        key_r = key_l.replace(".L", ".R")
        parent_r = parent_l.replace(".L", ".R") if parent_l else None
        self.add(key_r, vm.mirror_x(head_l), parent_r, (name_l or key_l).replace(".L", ".R"))

    def head(self, key):
        return self.bones[key].head

    def local_translation(self, key):
        b = self.bones[key]
        return b.head if b.parent is None else vm.sub(b.head, self.bones[b.parent].head)

    def roots(self):
        return [k for k, b in self.bones.items() if b.parent is None]

    def depth_first(self):
        out = []

        def walk(k):
            out.append(k)
            for c in self.bones[k].children:
                walk(c)
        for k in self.roots():
            walk(k)
        return out


class Clip:
    def __init__(self, name, duration, pose_fn, fps=30):
        self.name = name
        self.duration = duration
        self.pose_fn = pose_fn
        self.fps = fps


def turned_around(q_or_v):
    """A rotation or translation turned by 180 degrees about y (for the human, whose front is -z)."""
    if len(q_or_v) == 4:
        x, y, z, w = q_or_v
        return (-x, y, -z, w)
    x, y, z = q_or_v
    return (-x, y, -z)


def _quantize_weights(weights, joint_index):
    items = sorted(((w, joint_index[k]) for k, w in weights.items() if w > 1e-4), key=lambda t: (-t[0], t[1]))[:4]
    total = sum(w for w, _ in items)
    items = [(w / total, j) for w, j in items]
    while len(items) < 4:
        items.append((0.0, 0))
    return tuple(j for _, j in items), tuple(round(w, 6) for w, _ in items)


def write_skinned(name, skeleton, joint_keys, mb, material_name, color, clips, turn_around=False, generator=""):
    """The glTF document of a skinned model: nodes "Armature" (the bones) and "Body" (the mesh)."""
    for k in joint_keys:
        if not skeleton.bones[k].joint:
            raise ValueError("%s: %s is not a joint" % (name, k))
    joint_index = {k: i for i, k in enumerate(joint_keys)}
    for v, w in enumerate(mb.weights):
        for k in w:
            if k not in joint_index:
                raise ValueError("%s: vertex %d is weighted to %s, which is no joint" % (name, v, k))

    # Turning round is a rotation, so it keeps every triangle's winding.
    def place(p):
        return turned_around(p) if turn_around else p

    doc = Document(generator)
    armature = doc.node("Armature")
    node_of = {}
    for k in skeleton.depth_first():
        b = skeleton.bones[k]
        parent = armature if b.parent is None else node_of[b.parent]
        node_of[k] = doc.node(b.name, parent=parent, translation=place(skeleton.local_translation(k)))

    mat = doc.material(material_name, color)
    has_colors = any(c != (1.0, 1.0, 1.0, 1.0) for c in mb.colors)
    joints, weights = zip(*[_quantize_weights(w, joint_index) for w in mb.weights])
    prim = Primitive([place(p) for p in mb.positions], [place(n) for n in mb.normals],
                     [i for t in mb.triangles for i in t], mat,
                     colors=mb.colors if has_colors else None, joints=list(joints), weights=list(weights))
    mesh = doc.mesh("Body", [prim])
    ibms = [vm.translation_matrix(vm.mul(place(skeleton.head(k)), -1.0)) for k in joint_keys]
    skin = doc.skin(name + "Skeleton", [node_of[k] for k in joint_keys], ibms, armature)
    doc.node("Body", mesh=mesh, skin=skin)

    for clip in clips:
        keys = max(2, int(round(clip.duration * clip.fps)))
        times = [clip.duration * i / keys for i in range(keys + 1)]
        poses = [clip.pose_fn(i / keys) for i in range(keys)]
        poses.append(poses[0])  # the loop closes exactly
        channels = []
        for k in skeleton.depth_first():
            rotations, offsets = [], []
            for pose in poses:
                entry = pose.get(k)
                if entry is None:
                    rotations.append(vm.IDENTITY)
                    offsets.append((0.0, 0.0, 0.0))
                elif len(entry) == 4:
                    rotations.append(vm.quat_normalize(entry))
                    offsets.append((0.0, 0.0, 0.0))
                else:
                    rotations.append(vm.quat_normalize(entry[0]))
                    offsets.append(entry[1])
            if any(max(abs(a - b) for a, b in zip(q, vm.IDENTITY)) > 1e-6 for q in rotations):
                channels.append((node_of[k], "rotation", [place(q) for q in rotations]))
            if any(vm.length(o) > 1e-6 for o in offsets):
                rest = skeleton.local_translation(k)
                channels.append((node_of[k], "translation", [place(vm.add(rest, o)) for o in offsets]))
        doc.animation(clip.name, times, channels)
    return doc


def wave(phase, offset=0.0):
    """sin of a full turn at `phase` + `offset` (both in turns)."""
    return math.sin(2.0 * math.pi * (phase + offset))
