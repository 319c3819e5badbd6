/*
 * Looks up the plan of an effect kind and has that plan spawn the playing copy. Both Play
 * overloads run through GetParticle and pass a missing plan to ReportMissing, so a caller gets
 * null and the log gets the reason. Start runs the same lookup ahead of time, which brings content
 * errors to light before an effect is asked for.
 */
#include "game/fx/ParticleManager.h"

#include "engine/content/Archive.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

// The pointer leads into particlePlans itself, so it holds only until that vector is resized or
// reloaded.
ParticlePlan* ParticleManager::GetParticle(ParticleTypeName particleTypeName) {
    for (ParticlePlan& plan : particlePlans)
        if (plan.particleTypeName == particleTypeName) return &plan;
    return nullptr;
}

namespace {
void ReportMissing(const ParticleManager& manager, ParticleTypeName kind) {
    engine::Log::Error("ParticleManager ", manager.transform()->Path(), ": particlePlans has no plan for ",
                       ParticleTypeNameText(kind), "; the effect is not played");
}
}  // namespace

engine::GameObject* ParticleManager::Play(ParticleTypeName kind, engine::Transform* tr, engine::vec3 worldPos) {
    ParticlePlan* plan = GetParticle(kind);
    if (!plan) {
        ReportMissing(*this, kind);
        return nullptr;
    }
    return plan->ParticleInstantiatePlay(tr, worldPos);
}

engine::GameObject* ParticleManager::Play(ParticleTypeName kind, engine::Transform* tr, engine::vec3 worldPos,
                                          engine::vec3 globalScale) {
    ParticlePlan* plan = GetParticle(kind);
    if (!plan) {
        ReportMissing(*this, kind);
        return nullptr;
    }
    return plan->ParticleInstantiatePlay(tr, worldPos, globalScale);
}

void ParticleManager::Start() {
    for (ParticleTypeName kind : kPlayedKinds)
        if (!GetParticle(kind)) ReportMissing(*this, kind);
    // Only a missing root is caught here. A root without a ParticleSystem passes this check and is
    // reported by the plan when it is played.
    for (const ParticlePlan& plan : particlePlans)
        if (plan.particlePrefab.empty() || !plan.particlePrefab.root())
            engine::Log::Error("ParticleManager ", transform()->Path(), ": the plan for ",
                               ParticleTypeNameText(plan.particleTypeName), " has no template (particlePrefab \"",
                               plan.particlePrefab.path(), "\")");
}

void ParticleManager::Visit(engine::Archive& a) { a.Field("particlePlans", particlePlans); }
