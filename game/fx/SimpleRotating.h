// SimpleRotating: spins its object at a constant angular speed about its own axes, stepped with
// the physics clock (so the speed does not depend on the frame rate). Designers attach it to
// anything that turns by itself; no game code refers to it.
//
//   "persistantRotatingVec": [0, 90, 0]     // a quarter turn a second about the object's up axis
//
// With playOnAwake it starts by itself when the component starts; RotateStart(true) restarts the
// rotation (only one runs), RotateStart(false) stops it.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/content/Archive.h"
#include "engine/core/Component.h"
#include "engine/core/MathUtil.h"
#include "engine/routine/Routine.h"

class SimpleRotating : public engine::Component {
    ENGINE_COMPONENT(SimpleRotating)
public:
    enum class RotatingPattern : int32_t { PersistantRotate = 0 };

    RotatingPattern nowRotatingPattern = RotatingPattern::PersistantRotate;
    bool playOnAwake = true;
    engine::vec3 persistantRotatingVec{0.f};  // degrees per second about the own x, y, z axes
    engine::RoutineHandle nowRotatingRoutine;

    bool IsPersistantRotate() const { return nowRotatingPattern == RotatingPattern::PersistantRotate; }
    void RotateStart(bool b);

    void Start() override;
    void Visit(engine::Archive& a) override;

private:
    engine::Routine RotatingRoutine();
};

template <>
struct engine::EnumNames<SimpleRotating::RotatingPattern> {
    static constexpr std::string_view names[] = {"PersistantRotate"};
};
