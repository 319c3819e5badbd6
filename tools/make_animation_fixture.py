#!/usr/bin/env python3
"""Writes tests/data/animation/SkinnedStrip.gltf, the small skinned model the animation tests load.

The model (all units metres, +y up):
  SkinnedStrip (file)           scene root nodes become children of the model root
    Root
      Body          skinned mesh: a column of 8 vertices, two at each of y = 0, 1, 2 and two
                    tail vertices at z = -1; skin "Skeleton"
      Armature
        Hips        at the origin
          Spine     at (0, 1, 0)
            Head    at (0, 1, 0)        (world y = 2)
              Prop  static mesh: one triangle, material "Blue"
          Tail      at (0, 0, -1)
            Spine   a second bone called "Spine" (depth first it comes after the first)

The skin lists its joints in an order that differs from the nodes: Head, Hips, Spine, Tail, so
bone index k of the vertex weights is joint k of that list. Vertex 2 stores its weights weakest
first (0.25 Hips, 0.75 Spine) so the loader's strongest-first sort shows.

Clips:
  Wave  1 s: Spine rotates linearly from identity to 90 degrees about +z; Hips translation
        steps from (0,0,0) to (0,0.5,0) at 0.5 s.
  Bob   2 s: Hips translation, cubic spline from (0,0,0) to (0,1,0), zero tangents.

Run from the repository root:  python3 tools/make_animation_fixture.py
"""
import base64
import json
import math
import os
import struct

OUT = os.path.join(os.path.dirname(__file__), "..", "tests", "data", "animation", "SkinnedStrip.gltf")

FLOAT, UINT16, UINT8 = 5126, 5123, 5121
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


class Buffer:
    def __init__(self):
        self.data = bytearray()
        self.views = []
        self.accessors = []

    def add(self, fmt, rows, component, type_, count, target=None, minmax=False):
        while len(self.data) % 4:
            self.data.append(0)
        offset = len(self.data)
        for row in rows:
            self.data += struct.pack("<" + fmt, *row)
        view = {"buffer": 0, "byteOffset": offset, "byteLength": len(self.data) - offset}
        if target:
            view["target"] = target
        self.views.append(view)
        accessor = {"bufferView": len(self.views) - 1, "componentType": component, "count": count, "type": type_}
        if minmax:
            cols = len(rows[0])
            accessor["min"] = [min(r[i] for r in rows) for i in range(cols)]
            accessor["max"] = [max(r[i] for r in rows) for i in range(cols)]
        self.accessors.append(accessor)
        return len(self.accessors) - 1


def translation_matrix(x, y, z):
    # Column-major 4x4.
    return [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1]


