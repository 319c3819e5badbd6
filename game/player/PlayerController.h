// PlayerController: makes the player object of each stage and holds the values of the run that
// content tunes (speed bounds, steering, the score unit of a grade).
//
//   PlayerController::Instance()->ConsistPlayer();     // stage assembly, the frame after the blocks
//   PlayerInfo* player = PlayerController::Instance()->nowPlayerInfo.Get();
#pragma once

#include "engine/content/Prefab.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "game/track/PlayerControllerBase.h"
#include "game/util/SingleInstance.h"

class PlayerInfo;
class StageManager;

// The rooms below reach it as PlayerControllerBase (standardScoreUnit lives there).
class PlayerController : public PlayerControllerBase, public SingleInstance<PlayerController> {
    ENGINE_COMPONENT(PlayerController)
public:
    using SingleInstance<PlayerController>::Instance;

    engine::Ref<StageManager> stageManager;
    engine::PrefabRef<PlayerInfo> playerInfoPrefab;
    engine::vec3 spawnPos{0.f};
    float playerMaxX = 2.8f;                             // steering bound, world units
    float controlSensitivity = 0.012f;                   // world units per pixel of drag
    float playerLerpedPerone = 0.f;
    engine::Ref<PlayerInfo> nowPlayerInfo;

    // Destroys the previous player, places a copy of playerInfoPrefab under the stage's holder
    // at spawnPos and initializes it. Logs and does nothing when the template or the holder is
    // missing.
    void ConsistPlayer() override;
    // nowPlayerInfo's object.
    engine::Transform* NowPlayerTransform() const override;

    void Awake() override;
    void Visit(engine::Archive& a) override;
};
