#include "game/enemies/EnemyHumanInfo.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/body/SphereBaker.h"
#include "game/enemies/EnemyTarget.h"
#include "game/util/LayerManager.h"
#include "game/util/StaticMethod.h"

using engine::quat;
using engine::Ref;
using engine::vec3;

namespace {
// The rotation that turns the enemy's backward axis (its visible front) toward `look`; none for
// a zero vector. Worked out once per turn: the loops below ease toward it frame after frame.
std::optional<quat> FacingAway(vec3 look) {
    if (glm::dot(look, look) < 1e-8f) return std::nullopt;
    return engine::LookRotation(look) * engine::AngleAxis(180.f, engine::kUp);
}

// Easing steps toward one facing (no turn without one), one per frame or fixed step.
class Easing {
public:
    explicit Easing(std::optional<quat> facing) : facing_(facing) {}

    void Step(engine::Transform* tr) {
        const quat current = tr->localRotation();
        // The step is a function of the rotation alone: from the one it last left unchanged it
        // leaves it unchanged again, without working it out.
        if (settled_ && Same(current, settledAt_)) return;
        const quat eased = engine::Slerp(current, facing_ ? *facing_ : current, 0.25f);
        // Once it faces its way the step gives back the same rotation (as the transform would
        // keep it, normalized), bit for bit, frame after frame: writing it would only mark the
        // enemy and the colliders below it as moved.
        settled_ = Same(glm::normalize(eased), current);
        if (settled_) {
            settledAt_ = current;
            return;
        }
        tr->SetLocalRotation(eased);
    }

private:
    static bool Same(const quat& a, const quat& b) { return std::memcmp(&a, &b, sizeof(quat)) == 0; }
    std::optional<quat> facing_;
    bool settled_ = false;
    quat settledAt_{};
};
}  // namespace

void EnemyHumanInfo::Awake() { playerController = EnemyTarget::Instance(); }

engine::Animator* EnemyHumanInfo::ThisAnim() const {
    engine::Transform* skin = skinParent.Get();
    return skin ? skin->gameObject()->GetComponent<engine::Animator>() : nullptr;
}

engine::SkinnedMeshRenderer* EnemyHumanInfo::SkinMesh() const {
    SphereBaker* baker = sphereBaker.Get();
    return baker ? baker->skinMesh.Get() : nullptr;
}

engine::Collider* EnemyHumanInfo::ThisCol() const { return GetComponent<engine::Collider>(); }

void EnemyHumanInfo::InitializeEnemyHumanInfo() {
    if (LayerManager* layers = LayerManager::Instance())
        gameObject()->SetLayer(StaticMethod::ToLayer(layers->collidedWithPlayerOnly));
    if (engine::Collider* col = ThisCol())
        col->SetIsTrigger(true);
    else
        engine::Log::Error("EnemyHumanInfo ", transform()->Path(), ": no collider; the player cannot touch it");
    if (usePlayerDetecting) StartRoutine(PlayerDetectingRoutine());
    if (engine::Transform* skin = skinParent.Get()) initialSkinParentLocalPos = skin->localPosition();
}

void EnemyHumanInfo::WhenCollidedWithPlayer() {
    if (isDestroyed) return;
    isDestroyed = true;
    if (engine::Collider* col = ThisCol()) col->SetEnabled(false);
}

engine::Routine EnemyHumanInfo::PlayerDetectingRoutine() {
    Ref<engine::Transform> player;
    for (;;) {
        EnemyTarget* target = playerController.Get() ? playerController.Get() : EnemyTarget::Instance();
        if (target && target->IsNowPlayerRunning() && target->NowPlayerTransform()) {
            player = target->NowPlayerTransform();
            break;
        }
        co_await engine::WaitForFrame{};
    }
    // An enemy behind the player qualifies too: only the signed gap counts.
    while (!isDestroyed) {
        engine::Transform* p = player.Get();
        if (!p) co_return;
        if (transform()->position().z - p->position().z < playerDetectingDist) break;
        co_await engine::WaitForFrame{};
    }
    if (engine::Animator* anim = ThisAnim()) anim->SetTrigger("Running");
    for (;;) {
        engine::Transform* p = player.Get();
        if (!p) co_return;
        transform()->Translate({0.f, 0.f, -enemySpeed * engine::Time::deltaTime()}, engine::Space::Self);
        if (transform()->position().z < p->position().z - 10.f) {
            // Fallen behind: no later contact may count.
            isDestroyed = true;
            co_return;
        }
        co_await engine::WaitForFrame{};
    }
}

