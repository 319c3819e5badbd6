#include "game/player/PlayerController.h"

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageManager.h"

void PlayerController::Awake() { stageManager = StageManager::Instance(); }

void PlayerController::ConsistPlayer() {
    if (PlayerInfo* old = nowPlayerInfo.Get()) scene().Destroy(old->gameObject());
    nowPlayerInfo = nullptr;

    StageManager* stage = stageManager.Get() ? stageManager.Get() : StageManager::Instance();
    engine::Transform* env = stage ? stage->stageEnv.Get() : nullptr;
    if (!env) {
        engine::Log::Error("PlayerController ", transform()->Path(), ": no StageManager.stageEnv to put the player in");
        return;
    }
    PlayerInfo* player = playerInfoPrefab.Instantiate(env);
    if (!player) {
        engine::Log::Error("PlayerController ", transform()->Path(), ": playerInfoPrefab \"", playerInfoPrefab.path(),
                           "\" is not a template with a PlayerInfo; no player this stage");
        return;
    }
    nowPlayerInfo = player;
    player->transform()->SetPosition(spawnPos);
    player->InitializePlayerInfo();
}

engine::Transform* PlayerController::NowPlayerTransform() const {
    PlayerInfo* player = nowPlayerInfo.Get();
    return player ? player->transform() : nullptr;
}

void PlayerController::Visit(engine::Archive& a) {
    a.Field("stageManager", stageManager);
    a.Field("playerInfoPrefab", playerInfoPrefab);
    a.Field("spawnPos", spawnPos);
    a.Field("standardScoreUnit", standardScoreUnit);
    a.Field("playerMaxX", playerMaxX);
    a.Field("controlSensitivity", controlSensitivity);
    a.Field("playerLerpedPerone", playerLerpedPerone);
    a.Field("nowPlayerInfo", nowPlayerInfo);
}
