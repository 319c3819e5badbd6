// Draws MeshRenderer: every sub-mesh of the MeshFilter's mesh with its material, as instances
// batched by (mesh, material).
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/graphics/AssetViews.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"

namespace engine {
namespace {

class MeshRendererCollector final : public DrawCollector {
public:
    bool Accepts(const Component& c) const override { return dynamic_cast<const MeshRenderer*>(&c) != nullptr; }

    void Collect(Component& c, DrawGather& gather) override {
        auto& renderer = static_cast<MeshRenderer&>(c);
        Mesh* mesh = renderer.mesh();
        if (!mesh) return;
        const glm::mat4& model = renderer.transform()->localToWorldMatrix();
        const uint8_t layer = static_cast<uint8_t>(renderer.gameObject()->layer());
        const int subMeshes = mesh->subMeshCount();
        // Remembered indices hold only within one frame number; clearing both entries makes the
        // first copy of a new frame ask the gather again.
        if (gather.frame() != frame_) {
            frame_ = gather.frame();
            lastMesh_ = {};
            lastMaterial_ = {};
        }
        for (int s = 0; s < subMeshes; ++s) {
            const Material* material = nullptr;
            // Sub-meshes past the end of the list share its last material: with 2 materials,
            // sub-meshes 0, 1, 2 take 0, 1, 1. An empty list leaves null, and the check keeps
            // size() - 1 from wrapping around.
            if (!renderer.materials.empty())
                material = renderer.materials[std::min<size_t>(size_t(s), renderer.materials.size() - 1)].Get();
            // Thousands of body spheres share one mesh and a few materials: remember the last
            // of each instead of looking them up again for every copy.
            if (subMeshes > 1 || lastMesh_.mesh != mesh || lastMesh_.revision != mesh->revision()) {
                lastMesh_ = {mesh, mesh->revision(), AddMeshView(gather, *mesh, s), IsSphereMesh(*mesh)};
                // The entry does not say which sub-mesh its index belongs to, so a mesh of several
                // leaves no match behind; index and sphere still serve this pass.
                if (subMeshes > 1) lastMesh_.mesh = nullptr;
            }
            // A negative index is remembered too, so further copies of a single-part mesh are
            // skipped without another AddMeshView.
            if (lastMesh_.index < 0) continue;
            // Null is a valid material here and equals the cleared entry's pointer, so the index
            // test is what forces the first lookup.
            if (lastMaterial_.material != material || lastMaterial_.shadows != renderer.castShadows ||
                lastMaterial_.index < 0) {
                lastMaterial_ = {material, renderer.castShadows, AddMaterialView(gather, material, renderer.castShadows)};
            }
            MeshItem item;
            item.mesh = lastMesh_.index;
            item.material = lastMaterial_.index;
            item.model = model;
            item.layer = layer;
            item.sphere = lastMesh_.sphere;
            gather.AddMeshInstance(item);
        }
    }

private:
    struct LastMesh {
        const Mesh* mesh = nullptr;
        uint64_t revision = 0;
        int index = -1;
        bool sphere = false;
    };
    struct LastMaterial {
        const Material* material = nullptr;
        bool shadows = true;
        int index = -1;
    };
    // All bits set, so that a first frame numbered 0 still counts as new.
    uint64_t frame_ = ~uint64_t(0);
    LastMesh lastMesh_;
    LastMaterial lastMaterial_;
};

}  // namespace

std::unique_ptr<DrawCollector> MakeMeshRendererCollector() { return std::make_unique<MeshRendererCollector>(); }

}  // namespace engine

