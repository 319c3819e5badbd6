/*
 * Throws a sphere away from a body, and flies a thrown copy onto another body's sphere.
 * CastAwayAddForce moves the sphere under the stage's debris holder, gives it a collider and
 * rigidbody and can start a timed hide; StartSphereMove later switches physics off and steers the
 * transform itself. Both paths end in Retire, which hides the sphere and returns a pooled one to
 * SpherePool. isCastAway lets one throw through until Acquire clears it for the next use.
 */
#include "game/body/SphereInfo.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/body/SpherePool.h"
#include "game/body/SphereStage.h"
#include "game/util/LayerManager.h"
#include "game/util/StaticMethod.h"

using engine::vec3;

namespace {
// Null without a stage or without its holder; callers then leave the sphere under its present
// parent.
engine::Transform* DebrisHolder() {
    SphereStage* stage = SphereStage::Instance();
    return stage ? stage->NotImportantEnvs() : nullptr;
}
}  // namespace

engine::MeshRenderer* SphereInfo::ThisRenderer() const { return GetComponent<engine::MeshRenderer>(); }

// An offset of (0.2, 0.4, -0.4) from the centre gives (1, 2 + 8, -2 + 2) = (1, 10, 0), so a sphere
// 0.4 behind the centre gets no forward push.
vec3 SphereInfo::CastAwayImpulse(vec3 spherePos, vec3 standardCenter) {
    return 2.f * vec3{0.f, 0.f, 1.f} + 5.f * (spherePos - standardCenter) + 8.f * vec3{0.f, 1.f, 0.f};
}

void SphereInfo::CastAwayFromCenter(vec3 standardCenter, const engine::AssetRef<engine::Material>& mat, bool useAutoDestory) {
    CastAwayAddForce(CastAwayImpulse(transform()->position(), standardCenter), mat, useAutoDestory);
}

void SphereInfo::SetPhysics(bool on) {
    engine::GameObject* o = gameObject();
    auto* col = o->GetComponent<engine::SphereCollider>();
    auto* rb = o->GetComponent<engine::Rigidbody>();
    if (on) {
        if (!col) col = o->AddComponent<engine::SphereCollider>();
        if (!rb) rb = o->AddComponent<engine::Rigidbody>();
        col->SetEnabled(true);
        rb->SetEnabled(true);
        // A reused copy's rigidbody has flown before; zeroing both speeds makes the new impulse
        // alone decide the throw.
        rb->SetVelocity(vec3{0.f});
        rb->SetAngularVelocity(vec3{0.f});
    } else {
        if (col) col->SetEnabled(false);
        if (rb) rb->SetEnabled(false);
    }
}

void SphereInfo::CastAwayAddForce(vec3 forceVec, const engine::AssetRef<engine::Material>& mat, bool useAutoDestory) {
    if (isCastAway) return;
    isCastAway = true;
    if (engine::Transform* holder = DebrisHolder()) transform()->SetParent(holder, true);
    engine::MeshRenderer* rend = ThisRenderer();
    if (rend && rend->material() != mat.Get()) rend->SetMaterial(mat);
    SetPhysics(true);
    // The rigidbody cannot be missing here, because SetPhysics(true) has just found or added it.
    GetComponent<engine::Rigidbody>()->AddForce(forceVec, engine::ForceMode::Impulse);
    if (LayerManager* layers = LayerManager::Instance())
        gameObject()->SetLayer(StaticMethod::ToLayer(layers->castAwaySphereLayerMask));
    else
        gameObject()->SetLayer(StaticMethod::ToLayer(LayerMask{}));
    if (rend) rend->castShadows = true;
    if (gameObject()->activeInHierarchy() && useAutoDestory) StartRoutine(SetActiveCustom(kAutoHideSeconds));
}

void SphereInfo::Retire() {
    if (engine::Transform* holder = DebrisHolder()) transform()->SetParent(holder, true);
    gameObject()->SetActive(false);  // ends this sphere's routines (the other of auto-hide and flight)
    if (SpherePool* pool = pool_.Get()) pool->Release(this);
}

// Runs beside a flight without being stopped by it, and whichever reaches Retire first ends the
// other. A copy thrown with auto-hide therefore has to land within 5 seconds of its throw.
engine::Routine SphereInfo::SetActiveCustom(float f) {
    co_await engine::WaitForSeconds(f);
    Retire();
}

void SphereInfo::StartSphereMove(SphereInfo* originalSphereInfo, float beforeDelayTime, float moveTotalTime,
                                 SphereCurve performanceCurv) {
    // Two moves at once would both write position and scale on every fixed step.
    StopRoutine(nowFakeSphereMoveRoutine);
    nowFakeSphereMoveRoutine = StartRoutine(
        FakeSphereMoveRoutine(engine::Ref<SphereInfo>(originalSphereInfo), beforeDelayTime, moveTotalTime, performanceCurv));
}

engine::Routine SphereInfo::FakeSphereMoveRoutine(engine::Ref<SphereInfo> originalSphereInfo, float beforeDelayTime,
                                                  float moveTotalTime, SphereCurve performanceCurv) {
    SphereStage* stage = SphereStage::Instance();
    engine::Ref<engine::Transform> player = stage ? stage->NowPlayerTransform() : nullptr;
    co_await engine::WaitForSeconds(beforeDelayTime);

    SetPhysics(false);
    // Read after the delay, since until then physics may still be moving the sphere.
    const vec3 p0 = transform()->position();
    const float sx0 = transform()->localScale().x;
    SphereInfo* target = originalSphereInfo.Get();
    const float sx1 = target ? target->transform()->lossyScale().x : sx0;
    const vec3 r = engine::Random::onUnitSphere();
    const float total = moveTotalTime;
    float elapsed = 0.f;
    vec3 goal = target ? target->transform()->position() : p0;
    for (;;) {
        elapsed += engine::Time::fixedDeltaTime();
        // A total of 0 gives t = 1 and lands in the first pass without dividing by zero. With a
        // total of 0.2 and a fixed step of 0.05, t runs 0.25, 0.5, 0.75, 1.
        const float t = total > 0.f ? elapsed / total : 1.f;
        const float u = std::clamp(t, 0.f, 1.f);
        // A target that went away (its body destroyed) leaves the copy flying to where it last was.
        if (SphereInfo* live = originalSphereInfo.Get()) goal = live->transform()->position();
        transform()->SetPosition(p0 + (goal - p0) * u + vec3{r.x, r.y, 0.f} * performanceCurv.Evaluate(t));
        transform()->SetLocalScale(vec3{sx0 + (sx1 - sx0) * u});
        if (t >= 1.f) {
            if (engine::Transform* p = player.Get()) transform()->SetPosition(p->position());
            Retire();
            co_return;
        }
        co_await engine::WaitForFixedStep{};
    }
}

void SphereInfo::OnDestroy() {
    // The routines use this sphere's transform, so none may resume after it is destroyed.
    nowFakeSphereMoveRoutine = {};
    StopAllRoutines();
}

void SphereInfo::Visit(engine::Archive& a) { a.Field("isCastAway", isCastAway); }
