/*
 * Registers the flow component types, after the UI ones, with the engine's component registry,
 * both on request and while static objects are initialized.
 */
#include "game/flow/FlowComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/flow/CameraPlan.h"
#include "game/flow/GameManager.h"
#include "game/flow/LoadingScene.h"
#include "game/flow/ResolutionManager.h"
#include "game/flow/ScenePlan.h"
#include "game/flow/StageReport.h"
#include "game/ui/UiComponents.h"

void RegisterFlowComponents() {
    RegisterUiComponents();
    auto& r = engine::ComponentRegistry::Get();
    r.Register<GameManager>();
    r.Register<ScenePlan>();
    r.Register<CameraPlan>();
    r.Register<StageReport>();
    r.Register<LoadingScene>();
    r.Register<ResolutionManager>();
}

namespace {
// The comma expression makes the call and then stores true.
[[maybe_unused]] const bool kRegistered = (RegisterFlowComponents(), true);
}  // namespace
