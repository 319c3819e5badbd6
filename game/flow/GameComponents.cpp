/*
 * Enters the game's component types in the registry that engine::ComponentRegistry::Get returns.
 * The same function serves explicit calls and the load-time constant at the end, so its list may
 * run more than once in a program and must hold nothing but repeatable registrations. GameManager,
 * ScenePlan, CameraPlan and StageReport are also named by RegisterFlowComponents, so a change to
 * how they are registered concerns both lists.
 */
#include "game/flow/GameComponents.h"

#include "engine/content/ComponentRegistry.h"
#include "game/ads/AdManager.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/flow/CameraPlan.h"
#include "game/flow/GameManager.h"
#include "game/flow/ScenePlan.h"
#include "game/flow/StageReport.h"
#include "game/player/AutoPlayer.h"
#include "game/player/ItemInfo.h"
#include "game/player/LayerManager.h"
#include "game/player/MathGateInfo.h"
#include "game/player/ObstacleInfo.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/stage/BlockBottomInfo.h"
#include "game/stage/Spawner.h"
#include "game/stage/StageManager.h"
#include "game/stage/UAManager.h"
#include "game/ui/AfterRewardScreen.h"
#include "game/ui/SimpleAnim.h"
#include "game/ui/SimpleAnimParent.h"
#include "game/ui/UIManager.h"

void RegisterGameComponents() {
    // The reference matters: a plain auto would ask for a copy of the registry, and the types
    // would be registered in that copy.
    auto& r = engine::ComponentRegistry::Get();
    // flow
    r.Register<GameManager>();
    r.Register<ScenePlan>();
    r.Register<CameraPlan>();
    r.Register<StageReport>();
    // progress
    r.Register<DataController>();
    // stage
    r.Register<StageManager>();
    r.Register<UAManager>();
    r.Register<BlockBottomInfo>();
    r.Register<Spawner>();
    // player
    r.Register<PlayerController>();
    r.Register<PlayerInfo>();
    r.Register<AutoPlayer>();
    r.Register<LayerManager>();
    r.Register<ItemInfo>();
    r.Register<ObstacleInfo>();
    r.Register<MathGateInfo>();
    // finale
    r.Register<ScoreMultiplierInfo>();
    // ui
    r.Register<UIManager>();
    r.Register<AfterRewardScreen>();
    r.Register<SimpleAnim>();
    r.Register<SimpleAnimParent>();
    // ads
    r.Register<AdManager>();
}

namespace {
// stampede-tool links the game as a whole archive and never calls into it: register when the
// program loads too. Registering twice is harmless.
[[maybe_unused]] const bool registeredAtLoad = (RegisterGameComponents(), true);
}  // namespace
