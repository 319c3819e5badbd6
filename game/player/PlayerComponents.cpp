#include "game/player/PlayerComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageComponents.h"

void RegisterPlayerComponents() {
    RegisterStageComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<PlayerController>();
    r.Register<PlayerInfo>();
}

namespace {
[[maybe_unused]] const bool kRegistered = (RegisterPlayerComponents(), true);
}  // namespace
