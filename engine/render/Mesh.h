// Mesh: triangles for the renderers, the physics mesh colliders and CPU skinning.
//
//   auto mesh = std::make_unique<Mesh>();
//   mesh->positions = {...}; mesh->indices = {...};
//   mesh->RecalculateNormals(); mesh->RecalculateBounds(); mesh->MarkChanged();
//   meshFilter->mesh = AssetRef<Mesh>::Adopt(std::move(mesh));
//
// Arrays are public so loaders (glTF, .mesh.json, the primitive builders) fill them directly.
// After changing them call RecalculateBounds() (or SetBounds) and MarkChanged() so renderers
// upload the new data. Per-vertex arrays other than positions are either empty or as long as
// positions. Triangles are index triples; a front face is the side `cross(b - a, c - a)` points
// to (clockwise seen from the front in the engine's left-handed frame).
// Skinned meshes add boneWeights / boneIndices (four influences per vertex) and one bind pose
// (the inverse of the bone's world matrix at bind time) per bone.
// Files: "*.mesh.json" (the fields of Visit); "Builtin/Cube" etc. come from PrimitiveMeshes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/content/Asset.h"
#include "engine/core/Color.h"
#include "engine/render/Bounds.h"

namespace engine {

class Mesh final : public Asset {
    ENGINE_ASSET(Mesh)
public:
    struct SubMesh {
        uint32_t indexStart = 0;
        uint32_t indexCount = 0;
        void Visit(Archive& a);
    };

    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<Color> colors;
    std::vector<uint32_t> indices;
    // Index ranges drawn with one material each; empty means one range over all indices.
    std::vector<SubMesh> subMeshes;

    // Skinning: up to four bones per vertex (weights sum to 1), and one bind pose per bone.
    std::vector<glm::vec4> boneWeights;
    std::vector<glm::ivec4> boneIndices;
    std::vector<glm::mat4> bindPoses;

    size_t vertexCount() const { return positions.size(); }
    size_t triangleCount() const { return indices.size() / 3; }
    int subMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
    SubMesh subMesh(int index) const;
    bool skinned() const { return !boneWeights.empty(); }

    // Local bounds; kept up to date by RecalculateBounds (loaders call it).
    const Bounds& bounds() const { return bounds_; }
    void SetBounds(const Bounds& b) { bounds_ = b; }
    void RecalculateBounds();
    // Smooth normals: each vertex gets the area-weighted sum of its triangles' normals.
    void RecalculateNormals();

    // Checks that the arrays agree: per-vertex sizes, indices in range, whole triangles,
    // sub-meshes inside the index list, bone indices inside the bind poses. The first problem
    // found is put in `error`.
    bool Validate(std::string* error = nullptr) const;

    // A new mesh with every field Visit walks, copied through it (and the bounds as they are).
    std::unique_ptr<Mesh> Clone() const;

    void Visit(Archive& a) override;
    bool Save(const std::string& file, std::string& error) override;

private:
    Bounds bounds_;
};

}  // namespace engine