engine::Routine EnemyHumanInfo::AccessToPlayerThenAttack(vec3 targetPos, float delayTime, float accessTime) {
    // Runs on the player's component: the enemy may be destroyed while it sleeps, so every step
    // goes through `self` and ends when it reads empty.
    const Ref<EnemyHumanInfo> self(this);
    EnemyTarget* target = playerController.Get() ? playerController.Get() : EnemyTarget::Instance();
    const Ref<EnemyTarget> rememberedTarget(target);
    co_await engine::WaitForSeconds(delayTime);

    EnemyHumanInfo* e = self.Get();
    if (!e) co_return;
    if (engine::Animator* anim = e->ThisAnim()) anim->SetTrigger("Running");
    const vec3 start = e->transform()->position();
    Easing facing(FacingAway({targetPos.x - start.x, 0.f, targetPos.z - start.z}));
    float elapsed = 0.f;
    for (;;) {
        e = self.Get();
        if (!e) co_return;
        elapsed += engine::Time::fixedDeltaTime();
        const float t = accessTime > 0.f ? elapsed / accessTime : 2.f;
        engine::Transform* tr = e->transform();
        tr->SetPosition(start + (targetPos - start) * std::min(t, 1.f));
        facing.Step(tr);
        if (t > 1.f) break;
        co_await engine::WaitForFixedStep{};
    }

    engine::Bounds body(e->transform()->position(), vec3{0.f});
    if (EnemyTarget* t = rememberedTarget.Get()) body = t->NowPlayerBodyBounds();
    const vec3 at = e->transform()->position();
    Easing facingPlayer(FacingAway({body.max().x - at.x, 0.f, body.max().z - at.z}));
    if (engine::Animator* anim = e->ThisAnim()) {
        anim->SetTrigger("Idle");
        anim->SetInteger("Param_Attack", engine::Random::Range(0, 10));
    }
    e->HumanAttackRoutineStart(true, 1.f);
    for (;;) {
        e = self.Get();
        if (!e) co_return;
        facingPlayer.Step(e->transform());
        co_await engine::WaitForFrame{};
    }
}

void EnemyHumanInfo::HumanAttackRoutineStart(bool b, float totalTime) {
    if (nowEnemyAttackRoutine.scheduler()) {
        engine::Log::Info("복구가 완료됨");
        // Stopped through a copy: the handle itself stays set, so every later call logs again.
        engine::RoutineHandle running = nowEnemyAttackRoutine;
        StopRoutine(running);  // the skin parent stays where the lunge left it
    }
    if (b && gameObject()->activeInHierarchy()) nowEnemyAttackRoutine = StartRoutine(HumanAttackRoutine(totalTime));
}

engine::Routine EnemyHumanInfo::HumanAttackRoutine(float totalTime) {
    float elapsed = 0.f;
    for (;;) {
        EnemyTarget* target = playerController.Get() ? playerController.Get() : EnemyTarget::Instance();
        elapsed += engine::Time::deltaTime();
        const float v = target && totalTime > 0.f ? target->enemyAttackCurv.Evaluate(elapsed / totalTime) : 0.f;
        if (engine::Transform* skin = skinParent.Get())
            skin->SetLocalPosition(initialSkinParentLocalPos + vec3{0.f, 0.f, initialSkinParentLocalPos.z + v});
        if (totalTime <= 0.f || elapsed / totalTime > 1.f) elapsed = 0.f;
        co_await engine::WaitForFrame{};
    }
}

void EnemyHumanInfo::Visit(engine::Archive& a) {
    a.Field("playerController", playerController);
    a.Field("sphereBaker", sphereBaker);
    a.Field("skinParent", skinParent);
    a.Field("usePlayerDetecting", usePlayerDetecting);
    a.Field("enemySpeed", enemySpeed);
    a.Field("playerDetectingDist", playerDetectingDist);
    a.Field("isDestroyed", isDestroyed);
    a.Field("enemyHP", enemyHP);
    a.Field("initialSkinParentLocalPos", initialSkinParentLocalPos);
}
