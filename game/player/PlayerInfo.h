// PlayerInfo: the player object of one stage: its status, speed, score and the routines the
// scene flow runs on it (the run, the run-out and fight, the gate and the town).
//
// Made by PlayerController::ConsistPlayer; lives under StageManager::stageEnv until the next
// Initialize. Every frame it reads the finger (steering), every physics step it moves, and its
// trigger handling takes the items, gates and obstacles it runs into.
//
// What is built here is the run without the animal bodies: no grades or growth, no sphere
// effects, no enemies, no fight; the finale keeps the score and picks the multiplier block from
// it (docs/architecture-game.md lists what is not built yet).
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"
#include "game/player/PlayerStatus.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
}  // namespace engine
class LayerManager;
class PlayerController;
class SceneFlow;
class ScoreMultiplierInfo;
class StageManager;

class PlayerInfo : public engine::Component {
    ENGINE_COMPONENT(PlayerInfo)
public:
    engine::Ref<SceneFlow> gameManager;  // the scene machine (GameManager)
    engine::Ref<StageManager> stageManager;
    engine::Ref<LayerManager> layerManager;
    engine::Ref<PlayerController> playerController;

    std::vector<PlayerStatus> playerStatuses;
    float nowSpeed = 0.f;
    int nowPlayerScore = 0;
    engine::vec3 previousPlayerPos{0.f};
    engine::vec3 previousMousePos{0.f};
    float playerTargetX = 0.f;
    float previousPlayerPosX = 0.f;
    int finalDiamondAmount = 0;
    engine::Ref<ScoreMultiplierInfo> resultScoreMultiplierInfo;
    engine::Ref<engine::GameObject> rushEffect;
    bool isPlayerMoveManual = false;

    // The applied status (null before the first MakePlayerStatus).
    PlayerStatus* nowPlayerStatus();
    const PlayerStatus* nowPlayerStatus() const;
    bool IsDead() const;
    PlayerStatus* GetPlayerStatus(PlayerStatusName name);
    // Applies `name` and releases every other status, in array order.
    void MakePlayerStatus(PlayerStatusName name);

    // Idle, score 0, player layer.
    void InitializePlayerInfo();
    // The new score; below 0 the player dies. `isInitialize` is the set-up call of a new player.
    void MakeScore(int score, bool isInitialize);

    // The height of the shown animal, which the camera frames. Until the animal bodies exist it
    // is the height of the player's collider.
    float NowAnimalHeight() const;

    engine::Collider* ThisCol() const;
    engine::Rigidbody* ThisRb() const;

    // ---- routines the scene flow starts and waits for ----
    // Runs until the player's z has passed the end block or it died.
    engine::Routine InGameRoutine();
    // Glides onto the end block's top over one second.
    engine::Routine PlayerMoveToEndBottom();
    // The fight with the crowd; without enemies the score is kept.
    engine::Routine FightSandmenRoutine();
    engine::Routine ReadyForBreakThroughTheGate();
    // Picks the multiplier block from the score, drives there over 6 s while the score counts
    // down to 0 and every block passed lights up, then rests 3 s.
    engine::Routine DestroyTownRoutine();

    // The multiplier block a score aims at, before the random spread: 30 + 30 r, r the score
    // over (top grade's score + one unit) clamped to 0..1.
    static int GoalMultiplierBase(int score, int standardScoreUnit);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void Visit(engine::Archive& a) override;

private:
    void TakeAnchors();
    int nowStatusIndex_ = -1;
};
