// AnimCurvInfo: one animated property of a curve plan: which property, its curve over the
// normalized time 0..1, and the progress of a play through it.
//
//   info.deltimePerone += Time::smoothDeltaTime() * info.playSpeedPerone;
//   float v = info.animCurv.Evaluate(info.deltimePerone);
//
// A `playSpeedPerone` of 0 in content means "unset": baking replaces it by 3 (a third of a
// second for the whole curve).
#pragma once

#include "engine/animation/AnimationCurve.h"
#include "game/ui/AnimCurvEnums.h"

namespace engine {
class Archive;
}

struct AnimCurvInfo {
    static constexpr float TotalAnimTime = 1.f;
    static constexpr float kDefaultPlaySpeed = 3.f;

    AnimCurv_ControlThingEnum animCurv_controlThing = AnimCurv_ControlThingEnum::LocalScale;
    engine::AnimationCurve animCurv;
    float deltimePerone = 0.f;
    float playSpeedPerone = 0.f;

    bool AnimCurvCompleted() const { return deltimePerone >= TotalAnimTime; }

    // A new curve with a key per key of this one, in order: the same key (plain), or the key's
    // time with the value of the key mirrored in the list and flat tangents (reversed, which
    // turns a showing curve into its hiding one). Every key's tangents are then smoothed with
    // weight 0, the plain copy's too.
    engine::AnimationCurve CopiedAnimCurv(bool isReversedCopy) const;

    void Visit(engine::Archive& a);
};
