"""A small glTF 2.0 writer: a .gltf JSON file with its data in a .bin file beside it.

    doc = Document("stampede tools/make_models.py")
    mat = doc.material("Skin", (0.9, 0.5, 0.1, 1))
    mesh = doc.mesh("Body", [Primitive(positions, normals, indices, mat, colors=..., joints=..., weights=...)])
    node = doc.node("Body", mesh=mesh)
    text, data, bin_name = doc.save("Tiger.gltf")   # the JSON, the buffer and the buffer's file name

Numbers are rounded before they are packed, and everything is written in a fixed order, so the
same model gives the same bytes on every run.
"""
import json
import os
import struct

FLOAT, UINT16, UINT8 = 5126, 5123, 5121
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963
DIGITS = 6


def r(x):
    """Rounded to DIGITS decimals, without a negative zero."""
    v = round(float(x), DIGITS)
    return 0.0 if v == 0 else v


class Primitive:
    def __init__(self, positions, normals, indices, material, colors=None, joints=None, weights=None):
        self.positions = positions
        self.normals = normals
        self.indices = indices  # flat list, three per triangle
        self.material = material
        self.colors = colors  # RGBA floats 0..1 per vertex, or None
        self.joints = joints  # four joint indices per vertex
        self.weights = weights  # four weights per vertex


class Document:
    def __init__(self, generator):
        self.generator = generator
        self.data = bytearray()
        self.views = []
        self.accessors = []
        self.nodes = []
        self.roots = []
        self.meshes = []
        self.materials = []
        self.skins = []
        self.animations = []

    # ---- data -----------------------------------------------------------------------------

    def _view(self, payload, target=None):
        while len(self.data) % 4:
            self.data.append(0)
        view = {"buffer": 0, "byteOffset": len(self.data), "byteLength": len(payload)}
        if target:
            view["target"] = target
        self.data += payload
        self.views.append(view)
        return len(self.views) - 1

    def accessor(self, rows, fmt, component, type_, target=None, minmax=False, normalized=False):
        rows = [tuple(row) if isinstance(row, (tuple, list)) else (row,) for row in rows]
        if component == FLOAT:
            rows = [tuple(r(x) for x in row) for row in rows]
        payload = bytearray()
        for row in rows:
            payload += struct.pack("<" + fmt, *row)
        acc = {"bufferView": self._view(bytes(payload), target), "componentType": component, "count": len(rows),
               "type": type_}
        if normalized:
            acc["normalized"] = True
        if minmax:
            cols = len(rows[0])
            acc["min"] = [min(row[i] for row in rows) for i in range(cols)]
            acc["max"] = [max(row[i] for row in rows) for i in range(cols)]
        self.accessors.append(acc)
        return len(self.accessors) - 1

    # ---- elements ---------------------------------------------------------------------------

    def material(self, name, color, roughness=0.7):
        self.materials.append({"name": name,
                               "pbrMetallicRoughness": {"baseColorFactor": [r(c) for c in color],
                                                        "metallicFactor": 0.0, "roughnessFactor": roughness}})
        return len(self.materials) - 1

    def mesh(self, name, primitives):
        out = []
        for p in primitives:
            attributes = {"POSITION": self.accessor(p.positions, "3f", FLOAT, "VEC3", ARRAY_BUFFER, minmax=True),
                          "NORMAL": self.accessor(p.normals, "3f", FLOAT, "VEC3", ARRAY_BUFFER)}
            if p.colors is not None:
                rgba = [tuple(max(0, min(255, int(round(c * 255)))) for c in col) for col in p.colors]
                attributes["COLOR_0"] = self.accessor(rgba, "4B", UINT8, "VEC4", ARRAY_BUFFER, normalized=True)
            if p.joints is not None:
                attributes["JOINTS_0"] = self.accessor(p.joints, "4B", UINT8, "VEC4", ARRAY_BUFFER)
                attributes["WEIGHTS_0"] = self.accessor(p.weights, "4f", FLOAT, "VEC4", ARRAY_BUFFER)
            indices = self.accessor(p.indices, "H", UINT16, "SCALAR", ELEMENT_ARRAY_BUFFER)
            out.append({"attributes": attributes, "indices": indices, "material": p.material})
        self.meshes.append({"name": name, "primitives": out})
        return len(self.meshes) - 1

    def node(self, name, parent=None, translation=None, rotation=None, scale=None, mesh=None, skin=None):
        n = {"name": name}
        if translation is not None and any(r(c) != 0 for c in translation):
            n["translation"] = [r(c) for c in translation]
        if rotation is not None and tuple(r(c) for c in rotation) != (0, 0, 0, 1):
            n["rotation"] = [r(c) for c in rotation]
        if scale is not None and any(r(c) != 1 for c in scale):
            n["scale"] = [r(c) for c in scale]
        if mesh is not None:
            n["mesh"] = mesh
        if skin is not None:
            n["skin"] = skin
        self.nodes.append(n)
        index = len(self.nodes) - 1
        if parent is None:
            self.roots.append(index)
        else:
            self.nodes[parent].setdefault("children", []).append(index)
        return index

    def skin(self, name, joints, inverse_bind_matrices, skeleton):
        ibm = self.accessor(inverse_bind_matrices, "16f", FLOAT, "MAT4")
        self.skins.append({"name": name, "joints": joints, "inverseBindMatrices": ibm, "skeleton": skeleton})
        return len(self.skins) - 1

    def animation(self, name, times, channels):
        """`channels`: (node, "rotation" | "translation", values) with one value per time."""
        samplers, out = [], []
        time_accessor = self.accessor(times, "f", FLOAT, "SCALAR", minmax=True)
        for node, path, values in channels:
            fmt, type_ = ("4f", "VEC4") if path == "rotation" else ("3f", "VEC3")
            samplers.append({"input": time_accessor, "output": self.accessor(values, fmt, FLOAT, type_),
                             "interpolation": "LINEAR"})
            out.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        self.animations.append({"name": name, "samplers": samplers, "channels": out})

    # ---- output -----------------------------------------------------------------------------

    def save(self, gltf_path):
        """The file's JSON text and its buffer, which belongs beside it as `<name>.bin`."""
        base = os.path.splitext(os.path.basename(gltf_path))[0]
        bin_name = base + ".bin"
        doc = {"asset": {"version": "2.0", "generator": self.generator},
               "scene": 0,
               "scenes": [{"name": base, "nodes": self.roots}],
               "nodes": self.nodes,
               "meshes": self.meshes,
               "materials": self.materials}
        if self.skins:
            doc["skins"] = self.skins
        if self.animations:
            doc["animations"] = self.animations
        doc["accessors"] = self.accessors
        doc["bufferViews"] = self.views
        doc["buffers"] = [{"byteLength": len(self.data), "uri": bin_name}]
        text = json.dumps(doc, indent=1, separators=(",", ": ")) + "\n"
        return text, bytes(self.data), bin_name
