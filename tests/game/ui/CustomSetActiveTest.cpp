// CustomSetActive with the UI animation components: a SimpleAnim poses its element, a
// SimpleAnimParent drives its whole panel (before the panel's own SimpleAnim or Animator).
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/testing/World.h"
#include "game/ui/SimpleAnim.h"
#include "game/ui/SimpleAnimParent.h"
#include "game/util/StaticMethod.h"
#include "tests/support/game/PanelAnimator.h"

using engine::GameObject;
using gametest::PanelController;

namespace {

using CustomSetActiveTest = gametest::ShowHideTest;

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

TEST_F(CustomSetActiveTest, APanelThatIsAlsoAnElementIsDrivenAsAPanel) {
    GameObject* panel = Make("Panel");
    auto* own = panel->AddComponent<SimpleAnim>();  // first in component order
    panel->AddComponent<SimpleAnimParent>();
    auto* child = Make("Child", panel)->AddComponent<SimpleAnim>();

    StaticMethod::CustomSetActive(panel, true);
    EXPECT_TRUE(own->isOn) << "the panel's walk starts at the panel itself";
    EXPECT_TRUE(child->isOn) << "and reaches what is in it";
}

}  // namespace
