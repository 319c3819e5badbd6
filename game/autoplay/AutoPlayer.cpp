#include "game/autoplay/AutoPlayer.h"

#include <algorithm>
#include <limits>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/flow/GameManager.h"
#include "game/fx/SimpleRotating.h"
#include "game/flow/ScenePlan.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"
#include "game/ui/AfterRewardScreen.h"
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
// Length of track over which one blunder draw holds.
constexpr float kBlunderStretch = 6.f;

// The plan is redrawn every frame over everything ahead: its lists are kept from one frame to
// the next (cleared, not freed) so a running stage does not allocate for it.
std::vector<engine::Collider*>& HalfWidthScratch() {
    static std::vector<engine::Collider*> colliders;
    return colliders;
}

// What lies below a track object (its colliders, its turning parts): GetComponentsInChildren,
// looked for again only when the object's tree changed since the last look: an enemy's body is
// a whole skeleton, the animal's hundreds of spheres. The table keeps the objects the
// plan met lately and is dropped whole when it outgrows a stage, so nothing piles up.
template <class T>
class BelowCache {
public:
    // Appends to `out` what GetComponentsInChildren<T> would.
    void Find(const engine::GameObject* o, std::vector<T*>& out) {
        if (entries_.size() >= kMaxEntries && !entries_.count(o->id())) entries_.clear();
        Entry& e = entries_[o->id()];
        const size_t first = out.size();
        bool kept = e.looked && e.treeChanges == o->treeChangeCount();
        // The count does not see an object moved out from below this one.
        for (size_t i = 0; kept && i < e.found.size(); ++i) {
            T* c = e.found[i].Get();
            kept = c && c->transform()->IsChildOf(o->transform());
            out.push_back(c);
        }
        if (kept) return;
        out.resize(first);
        o->GetComponentsInChildren<T>(out);
        e.looked = true;
        e.treeChanges = o->treeChangeCount();
        e.found.assign(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    }

private:
    static constexpr size_t kMaxEntries = 512;
    struct Entry {
        bool looked = false;
        uint32_t treeChanges = 0;
        std::vector<engine::Ref<T>> found;
    };
    struct IdHash {
        size_t operator()(engine::ObjectId id) const {
            return std::hash<uint64_t>()((uint64_t{id.generation} << 32) | id.slot);
        }
    };
    std::unordered_map<engine::ObjectId, Entry, IdHash> entries_;
};

template <class T>
void FindBelow(const engine::GameObject* o, std::vector<T*>& out) {
    static BelowCache<T> cache;
    cache.Find(o, out);
}

float HalfWidthOf(const engine::GameObject* o, float fallback) {
    std::vector<engine::Collider*>& colliders = HalfWidthScratch();
    colliders.clear();
    FindBelow(o, colliders);
    float half = 0.f;
    for (engine::Collider* c : colliders) half = std::max(half, c->bounds().extents.x);
    return half > 0.f ? half : fallback;
}

// An obstacle with turning parts (mills, hammers, wheels) sweeps a circle round each turning
// part's pivot: its danger is that whole sweep, not where its arms happen to be now.
struct Sweep {
    float x, halfWidth;
};
struct Pivot {
    engine::Transform* transform;
    vec3 turn;  // degrees per second about its own axes
};
struct SweepScratch {
    std::vector<Pivot> pivots;
    std::vector<SimpleRotating*> rotors;
    std::vector<engine::Collider*> colliders;
};

// Fills `sweeps` (cleared first).
void SweepsOf(const ObstacleInfo& obstacle, std::vector<Sweep>& sweeps) {
    static SweepScratch scratch;
    sweeps.clear();
    std::vector<Pivot>& pivots = scratch.pivots;
    std::vector<SimpleRotating*>& rotors = scratch.rotors;
    pivots.clear();
    rotors.clear();
    FindBelow(obstacle.gameObject(), rotors);
    for (SimpleRotating* r : rotors) pivots.push_back({r->transform(), r->persistantRotatingVec});
    if (obstacle.useAutoRotating) pivots.push_back({obstacle.transform(), obstacle.autoRotatingVec});
    for (const Pivot& pivot : pivots) {
        std::vector<engine::Collider*>& colliders = scratch.colliders;
        colliders.clear();
        FindBelow(pivot.transform->gameObject(), colliders);
        const vec3 at = pivot.transform->position();
        // About the vertical the parts sweep x and z; about the track's axis, x and y.
        const bool aboutVertical = std::abs(pivot.turn.y) >= std::abs(pivot.turn.z);
        float radius = 0.f;
        for (engine::Collider* c : colliders) {
            if (!c->enabled()) continue;
            // A box's own corners (its world box would overstate a turned arm's reach).
            vec3 corners[8];
            int cornerCount = 0;
            if (auto* box = dynamic_cast<engine::BoxCollider*>(c)) {
                for (int i = 0; i < 8; ++i) {
                    const vec3 sign{(i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f, (i & 4) ? 0.5f : -0.5f};
                    corners[cornerCount++] = c->transform()->TransformPoint(box->center + box->size * sign);
                }
            } else {
                const auto b = c->bounds();
                corners[cornerCount++] = b.min();
                corners[cornerCount++] = b.max();
            }
            for (int i = 0; i < cornerCount; ++i) {
                const vec3 d = corners[i] - at;
                radius = std::max(radius, std::sqrt(d.x * d.x + (aboutVertical ? d.z * d.z : d.y * d.y)));
            }
        }
        if (radius > 0.f) sweeps.push_back({at.x, radius});
    }
    if (sweeps.empty()) sweeps.push_back({obstacle.transform()->position().x, HalfWidthOf(obstacle.gameObject(), 1.f)});
}

struct Thing {
    float x, z, halfWidth;
    float value;
    bool isGate = false;
    bool isLane = false;  // a charging enemy: its lane is closed all the way to it
};

// A gate pair shares its parent; once one gate of it is passed the other is out of play, or the
// animal, still level with the pair, would slide into it as well.
bool GroupIsSpent(const MathGateInfo& gate) {
    engine::Transform* parent = gate.transform()->parent();
    if (!parent) return false;
    for (engine::Transform* sibling : parent->children())
        if (auto* other = sibling->gameObject()->GetComponent<MathGateInfo>(); other && other->isDestroyed) return true;
    return false;
}

uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

}  // namespace

bool AutoPlayer::IsBlunderRow(float z, float skill, uint32_t seed) {
    if (skill >= 1.f) return false;
    const auto stretch = static_cast<int32_t>(std::floor(z / kBlunderStretch));
    const uint32_t h = Mix(seed * 0x9e3779b9u ^ static_cast<uint32_t>(stretch));
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000) < 1.f - skill;
}

