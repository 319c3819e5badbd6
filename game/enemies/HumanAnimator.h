// HumanAnimator: marks the enemy human's animated model (its skin parent). It has no behaviour of
// its own; the enemy drives the Animator beside it ("Running", "Idle", "Param_Attack").
#pragma once

#include "engine/core/Component.h"

class HumanAnimator : public engine::Component {
    ENGINE_COMPONENT(HumanAnimator)
public:
    void Start() override {}
    void Update() override {}
    void Visit(engine::Archive&) override {}
};
