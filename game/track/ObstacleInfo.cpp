/*
 * Prepares an obstacle's colliders for the player's hit and, if asked, turns the obstacle until
 * that hit. The isDestroyed flag links the two: setting it ignores further hits and also ends the
 * rotation loop.
 */
#include "game/track/ObstacleInfo.h"

#include "engine/content/Archive.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/util/LayerManager.h"
#include "game/util/StaticMethod.h"

void ObstacleInfo::InitializeObstacleInfo() {
    if (LayerManager* layers = LayerManager::Instance())
        StaticMethod::SetLayerRecursively(gameObject(), layers->collidedWithPlayerOnly);
    for (auto& col : thisCols)
        if (engine::Collider* c = col.Get()) c->SetIsTrigger(true);
    if (useAutoRotating) {
        // Stops an earlier rotation first; otherwise a second initialization would leave two loops
        // turning the same transform.
        StopRoutine(autoRotating_);
        autoRotating_ = StartRoutine(AutoRotatingRoutine());
    }
}

void ObstacleInfo::WhenCollidedWithPlayer() {
    if (isDestroyed) return;
    isDestroyed = true;
    for (auto& col : thisCols)
        if (engine::Collider* c = col.Get()) c->SetEnabled(false);
}

engine::Routine ObstacleInfo::AutoRotatingRoutine() {
    while (!isDestroyed) {
        // Scaled by the step length: 90 degrees per second with a 0.02 s step turns 1.8 degrees.
        transform()->Rotate(autoRotatingVec * engine::Time::fixedDeltaTime(), engine::Space::Self);
        co_await engine::WaitForFixedStep{};
    }
}

void ObstacleInfo::Visit(engine::Archive& a) {
    a.Field("useAutoRotating", useAutoRotating);
    a.Field("autoRotatingVec", autoRotatingVec);
    a.Field("isDestroyed", isDestroyed);
    a.Field("thisCols", thisCols);
}
