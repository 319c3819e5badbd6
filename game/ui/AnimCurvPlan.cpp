/*
 * Searches the animated properties of one curve plan, sets their progress together and tells when
 * all have finished.
 */
#include "game/ui/AnimCurvPlan.h"

#include <algorithm>

// A plan without curves counts as completed, since all_of is true for an empty list.
bool AnimCurvPlan::IsAllAnimCurvsCompleted() const {
    return std::all_of(animCurvInfos.begin(), animCurvInfos.end(), [](const AnimCurvInfo& i) { return i.AnimCurvCompleted(); });
}

// With two entries for one property, the first is returned. The pointer is valid only until
// animCurvInfos changes.
AnimCurvInfo* AnimCurvPlan::GetAnimCurvInfo(AnimCurv_ControlThingEnum control) {
    for (AnimCurvInfo& info : animCurvInfos)
        if (info.animCurv_controlThing == control) return &info;
    return nullptr;
}

bool AnimCurvPlan::ContainControlThing(AnimCurv_ControlThingEnum control) const {
    return std::any_of(animCurvInfos.begin(), animCurvInfos.end(),
                       [control](const AnimCurvInfo& i) { return i.animCurv_controlThing == control; });
}

// 0 rewinds every curve; 1 or more makes IsAllAnimCurvsCompleted() true.
void AnimCurvPlan::MakeAllAnimCurvDeltimePerone(float f) {
    for (AnimCurvInfo& info : animCurvInfos) info.deltimePerone = f;
}

void AnimCurvPlan::Visit(engine::Archive& a) {
    a.Enum("animCurv_situationEnum", animCurv_situationEnum);
    a.Field("animCurvInfos", animCurvInfos);
    a.Field("standardValues_start", standardValues_start);
    a.Field("standardValues_end", standardValues_end);
    a.Field("onDelaySec", onDelaySec);
    a.Field("offDelaySec", offDelaySec);
    a.Field("useInfiniteLoop", useInfiniteLoop);
    a.Field("loopingCount", loopingCount);
}
