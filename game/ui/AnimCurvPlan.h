// AnimCurvPlan: the curves a SimpleAnim plays in one situation (On, Off or After), with the
// poses baked from them and the plan's timing.
//
// `standardValues_start` / `standardValues_end` are filled by SimpleAnim's baking: five entries
// each, one per control thing in enumeration order, taken from the plan's curve at time 0 / 1
// or, for a property the plan does not animate, from the element's shown pose. The delays are
// whole seconds before the curves start (On when showing, Off when hiding). An After plan loops
// forever with `useInfiniteLoop`, else `loopingCount` times.
#pragma once

#include <vector>

#include "game/ui/AnimCurvInfo.h"
#include "game/ui/StandardValue.h"

struct AnimCurvPlan {
    AnimCurv_SituationEnum animCurv_situationEnum = AnimCurv_SituationEnum::On;
    std::vector<AnimCurvInfo> animCurvInfos;
    std::vector<StandardValue> standardValues_start;
    std::vector<StandardValue> standardValues_end;
    int32_t onDelaySec = 0;
    int32_t offDelaySec = 0;
    bool useInfiniteLoop = false;
    int32_t loopingCount = 0;

    bool IsOnAnimCurvAnim() const { return animCurv_situationEnum == AnimCurv_SituationEnum::On; }
    bool IsOffAnimCurvAnim() const { return animCurv_situationEnum == AnimCurv_SituationEnum::Off; }
    bool IsAfterAnimCurvPlan() const { return animCurv_situationEnum == AnimCurv_SituationEnum::After; }
    bool IsShowLoopingCount() const { return IsAfterAnimCurvPlan() && !useInfiniteLoop; }
    // True for a plan without curves.
    bool IsAllAnimCurvsCompleted() const;
    float LongestAnimCurvTime() const { return AnimCurvInfo::TotalAnimTime; }
    float LongestTotalAnimTimeOfPlan() const { return AnimCurvInfo::TotalAnimTime; }
    // The first info, or null for a plan without curves.
    AnimCurvInfo* GetLongestAnimCurvInfo() { return animCurvInfos.empty() ? nullptr : &animCurvInfos.front(); }

    // The first info for the property, or null.
    AnimCurvInfo* GetAnimCurvInfo(AnimCurv_ControlThingEnum control);
    bool ContainControlThing(AnimCurv_ControlThingEnum control) const;
    void MakeAllAnimCurvDeltimePerone(float f);

    void Visit(engine::Archive& a);
};
