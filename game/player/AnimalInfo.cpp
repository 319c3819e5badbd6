/*
 * Prepares one animal body and then drives its scale and its lunge from routines on the physics
 * step. InitializeAnimalInfo has to run first: it measures the height range that NowAnimalHeight
 * interpolates and records the rest position that AnimalAttackRoutine offsets. The skin, its mesh
 * and its animator are all reached through sphereBaker, so without a baker those steps are
 * skipped.
 */
#include "game/player/AnimalInfo.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/body/SphereBaker.h"
#include "game/player/PlayerController.h"

using engine::vec3;

engine::Transform* AnimalInfo::SkinParent() const {
    SphereBaker* baker = sphereBaker.Get();
    return baker ? baker->skinParent.Get() : nullptr;
}

engine::SkinnedMeshRenderer* AnimalInfo::SkinMesh() const {
    SphereBaker* baker = sphereBaker.Get();
    return baker ? baker->skinMesh.Get() : nullptr;
}

// The Animator is looked for on the skin parent itself, not on its children.
engine::Animator* AnimalInfo::ThisAnim() const {
    engine::Transform* skin = SkinParent();
    return skin ? skin->GetComponent<engine::Animator>() : nullptr;
}

// Leaves the body at the given scale, so callers must set the scale they want afterwards. The
// result is a world height; without a mesh it is the body's own height, which makes the measured
// range flat.
float AnimalInfo::MeasureTop(float scale) {
    transform()->SetLocalScale(vec3{scale});
    engine::SkinnedMeshRenderer* skin = SkinMesh();
    if (!skin) return transform()->position().y;
    const engine::Bounds b = skin->bounds();
    return b.center.y + b.extents.y;
}

void AnimalInfo::InitializeAnimalInfo() {
    SphereBaker* baker = sphereBaker.Get();
    if (!baker) engine::Log::Error("AnimalInfo ", transform()->Path(), ": sphereBaker is not set; the body has no spheres");
    if (engine::SkinnedMeshRenderer* skin = SkinMesh()) {
        skin->castShadows = false;
        skin->receiveShadows = false;
        if (baker) skin->SetMaterial(baker->sphereMatToUse);
    }
    if (engine::Animator* anim = ThisAnim()) {
        anim->SetSpeed(animalAnimSpeed);
        anim->SetBool("Run", false);
    }
    if (baker) baker->RegisterSortedSphereInfos();
    // The body scales uniformly about its own origin, so every point of the posed mesh, and so
    // its world box, moves by the ratio of the scales: one skinning at the largest scale gives
    // both heights and the smallest scale's box (each skinning of a large body costs about as
    // much as the rest of its set-up).
    const float hTop = MeasureTop(animalScaleRange.y);
    // Scaling does not move the origin, so it serves as the fixed point for the ratios below.
    const vec3 origin = transform()->position();
    engine::Bounds top{};
    // Read while the body still has the largest scale; the scale is changed only further down.
    if (engine::SkinnedMeshRenderer* skin = SkinMesh()) top = skin->bounds();
    nowAnimalPerone = 0.f;
    if (animalScaleRange.y != 0.f) {
        // With the range 0.4 to 0.5, k is 0.8: an origin at height 0 and a top of 2 give the
        // height range 1.6 to 2.
        const float k = animalScaleRange.x / animalScaleRange.y;
        transform()->SetLocalScale(vec3{animalScaleRange.x});
        animalHeightRange = {origin.y + (hTop - origin.y) * k, hTop};
        const vec3 centre = origin + (top.center - origin) * k;
        // The absolute value keeps the minimum below the maximum if the two scales differ in sign.
        initialBoundsMin = centre - top.extents * std::abs(k);
        initialBoundsCenter = centre;
        initialBoundsMax = centre + top.extents * std::abs(k);
    } else {
        // A largest scale of 0 gives no ratio to work with, so the smallest scale is measured
        // directly. MeasureTop also leaves the body at that scale, as the other branch does.
        const float hBottom = MeasureTop(animalScaleRange.x);
        animalHeightRange = {hBottom, hTop};
        if (engine::SkinnedMeshRenderer* skin = SkinMesh()) {
            const engine::Bounds b = skin->bounds();
            initialBoundsMin = b.center - b.extents;
            initialBoundsCenter = b.center;
            initialBoundsMax = b.center + b.extents;
        }
    }
    if (engine::GameObject* aura = auraEffect.Get()) aura->SetActive(false);
    // The lunge adds its offset to this position, so it must be taken before a lunge has moved the
    // skin.
    if (engine::Transform* skin = SkinParent()) initialSkinParentLocalPos = skin->localPosition();
}

