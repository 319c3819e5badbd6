// Draws SkinnedMeshRenderer: the current pose (skinned on the CPU by the renderer itself) as
// the draw list's own world-space vertices, with normals turned by the same bone matrices.

#include <algorithm>

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/graphics/AssetViews.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/Material.h"

namespace engine {
namespace {

class SkinnedMeshCollector final : public DrawCollector {
public:
    bool Accepts(const Component& c) const override {
        return dynamic_cast<const SkinnedMeshRenderer*>(&c) != nullptr;
    }

    void Collect(Component& c, DrawGather& gather) override {
        auto& skin = static_cast<SkinnedMeshRenderer&>(c);
        Mesh* mesh = skin.mesh();
        if (!mesh || mesh->positions.empty() || mesh->indices.empty()) return;
        const uint8_t layer = static_cast<uint8_t>(skin.gameObject()->layer());
        auto materialOf = [&](int s) -> const Material* {
            if (skin.materials.empty()) return nullptr;
            return skin.materials[std::min<size_t>(size_t(s), skin.materials.size() - 1)].Get();
        };
        if (!mesh->skinned()) {
            // No weights: it follows its transform like a MeshRenderer, instanced.
            for (int s = 0; s < mesh->subMeshCount(); ++s) {
                int meshIndex = AddMeshView(gather, *mesh, s);
                if (meshIndex < 0) continue;
                MeshItem item;
                item.mesh = meshIndex;
                item.material = AddMaterialView(gather, materialOf(s), skin.castShadows);
                item.model = skin.transform()->localToWorldMatrix();
                item.layer = layer;
                gather.AddMeshInstance(item);
            }
            return;
        }

        const std::vector<glm::vec3>& positions = skin.skinnedPositions();
        if (positions.size() != mesh->positions.size()) return;
        SkinNormals(skin, *mesh);
        const Bounds bounds = skin.bounds();
        const bool mirrored = glm::determinant(glm::mat3(skin.transform()->localToWorldMatrix())) < 0.f;
        const uint32_t vertexCount = static_cast<uint32_t>(positions.size());
        for (int s = 0; s < mesh->subMeshCount(); ++s) {
            Mesh::SubMesh range = mesh->subMesh(s);
            if (range.indexCount == 0 || size_t(range.indexStart) + range.indexCount > mesh->indices.size()) continue;
            const Material* material = materialOf(s);
            GeometryItem item;
            item.material = AddMaterialView(gather, material, skin.castShadows);
            item.phase = gather.list().materials[size_t(item.material)].blend == BlendMode::Opaque
                             ? DrawPhase::Opaque
                             : DrawPhase::Transparent;
            item.center = bounds.center;
            item.radius = glm::length(bounds.extents);
            item.layer = layer;
            // A body is a closed surface: from outside its back faces are always hidden behind
            // its front ones, so only opaque ones cull them (a see-through body shows its back).
            item.cullBackFaces = item.phase == DrawPhase::Opaque;
            item.mirrored = mirrored;
            // Every sub-mesh carries the whole vertex array; indices pick its triangles.
            Vertex* v = gather.AddGeometry(item, vertexCount, mesh->indices.data() + range.indexStart, range.indexCount);
            for (uint32_t i = 0; i < vertexCount; ++i) {
                v[i].position = positions[i];
                v[i].normal = normals_[i];
                v[i].uv = mesh->uvs.size() == vertexCount ? mesh->uvs[i] : glm::vec2(0.f);
                v[i].color = mesh->colors.size() == vertexCount ? mesh->colors[i].vec4() : glm::vec4(1.f);
            }
        }
    }

private:
    // World normals of the pose: each vertex's normal through its weighted bone matrices, as
    // the renderer moves the positions.
    void SkinNormals(const SkinnedMeshRenderer& skin, const Mesh& mesh) {
        const size_t n = mesh.positions.size();
        normals_.assign(n, glm::vec3(0.f, 1.f, 0.f));
        if (mesh.normals.size() != n) return;
        const glm::mat3 own = glm::mat3(skin.transform()->localToWorldMatrix());
        bones_.resize(mesh.bindPoses.size());
        for (size_t j = 0; j < bones_.size(); ++j) {
            Transform* bone = j < skin.bones.size() ? skin.bones[j].Get() : nullptr;
            bones_[j] = bone ? glm::mat3(bone->localToWorldMatrix() * mesh.bindPoses[j]) : own;
        }
        for (size_t i = 0; i < n; ++i) {
            glm::vec3 sum(0.f);
            if (i < mesh.boneWeights.size() && i < mesh.boneIndices.size()) {
                for (int k = 0; k < 4; ++k) {
                    float w = mesh.boneWeights[i][k];
                    int j = mesh.boneIndices[i][k];
                    if (w <= 0.f) continue;
                    const glm::mat3& m = j >= 0 && size_t(j) < bones_.size() ? bones_[size_t(j)] : own;
                    sum += w * (m * mesh.normals[i]);
                }
            }
            if (glm::dot(sum, sum) < 1e-12f) sum = own * mesh.normals[i];
            float len = glm::length(sum);
            normals_[i] = len > 1e-12f ? sum / len : glm::vec3(0.f, 1.f, 0.f);
        }
    }

    std::vector<glm::vec3> normals_;
    std::vector<glm::mat3> bones_;
};

}  // namespace

std::unique_ptr<DrawCollector> MakeSkinnedMeshCollector() { return std::make_unique<SkinnedMeshCollector>(); }

}  // namespace engine

