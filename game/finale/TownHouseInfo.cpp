/*
 * Shrinks one house to nothing and hands it to its next block. InitializeTownHouseInfo and
 * SetScaleSmall both stop the routine in nowScaleRoutine before they touch the scale, so two
 * shrinks do not fight over it. The finished shrink calls MoveHouseAtHere on the target, if that
 * block still exists.
 */
#include "game/finale/TownHouseInfo.h"

#include <algorithm>

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/Renderer.h"
#include "game/finale/ScoreMultiplierInfo.h"

engine::Renderer* TownHouseInfo::MeshRend() const { return gameObject()->GetComponentInChildren<engine::Renderer>(true); }

void TownHouseInfo::InitializeTownHouseInfo(float scaleFactor) {
    engine::Renderer* rend = MeshRend();
    meshCenter = rend ? rend->bounds().center : transform()->position();
    StopRoutine(nowScaleRoutine);
    transform()->SetLocalScale(engine::vec3{scaleFactor});
}

void TownHouseInfo::SetScaleSmall(ScoreMultiplierInfo* targetScoreMultiplierInfo) {
    StopRoutine(nowScaleRoutine);
    nowScaleRoutine = StartRoutine(SetScaleRoutine(targetScoreMultiplierInfo));
}

engine::Routine TownHouseInfo::SetScaleRoutine(engine::Ref<ScoreMultiplierInfo> target) {
    const float s0 = transform()->localScale().x;
    float elapsed = 0.f;
    for (;;) {
        co_await engine::WaitForFixedStep{};
        elapsed += engine::Time::fixedDeltaTime();
        const float p = elapsed / kShrinkSeconds;
        // With s0 = 1 and steps of 0.02 s, p runs 0.29, 0.57, 0.86, 1.14; the clamp makes the last
        // scale exactly 0 instead of negative.
        transform()->SetLocalScale(engine::vec3{s0 * (1.f - std::clamp(p, 0.f, 1.f))});
        if (p > 1.f) break;
    }
    // Cleared first: the placement stops nowScaleRoutine, which is this routine.
    nowScaleRoutine = {};
    if (ScoreMultiplierInfo* block = target.Get()) block->MoveHouseAtHere(this);
}

void TownHouseInfo::Visit(engine::Archive& a) { a.Field("meshCenter", meshCenter); }
