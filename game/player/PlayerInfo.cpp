#include "game/player/PlayerInfo.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SaturatedInt.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerHud.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"
#include "game/track/BlockBottomInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"
#include "game/util/LayerManager.h"
#include "game/util/SceneFlow.h"
#include "game/util/StaticMethod.h"

using engine::vec3;

// ---- statuses ------------------------------------------------------------------------------------

void PlayerStatus::Apply(bool b, PlayerInfo& player) {
    isActive = b;
    if (b) {
        player.nowSpeed = runningSpeed;
        if (engine::Collider* col = player.ThisCol()) col->SetEnabled(colliderEnabled);
    }
    if (useRushEffect)
        if (engine::GameObject* rush = player.rushEffect.Get()) rush->SetActive(b);
}

PlayerStatus* PlayerInfo::nowPlayerStatus() {
    return nowStatusIndex_ >= 0 && nowStatusIndex_ < static_cast<int>(playerStatuses.size())
               ? &playerStatuses[static_cast<size_t>(nowStatusIndex_)]
               : nullptr;
}

const PlayerStatus* PlayerInfo::nowPlayerStatus() const { return const_cast<PlayerInfo*>(this)->nowPlayerStatus(); }

bool PlayerInfo::IsDead() const {
    const PlayerStatus* s = nowPlayerStatus();
    return s && s->statusName == PlayerStatusName::Dead;
}

PlayerStatus* PlayerInfo::GetPlayerStatus(PlayerStatusName name) {
    for (PlayerStatus& s : playerStatuses)
        if (s.statusName == name) return &s;
    return nullptr;
}

void PlayerInfo::MakePlayerStatus(PlayerStatusName name) {
    nowStatusIndex_ = -1;
    for (size_t i = 0; i < playerStatuses.size(); ++i)
        if (playerStatuses[i].statusName == name) {
            nowStatusIndex_ = static_cast<int>(i);
            break;
        }
    if (nowStatusIndex_ < 0)
        engine::Log::Error("PlayerInfo ", transform()->Path(), ": playerStatuses has no ",
                           engine::EnumNames<PlayerStatusName>::names[static_cast<int>(name)], " entry");
    for (PlayerStatus& s : playerStatuses) s.Apply(s.statusName == name, *this);
}

float PlayerInfo::NowAnimalHeight() const {
    engine::Collider* col = ThisCol();
    return col ? col->bounds().extents.y * 2.f : 1.f;
}

engine::Collider* PlayerInfo::ThisCol() const { return GetComponent<engine::Collider>(); }
engine::Rigidbody* PlayerInfo::ThisRb() const { return GetComponent<engine::Rigidbody>(); }

// ---- set-up and score ------------------------------------------------------------------------------

void PlayerInfo::Awake() {
    stageManager = StageManager::Instance();
    layerManager = LayerManager::Instance();
    playerController = PlayerController::Instance();
    gameManager = SceneFlow::Instance();
}

void PlayerInfo::InitializePlayerInfo() {
    transform()->SetLocalScale(vec3{1.f});
    playerTargetX = transform()->position().x;
    previousPlayerPosX = playerTargetX;
    MakePlayerStatus(PlayerStatusName::Idle);
    MakeScore(0, true);
    if (LayerManager* layers = layerManager.Get()) gameObject()->SetLayer(StaticMethod::ToLayer(layers->playerLayerMask));
}

void PlayerInfo::MakeScore(int score, bool isInitialize) {
    nowPlayerScore = score;
    if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshScoreText(score);
    if (!isInitialize && score < 0 && !IsDead()) MakePlayerStatus(PlayerStatusName::Dead);
}

// ---- steering and movement -------------------------------------------------------------------------

void PlayerInfo::TakeAnchors() {
    previousMousePos = StaticMethod::MousePosition();
    previousPlayerPos = transform()->position();
}

