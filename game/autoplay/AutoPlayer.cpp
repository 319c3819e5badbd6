#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/GameManager.h"
#include "game/flow/ScenePlan.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"
#include "game/ui/UIManager.h"

using engine::InputEvent;
using engine::vec3;

namespace {

void Queue(InputEvent::Kind kind, glm::vec2 position) {
    InputEvent e{kind};
    e.position = position;
    engine::Engine::Current().QueueInputEvent(e);
}

// Room kept between the animal and what it means to miss (its sideways easing lags the target),
// and overlap it wants with what it means to take.
constexpr float kMargin = 0.25f;
// Closer than this (world units ahead) a hazard can no longer be passed by moving sideways.
constexpr float kImminent = 3.5f;

float HalfWidthOf(const engine::GameObject* o, float fallback) {
    std::vector<engine::Collider*> colliders;
    o->GetComponentsInChildren<engine::Collider>(colliders);
    float half = 0.f;
    for (engine::Collider* c : colliders) {
        auto b = c->bounds();
        half = std::max(half, b.extents.x);
    }
    return half > 0.f ? half : fallback;
}

struct Thing {
    float x, z, halfWidth;
    float value;
};

}  // namespace

float AutoPlayer::ChooseTargetX(const PlayerInfo& player, float lookAhead) {
    const vec3 p = player.transform()->position();
    const engine::Scene& scene = player.scene();
    std::vector<Thing> things;
    auto ahead = [&](float z) { return z > p.z + 0.3f && z < p.z + lookAhead; };

    for (ItemInfo* item : scene.FindObjectsOfType<ItemInfo>()) {
        vec3 at = item->transform()->position();
        if (item->isDestroyed || !ahead(at.z)) continue;
        float v = item->thisItemTypeName == ItemTypeName::ScoreAdder ? 1.f
                  : item->thisItemTypeName == ItemTypeName::Diamond ? 0.3f
                                                                    : -1.f;
        things.push_back({at.x, at.z, HalfWidthOf(item->gameObject(), 0.7f), v});
    }
    for (ObstacleInfo* obstacle : scene.FindObjectsOfType<ObstacleInfo>()) {
        vec3 at = obstacle->transform()->position();
        if (obstacle->isDestroyed || !ahead(at.z)) continue;
        things.push_back({at.x, at.z, HalfWidthOf(obstacle->gameObject(), 1.f), -5.f});
    }
    for (MathGateInfo* gate : scene.FindObjectsOfType<MathGateInfo>()) {
        vec3 at = gate->transform()->position();
        if (gate->isDestroyed || !ahead(at.z)) continue;
        float gain = static_cast<float>(gate->RecalculatedScore(player.nowPlayerScore) - player.nowPlayerScore);
        things.push_back({at.x, at.z, HalfWidthOf(gate->gameObject(), 1.5f), gain});
    }
    if (things.empty()) return player.playerTargetX;
    // Hazards are given room; what it wants to take it must surely touch.
    const float animalHalfWidth = HalfWidthOf(player.gameObject(), 0.5f);

    // Plan for the nearest row only: what stands within a couple of units of the first thing.
    float rowZ = things.front().z;
    for (const Thing& t : things) rowZ = std::min(rowZ, t.z);
    std::vector<float> candidates{-2.4f, -1.2f, 0.f, 1.2f, 2.4f};
    for (const Thing& t : things)
        if (t.z < rowZ + 2.5f) candidates.push_back(t.x);

    float maxX = 2.4f;
    if (const PlayerController* pc = player.playerController.Get()) maxX = pc->playerMaxX * 0.95f;
    float bestX = player.playerTargetX, bestValue = -1e9f;
    for (float x : candidates) {
        x = std::clamp(x, -maxX, maxX);
        float value = 0.f;
        for (const Thing& t : things) {
            const float reach = t.halfWidth + animalHalfWidth + (t.value < 0.f ? kMargin : -kMargin);
            if (t.value < 0.f && t.z - p.z < kImminent) {
                // Too close to slip past: the whole sideways path must miss it.
                if (std::max(p.x, x) > t.x - reach && std::min(p.x, x) < t.x + reach) value += t.value;
            } else if (t.z < rowZ + 2.5f && std::abs(t.x - x) < reach) {
                value += t.value;
            }
        }
        const bool better = value > bestValue + 1e-4f ||
                            (std::abs(value - bestValue) <= 1e-4f && std::abs(x - p.x) < std::abs(bestX - p.x));
        if (better) {
            bestValue = value;
            bestX = x;
        }
    }
    return bestX;
}

