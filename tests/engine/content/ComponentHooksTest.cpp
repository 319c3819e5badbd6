// Components the registry makes (content, copies) carry the hooks of their type, so the frame
// passes run exactly those that override them.
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/engine.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

class RegisteredTicker : public Component {
    ENGINE_COMPONENT(RegisteredTicker)
public:
    int updates = 0;
    void Update() override { ++updates; }
};
class RegisteredStill : public Component {
    ENGINE_COMPONENT(RegisteredStill)
};

TEST(ComponentHooks, TheRegistryGivesItsComponentsTheirHooks) {
    ComponentRegistry::Get().Register<RegisteredTicker>();
    ComponentRegistry::Get().Register<RegisteredStill>();
    engine::testing::World world;
    GameObject* o = world.scene().CreateGameObject("O");
    auto* ticker = static_cast<RegisteredTicker*>(o->AddComponent(ComponentRegistry::Get().Create("RegisteredTicker")));
    Component* still = o->AddComponent(ComponentRegistry::Get().Create("RegisteredStill"));
    EXPECT_EQ(ticker->hooks(), Component::kUpdateHook);
    EXPECT_EQ(still->hooks(), 0);
    world.RunFrames(3);
    EXPECT_GE(ticker->updates, 2);
    // A copy is made through the registry too.
    GameObject* copy = world.scene().Instantiate(o);
    auto* copied = copy->GetComponent<RegisteredTicker>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->hooks(), Component::kUpdateHook);
    world.RunFrames(3);
    EXPECT_GE(copied->updates, 2);
}

}  // namespace