// For the range 0.4 to 0.5, 0.3 gives 0.43, and anything above 1 gives 0.5.
float AnimalInfo::GetTargetScaleFactor(float animalPerone) const {
    return animalScaleRange.x + (animalScaleRange.y - animalScaleRange.x) * std::clamp(animalPerone, 0.f, 1.f);
}

// Follows nowAnimalPerone and not the current scale, so during an ease it already gives the height
// for the new progress.
float AnimalInfo::NowAnimalHeight() const {
    return animalHeightRange.x + (animalHeightRange.y - animalHeightRange.x) * std::clamp(nowAnimalPerone, 0.f, 1.f);
}

void AnimalInfo::AnimalScaleRoutineStart(float targetScaleFactor) {
    // Two eases at once would both write the scale. The stop also applies to a hidden body, which
    // then keeps the scale it had reached.
    StopRoutine(nowAnimalScaleRoutine);
    if (gameObject()->activeInHierarchy()) nowAnimalScaleRoutine = StartRoutine(AnimalScaleRoutine(targetScaleFactor));
}

engine::Routine AnimalInfo::AnimalScaleRoutine(float target) {
    // Starts from the current scale, so an ease that replaces an unfinished one continues without
    // a jump. From 0.4 to 0.5, the scale after 0.15 s is 0.45.
    const float s0 = transform()->localScale().x;
    float elapsed = 0.f;
    for (;;) {
        co_await engine::WaitForFixedStep{};
        elapsed += engine::Time::fixedDeltaTime();
        const float t = elapsed / kScaleSeconds;
        // The cap at 1 makes the last step land on the target instead of past it.
        transform()->SetLocalScale(vec3{s0 + (target - s0) * std::min(t, 1.f)});
        if (t > 1.f) co_return;
    }
}

void AnimalInfo::AnimalAttackRoutineStart(bool b, float totalTime) {
    // The handle is never cleared, so every later call reports the stop again, as the fight expects.
    if (attackRoutineRecorded_) {
        engine::Log::Info("복구가 완료됨");
        StopRoutine(nowAnimalAttackMotionRoutine);
    }
    // With b false the call only stops; a hidden body starts no lunge either.
    if (b && gameObject()->activeInHierarchy()) {
        nowAnimalAttackMotionRoutine = StartRoutine(AnimalAttackRoutine(totalTime));
        attackRoutineRecorded_ = true;
    }
}

engine::Routine AnimalInfo::AnimalAttackRoutine(float totalTime) {
    float elapsed = 0.f;
    for (;;) {
        co_await engine::WaitForFixedStep{};
        elapsed += engine::Time::fixedDeltaTime();
        PlayerController* pc = PlayerController::Instance();
        // The curve is read at the fraction of the cycle, 0 to about 1. Without a controller or
        // with a totalTime of 0 or less the offset is 0, which also avoids the division.
        const float v = pc && totalTime > 0.f ? pc->animalAttackCurv.Evaluate(elapsed / totalTime) : 0.f;
        if (engine::Transform* skin = SkinParent())
            skin->SetLocalPosition(initialSkinParentLocalPos + vec3{0.f, 0.f, initialSkinParentLocalPos.z + v});
        // Restarts from 0 and drops the excess, so a cycle can run up to one step longer than
        // totalTime. The loop has no end of its own; AnimalAttackRoutineStart stops it.
        if (totalTime <= 0.f || elapsed / totalTime > 1.f) elapsed = 0.f;
    }
}

void AnimalInfo::Visit(engine::Archive& a) {
    a.Field("sphereBaker", sphereBaker);
    a.Field("auraEffect", auraEffect);
    a.Field("animalAnimSpeed", animalAnimSpeed);
    a.Field("animalScaleRange", animalScaleRange);
    a.Field("scoreDisplayerOffsetY", scoreDisplayerOffsetY);
    a.Field("isActive", isActive);
    a.Field("nowAnimalPerone", nowAnimalPerone);
    a.Field("initialBoundsMin", initialBoundsMin);
    a.Field("initialBoundsCenter", initialBoundsCenter);
    a.Field("initialBoundsMax", initialBoundsMax);
    a.Field("initialSkinParentLocalPos", initialSkinParentLocalPos);
    a.Field("animalHeightRange", animalHeightRange);
}
