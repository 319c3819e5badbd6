/*
 * Registers the component and hands its drawing settings to an Archive, each under a fixed string
 * key that stored data depends on.
 */
#include "engine/particles/ParticleSystemRenderer.h"

#include "engine/content/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(ParticleSystemRenderer);

void ParticleSystemRenderer::Visit(Archive& a) {
    a.Field("material", material);
    a.Enum("renderMode", renderMode);
    a.Field("mesh", mesh);
    a.Field("sortingOrder", sortingOrder);
    a.Field("maxParticleSize", maxParticleSize);
}

}  // namespace engine
