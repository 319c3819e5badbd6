/*
 * Registers the stage components after those of the finale, body and progress groups, once during
 * static initialisation.
 */
#include "game/stage/StageComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/body/BodyComponents.h"
#include "game/finale/FinaleComponents.h"
#include "game/progress/ProgressComponents.h"
#include "game/stage/StageManager.h"
#include "game/stage/UAManager.h"

void RegisterStageComponents() {
    RegisterFinaleComponents();
    RegisterBodyComponents();
    RegisterProgressComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<StageManager>();
    r.Register<UAManager>();
}

namespace {
// The comma operator turns the void call into the true this constant holds.
[[maybe_unused]] const bool kRegistered = (RegisterStageComponents(), true);
}  // namespace
