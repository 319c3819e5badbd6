/*
 * Both overloads ignore their arguments and return null, so callers must accept a missing effect.
 */
#include "game/finale/FinaleParticles.h"

namespace FinaleParticles {

engine::GameObject* Play(FinaleParticle, engine::Transform*, engine::vec3) { return nullptr; }

engine::GameObject* Play(FinaleParticle, engine::Transform*, engine::vec3, engine::vec3) { return nullptr; }

}  // namespace FinaleParticles
