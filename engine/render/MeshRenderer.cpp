/*
 * Reaches the mesh through the MeshFilter on the same object and gives default bounds without one.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/render/MeshFilter.h"
#include "engine/render/RenderTypes.h"

namespace engine {
namespace {
[[maybe_unused]] const bool kRegistered = (RegisterRenderTypes(), true);
}

Mesh* MeshRenderer::mesh() const {
    MeshFilter* f = filter_.Get();
    // A failed lookup leaves the cache empty, so a filter added later is found on the next call.
    if (!f) {
        f = GetComponent<MeshFilter>();
        filter_ = f;
    }
    return f ? f->mesh.Get() : nullptr;
}

Bounds MeshRenderer::localBounds() const {
    Mesh* m = mesh();
    return m ? m->bounds() : Bounds{};
}

}  // namespace engine
