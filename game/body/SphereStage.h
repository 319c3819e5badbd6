// SphereStage: what the sphere bodies need of the stage, owned here because the stage's room sits
// above this one: the holder of short-lived debris (thrown spheres go under it and are emptied
// with the stage) and the current player's object (a sphere flown back lands on it).
// StageManager (game/stage) is its one implementation.
//
//   if (SphereStage* stage = SphereStage::Instance()) copy->SetParent(stage->NotImportantEnvs());
//
// Instance() logs the missing manager under the name the content knows it by ("StageManager").
#pragma once

#include "engine/core/Component.h"
#include "game/util/SingleInstance.h"

namespace engine {
class Transform;
}

class SphereStage : public engine::Component, public SingleInstance<SphereStage> {
public:
    static constexpr const char* kTypeName = "StageManager";

    // The holder of disposable objects (notImportantEnvs), or null.
    virtual engine::Transform* NotImportantEnvs() const = 0;
    // The current player's object, or null when there is none.
    virtual engine::Transform* NowPlayerTransform() const = 0;
};
