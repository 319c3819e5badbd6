// SphereCurve: a timing curve of a sphere flight, read from the component that holds it (the
// player's controller), so a flight in progress never reads a curve whose owner is gone (it
// reads 0 then). Copying one copies two pointers' worth, never the keys.
//
//   SphereCurve curve{controller, &controller->fakeSphereCurv_scoreAdd};
//   float bulge = curve.Evaluate(t);
#pragma once

#include "engine/animation/AnimationCurve.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

struct SphereCurve {
    engine::Ref<engine::Component> owner;
    const engine::AnimationCurve* curve = nullptr;

    SphereCurve() = default;
    SphereCurve(engine::Component* owner_, const engine::AnimationCurve* curve_) : owner(owner_), curve(curve_) {}

    float Evaluate(float t) const { return curve && owner.Get() ? curve->Evaluate(t) : 0.f; }
};
