/*
 * Checks that Instance finds a manager placed in the scene, returns the same one again, and never
 * returns one that was destroyed or belongs to an earlier world. A missing manager gives null and
 * a log entry.
 */
#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "game/util/SingleInstance.h"

using engine::testing::World;

namespace {

class ProbeManager : public engine::Component, public SingleInstance<ProbeManager> {
    ENGINE_COMPONENT(ProbeManager)
};

TEST(SingleInstance, FindsCachesAndForgetsTheDestroyedManager) {
    World world;
    EXPECT_EQ(ProbeManager::Instance(), nullptr);
    EXPECT_TRUE(world.logs().Contains("싱글톤 예외발생"));
    EXPECT_EQ(world.scene().FindObjectOfType<ProbeManager>(), nullptr) << "nothing creates a missing manager";

    auto* first = world.scene().CreateGameObject("Manager")->AddComponent<ProbeManager>();
    // The failed lookup above has logged the message, so the log is emptied before checking that
    // it stays away.
    world.logs().Clear();
    EXPECT_EQ(ProbeManager::Instance(), first);
    EXPECT_EQ(ProbeManager::Instance(), first);
    EXPECT_FALSE(world.logs().Contains("싱글톤 예외발생"));

    world.scene().DestroyImmediate(first->gameObject());
    auto* second = world.scene().CreateGameObject("Manager 2")->AddComponent<ProbeManager>();
    EXPECT_EQ(ProbeManager::Instance(), second) << "a destroyed cache is never handed out";
}

TEST(SingleInstance, ANewWorldNeverSeesTheOldWorldsManager) {
    {
        // The inner block destroys this world before the next one is made.
        World world;
        world.scene().CreateGameObject("Manager")->AddComponent<ProbeManager>();
        ASSERT_NE(ProbeManager::Instance(), nullptr);
    }
    World world;
    EXPECT_EQ(ProbeManager::Instance(), nullptr);
}

}  // namespace
