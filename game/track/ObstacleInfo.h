// ObstacleInfo: a cone, wheel, mill or hammer on the track. Its colliders are triggers on the
// player-only layer; the first hit costs the animal 5 points and disables them (it stays
// visible). An auto-rotating obstacle turns every physics step until it is hit.
#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/core/Ref.h"
#include "engine/routine/Routine.h"

namespace engine {
class Collider;
}

class ObstacleInfo : public engine::Component {
    ENGINE_COMPONENT(ObstacleInfo)
public:
    bool useAutoRotating = false;
    engine::vec3 autoRotatingVec{0.f};  // degrees per second about the own x, y, z axes
    bool isDestroyed = false;
    std::vector<engine::Ref<engine::Collider>> thisCols;

    void InitializeObstacleInfo();
    void WhenCollidedWithPlayer();

    void Visit(engine::Archive& a) override;

private:
    engine::Routine AutoRotatingRoutine();
    engine::RoutineHandle autoRotating_;
};
