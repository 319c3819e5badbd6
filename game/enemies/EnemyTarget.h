// EnemyTarget: the player as the enemies reach it from below the track and the player's rooms:
// the current player's object, whether it runs, the world box of its shown body (what an enemy
// turns to), and the curve of the enemies' lunge. PlayerController (game/player, through
// PlayerControllerBase) is its one implementation.
//
//   if (EnemyTarget* target = EnemyTarget::Instance(); target && target->IsNowPlayerRunning()) ...
//
// Instance() logs the missing manager under the name the content knows it by ("PlayerController").
#pragma once

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "game/util/SingleInstance.h"

namespace engine {
class Transform;
}

class EnemyTarget : public engine::Component, public SingleInstance<EnemyTarget> {
public:
    static constexpr const char* kTypeName = "PlayerController";

    // The enemies' lunge: the skin parent's forward offset over one attack (time 0..1). The
    // human's front is its local -z, so the curve goes negative to step toward the animal.
    engine::AnimationCurve enemyAttackCurv;

    // The current player's object, or null when there is none.
    virtual engine::Transform* NowPlayerTransform() const = 0;
    // Whether the current player's applied status is Running.
    virtual bool IsNowPlayerRunning() const = 0;
    // World bounds of the current player's shown body (a point at the player without one).
    virtual engine::Bounds NowPlayerBodyBounds() const = 0;
};
