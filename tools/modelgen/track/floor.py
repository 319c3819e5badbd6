"""The track's floor block without its front face, for floors that stand right behind another,
and the side wall without the lower half of its sides, for walls beside a floor.

A block's floor is a box as deep as the block (a unit cube scaled per block, like the built-in
cube); the blocks of a track join end to end at one height, so the front face of every floor but
the first is pressed against the back of the one before it. Nobody sees it, yet it is as wide as
the track and the camera looks straight at it: a run of short blocks (the multiplier row) would
rasterise a screen of hidden fronts. The game gives such floors this mesh instead of the cube.

A side wall stands beside the floor from the floor's bottom to half the floor's depth above it
(a third of the wall shows above the floor); below the floor's top the wall's inner side faces
the floor's edge a hair away, and the camera, always above the track, sees only a sliver of it
through that gap, near the floor's top. Its outer side faces away from every camera. So the
wall's sides need not cover its lowest third.

  Floor  nodes "Floor" and "SideWall", meshes:
         "OpenFront": the unit cube (-0.5 .. 0.5) less its -z face
         "SideWall":  the unit cube less its bottom and the lowest third of its +x and -x faces
"""
from ..gltf import Document
from ..town.flat import FlatBuilder

WHITE = (1.0, 1.0, 1.0, 1.0)


def open_front():
    fb = FlatBuilder()
    fb.box((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), WHITE, open=("-z",))
    return fb


def side_wall():
    fb = FlatBuilder()
    fb.box((-0.5, -0.5, -0.5), (0.5, 0.5, 0.5), WHITE, open=("+x", "-x", "-y"))
    low = -0.5 + 1.0 / 3.0
    for x in (-0.5, 0.5):
        fb.polygon([(x, low, -0.5), (x, 0.5, -0.5), (x, 0.5, 0.5), (x, low, 0.5)], WHITE, outward=(x, 0, 0))
    return fb


def build_floor(generator):
    doc = Document(generator)
    mat = doc.material("Floor", WHITE, roughness=0.8)
    doc.node("Floor", mesh=doc.mesh("OpenFront", [open_front().primitive(mat)]))
    doc.node("SideWall", mesh=doc.mesh("SideWall", [side_wall().primitive(mat)]))
    return doc