def main():
    b = Buffer()

    positions = [(-0.5, 0, 0), (0.5, 0, 0), (-0.5, 1, 0), (0.5, 1, 0), (-0.5, 2, 0), (0.5, 2, 0),
                 (-0.5, 0, -1), (0.5, 0, -1)]
    normals = [(0, 0, 1)] * 8
    # Joint indices refer to the skin's joint list: 0 Head, 1 Hips, 2 Spine, 3 Tail.
    joints = [(1, 0, 0, 0), (1, 0, 0, 0), (1, 2, 0, 0), (2, 0, 0, 0), (0, 0, 0, 0), (0, 0, 0, 0),
              (3, 0, 0, 0), (3, 0, 0, 0)]
    weights = [(1, 0, 0, 0), (1, 0, 0, 0), (0.25, 0.75, 0, 0), (1, 0, 0, 0), (1, 0, 0, 0), (1, 0, 0, 0),
               (1, 0, 0, 0), (1, 0, 0, 0)]
    indices = [(0, 1, 3), (0, 3, 2), (2, 3, 5), (2, 5, 4), (0, 1, 7), (0, 7, 6)]
    pos = b.add("3f", positions, FLOAT, "VEC3", 8, ARRAY_BUFFER, minmax=True)
    nrm = b.add("3f", normals, FLOAT, "VEC3", 8, ARRAY_BUFFER)
    jnt = b.add("4B", joints, UINT8, "VEC4", 8, ARRAY_BUFFER)
    wgt = b.add("4f", weights, FLOAT, "VEC4", 8, ARRAY_BUFFER)
    idx = b.add("3H", indices, UINT16, "SCALAR", 18, ELEMENT_ARRAY_BUFFER)

    prop_pos = b.add("3f", [(0, 0, 0), (0.1, 0, 0), (0, 0.1, 0)], FLOAT, "VEC3", 3, ARRAY_BUFFER, minmax=True)

    ibm = b.add("16f", [translation_matrix(0, -2, 0), translation_matrix(0, 0, 0), translation_matrix(0, -1, 0),
                        translation_matrix(0, 0, 1)], FLOAT, "MAT4", 4)

    wave_times = b.add("f", [(0,), (1,)], FLOAT, "SCALAR", 2, minmax=True)
    s = math.sin(math.radians(45))
    wave_rot = b.add("4f", [(0, 0, 0, 1), (0, 0, s, s)], FLOAT, "VEC4", 2)
    step_times = b.add("f", [(0,), (0.5,)], FLOAT, "SCALAR", 2, minmax=True)
    step_pos = b.add("3f", [(0, 0, 0), (0, 0.5, 0)], FLOAT, "VEC3", 2)
    bob_times = b.add("f", [(0,), (2,)], FLOAT, "SCALAR", 2, minmax=True)
    # Cubic spline: in-tangent, value, out-tangent per key.
    bob_pos = b.add("3f", [(0, 0, 0), (0, 0, 0), (0, 0, 0), (0, 0, 0), (0, 1, 0), (0, 0, 0)], FLOAT, "VEC3", 6)

    gltf = {
        "asset": {"version": "2.0", "generator": "stampede tools/make_animation_fixture.py"},
        "scene": 0,
        "scenes": [{"name": "Scene", "nodes": [0]}],
        "nodes": [
            {"name": "Root", "children": [1, 2]},
            {"name": "Body", "mesh": 0, "skin": 0},
            {"name": "Armature", "children": [3]},
            {"name": "Hips", "children": [4, 6]},
            {"name": "Spine", "translation": [0, 1, 0], "children": [5]},
            {"name": "Head", "translation": [0, 1, 0], "children": [8]},
            {"name": "Tail", "translation": [0, 0, -1], "children": [7]},
            {"name": "Spine", "translation": [0, 0, -0.5]},
            {"name": "Prop", "mesh": 1},
        ],
        "meshes": [
            {"name": "BodyMesh", "primitives": [{"attributes": {"POSITION": pos, "NORMAL": nrm, "JOINTS_0": jnt,
                                                                "WEIGHTS_0": wgt}, "indices": idx, "material": 0}]},
            {"name": "PropMesh", "primitives": [{"attributes": {"POSITION": prop_pos}, "material": 1}]},
        ],
        "materials": [
            {"name": "Skin", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.25, 1]}},
            {"name": "Blue", "pbrMetallicRoughness": {"baseColorFactor": [0, 0, 1, 0.5]}, "alphaMode": "BLEND"},
        ],
        "skins": [{"name": "Skeleton", "joints": [5, 3, 4, 6], "inverseBindMatrices": ibm, "skeleton": 3}],
        "animations": [
            {"name": "Wave",
             "samplers": [{"input": wave_times, "output": wave_rot, "interpolation": "LINEAR"},
                          {"input": step_times, "output": step_pos, "interpolation": "STEP"}],
             "channels": [{"sampler": 0, "target": {"node": 4, "path": "rotation"}},
                          {"sampler": 1, "target": {"node": 3, "path": "translation"}}]},
            {"name": "Bob",
             "samplers": [{"input": bob_times, "output": bob_pos, "interpolation": "CUBICSPLINE"}],
             "channels": [{"sampler": 0, "target": {"node": 3, "path": "translation"}}]},
        ],
        "accessors": b.accessors,
        "bufferViews": b.views,
        "buffers": [{"byteLength": len(b.data),
                     "uri": "data:application/octet-stream;base64," + base64.b64encode(bytes(b.data)).decode()}],
    }
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w") as f:
        json.dump(gltf, f, indent=1)
        f.write("\n")
    print("wrote", os.path.normpath(OUT))


if __name__ == "__main__":
    main()