float AutoPlayer::ChooseTargetX(const PlayerInfo& player, float lookAhead, float skill, uint32_t seed) {
    const vec3 p = player.transform()->position();
    const engine::Scene& scene = player.scene();
    static std::vector<Thing> things;
    static std::vector<Sweep> sweeps;
    static std::vector<float> candidates;
    static std::vector<ItemInfo*> items;
    static std::vector<ObstacleInfo*> obstacles;
    static std::vector<EnemyHumanInfo*> enemies;
    static std::vector<MathGateInfo*> gates;
    things.clear();
    auto ahead = [&](float z) { return z > p.z + 0.3f && z < p.z + lookAhead; };
    // A hazard still level with the animal can still be touched: it stays in the plan until it
    // is behind the animal's back.
    auto hazardAhead = [&](float z) { return z > p.z - 1.2f && z < p.z + lookAhead; };
    const float playerSpeed = std::max(player.nowSpeed, 1.f);

    scene.FindObjectsOfType(items);
    for (ItemInfo* item : items) {
        vec3 at = item->transform()->position();
        if (item->isDestroyed || !ahead(at.z)) continue;
        float v = item->thisItemTypeName == ItemTypeName::ScoreAdder ? 1.f
                  : item->thisItemTypeName == ItemTypeName::Diamond ? 0.3f
                                                                    : -1.f;
        things.push_back({at.x, at.z, HalfWidthOf(item->gameObject(), 0.7f), v});
    }
    scene.FindObjectsOfType(obstacles);
    for (ObstacleInfo* obstacle : obstacles) {
        vec3 at = obstacle->transform()->position();
        if (obstacle->isDestroyed) continue;
        SweepsOf(*obstacle, sweeps);
        for (const Sweep& sweep : sweeps) {
            // A turning part reaches forward and back by its radius as well.
            const float nearZ = std::max(at.z - sweep.halfWidth, std::min(at.z, p.z + 0.31f));
            if (at.z + sweep.halfWidth < p.z - 1.2f || !hazardAhead(nearZ)) continue;
            things.push_back({sweep.x, nearZ, sweep.halfWidth, -5.f});
        }
    }
    scene.FindObjectsOfType(enemies);
    for (EnemyHumanInfo* enemy : enemies) {
        vec3 at = enemy->transform()->position();
        if (enemy->isDestroyed) continue;
        // A charging enemy closes the gap at both speeds: plan for where the two will meet.
        float z = at.z;
        if (enemy->usePlayerDetecting) z = p.z + (at.z - p.z) * playerSpeed / (playerSpeed + enemy->enemySpeed);
        if (!hazardAhead(z)) continue;
        things.push_back({at.x, z, HalfWidthOf(enemy->gameObject(), 0.45f), -static_cast<float>(enemy->enemyHP), false,
                          enemy->usePlayerDetecting});
    }
    scene.FindObjectsOfType(gates);
    for (MathGateInfo* gate : gates) {
        vec3 at = gate->transform()->position();
        if (gate->isDestroyed) continue;
        if (GroupIsSpent(*gate)) {
            // The other gate of a passed pair is a wall: taking both gates is never play.
            if (hazardAhead(at.z)) things.push_back({at.x, at.z, HalfWidthOf(gate->gameObject(), 1.5f), -3.f});
            continue;
        }
        if (!ahead(at.z)) continue;
        float gain = static_cast<float>(gate->RecalculatedScore(player.nowPlayerScore) - player.nowPlayerScore);
        things.push_back({at.x, at.z, HalfWidthOf(gate->gameObject(), 1.5f), gain, true});
    }
    if (things.empty()) return player.playerTargetX;
    // Hazards are given room; what it wants to take it must surely touch.
    const float animalHalfWidth = HalfWidthOf(player.gameObject(), 0.5f);

    // Plan for the nearest row only: what stands within a couple of units of the first thing.
    // Hazards beside the animal act through the path check below, not as the row.
    float rowZ = std::numeric_limits<float>::infinity();
    for (const Thing& t : things)
        if (t.z > p.z + 0.3f) rowZ = std::min(rowZ, t.z);
    // A blunder: the worse gate looks better, the hazards and adders of the row go unseen. It is
    // drawn per stretch of track the animal is on, so it holds while the row comes near.
    if (IsBlunderRow(p.z, skill, seed)) {
        for (Thing& t : things) {
            if (t.z >= rowZ + 2.5f) continue;
            t.value = t.isGate ? -t.value : 0.f;
        }
    }
    // A fine grid finds the gaps between hazards; the things' own lines hit them exactly.
    candidates.clear();
    for (int i = -8; i <= 8; ++i) candidates.push_back(0.3f * static_cast<float>(i));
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
                // Too close to slip past: no crossing over it, and the line must end clear of
                // it (leaving it on the side the animal is already on is still possible).
                const bool crosses = (p.x - t.x) * (x - t.x) < 0.f;
                if (crosses || std::abs(x - t.x) < reach) value += t.value;
            } else if ((t.z < rowZ + 2.5f || t.isLane) && std::abs(t.x - x) < reach) {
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
    for (engine::Button* button : scene().FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name() == objectName && PressButton(button)) return true;
    return false;
}

