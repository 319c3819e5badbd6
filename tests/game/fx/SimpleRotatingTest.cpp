/*
 * Checks that SimpleRotating turns its object by degrees per second whatever the step length, and
 * that RotateStart starts, restarts and stops the turning. Yaw reads the angle, and the tests
 * compare readings around a stretch of simulated time.
 */
#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "game/fx/FxComponents.h"
#include "game/fx/SimpleRotating.h"

using engine::vec3;
using engine::testing::World;

namespace {

float Yaw(const engine::Transform* t) { return engine::ToEuler(t->localRotation()).y; }

struct RotatingTest : ::testing::Test {
    World world;
    SimpleRotating* spin = nullptr;
    void SetUp() override {
        RegisterFxComponents();
        spin = world.scene().CreateGameObject("Mill")->AddComponent<SimpleRotating>();
        spin->persistantRotatingVec = {0.f, 90.f, 0.f};
    }
};

TEST_F(RotatingTest, AQuarterTurnASecondWhateverTheFrameRate) {
    // 90 degrees a second for 0.5 s makes 45. At 1/30 s a single frame turns 3 degrees, so the
    // tolerance of 2 does not hide a whole frame too many or too few.
    for (float dt : {1.f / 30.f, 1.f / 60.f, 1.f / 240.f}) {
        World w;
        auto* s = w.scene().CreateGameObject("Mill")->AddComponent<SimpleRotating>();
        s->persistantRotatingVec = {0.f, 90.f, 0.f};
        w.Step(dt);  // Start
        const float start = Yaw(s->transform());
        w.RunFor(0.5f, dt);
        float turned = Yaw(s->transform()) - start;
        EXPECT_NEAR(turned, 45.f, 2.f) << "dt " << dt;
    }
}

TEST_F(RotatingTest, RestartingRunsOneRotationAndFalseStopsIt) {
    world.Step(0.02f);
    spin->RotateStart(true);
    spin->RotateStart(true);
    const float start = Yaw(spin->transform());
    world.RunFor(0.2f, 0.02f);
    EXPECT_NEAR(Yaw(spin->transform()) - start, 18.f, 2.f) << "two rotations would turn twice as far";
    spin->RotateStart(false);
    const float stopped = Yaw(spin->transform());
    world.RunFor(0.2f, 0.02f);
    EXPECT_FLOAT_EQ(Yaw(spin->transform()), stopped);
}

TEST_F(RotatingTest, WithoutPlayOnAwakeItStandsStillUntilStarted) {
    // The flag is cleared before the first step, since Start runs in that step.
    spin->playOnAwake = false;
    world.RunFor(0.2f, 0.02f);
    EXPECT_NEAR(Yaw(spin->transform()), 0.f, 1e-4f);
    spin->RotateStart(true);
    world.RunFor(0.2f, 0.02f);
    EXPECT_GT(Yaw(spin->transform()), 10.f);
}

}  // namespace