void PlayerInfo::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        TakeAnchors();
    } else if (engine::Input::GetMouseButton(0)) {
        PlayerController* pc = playerController.Get();
        if (!pc) return;
        float candidate = previousPlayerPos.x + (StaticMethod::MousePosition().x - previousMousePos.x) * pc->controlSensitivity;
        if (candidate >= -pc->playerMaxX && candidate <= pc->playerMaxX)
            playerTargetX = candidate;
        else
            TakeAnchors();  // the drag goes on from where the finger is now
    } else if (engine::Input::GetMouseButtonUp(0)) {
        TakeAnchors();
    }
}

void PlayerInfo::FixedUpdate() {
    const PlayerStatus* status = nowPlayerStatus();
    if (isPlayerMoveManual && !(status && status->useAutoRunning)) return;
    vec3 p = transform()->position();
    p.x += (playerTargetX - p.x) * 0.3f;
    p.z += nowSpeed * engine::Time::fixedDeltaTime();
    if (engine::Rigidbody* rb = ThisRb())
        rb->SetPosition(p);
    else
        transform()->SetPosition(p);
    previousPlayerPosX = transform()->position().x;
}

// ---- track objects -----------------------------------------------------------------------------------

void PlayerInfo::OnTriggerEnter(engine::Collider& other) {
    SceneFlow* gm = gameManager.Get();
    if (!gm || !gm->SceneEquals(SceneName::InGame)) return;
    LayerManager* layers = layerManager.Get();
    engine::GameObject* o = other.gameObject();
    if (!layers || o->layer() != StaticMethod::ToLayer(layers->collidedWithPlayerOnly)) return;

    if (auto* item = o->GetComponent<ItemInfo>()) {
        if (item->isDestroyed) return;
        item->WhenCollidedWithPlayer();
        switch (item->thisItemTypeName) {
            case ItemTypeName::ScoreSubtractor: MakeScore(engine::SaturatedAdd(nowPlayerScore, -1), false); break;
            case ItemTypeName::Diamond:
                if (DataController* data = DataController::Instance()) {
                    data->SetDiamond_Local(engine::SaturatedAdd(data->Diamond_Local(), 1));
                    if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshMainDiamondText();
                }
                break;
            case ItemTypeName::ScoreAdder: MakeScore(engine::SaturatedAdd(nowPlayerScore, 1), false); break;
        }
    }
    if (auto* obstacle = o->GetComponentInParent<ObstacleInfo>()) {
        if (obstacle->isDestroyed) return;
        obstacle->WhenCollidedWithPlayer();
        MakeScore(engine::SaturatedAdd(nowPlayerScore, -5), false);
    }
    if (auto* gate = o->GetComponent<MathGateInfo>(); gate && !gate->isDestroyed) {
        gate->WhenCollidedWithPlayer();
        MakeScore(gate->RecalculatedScore(nowPlayerScore), false);
    }
}

// ---- routines of the scene flow ----------------------------------------------------------------------

engine::Routine PlayerInfo::InGameRoutine() {
    MakePlayerStatus(PlayerStatusName::Running);
    StageManager* stage = stageManager.Get();
    engine::Ref<BlockBottomInfo> end = stage ? stage->nowEndBlockBottomInfo : engine::Ref<BlockBottomInfo>{};
    for (;;) {
        BlockBottomInfo* endBlock = end.Get();
        if (!endBlock || transform()->position().z > endBlock->transform()->position().z || IsDead()) co_return;
        co_await engine::WaitForFrame{};
    }
}

engine::Routine PlayerInfo::PlayerMoveToEndBottom() {
    StageManager* stage = stageManager.Get();
    engine::Ref<BlockBottomInfo> end = stage ? stage->nowEndBlockBottomInfo : engine::Ref<BlockBottomInfo>{};
    if (!end) co_return;
    isPlayerMoveManual = true;
    MakePlayerStatus(PlayerStatusName::Idle);
    const vec3 start = transform()->position();
    const vec3 goal{end->CenterTop().x, start.y, end->CenterTop().z};
    const float duration = 1.f;
    float elapsed = 0.f;
    while (elapsed < duration) {
        co_await engine::WaitForFixedStep{};
        elapsed += engine::Time::fixedDeltaTime();
        vec3 p = engine::Lerp(start, goal, elapsed / duration);
        if (engine::Rigidbody* rb = ThisRb())
            rb->SetPosition(p);
        else
            transform()->SetPosition(p);
    }
    playerTargetX = goal.x;
}

