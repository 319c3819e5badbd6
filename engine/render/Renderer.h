// Renderer: the part every drawn component shares (MeshRenderer here, SkinnedMeshRenderer in
// engine/animation): its materials, shadow switches and world bounds.
//
// A renderer draws while it is active and enabled (isActiveAndEnabled): deactivating its object
// or an ancestor, or SetEnabled(false), switches it off. materials[i] colours sub-mesh i; a mesh
// with more sub-meshes than materials draws the extra ones with the last material.
// bounds() is in world space, localBounds() in the object's own space; both follow the mesh and
// the transform at the moment they are asked.
#pragma once

#include <vector>

#include "engine/content/AssetRef.h"
#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

class Renderer : public Component {
    ENGINE_COMPONENT(Renderer)
public:
    std::vector<AssetRef<Material>> materials;
    bool castShadows = true;
    bool receiveShadows = true;
    // Among transparent renderers of the same queue, higher draws later (on top).
    int sortingOrder = 0;

    // The first material, or null.
    Material* material() const { return materials.empty() ? nullptr : materials.front().Get(); }
    // Makes `m` the only material.
    void SetMaterial(AssetRef<Material> m);

    virtual Bounds localBounds() const { return {}; }
    // The local bounds moved to world space; a zero box at the object's position when there
    // is nothing to draw.
    virtual Bounds bounds() const;

    void Visit(Archive& a) override;
};

}  // namespace engine
