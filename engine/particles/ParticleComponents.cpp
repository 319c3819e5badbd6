/*
 * Looks up the component registry once and registers the two particle components and the text
 * label with it, one call per type.
 */
#include "engine/particles/ParticleComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/TextMesh.h"

namespace engine {

void RegisterParticleComponents() {
    ComponentRegistry& r = ComponentRegistry::Get();
    r.Register<ParticleSystem>();
    r.Register<ParticleSystemRenderer>();
    r.Register<TextMesh>();
}

}  // namespace engine
