/*
 * Registers the player's components after those of the stage and the body, so that content can
 * create them by type.
 */
#include "game/player/PlayerComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/body/BodyComponents.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageComponents.h"

void RegisterPlayerComponents() {
    RegisterStageComponents();
    RegisterBodyComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<PlayerController>();
    r.Register<PlayerInfo>();
    r.Register<AnimalInfo>();
}

namespace {
// The initializer makes the call during static initialization; the value itself is not needed.
[[maybe_unused]] const bool kRegistered = (RegisterPlayerComponents(), true);
}  // namespace