bool AutoPlayer::PressButton(engine::Button* button) {
    if (!button || !button->gameObject()->activeInHierarchy() || !button->interactable()) return false;
    auto* rect = dynamic_cast<engine::RectTransform*>(button->transform());
    if (!rect) return false;
    vec3 corners[4];
    rect->GetWorldCorners(corners);
    glm::vec2 centre{(corners[0].x + corners[2].x) * 0.5f, (corners[0].y + corners[2].y) * 0.5f};
    if (std::abs(corners[2].x - corners[0].x) < 1.f || std::abs(corners[2].y - corners[0].y) < 1.f) return false;  // hidden
    PressAt(centre);
    return true;
}

void AutoPlayer::Steer(PlayerInfo& player) {
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    if (!fingerDown_) {
        finger_ = {screen.x * 0.5f, screen.y * 0.3f};  // the middle
        Queue(InputEvent::Kind::PointerDown, finger_);
        fingerDown_ = true;
        return;  // the anchors are taken in the frame the press arrives
    }
    const float s = std::clamp(skill, 0.f, 1.f);
    if (s <= 0.f) return;  // the finger stays where it went down, in the middle
    const PlayerController* pc = player.playerController.Get();
    if (!pc || pc->controlSensitivity == 0.f) return;
    // Lower skill looks less far ahead (steers late) and wanders off its line.
    driftPhase_ += engine::Time::deltaTime() * 0.9f;
    const float drift = 1.8f * (1.f - s) * std::sin(driftPhase_);
    const float targetX = ChooseTargetX(player, lookAhead * (0.35f + 0.65f * s), s, seed + runs_ * 7919u) + drift;
    float x = player.previousMousePos.x + (targetX - player.previousPlayerPos.x) / pc->controlSensitivity;
    x = std::clamp(x, 0.f, static_cast<float>(screen.x - 1));
    if (x != finger_.x) {
        finger_.x = x;
        Queue(InputEvent::Kind::PointerMove, finger_);
    }
}

