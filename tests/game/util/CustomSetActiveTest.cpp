#include <memory>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/testing/World.h"
#include "game/ui/SimpleAnim.h"
#include "game/ui/SimpleAnimParent.h"
#include "game/util/StaticMethod.h"

using engine::GameObject;
using engine::testing::World;

namespace {

engine::AssetRef<engine::AnimatorController> PanelController() {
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

struct CustomSetActiveTest : ::testing::Test {
    World world;
    GameObject* Make(const char* name, GameObject* parent = nullptr) { return world.scene().CreateGameObject(name, parent); }
};

TEST_F(CustomSetActiveTest, APlainObjectIsSwitchedOffAndOn) {
    GameObject* plain = Make("Plain");
    StaticMethod::CustomSetActive(plain, false);
    EXPECT_FALSE(plain->activeSelf());
    StaticMethod::CustomSetActive(plain, true);
    EXPECT_TRUE(plain->activeSelf());
    StaticMethod::CustomSetActive(nullptr, true);
}

TEST_F(CustomSetActiveTest, AnAnimatorGetsParamOnAndTheObjectStaysActive) {
    GameObject* animated = Make("Animated");
    auto* animator = animated->AddComponent<engine::Animator>();
    animator->SetController(PanelController());

    StaticMethod::CustomSetActive(animated, true);
    EXPECT_TRUE(animator->GetBool("Param_On"));
    StaticMethod::CustomSetActive(animated, false);
    EXPECT_FALSE(animator->GetBool("Param_On"));
    EXPECT_TRUE(animated->activeSelf()) << "the animation hides it, not the switch";
}

TEST_F(CustomSetActiveTest, ASimpleAnimShowsAndHidesWhileActive) {
    GameObject* label = Make("Label");
    label->transform()->SetLocalScale({2.f, 2.f, 1.f});
    auto* anim = label->AddComponent<SimpleAnim>();
    EXPECT_FALSE(anim->isOn) << "starts hidden";

    StaticMethod::CustomSetActive(label, true);
    EXPECT_TRUE(anim->isOn);
    EXPECT_EQ(label->transform()->localScale(), engine::vec3(2.f, 2.f, 1.f)) << "shown at its authored scale";
    StaticMethod::CustomSetActive(label, false);
    EXPECT_FALSE(anim->isOn);
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(label->transform()->localScale().x, 0.f);
}

TEST_F(CustomSetActiveTest, APanelDrivesOnlyItsSimpleAnimParentNotItsAnimator) {
    GameObject* panel = Make("Panel");
    auto* animator = panel->AddComponent<engine::Animator>();
    animator->SetController(PanelController());
    auto* parent = panel->AddComponent<SimpleAnimParent>();
    auto* title = Make("Title", panel)->AddComponent<SimpleAnim>();
    auto* deep = Make("Deep", Make("Holder", panel))->AddComponent<SimpleAnim>();
    auto* excluded = Make("Excluded", panel)->AddComponent<SimpleAnim>();
    parent->excludeSimpleAnims.emplace_back(excluded);

    StaticMethod::CustomSetActive(panel, true);
    EXPECT_TRUE(title->isOn);
    EXPECT_TRUE(deep->isOn) << "descendants at any depth";
    EXPECT_FALSE(excluded->isOn) << "the exclusion list is skipped";
    EXPECT_FALSE(animator->GetBool("Param_On")) << "the animator is not driven when the panel has a SimpleAnimParent";
    EXPECT_TRUE(panel->activeSelf());

    StaticMethod::CustomSetActive(panel, false);
    EXPECT_FALSE(title->isOn);
    EXPECT_FALSE(deep->isOn);
}

}  // namespace
