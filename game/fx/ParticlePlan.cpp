/*
 * Turns a plan's template into a playing effect. Both ParticleInstantiatePlay overloads validate
 * through Template, copy it into the scene, place the copy and start it last with PlayCopy; they
 * differ in when the parent is attached. ParticlePlay makes no copy: it plays the referenced
 * object and hands it to DestroyAfter.
 */
#include "game/fx/ParticlePlan.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/routine/Routine.h"

// The number indexes the names directly, so EnumNames must list them in value order without gaps:
// 5 gives "HouseExplosive0", while 9 or -1 falls through to the numbered text.
std::string ParticleTypeNameText(ParticleTypeName name) {
    const auto value = static_cast<int32_t>(name);
    constexpr auto& names = engine::EnumNames<ParticleTypeName>::names;
    if (value >= 0 && value < static_cast<int32_t>(std::size(names))) return std::string(names[value]);
    return "ParticleTypeName " + std::to_string(value);
}

namespace {
// The template's system, or null with an error naming the kind and the template.
const engine::GameObject* Template(const ParticlePlan& plan) {
    engine::GameObject* root = plan.particlePrefab.root();
    if (!root || !root->GetComponent<engine::ParticleSystem>()) {
        engine::Log::Error("ParticlePlan ", ParticleTypeNameText(plan.particleTypeName), ": particlePrefab \"",
                           plan.particlePrefab.path(), "\" is not a template with a ParticleSystem at its root; nothing played");
        return nullptr;
    }
    return root;
}

engine::GameObject* PlayCopy(engine::GameObject* copy) {
    if (!copy) return nullptr;
    if (auto* system = copy->GetComponent<engine::ParticleSystem>()) system->Play();
    return copy;
}

// Holds a Ref, not a pointer, because the object may be destroyed by something else during the
// wait; Get is therefore asked again afterwards.
engine::Routine DestroyAfter(engine::Ref<engine::GameObject> object, float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (engine::GameObject* o = object.Get()) o->scene().Destroy(o);
}
}  // namespace

engine::GameObject* ParticlePlan::ParticleInstantiatePlay(engine::Transform* tr, engine::vec3 worldPos) const {
    const engine::GameObject* source = Template(*this);
    if (!source) return nullptr;
    engine::GameObject* copy = engine::SceneForInstantiate(tr).Instantiate(source, tr);
    if (!copy) return nullptr;
    // Placed before it plays, so the first particles are emitted at worldPos and not at the
    // template's own placement.
    copy->transform()->SetPosition(worldPos);
    return PlayCopy(copy);
}

engine::GameObject* ParticlePlan::ParticleInstantiatePlay(engine::Transform* tr, engine::vec3 worldPos,
                                                          engine::vec3 globalScale) const {
    const engine::GameObject* source = Template(*this);
    if (!source) return nullptr;
    // Created without a parent so that the local scale set below is also the world scale.
    // Attaching it afterwards with the world placement kept compensates for the parent:
    // globalScale 2 under a parent of scale 4 ends as local scale 0.5. With a null tr the copy
    // stays at the scene's root.
    engine::GameObject* copy = engine::SceneForInstantiate(tr).Instantiate(source, nullptr);
    if (!copy) return nullptr;
    copy->transform()->SetPosition(worldPos);
    copy->transform()->SetLocalScale(globalScale);
    if (tr) copy->transform()->SetParent(tr, true);
    return PlayCopy(copy);
}

void ParticlePlan::ParticlePlay(float destroyDelaySec) const {
    engine::GameObject* object = particlePrefab.root();
    auto* system = object ? object->GetComponent<engine::ParticleSystem>() : nullptr;
    if (!system) {
        Template(*this);  // the error line
        return;
    }
    system->Play();
    system->StartRoutine(DestroyAfter(engine::Ref<engine::GameObject>(object), destroyDelaySec));
}
