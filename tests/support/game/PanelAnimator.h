// PanelController(): an animator controller with the bool "Param_On" that StaticMethod's
// CustomSetActive sets, and one idle state, for tests of objects shown and hidden by an Animator.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/AssetRef.h"

namespace gametest {

inline engine::AssetRef<engine::AnimatorController> PanelController() {
    auto controller = std::make_unique<engine::AnimatorController>();
    engine::AnimatorParameter on;
    on.name = "Param_On";
    on.type = engine::AnimatorParameterType::Bool;
    controller->parameters.push_back(on);
    engine::AnimatorState idle;
    idle.name = "Idle";
    controller->states.push_back(idle);
    EXPECT_TRUE(controller->Resolve("test controller"));
    return engine::AssetRef<engine::AnimatorController>::Adopt(std::move(controller));
}

}  // namespace gametest
