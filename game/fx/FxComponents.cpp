/*
 * Registers the util components and then ParticleManager and SimpleRotating with the component
 * registry.
 */
#include "game/fx/FxComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/fx/ParticleManager.h"
#include "game/fx/SimpleRotating.h"
#include "game/util/UtilComponents.h"

void RegisterFxComponents() {
    RegisterUtilComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<ParticleManager>();
    r.Register<SimpleRotating>();
}

namespace {
// The comma expression runs the registration during static initialisation and leaves true as the
// value.
[[maybe_unused]] const bool kRegistered = (RegisterFxComponents(), true);
}  // namespace
