// PlayerInfo's finale: the run-out, the fight with the crowd, the gate breach and the drive down
// the multiplier row (the routines the WhenEndBottom and DestoryTown scenes run, in that order).
// The rest of PlayerInfo is in PlayerInfo.cpp.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "game/body/SphereBaker.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/finale/TownHouseInfo.h"
#include "game/finale/TownMaker.h"
#include "game/fx/ParticleManager.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/player/AnimalInfo.h"
#include "game/player/AnimalStatus.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHud.h"
#include "game/player/PlayerInfo.h"
#include "game/player/PlayerScoreDisplay.h"
#include "game/stage/StageManager.h"
#include "game/track/BlockBottomInfo.h"
#include "game/util/SceneFlow.h"
#include "game/util/SoundManager.h"
#include "game/util/StaticMethod.h"

using engine::quat;
using engine::vec3;


// Both displays are optional and each is skipped when missing. The number is only shown, never
// stored, so a caller may pass something other than nowPlayerScore, as the drive down the row
// does.
void PlayerInfo::ShowFinaleScore(int score) {
    if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshScoreText(score);
    if (auto* display = gameObject()->GetComponentInChildren<PlayerScoreDisplay>()) display->SetScoreText(score);
}

void PlayerInfo::HideScoreLabel() {
    // The cast gives null for a missing display too, so one test covers both cases. The label's
    // whole object is switched off, not just the component.
    if (auto* label = dynamic_cast<engine::Component*>(gameObject()->GetComponentInChildren<PlayerScoreDisplay>()))
        label->gameObject()->SetActive(false);
}

void PlayerInfo::MovePlayerTo(vec3 p) {
    // A body with a Rigidbody is moved through it; the transform is written directly only when
    // there is none. The finale's glides call this once per fixed step.
    if (engine::Rigidbody* rb = ThisRb())
        rb->SetPosition(p);
    else
        transform()->SetPosition(p);
}

void PlayerInfo::ShakeCamera(float shakeRadius, float shakeSec) {
    // The player's own gameManager comes first, then the global instance; with neither, the shake
    // is dropped.
    if (SceneFlow* flow = gameManager.Get() ? gameManager.Get() : SceneFlow::Instance())
        flow->CameraShake(shakeRadius, shakeSec);
}

// ---- run-out and fight ---------------------------------------------------------------------------

engine::Routine PlayerInfo::PlayerMoveToEndBottom() {
    // Idle and the manual flag are set before the end block is looked up, so they hold even when
    // the routine gives up below. None of the later finale routines clears the flag.
    MakePlayerStatus(PlayerStatusName::Idle);
    isPlayerMoveManual = true;
    StageManager* stage = stageManager.Get();
    BlockBottomInfo* end = stage ? stage->nowEndBlockBottomInfo.Get() : nullptr;
    if (!end) {
        engine::Log::Error("PlayerInfo ", transform()->Path(), ": the stage has no end block to run out to");
        co_return;
    }
    const vec3 start = transform()->position();
    const vec3 top = end->CenterTop();
    // Only x and z come from the block; the height stays the player's own. A top centre at z 200
    // gives a target at z 190.
    const vec3 target{top.x, start.y, top.z - kRunOutDistance};
    // Keeps the steering's target x equal to where the glide ends.
    playerTargetX = target.x;
    float elapsed = 0.f;
    for (;;) {
        co_await engine::WaitForFixedStep{};
        elapsed += engine::Time::fixedDeltaTime();
        const float t = elapsed / 1.f;
        // The loop ends on the first step past one second, so t can overshoot 1; the clamp makes
        // that last step land on the target instead of beyond it.
        MovePlayerTo(start + (target - start) * std::min(t, 1.f));
        if (t > 1.f) break;
    }
    SetShownBodyRun(false);
}

