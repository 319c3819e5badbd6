// PlayerInfo: the player object of one stage: its status, speed, score and the routines the
// scene flow runs on it (the run, the run-out and fight, the gate and the town).
//
// Made by PlayerController::ConsistPlayer; lives under StageManager::stageEnv until the next
// Initialize. Every frame it reads the finger (steering), every physics step it moves, and its
// trigger handling takes the items, gates and obstacles it runs into.
//
// It carries five animal bodies, one per grade (animalStatuses); the score (MakeScore) decides
// which is shown and how big, and plays the sphere feedback of gains, losses and grade changes.
// The finale's routines (run-out, fight, gate breach, the drive down the multiplier row) are in
// PlayerInfoFinale.cpp. Not built yet: enemies and the fight (docs/architecture-game.md lists
// what is not built yet).
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/render/Bounds.h"
#include "engine/routine/Routine.h"
#include "game/player/AnimalStatus.h"
#include "game/player/PlayerStatus.h"
#include "game/progress/AnimalGrade.h"

namespace engine {
class Collider;
class GameObject;
class Rigidbody;
class Transform;
}  // namespace engine
class AnimalInfo;
class SphereBaker;
class LayerManager;
class PlayerController;
class SceneFlow;
class ScoreMultiplierInfo;
class SphereInfo;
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
    std::vector<AnimalStatus> animalStatuses;  // five, in grade order
    bool isAnimalChanging = false;
    engine::RoutineHandle nowAnimalChangingRoutine;
    engine::RoutineHandle nowSpeedReduceAndRestoreRoutine;
    bool isPlayerMoveManual = false;
    float tapPerone = 0.f;
    // What each kind of track object did to the score this run, summed ("ScoreAdder",
    // "ScoreSubtractor", "Obstacle", "MathGate", "EnemyHuman"): for the stage report's details.
    std::map<std::string, int> scoreChangesByKind;

    // The applied status (null before the first MakePlayerStatus).
    PlayerStatus* nowPlayerStatus();
    const PlayerStatus* nowPlayerStatus() const;
    bool IsDead() const;
    PlayerStatus* GetPlayerStatus(PlayerStatusName name);
    // Applies `name` and releases every other status, in array order.
    void MakePlayerStatus(PlayerStatusName name);

    // Builds the five grades (a body per grade, copied from the roster's template of its
    // animal), Idle, score 0 (the LV1 body at its smallest), the player layer.
    void InitializePlayerInfo(const std::array<AnimalTypeName, kAnimalGradeCount>& _animalTypesToUse);

    // ---- grades ----
    // The shown grade, or null (before the first score, after death).
    AnimalStatus* nowAnimalStatus();
    const AnimalStatus* nowAnimalStatus() const;
    // The grade shown last (also after death): what the stage report names.
    const AnimalStatus* lastShownAnimalStatus() const;
    AnimalStatus* GetAnimalStatus(AnimalTypeName type);
    // isOn: shows the grade(s) of `type`, hides the others; off: hides every body.
    void MakeAnimalStatus(AnimalTypeName type, bool isOn);
    // The last grade whose StandardScore <= targetScore; null below the first grade's start.
    AnimalStatus* GetProperAnimalStatus(int targetScore);
    AnimalStatus* GetNextAnimalStatus(const AnimalStatus& standardAnimalStatus, int nextIndex);
    // Position of `targetScore` inside `status`'s grade: 0 at its start, 1 at the next grade's.
    float AnimalPeroneIn(const AnimalStatus& status, int targetScore);

    // The only score setter of the run: grade switches, the body's size inside its grade,
    // death below 0, and the sphere feedback. `isInitialize` is the set-up call of a new player.
    // A change after death is ignored: the run is over.
    void MakeScore(int targetScore, bool isInitialize);
    // Stops a running transformation and starts a new one onto `targetAnimalInfo`.
    void StartAnimalChangingRoutine(const std::vector<engine::Ref<SphereInfo>>& fakeSphereInfos, AnimalInfo* targetAnimalInfo);
    engine::Routine AnimalChangingRoutine(std::vector<engine::Ref<SphereInfo>> fakeSphereInfos,
                                          engine::Ref<AnimalInfo> targetAnimalInfo);
    // The slowdown of a loss: 0.66 of the Running speed for `reducedTime`, then back over
    // `restoreTime`. A new one restarts it; they never stack.
    void SpeedReduceAndRestore(float reducedTime, float restoreTime);
    engine::Routine SpeedReduceAndRestoreRoutine(float reducedTime, float restoreTime);

    // The height of the shown animal's top, which the camera frames (the collider's height when
    // no body is shown).
    float NowAnimalHeight() const;

    // The floor point under the player: a ray from 50 units above the body (plus `offset`)
    // straight down against the floor-block layer; the body's own position when no floor is hit.
    engine::vec3 GetForwardBottomPointOfPlayer(engine::vec3 offset) const;
    // The object of the shown body, which turns its head into the steering.
    engine::Transform* ShownBodyTransform() const;
    // The sphere body of the shown grade, which hits throw spheres off (null when none is shown).
    SphereBaker* ShownSphereBaker() const;
    // World bounds of the shown body's skinned mesh (the collider's when none is shown).
    engine::Bounds ShownBodyBounds() const;

    engine::Collider* ThisCol() const;
    engine::Rigidbody* ThisRb() const;

    // ---- routines the scene flow starts and waits for ----
    // Runs until the player's z has passed the end block or it died.
    engine::Routine InGameRoutine();
    // Takes the movement over (Idle, isPlayerMoveManual) and glides, over one second of physics
    // steps, to kRunOutDistance before the end block's top centre at the player's height.
    engine::Routine PlayerMoveToEndBottom();
    // The fight with the town's crowd; the scene flow then reads nowPlayerScore (0 or less: lost).
    engine::Routine FightSandmenRoutine();
    // Puts houses on the first kHousesOnTheRow multiplier blocks, turns the animal forward
    // (0.5 s) and charges it through the castle gate to the after-end block's far end (1.5 s),
    // breaking the gate as it passes.
    engine::Routine ReadyForBreakThroughTheGate();
    // Picks the goal block from the score, drives there over 6 s while the score counts down to
    // 0, every block passed lights up and its house explodes and moves kManualCullingInt blocks
    // ahead, and the camera glides to the goal's framing; confetti, then 3 s of rest.
    // resultScoreMultiplierInfo is the block reached.
    engine::Routine DestroyTownRoutine();

    static constexpr float kRunOutDistance = 10.f;
    static constexpr int kHousesOnTheRow = 20;
    static constexpr int kManualCullingInt = 20;
    static constexpr float kChargeAnimSpeedFactor = 1.3f;

    // The multiplier block a score aims at, before the random spread: 30 + 30 r, r the score
    // over (top grade's score + one unit) clamped to 0..1.
    static int GoalMultiplierBase(int score, int standardScoreUnit);
    // The goal block's index: the base and a random offset of -5..4, clamped into the row.
    static int GoalMultiplierIndex(int score, int standardScoreUnit, int blockCount);

    void Awake() override;
    void Update() override;
    void FixedUpdate() override;
    void OnTriggerEnter(engine::Collider& other) override;
    void Visit(engine::Archive& a) override;

private:
    void TakeAnchors();
    void MovePlayerTo(engine::vec3 p);
    // The finale's score on the HUD and above the animal; the number above the animal hidden.
    void ShowFinaleScore(int score);
    void HideScoreLabel();
    void ShakeCamera(float shakeRadius, float shakeSec);
    // The shown animal body, as the finale drives it (each does nothing when no body is shown).
    AnimalInfo* ShownAnimalInfo() const;
    void SetShownBodyRun(bool b);
    void SetShownBodyAnimSpeedFactor(float factor);
    void SetShownBodyAura(bool b);
    void ShownBodyCastAway(int count, float scaleFactor);
    void HideShownBody();
    int nowStatusIndex_ = -1;
    int nowAnimalStatusIndex_ = -1;
    int lastAnimalStatusIndex_ = -1;
};
