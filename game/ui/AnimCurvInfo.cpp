/*
 * Copies an animation curve, plain or with its values mirrored, and visits the stored fields.
 */
#include "game/ui/AnimCurvInfo.h"

#include "engine/content/Archive.h"

engine::AnimationCurve AnimCurvInfo::CopiedAnimCurv(bool isReversedCopy) const {
    engine::AnimationCurve copy;
    const int n = animCurv.length();
    for (int k = 0; k < n; ++k) {
        // Values 0, 1.2, 1 become 1, 1.2, 0, while the key times stay in place.
        if (isReversedCopy)
            copy.AddKey(engine::Keyframe(animCurv[k].time, animCurv[n - 1 - k].value, 0.f, 0.f));
        else
            copy.AddKey(animCurv[k]);
    }
    // Runs after all keys are in, because smoothing depends on neighbouring keys.
    for (int k = 0; k < copy.length(); ++k) copy.SmoothTangents(k, 0.f);
    return copy;
}

void AnimCurvInfo::Visit(engine::Archive& a) {
    a.Enum("animCurv_controlThing", animCurv_controlThing);
    a.Field("animCurv", animCurv);
    a.Field("deltimePerone", deltimePerone);
    a.Field("playSpeedPerone", playSpeedPerone);
}
