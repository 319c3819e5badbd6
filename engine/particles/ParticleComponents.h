// RegisterParticleComponents: puts ParticleSystem, ParticleSystemRenderer and TextMesh (the
// 3D label, kept in engine/render) in the component registry (see
// engine/physics/PhysicsComponents.h for why apps call these). Idempotent.
#pragma once

namespace engine {
void RegisterParticleComponents();
}
