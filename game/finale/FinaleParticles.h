// FinaleParticles: how the finale plays its effects (the confetti on the goal block, the three
// bursts of an exploding house), the kinds numbered as the particle catalogue numbers them.
//
//   FinaleParticles::Play(FinaleParticle::ClearConfetti, block->transform(), edge);
//   FinaleParticles::Play(FinaleParticle::ClearConfetti, envs, edge, engine::vec3{3.f});
//
// The first form makes the effect a child of `parent` at the world position `worldPos`; the
// second gives it the world scale `globalScale` too. Both return the new effect object.
//
// The game's particle catalogue (ParticleManager) is not in the game yet: until it is, nothing
// is played and both return null; every caller already goes through here.
#pragma once

#include "engine/core/MathUtil.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

enum class FinaleParticle {
    ClearConfetti = 0,
    HouseExplosive0 = 5,
    HouseExplosive1 = 7,
    HouseExplosive2 = 8,
};

namespace FinaleParticles {
engine::GameObject* Play(FinaleParticle kind, engine::Transform* parent, engine::vec3 worldPos);
engine::GameObject* Play(FinaleParticle kind, engine::Transform* parent, engine::vec3 worldPos, engine::vec3 globalScale);
}  // namespace FinaleParticles
