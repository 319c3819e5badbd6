// AnimalInfo: one animal body of the player: a skinned model drawn as spheres (its SphereBaker),
// scaled inside its grade between animalScaleRange.x (at the grade's start) and .y (at the next
// grade's start), animated with the bool "Run", and lunging forward in the fight.
//
// Body templates (Prefabs/Animals/<Animal>): the root carries AnimalInfo, SphereBaker and
// VertexBoneFinder; the model is nested as "Model" (the skin parent, with the Animator).
//
//   body->InitializeAnimalInfo();                                    // once, under the player
//   body->nowAnimalPerone = 0.3f;
//   body->AnimalScaleRoutineStart(body->GetTargetScaleFactor(0.3f)); // eases over 0.3 s
//   float top = body->NowAnimalHeight();                             // what the camera frames
#pragma once

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Animator;
class GameObject;
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine
class SphereBaker;

class AnimalInfo : public engine::Component {
    ENGINE_COMPONENT(AnimalInfo)
public:
    static constexpr float kScaleSeconds = 0.3f;

    engine::Ref<SphereBaker> sphereBaker;
    engine::Ref<engine::GameObject> auraEffect;
    float animalAnimSpeed = 1.f;
    engine::vec2 animalScaleRange{0.4f, 0.5f};
    float scoreDisplayerOffsetY = 0.f;
    bool isActive = false;
    float nowAnimalPerone = 0.f;
    engine::RoutineHandle nowAnimalPoppingRoutine;
    engine::vec3 initialBoundsMin{0.f}, initialBoundsCenter{0.f}, initialBoundsMax{0.f};
    engine::vec3 initialSkinParentLocalPos{0.f};
    engine::vec2 animalHeightRange{0.f};
    engine::RoutineHandle nowAnimalScaleRoutine;
    engine::RoutineHandle nowAnimalAttackMotionRoutine;

    engine::Animator* ThisAnim() const;
    engine::Transform* SkinParent() const;
    engine::SkinnedMeshRenderer* SkinMesh() const;

    // Mesh in the sphere material without shadows, animator speed, "Run" off, the sorted sphere
    // list, the height range measured at both ends of the scale range; left at the smallest scale.
    void InitializeAnimalInfo();
    float GetTargetScaleFactor(float animalPerone) const;
    float NowAnimalHeight() const;
    // Eases the uniform scale to `targetScaleFactor` over 0.3 s of physics steps; only when the
    // body is shown (a hidden body keeps the scale it had).
    void AnimalScaleRoutineStart(float targetScaleFactor);
    // Stops a running lunge (logging "복구가 완료됨"); with b, starts a looping lunge of
    // `totalTime` seconds a cycle along animalAttackCurv.
    void AnimalAttackRoutineStart(bool b, float totalTime);

    engine::Routine AnimalScaleRoutine(float targetScaleFactor);
    engine::Routine AnimalAttackRoutine(float totalTime);

    void Visit(engine::Archive& a) override;

private:
    float MeasureTop(float scale);
    bool attackRoutineRecorded_ = false;  // a lunge was started once (stopping clears the handle)
};