// Gathers the crowd, then fights it one enemy at a time in list order, each duel lasting until the
// enemy's HP is used up or the score falls below 0. The outcome is left in nowPlayerScore alone.
// With no town or an empty crowd it just waits the gathering second and plays the closing
// cast-away.
engine::Routine PlayerInfo::FightSandmenRoutine() {
    StageManager* stage = stageManager.Get();
    engine::Ref<TownMaker> town = stage ? stage->nowTownMaker : engine::Ref<TownMaker>{};
    // A copy of the list, so changes to the town's own list during the waits cannot disturb the
    // loops. The entries are still references that can be null, hence the repeated checks.
    const std::vector<engine::Ref<EnemyHumanInfo>> enemies =
        town ? town->enemyHumanInfos : std::vector<engine::Ref<EnemyHumanInfo>>{};
    const int n = static_cast<int>(enemies.size());

    // Gathering: the crowd walks up into a half circle of radius 3 in front of the animal.
    AnimalInfo* body = ShownAnimalInfo();
    engine::SkinnedMeshRenderer* skin = body ? body->SkinMesh() : nullptr;
    // The half circle is centred on the front face of the skin's bounds, so a bigger animal keeps
    // the crowd further from its middle. Without a skin the body's own z is used.
    const float front = skin ? skin->bounds().max().z : transform()->position().z;
    const vec3 centre{transform()->position().x, 0.f, front};
    for (int k = 0; k < n; ++k) {
        EnemyHumanInfo* enemy = enemies[static_cast<size_t>(k)].Get();
        if (!enemy) continue;
        // One enemy walks straight ahead (the spread divides by n - 1).
        const float f = n > 1 ? static_cast<float>(k) / static_cast<float>(n - 1) : 0.f;
        const float angle = n > 1 ? 179.f * (1.f - f) : std::numbers::pi_v<float> * 0.5f;  // radians
        const vec3 goal{centre.x + 3.f * std::cos(angle), 0.f, centre.z + 3.f * std::sin(angle)};
        // Started without waiting, so all the walks run side by side during the one-second wait
        // below. The second argument rises along the crowd: 0, 0.125, 0.25, 0.375 and 0.5 for five
        // enemies.
        StartRoutine(enemy->AccessToPlayerThenAttack(goal, 0.5f * f, 0.5f));
    }
    co_await engine::WaitForSeconds(1.f);

    int aliveEnemyCount = n;
    SetShownBodyRun(true);
    for (int i = 0; i < n; ++i) {
        engine::Ref<EnemyHumanInfo> targetEnemy = enemies[static_cast<size_t>(i)];
        if (!targetEnemy) { --aliveEnemyCount; continue; }
        // Turn toward the opponent (done in a third of the 0.5 s).
        const quat initialRot = transform()->localRotation();
        // The height difference is dropped in the rotation below, so the animal turns only about
        // the vertical axis and does not tilt toward a taller or shorter opponent.
        const vec3 to = targetEnemy->transform()->position() - transform()->position();
        const quat targetRot = engine::LookRotation({to.x, 0.f, to.z});
        float elapsed = 0.f;
        for (;;) {
            co_await engine::WaitForFixedStep{};
            elapsed += engine::Time::fixedDeltaTime();
            const float t = elapsed / 0.5f;
            transform()->SetLocalRotation(engine::Slerp(initialRot, targetRot, std::min(3.f * t, 1.f)));
            if (t > 1.f) break;
        }
        float enemyHitAccumTime = 0.f;
        const float enemyHitDelayTotalTime = 0.2f;
        // Fixed for the whole duel by how many enemies are left: 2.5 per hit with five alive, 2
        // with four, down to 0.5 for the last one.
        const float enemyHitDamage = static_cast<float>(aliveEnemyCount) * 0.5f;
        const int damage = 3;
        // The duel, frame by frame.
        while (targetEnemy && targetEnemy->enemyHP > 0) {
            // Input is not read during the 0.15 s wait of a blow. That wait also stops the enemy's
            // hit timer, which grows only by one frame's time per pass of this loop, so attacking
            // delays the enemy's hits.
            if (engine::Input::GetMouseButtonDown(0)) {
                if (AnimalInfo* b = ShownAnimalInfo()) b->AnimalAttackRoutineStart(true, 0.15f);
                co_await engine::WaitForSeconds(0.15f);
                if (AnimalInfo* b = ShownAnimalInfo()) b->AnimalAttackRoutineStart(false, 1.f);
                ShakeCamera(0.17f, 0.25f);
                SoundManager::OnFightHit();
                // Looked up again because the enemy may have gone during the wait.
                if (EnemyHumanInfo* e = targetEnemy.Get()) {
                    engine::Log::Info(e->enemyHP);
                    // HP may end below 0; an enemy with 7 HP falls at the third blow: 4, 1, -2.
                    e->enemyHP -= damage;
                    if (SphereBaker* baker = e->sphereBaker.Get()) baker->FakeCastAway(5, 0.3f);
                }
            }
            if (enemyHitAccumTime > enemyHitDelayTotalTime) {
                enemyHitAccumTime = 0.f;
                engine::Log::Info("플레이어 데미지 받음");
                // The cast cuts the fraction toward zero. With 2.5 damage a score of 10 goes to 7,
                // 4, 1 and then -1, which ends the duel.
                nowPlayerScore = static_cast<int>(static_cast<float>(nowPlayerScore) - enemyHitDamage);
                ShowFinaleScore(nowPlayerScore);
                ShownBodyCastAway(2, 0.3f);
                if (nowPlayerScore < 0) {
                    HideScoreLabel();
                    // Only the skin's parent is hidden. The body's own object stays active, so the
                    // cast-away after the loop can still use it.
                    if (AnimalInfo* b = ShownAnimalInfo())
                        if (engine::Transform* skinParent = b->SkinParent()) skinParent->gameObject()->SetActive(false);
                    break;
                }
            } else {
                enemyHitAccumTime += engine::Time::deltaTime();
            }
            co_await engine::WaitForFrame{};
        }
        // A score of exactly 0 is a defeat here as well, although the duel itself breaks off only
        // below 0. The remaining enemies are told to stop attacking and no further duel starts.
        if (nowPlayerScore <= 0) {
            for (const auto& e : enemies) if (EnemyHumanInfo* enemy = e.Get()) enemy->HumanAttackRoutineStart(false, 1.f);
            break;
        }
        engine::Log::Warning("적사망");
        // The duel also ends when the enemy's reference becomes null, so it is tested once more.
        // Its spheres are thrown before its object is switched off.
        if (EnemyHumanInfo* e = targetEnemy.Get()) {
            if (SphereBaker* baker = e->sphereBaker.Get()) baker->FakeCastAway(20, 0.3f);
            e->gameObject()->SetActive(false);
        }
        --aliveEnemyCount;
    }
    // Reached after a victory and a defeat alike.
    ShownBodyCastAway(10, 0.3f);
    SetShownBodyRun(false);
}