engine::Routine PlayerInfo::FightSandmenRoutine() { co_await engine::WaitForSeconds(0.5f); }

engine::Routine PlayerInfo::ReadyForBreakThroughTheGate() { co_await engine::WaitForSeconds(0.3f); }

int PlayerInfo::GoalMultiplierBase(int score, int unit) {
    const int top = unit * 4;  // the StandardScore of the last grade
    const float r = engine::Clamp01(static_cast<float>(score) / static_cast<float>(top + unit));
    return static_cast<int>(30.f + 30.f * r);
}

engine::Routine PlayerInfo::DestroyTownRoutine() {
    StageManager* stage = stageManager.Get();
    PlayerController* pc = playerController.Get();
    if (!stage || stage->nowScoreMultiplierInfos.empty()) {
        engine::Log::Error("PlayerInfo ", transform()->Path(), ": the stage has no multiplier row to drive along");
        co_return;
    }
    const int count = static_cast<int>(stage->nowScoreMultiplierInfos.size());
    const int unit = pc ? pc->standardScoreUnit : PlayerController::kDefaultStandardScoreUnit;
    const int index = std::clamp(GoalMultiplierBase(nowPlayerScore, unit) + engine::Random::Range(-5, 5), 0, count - 1);
    std::vector<engine::Ref<ScoreMultiplierInfo>> row = stage->nowScoreMultiplierInfos;
    resultScoreMultiplierInfo = row[static_cast<size_t>(index)];
    ScoreMultiplierInfo* target = resultScoreMultiplierInfo.Get();
    BlockBottomInfo* targetBlock = target ? target->ThisBlockBottomInfo() : nullptr;
    if (!targetBlock) co_return;

    isPlayerMoveManual = true;
    const int initialPlayerScore = nowPlayerScore;
    const vec3 start = transform()->position();
    const vec3 goal{targetBlock->CenterTop().x, start.y, targetBlock->CenterTop().z};
    const float duration = 6.f;
    float elapsed = 0.f;
    size_t lit = 0;
    while (elapsed <= duration) {
        co_await engine::WaitForFixedStep{};
        elapsed += engine::Time::fixedDeltaTime();
        const float u = engine::Clamp01(elapsed / duration);
        const vec3 p = start + (goal - start) * u;
        if (engine::Rigidbody* rb = ThisRb())
            rb->SetPosition(p);
        else
            transform()->SetPosition(p);
        nowPlayerScore = static_cast<int>(static_cast<float>(initialPlayerScore) * (1.f - u));
        if (PlayerHud* hud = PlayerHud::Instance()) hud->RefreshScoreText(nowPlayerScore);
        // Light every block whose start the animal has passed, up to the goal block.
        while (lit <= static_cast<size_t>(index)) {
            ScoreMultiplierInfo* block = row[lit].Get();
            if (block && block->transform()->position().z > p.z) break;
            if (block) block->SetBlockOn();
            ++lit;
        }
    }
    nowPlayerScore = 0;
    co_await engine::WaitForSeconds(3.f);
}

void PlayerInfo::Visit(engine::Archive& a) {
    a.Field("gameManager", gameManager);
    a.Field("stageManager", stageManager);
    a.Field("layerManager", layerManager);
    a.Field("playerController", playerController);
    a.Field("playerStatuses", playerStatuses);
    a.Field("nowSpeed", nowSpeed);
    a.Field("nowPlayerScore", nowPlayerScore);
    a.Field("previousPlayerPos", previousPlayerPos);
    a.Field("previousMousePos", previousMousePos);
    a.Field("playerTargetX", playerTargetX);
    a.Field("previousPlayerPosX", previousPlayerPosX);
    a.Field("finalDiamondAmount", finalDiamondAmount);
    a.Field("resultScoreMultiplierInfo", resultScoreMultiplierInfo);
    a.Field("rushEffect", rushEffect);
    a.Field("isPlayerMoveManual", isPlayerMoveManual);
}
