/*
 * Drives a running game's camera by hand and checks how it follows its plan, changes its field of
 * view, locks onto the player, freezes and shakes. The fixture starts the game, brings it to the
 * wanted scene and then disables the game manager, so its own updates no longer move the camera. A
 * test then calls CameraStep with a fixed time, often after editing the scene's first CameraPlan,
 * and compares the result; the shake runs as a routine and needs the world to advance instead.
 */
#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "tests/support/game/GameTestScene.h"

using engine::vec3;
using engine::testing::World;
using gametest::GameTestScene;

namespace {

constexpr float kDt = 0.02f;

// The game brought to a scene, then held still: the test drives the camera step by hand.
struct CameraTest : ::testing::Test {
    World world;
    GameTestScene game{world};

    CameraPlan* Plan(SceneName s) { return game.gm->GetScenePlan(s)->cameraPlans.front().Get(); }
    void Reach(SceneName s) {
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));
        world.RunFrames(3);  // the player exists
        if (s != SceneName::Main) game.gm->MakeScene(s);
        // Routines go on while the manager is disabled, which the shake test depends on.
        game.gm->SetEnabled(false);  // no more automatic steps
    }
};

TEST_F(CameraTest, MainBlendsTowardItsPlanAtTheRotationSpeed) {
    Reach(SceneName::Main);
    CameraPlan* plan = Plan(SceneName::Main);
    plan->transform()->SetLocalPosition({0.f, 10.f, -20.f});
    engine::Transform* cam = game.camera->transform();
    cam->SetPosition({0.f, 0.f, 0.f});
    game.gm->CameraStep(kDt);
    EXPECT_NEAR(cam->position().y, 0.5f, 1e-4f) << "2.5 x 0.02 = 5 % of the way";
    EXPECT_NEAR(cam->position().z, -1.f, 1e-4f);

    plan->cameraRotSpeed = 60.f;  // dt x speed >= 1: there in one step
    game.gm->CameraStep(kDt);
    EXPECT_NEAR(cam->position().z, -20.f, 1e-4f);
}

TEST_F(CameraTest, FieldOfViewJumpsWithTheDefaultSpeedAndBlendsWithASmallOne) {
    Reach(SceneName::Main);
    CameraPlan* plan = Plan(SceneName::Main);
    // The targets follow from a base of 60: 60 + 10 = 70 and 60 - 30 = 30.
    plan->fovOffset = 10.f;
    game.camera->fieldOfView = 40.f;
    game.gm->CameraStep(kDt);
    EXPECT_FLOAT_EQ(game.camera->fieldOfView, 70.f);
    plan->fovSpeed = 0.1f;
    plan->fovOffset = -30.f;  // target 30
    game.gm->CameraStep(kDt);
    // 70 + (30 - 70) x 0.1 = 66. The speed is taken per step and not multiplied by dt, which would
    // give 69.92.
    EXPECT_NEAR(game.camera->fieldOfView, 66.f, 1e-4f) << "10 % of the way per step";
}

TEST_F(CameraTest, InGameLocksOntoTheRunAfterOneSecond) {
    Reach(SceneName::InGame);
    ScenePlan* scene = game.gm->GetScenePlan(SceneName::InGame);
    CameraPlan* plan = Plan(SceneName::InGame);
    plan->transform()->SetLocalPosition({0.f, 7.f, -8.f});
    PlayerInfo* player = game.player();
    ASSERT_NE(player, nullptr);
    const float h = player->NowAnimalHeight();
    scene->accumTime = 0.f;
    game.gm->CameraStep(kDt);
    // Half the animal's height is added to the plan's distance: at h = 2 the camera is 8 + 1 = 9
    // behind the player.
    const float expectedZ = player->transform()->position().z - 8.f - 0.5f * h;
    EXPECT_GT(std::abs(game.camera->transform()->position().z - expectedZ), 0.1f) << "not locked yet";
    scene->accumTime = 1.f;
    // The player moves 0.3 each time; a camera that still blended would fall behind and miss the
    // tolerance.
    for (int i = 0; i < 3; ++i) {
        player->transform()->SetPosition(player->transform()->position() + vec3(0.f, 0.f, 0.3f));
        game.gm->CameraStep(kDt);
        EXPECT_NEAR(game.camera->transform()->position().z, player->transform()->position().z - 8.f - 0.5f * h, 1e-4f);
    }
}

TEST_F(CameraTest, ManualControlFreezesTheCameraAndTheSceneClock) {
    Reach(SceneName::Main);
    ScenePlan* scene = game.gm->GetScenePlan(SceneName::Main);
    const float clock = scene->accumTime;
    const vec3 at = game.camera->transform()->position();
    game.gm->isCameraManualControl = true;
    game.gm->CameraStep(kDt);
    EXPECT_EQ(scene->accumTime, clock);
    EXPECT_EQ(game.camera->transform()->position(), at);
    game.gm->isCameraManualControl = false;
    game.gm->CameraStep(kDt);
    EXPECT_FLOAT_EQ(scene->accumTime, clock + kDt);
}

TEST_F(CameraTest, OneShakeAtATimeAndItEndsAtZero) {
    Reach(SceneName::Main);
    game.gm->CameraShake(0.5f, 0.25f);
    ASSERT_TRUE(game.gm->isCameraShaking);
    EXPECT_NEAR(glm::length(game.gm->cameraShakeOffset), 0.5f, 1e-4f);
    const int routines = game.gm->runningRoutineCount();
    game.gm->CameraShake(2.f, 5.f);
    EXPECT_EQ(game.gm->runningRoutineCount(), routines) << "dropped while shaking";
    // Still inside the first call's 0.25 s. The dropped call would show here as a radius of 2.
    world.RunFor(0.2f);
    EXPECT_NEAR(glm::length(game.gm->cameraShakeOffset), 0.5f, 1e-4f) << "the same radius all through";
    ASSERT_TRUE(world.RunUntil([&] { return !game.gm->isCameraShaking; }, 1.f));
    EXPECT_EQ(game.gm->cameraShakeOffset, vec3(0.f));
}

}  // namespace
