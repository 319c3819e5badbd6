"""What a generated skinned model is made of, before it is written."""


class SkinnedModel:
    def __init__(self, name, skeleton, joint_keys, mesh, clips, color, turn_around=False):
        self.name = name
        self.skeleton = skeleton
        self.joint_keys = joint_keys  # in bone-table order
        self.mesh = mesh
        self.clips = clips
        self.color = color
        self.turn_around = turn_around  # built facing +z, written facing -z