// ---- gate breach and town destruction ------------------------------------------------------------

int PlayerInfo::GoalMultiplierBase(int score, int unit) {
    const int top = unit * 4;  // the StandardScore of the last grade
    // The divisor is five units, so unit must be positive. With unit 100, a score of 250 gives r
    // 0.5 and base 45; 500 or more gives 60, and 0 or less gives 30.
    const float r = engine::Clamp01(static_cast<float>(score) / static_cast<float>(top + unit));
    return static_cast<int>(30.f + 30.f * r);
}

int PlayerInfo::GoalMultiplierIndex(int score, int unit, int blockCount) {
    // Draws a new random offset on each call, so a run must call it once and keep the result.
    const int index = GoalMultiplierBase(score, unit) + engine::Random::Range(-5, 5);
    // The inner max keeps the clamp's bounds in order for an empty row, but the 0 returned then is
    // no valid index; the caller must rule out an empty row first. In a row of 40 blocks, a drawn
    // index of 45 becomes 39.
    return std::clamp(index, 0, std::max(blockCount - 1, 0));
}

engine::Routine PlayerInfo::ReadyForBreakThroughTheGate() {
    StageManager* stage = stageManager.Get();
    if (stage) {
        const std::vector<engine::PrefabRef<TownHouseInfo>> kinds = stage->townHouseInfos;
        const std::vector<engine::Ref<ScoreMultiplierInfo>> row = stage->nowScoreMultiplierInfos;
        // A row shorter than kHousesOnTheRow simply gets one house per block.
        const int houses = std::min(kHousesOnTheRow, static_cast<int>(row.size()));
        if (!kinds.empty())
            for (int k = 0; k < houses; ++k) {
                const auto& kind = kinds[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(kinds.size())))];
                if (ScoreMultiplierInfo* block = row[static_cast<size_t>(k)].Get()) block->MakeHouse(kind);
            }
    }

    // Face forward.
    const quat r0 = transform()->localRotation();
    float elapsed = 0.f;
    for (;;) {
        co_await engine::WaitForFixedStep{};
        elapsed += engine::Time::fixedDeltaTime();
        const float t = elapsed / 0.5f;
        transform()->SetLocalRotation(engine::Slerp(r0, engine::kIdentity, std::min(t, 1.f)));
        if (t > 1.f) break;
    }

    // Charge through the gate to the far end of the after-end block.
    stage = stageManager.Get();
    // The stage is read again after the turn's waits, and town, gate and after-end block are each
    // allowed to be missing.
    engine::Ref<TownMaker> town = stage ? stage->nowTownMaker : engine::Ref<TownMaker>{};
    engine::Ref<engine::Transform> gate = town ? town->castleGateParent : engine::Ref<engine::Transform>{};
    BlockBottomInfo* afterEnd = stage ? stage->nowAfterEndBottomPrefab.Get() : nullptr;
    // The run animation and its raised speed are not reset at the end of this routine, so they
    // carry on into the drive down the row.
    SetShownBodyRun(true);
    SetShownBodyAnimSpeedFactor(kChargeAnimSpeedFactor);
    const vec3 start = transform()->position();
    // Without an after-end block the goal equals the start, and the animal runs on the spot for
    // the 1.5 s.
    const vec3 goal = afterEnd ? vec3{afterEnd->CenterTop().x, start.y, afterEnd->MeshMax().z} : start;
    // Where the gate stands: read before the charge, since breaking it hides its object.
    const float gateZ = gate ? gate->position().z : 0.f;
    elapsed = 0.f;
    for (;;) {
        // Time is added before the wait, so the charge moves at once and the routine ends without
        // waiting an extra step.
        elapsed += engine::Time::fixedDeltaTime();
        const float t = elapsed / 1.5f;
        MovePlayerTo(start + (goal - start) * std::min(t, 1.f));
        // Holds on every step after the gate is passed, not just the first, so BreakCastleGate has
        // to cope with repeated calls.
        if (TownMaker* townMaker = town.Get(); townMaker && gate && transform()->position().z > gateZ)
            townMaker->BreakCastleGate();
        if (t > 1.f) break;
        co_await engine::WaitForFixedStep{};
    }
}

