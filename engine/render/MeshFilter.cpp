/*
 * Passes the mesh reference to the archive as "mesh" and registers the render types during static
 * initialisation.
 */
#include "engine/render/MeshFilter.h"

#include "engine/content/Archive.h"
#include "engine/render/RenderTypes.h"

namespace engine {
namespace {
[[maybe_unused]] const bool kRegistered = (RegisterRenderTypes(), true);
}

void MeshFilter::Visit(Archive& a) { a.Field("mesh", mesh); }

}  // namespace engine
