/*
 * Makes AutoPlayer known to the component registry, after the flow components, and does so by
 * itself while the program loads.
 */
#include "game/autoplay/AutoplayComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/flow/FlowComponents.h"

void RegisterAutoplayComponents() {
    RegisterFlowComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<AutoPlayer>();
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterAutoplayComponents(), true);
}  // namespace
