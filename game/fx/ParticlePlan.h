// ParticlePlan: one row of ParticleManager's catalogue: the template object an effect kind
// copies. The template carries a ParticleSystem at its root (its children's systems play with it).
//
//   if (ParticlePlan* plan = ParticleManager::Instance()->GetParticle(ParticleTypeName::ScoreAdderEffect))
//       plan->ParticleInstantiatePlay(stage->notImportantEnvs.Get(), at);
//
// The copies are never destroyed by the game: they live under the parent the caller passes (the
// stage's effect holder is emptied at every Initialize) or end by their system's stopAction.
#pragma once

#include "engine/content/Archive.h"
#include "engine/content/Prefab.h"
#include "engine/core/MathUtil.h"
#include "engine/particles/ParticleSystem.h"
#include "game/fx/ParticleTypeName.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

struct ParticlePlan {
    ParticleTypeName particleTypeName = ParticleTypeName::ClearConfetti;
    engine::PrefabRef<engine::ParticleSystem> particlePrefab;

    // A copy under `tr` (taking the template's local placement), moved to `worldPos`, playing.
    // Null, with an error line naming the kind, when the template is missing or has no system.
    engine::GameObject* ParticleInstantiatePlay(engine::Transform* tr, engine::vec3 worldPos) const;
    // A copy placed at `worldPos` with world scale `globalScale`, then put under `tr` keeping
    // its world placement (the parent's scale does not multiply it), playing.
    engine::GameObject* ParticleInstantiatePlay(engine::Transform* tr, engine::vec3 worldPos,
                                                engine::vec3 globalScale) const;
    // Plays the system of the referenced object itself, in place, and destroys that object after
    // `destroyDelaySec`. For plans whose object already stands in the scene; the game never calls it.
    void ParticlePlay(float destroyDelaySec) const;

    void Visit(engine::Archive& a) {
        a.Enum("particleTypeName", particleTypeName);
        a.Field("particlePrefab", particlePrefab);
    }
};
