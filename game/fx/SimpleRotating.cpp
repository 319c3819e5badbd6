/*
 * Turns the object a little at each physics step from a routine that RotateStart starts and stops.
 */
#include "game/fx/SimpleRotating.h"

#include "engine/content/Archive.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

void SimpleRotating::RotateStart(bool b) {
    // Stopped first even when starting: two routines at once would double the speed.
    StopRoutine(nowRotatingRoutine);
    if (b) nowRotatingRoutine = StartRoutine(RotatingRoutine());
}

void SimpleRotating::Start() {
    if (playOnAwake) RotateStart(true);
}

engine::Routine SimpleRotating::RotatingRoutine() {
    if (!IsPersistantRotate()) co_return;
    // The routine belongs to this component: destroying the object ends it.
    for (;;) {
        // At 90 degrees a second and a 0.02 s step this turns 1.8 degrees per step.
        transform()->Rotate(persistantRotatingVec * engine::Time::fixedDeltaTime(), engine::Space::Self);
        co_await engine::WaitForFixedStep{};
    }
}

void SimpleRotating::Visit(engine::Archive& a) {
    a.Enum("nowRotatingPattern", nowRotatingPattern);
    a.Field("playOnAwake", playOnAwake);
    a.Field("persistantRotatingVec", persistantRotatingVec);
}
