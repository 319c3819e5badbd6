/*
 * Gives the box's centre and size to the archive and registers the render types at static
 * initialisation.
 */
#include "engine/render/Occluder.h"

#include "engine/content/Archive.h"
#include "engine/render/RenderTypes.h"

namespace engine {
namespace {
[[maybe_unused]] const bool kRegistered = (RegisterRenderTypes(), true);
}

void Occluder::Visit(Archive& a) {
    a.Field("center", center);
    a.Field("size", size);
}

}  // namespace engine
