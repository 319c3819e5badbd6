// GltfImporter: reads a glTF 2.0 file (.gltf with embedded or side buffers, or .glb) into a
// Model, through tinygltf.
//
//   std::unique_ptr<Model> m = GltfImporter::Load("content/Models/Tiger.gltf", "Models/Tiger");
//
// What it converts:
//   - Coordinates: glTF is right-handed with +x to the model's left; the engine is left-handed
//     with +x right. Every position, normal, translation, rotation and matrix is mirrored in x
//     and triangles are rewound, so a model exported facing +z faces +z here with its left side
//     on the left. Texture v is flipped (glTF's origin is the top-left corner).
//   - Meshes: each glTF mesh as a node draws it becomes one Mesh; its primitives (triangles
//     only) become sub-meshes with one material each. Missing normals are computed.
//   - Skins: bind poses are the inverse bind matrices; per vertex the four strongest of the
//     JOINTS_0/1 and WEIGHTS_0/1 influences are kept, sorted strongest first and normalised to
//     sum to 1. A skin without a skeleton node gets the joints' nearest common ancestor.
//   - Materials: base colour factor, emission, alpha mode BLEND (transparent) and
//     KHR_materials_unlit ("Unlit"); a base colour texture with a relative image path becomes
//     the Sprite at that path beside the model ("Models/Tiger_skin.png" -> "Models/Tiger_skin").
//   - Clips: translation, rotation and scale channels grouped per node, with Step, Linear and
//     CubicSpline samplers; morph-target weights are not supported (skipped with a warning).
// Files are only read from the model's own folder and below (buffers and images that point
// elsewhere are refused). Problems are logged with the file and the element ("meshes[2]
// .primitives[0].attributes.NORMAL"); an error that leaves no usable model returns null.
#pragma once

#include <memory>
#include <string>

#include "engine/animation/Model.h"

namespace engine {

class GltfImporter {
public:
    // `path` is the content path the model's sub-assets are named after (may be empty).
    static std::unique_ptr<Model> Load(const std::string& file, const std::string& path);
};

}  // namespace engine
