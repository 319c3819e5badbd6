// EnemyHumanInfo: an enemy human, a small sphere-drawn person on the track or in the finale's
// crowd. Touching one costs the player enemyHP of score (the player's trigger handling).
//
// Call order: the stage's spawner (or the town) calls InitializeEnemyHumanInfo() once; with
// usePlayerDetecting it then waits for the running player and runs at it once the gap along the
// track drops below playerDetectingDist, until it is 10 units behind the player. The fight starts
// AccessToPlayerThenAttack on the player's component (it must outlive the enemy's object being
// switched off): the enemy walks up to a point, turns to the animal and lunges in a loop.
//
// The model's front is its local -z: it runs along its own backward axis and turns so that its
// backward axis points at its goal. Routines started elsewhere hold the enemy by Ref and end
// when it is destroyed.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Animator;
class Collider;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine
class EnemyTarget;
class SphereBaker;

class EnemyHumanInfo : public engine::Component {
    ENGINE_COMPONENT(EnemyHumanInfo)
public:
    engine::Ref<EnemyTarget> playerController;  // taken at creation
    engine::Ref<SphereBaker> sphereBaker;       // the enemy's sphere body
    engine::Ref<engine::Transform> skinParent;  // carries the animator; moved by the lunge
    bool usePlayerDetecting = false;
    float enemySpeed = 10.f;           // world units per second
    float playerDetectingDist = 20.f;  // along the track
    bool isDestroyed = false;
    int enemyHP = 5;
    engine::RoutineHandle nowEnemyAttackRoutine;  // never cleared once set
    engine::vec3 initialSkinParentLocalPos{0.f};

    engine::Animator* ThisAnim() const;
    // sphereBaker's skinned mesh (null without a body).
    engine::SkinnedMeshRenderer* SkinMesh() const;
    engine::Collider* ThisCol() const;

    void InitializeEnemyHumanInfo();
    // Once: marks it hit and switches its collider off.
    void WhenCollidedWithPlayer();

    engine::Routine PlayerDetectingRoutine();
    // Walks to targetPos over accessTime seconds of physics steps after delayTime seconds, then
    // faces the animal and attacks for good. Start it on the player's component.
    engine::Routine AccessToPlayerThenAttack(engine::vec3 targetPos, float delayTime, float accessTime);
    // Stops a lunge that was ever started (logging "복구가 완료됨"), then starts one when b and
    // the enemy's object is active.
    void HumanAttackRoutineStart(bool b, float totalTime);
    engine::Routine HumanAttackRoutine(float totalTime);

    void Awake() override;
    void Visit(engine::Archive& a) override;
};