engine::Routine PlayerInfo::DestroyTownRoutine() {
    const int manualCullingInt = kManualCullingInt;
    SetShownBodyAura(true);
    // Kept apart because the countdown overwrites nowPlayerScore on every step and must scale from
    // the original value.
    const int initialPlayerScore = nowPlayerScore;

    StageManager* stage = stageManager.Get();
    if (!stage || stage->nowScoreMultiplierInfos.empty()) {
        engine::Log::Error("PlayerInfo ", transform()->Path(), ": the stage has no multiplier row to drive along");
        co_return;
    }
    const std::vector<engine::Ref<ScoreMultiplierInfo>> row = stage->nowScoreMultiplierInfos;
    const engine::Ref<engine::Transform> envs = stage->notImportantEnvs;
    const int count = static_cast<int>(row.size());
    PlayerController* pc = playerController.Get();
    const int unit = pc ? pc->standardScoreUnit : PlayerController::kDefaultStandardScoreUnit;
    const int targetScoreMultiplierIndex = GoalMultiplierIndex(nowPlayerScore, unit, count);
    // Stored before the drive starts, so the result is already set even if the routine returns
    // early just below.
    resultScoreMultiplierInfo = row[static_cast<size_t>(targetScoreMultiplierIndex)];
    ScoreMultiplierInfo* target = resultScoreMultiplierInfo.Get();
    BlockBottomInfo* targetBlock = target ? target->ThisBlockBottomInfo() : nullptr;
    if (!targetBlock) co_return;
    const vec3 goalTop = targetBlock->CenterTop();
    const vec3 goalMax = targetBlock->MeshMax(), goalMin = targetBlock->MeshMin();

    // The scripted camera move: from where the camera is to the goal block, framed as the
    // DestoryTown scene's camera plan 1 says.
    engine::Ref<SceneFlow> flow = gameManager.Get() ? gameManager : engine::Ref<SceneFlow>(SceneFlow::Instance());
    engine::Ref<engine::Transform> camera = flow ? engine::Ref<engine::Transform>(flow->MainCameraTransform())
                                                 : engine::Ref<engine::Transform>{};
    vec3 cameraStart{0.f}, cameraGoal{0.f};
    quat cameraStartRot = engine::kIdentity, cameraGoalRot = engine::kIdentity;
    bool moveCamera = false;
    if (flow && camera) {
        vec3 planPosition{0.f};
        if (flow->GetCameraPlanPose(SceneName::DestoryTown, 1, planPosition, cameraGoalRot)) {
            // Taken only once the plan's pose has been found; otherwise the camera would be left
            // with nobody moving it.
            flow->SetCameraManualControl(true);
            moveCamera = true;
            cameraStart = camera->position();
            cameraStartRot = camera->localRotation();
            const vec3 blockGround = targetBlock->transform()->position();
            // The plan's position is relative to the goal block in x and z, while its height is
            // used as it is. A plan z of -8 and a block at z 300 put the camera at z 292.
            cameraGoal = planPosition + vec3{blockGround.x, 0.f, blockGround.z};
        } else {
            engine::Log::Error("PlayerInfo ", transform()->Path(),
                               ": the DestoryTown scene plan has no camera plan 1; the camera keeps following");
        }
    }

    const vec3 start = transform()->position();
    const vec3 goal{goalTop.x, start.y, goalTop.z};
    const float duration = 6.f;
    float elapsed = 0.f;
    for (;;) {
        elapsed += engine::Time::fixedDeltaTime();
        const float t = elapsed / duration;
        const float u = std::min(t, 1.f);
        MovePlayerTo(start + (goal - start) * u);
        // Scaled from the initial score rather than reduced step by step, so rounding does not add
        // up: 200 is 150 at a quarter of the way and 0 at the end.
        nowPlayerScore = static_cast<int>(static_cast<float>(initialPlayerScore) * (1.f - u));
        // Shows one more than the real count, so the display reads 1 on arrival; the call after
        // the loop then shows the 0.
        ShowFinaleScore(nowPlayerScore + 1);
        if (engine::Transform* cam = moveCamera ? camera.Get() : nullptr) {
            cam->SetPosition(cameraStart + (cameraGoal - cameraStart) * u);
            cam->SetLocalRotation(engine::Nlerp(cameraStartRot, cameraGoalRot, u));
        }
        // Progress along the row follows time, not position: for goal index 45, half way gives
        // block 22. The index is at most 64, so a 0.02 s step advances about 0.2 of a block and
        // skips none; steps longer than about 0.09 s could.
        const int k = static_cast<int>(static_cast<float>(targetScoreMultiplierIndex) * u);
        ScoreMultiplierInfo* block = row[static_cast<size_t>(k)].Get();
        // Near the end of the row the block ahead is held at the last one: with 60 blocks, k 45
        // gives 59 instead of 65.
        ScoreMultiplierInfo* ahead = row[static_cast<size_t>(std::min(k + manualCullingInt, count - 1))].Get();
        // k stays the same for several steps, so isOn makes the lighting, burst, shake and sound
        // happen once per block.
        if (block && !block->isOn) {
            block->SetBlockOn();
            if (TownHouseInfo* house = block->nowTownHouseInfo.Get()) {
                // The bursts are placed at the house's centre, so they must come before
                // SetScaleSmall sends it on.
                if (ParticleManager* particles = ParticleManager::Instance())
                    for (ParticleTypeName burst : {ParticleTypeName::HouseExplosive0, ParticleTypeName::HouseExplosive1,
                                                   ParticleTypeName::HouseExplosive2})
                        particles->Play(burst, envs.Get(), house->meshCenter);
                // Handing each house on is what lets the first 20 serve a longer row: the house of
                // block 3 goes to block 23, and from there to 43.
                house->SetScaleSmall(ahead);
                ShakeCamera(0.08f, 0.08f);
                SoundManager::OnHouseExplosion();
            }
        }
        if (t > 1.f) break;
        co_await engine::WaitForFixedStep{};
    }

    if (SceneFlow* f = flow.Get()) {
        // Control is given back only if it was taken; the switch to camera 2 follows in either
        // case.
        if (moveCamera) f->SetCameraManualControl(false);
        f->SetNowCameraIndex(SceneName::DestoryTown, 2);
    }
    SetShownBodyRun(false);
    ShowFinaleScore(nowPlayerScore);
    // The spheres are thrown before the body is hidden.
    ShownBodyCastAway(30, 0.4f);
    HideShownBody();
    HideScoreLabel();
    // Still finds the body, because hiding it does not change which grade counts as shown.
    SetShownBodyAura(false);
    SoundManager::OnConfetti();
    if (ParticleManager* particles = ParticleManager::Instance()) {
        // One burst at each side edge of the goal block, at the height of its top.
        particles->Play(ParticleTypeName::ClearConfetti, envs.Get(), {goalMax.x, goalTop.y, goalTop.z}, vec3{3.f});
        particles->Play(ParticleTypeName::ClearConfetti, envs.Get(), {goalMin.x, goalTop.y, goalTop.z}, vec3{3.f});
    }
    co_await engine::WaitForSeconds(3.f);
}

