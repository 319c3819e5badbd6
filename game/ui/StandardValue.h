// StandardValue: one property's value in a baked pose (a plan's start or end), written back by
// SimpleAnim::InitializeTrByStandardValue.
#pragma once

#include "engine/content/Archive.h"
#include "game/ui/AnimCurvEnums.h"

struct StandardValue {
    AnimCurv_ControlThingEnum controlThingEnums = AnimCurv_ControlThingEnum::LocalScale;
    float standardValue = 0.f;

    void Visit(engine::Archive& a) {
        a.Enum("controlThingEnums", controlThingEnums);
        a.Field("standardValue", standardValue);
    }
};
