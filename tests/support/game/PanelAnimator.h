// For the tests of showing and hiding (StaticMethod::CustomSetActive): PanelController(), an
// animator controller with the bool "Param_On" that CustomSetActive sets and one idle state, and
// ShowHideTest, a world to make objects in.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/AssetRef.h"
#include "engine/testing/World.h"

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

struct ShowHideTest : ::testing::Test {
    engine::testing::World world;
    engine::GameObject* Make(const char* name, engine::GameObject* parent = nullptr) {
        return world.scene().CreateGameObject(name, parent);
    }
};

}  // namespace gametest