float AutoPlayer::FightTapInterval() const {
    return fightTapInterval + 0.6f * (1.f - std::clamp(skill, 0.f, 1.f));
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
        if (now == SceneName::InGame) ++runs_;
    }
    sinceAction_ += engine::Time::deltaTime();

    if (now == SceneName::InGame) {
        PlayerController* pc = PlayerController::Instance();
        if (PlayerInfo* player = pc ? pc->nowPlayerInfo.Get() : nullptr) Steer(*player);
        return;
    }
    if (now == SceneName::WhenEndBottom) {
        // The fight: a tap lands one blow, so it taps steadily at its own rhythm.
        if (sinceAction_ < FightTapInterval()) return;
        sinceAction_ = 0.f;
        const glm::ivec2 screen = engine::Engine::Current().screenSize();
        PressAt({screen.x * 0.5f, screen.y * 0.4f});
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
        case SceneName::RewardScreen: {
            // The unlock is always taken: a full gauge watches the rewarded video.
            UIManager* ui = UIManager::Instance();
            AfterRewardScreen* screen = ui ? ui->nowAfterRewardScreen.Get() : nullptr;
            if (!screen) break;
            const AfterRewardScreen::ScreenName state = screen->nowScreenPlan.screenName;
            if (static_cast<int>(state) != screenState_) {
                screenState_ = static_cast<int>(state);
                screenStateSince_ = engine::Time::State().time;
            }
            // A person looks at the new animal before answering.
            if (engine::Time::State().time - screenStateSince_ < rewardReadingTime) break;
            if (state == AfterRewardScreen::ScreenName::AwaitRV) PressButton(screen->unlockBtn.Get());
            else if (state == AfterRewardScreen::ScreenName::AwaitContinue) PressButton(screen->continueBtn.Get());
            break;
        }
        default: break;
    }
}
