/*
 * Puts the fx components, then the two enemy types, into the shared registry.
 */
#include "game/enemies/EnemiesComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/enemies/HumanAnimator.h"
#include "game/fx/FxComponents.h"

void RegisterEnemiesComponents() {
    RegisterFxComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<EnemyHumanInfo>();
    r.Register<HumanAnimator>();
}

namespace {
// The comma operator runs the call and leaves true as the value.
[[maybe_unused]] const bool kRegistered = (RegisterEnemiesComponents(), true);
}  // namespace