void AutoPlayer::PressAt(glm::vec2 position) {
    Queue(InputEvent::Kind::PointerDown, position);
    finger_ = position;
    releasePending_ = true;
}

void AutoPlayer::ReleaseFinger() {
    if (!fingerDown_) return;
    Queue(InputEvent::Kind::PointerUp, finger_);
    fingerDown_ = false;
}

bool AutoPlayer::PressButton(const char* objectName) {
    for (engine::Button* button : scene().FindObjectsOfType<engine::Button>()) {
        if (button->gameObject()->name() != objectName || !button->interactable()) continue;
        auto* rect = dynamic_cast<engine::RectTransform*>(button->transform());
        if (!rect) continue;
        vec3 corners[4];
        rect->GetWorldCorners(corners);
        glm::vec2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
        if (std::abs(corners[2].x - corners[0].x) < 1.f || std::abs(corners[2].y - corners[0].y) < 1.f) continue;  // hidden
        PressAt(centre);
        return true;
    }
    return false;
}

void AutoPlayer::Steer(PlayerInfo& player) {
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    if (!fingerDown_) {
        finger_ = {screen.x * 0.5f, screen.y * 0.3f};
        Queue(InputEvent::Kind::PointerDown, finger_);
        fingerDown_ = true;
        return;  // the anchors are taken in the frame the press arrives
    }
    const PlayerController* pc = player.playerController.Get();
    if (!pc || pc->controlSensitivity == 0.f) return;
    const float targetX = ChooseTargetX(player, lookAhead);
    float x = player.previousMousePos.x + (targetX - player.previousPlayerPos.x) / pc->controlSensitivity;
    x = std::clamp(x, 0.f, static_cast<float>(screen.x - 1));
    if (x != finger_.x) {
        finger_.x = x;
        Queue(InputEvent::Kind::PointerMove, finger_);
    }
}

void AutoPlayer::Update() {
    if (releasePending_) {
        Queue(InputEvent::Kind::PointerUp, finger_);
        releasePending_ = false;
        return;
    }
    GameManager* gm = scene().FindObjectOfType<GameManager>();
    ScenePlan* plan = gm ? gm->nowScenePlan.Get() : nullptr;
    if (!plan) return;
    const SceneName now = plan->sceneName;
    if (!hasScene_ || now != lastScene_) {
        hasScene_ = true;
        lastScene_ = now;
        sinceAction_ = 0.f;
        if (now != SceneName::InGame) ReleaseFinger();
    }
    sinceAction_ += engine::Time::deltaTime();

    if (now == SceneName::InGame) {
        PlayerController* pc = PlayerController::Instance();
        if (PlayerInfo* player = pc ? pc->nowPlayerInfo.Get() : nullptr) Steer(*player);
        return;
    }
    if (sinceAction_ < retryInterval) return;
    sinceAction_ = 0.f;
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    switch (now) {
        case SceneName::Main: PressAt({screen.x * 0.5f, screen.y * 0.5f}); break;
        case SceneName::LevelClear:
            // A person waits for the count once the claim was taken.
            if (UIManager* ui = UIManager::Instance(); !ui || !ui->isClearClaimBtnRoutinePlaying) PressButton("ClaimButton");
            break;
        case SceneName::LevelFail: PressButton("RestartButton"); break;
        case SceneName::RewardScreen:
            if (!PressButton("ContinueButton")) PressButton("NoThanksButton");
            break;
        default: break;
    }
}
