// ParticleManager: the one catalogue of particle effects of the game scene. Each ParticleTypeName
// is paired in content with a template (ParticlePlan); callers ask for the plan of a kind and let
// it spawn a playing copy.
//
//   ParticleManager::Instance()->Play(ParticleTypeName::ScoreAdderEffect, holder, at);
//   if (ParticlePlan* plan = ParticleManager::Instance()->GetParticle(kind)) plan->ParticleInstantiatePlay(...);
//
// GetParticle returns the first plan of the kind (a duplicate later in the list is never used),
// or null. Play does the same and logs an error naming the kind when there is no plan, so a
// missing effect shows in the log instead of silently playing nothing. At its first frame the
// manager checks that every kind the game plays has a plan.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "game/fx/ParticlePlan.h"
#include "game/util/SingleInstance.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class ParticleManager : public engine::Component, public SingleInstance<ParticleManager> {
    ENGINE_COMPONENT(ParticleManager)
public:
    // The kinds the game's code plays; each needs a plan in content.
    static constexpr ParticleTypeName kPlayedKinds[] = {
        ParticleTypeName::ClearConfetti,   ParticleTypeName::ScoreAdderEffect,       ParticleTypeName::WhenAnimalChange,
        ParticleTypeName::HouseExplosive0, ParticleTypeName::AnimalParticleCastAway, ParticleTypeName::HouseExplosive1,
        ParticleTypeName::HouseExplosive2};

    std::vector<ParticlePlan> particlePlans;

    ParticlePlan* GetParticle(ParticleTypeName particleTypeName);
    // The plan's ParticleInstantiatePlay; null and an error line naming the kind without a plan.
    engine::GameObject* Play(ParticleTypeName particleTypeName, engine::Transform* tr, engine::vec3 worldPos);
    engine::GameObject* Play(ParticleTypeName particleTypeName, engine::Transform* tr, engine::vec3 worldPos,
                             engine::vec3 globalScale);

    // Logs every played kind without a plan, and every plan without a template (content errors).
    void Start() override;
    void Visit(engine::Archive& a) override;
};