// ---- the shown animal body ---------------------------------------------------------------------------

AnimalInfo* PlayerInfo::ShownAnimalInfo() const {
    // Null before the first score and after death, which is why the helpers below all test the
    // result and do nothing without a body.
    const AnimalStatus* shown = nowAnimalStatus();
    return shown ? shown->nowAnimalInfo.Get() : nullptr;
}

void PlayerInfo::SetShownBodyRun(bool b) {
    if (AnimalInfo* body = ShownAnimalInfo())
        if (engine::Animator* anim = body->ThisAnim()) anim->SetBool("Run", b);
}

void PlayerInfo::SetShownBodyAnimSpeedFactor(float factor) {
    // Multiplies the animal's own base speed, not the current one, so repeated calls do not build
    // up: a base of 1.2 with factor 1.3 is 1.56 every time.
    if (AnimalInfo* body = ShownAnimalInfo())
        if (engine::Animator* anim = body->ThisAnim()) anim->SetSpeed(body->animalAnimSpeed * factor);
}

void PlayerInfo::SetShownBodyAura(bool b) {
    if (AnimalInfo* body = ShownAnimalInfo())
        if (engine::GameObject* aura = body->auraEffect.Get()) StaticMethod::CustomSetActive(aura, b);
}

void PlayerInfo::ShownBodyCastAway(int count, float scaleFactor) {
    if (AnimalInfo* body = ShownAnimalInfo())
        if (SphereBaker* baker = body->sphereBaker.Get()) baker->FakeCastAway(count, scaleFactor);
}

void PlayerInfo::HideShownBody() {
    if (AnimalInfo* body = ShownAnimalInfo()) body->gameObject()->SetActive(false);
}
