/*
 * Implements the material, bounds and archive handling that renderers share.
 */
#include "engine/render/Renderer.h"

#include "engine/content/Archive.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderTypes.h"

namespace engine {
namespace {
[[maybe_unused]] const bool kRegistered = (RegisterRenderTypes(), true);
}

// Taking m by value lets a caller pass an element of materials itself: the copy exists before
// clear().
void Renderer::SetMaterial(AssetRef<Material> m) {
    materials.clear();
    materials.push_back(std::move(m));
}

// localBounds() is virtual, so a derived renderer's own box is transformed.
Bounds Renderer::bounds() const { return localBounds().Transformed(transform()->localToWorldMatrix()); }

void Renderer::Visit(Archive& a) {
    a.Field("materials", materials);
    a.Field("castShadows", castShadows);
    a.Field("receiveShadows", receiveShadows);
    a.Field("sortingOrder", sortingOrder);
}

}  // namespace engine
