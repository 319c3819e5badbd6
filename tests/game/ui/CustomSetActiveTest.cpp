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
    // Switched off while the component is set up, so that the On and Off plans are in place before
    // it first becomes active.
    label->SetActive(false);
    auto* anim = label->AddComponent<SimpleAnim>();
    AnimCurvPlan on, off;
    on.animCurv_situationEnum = AnimCurv_SituationEnum::On;
    off.animCurv_situationEnum = AnimCurv_SituationEnum::Off;
    // The curve goes from value 0 at time 0 to value 2 at time 1.
    on.animCurvInfos.push_back({AnimCurv_ControlThingEnum::LocalScale, engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 2.f)});
    off.animCurvInfos.push_back({AnimCurv_ControlThingEnum::LocalScale, engine::AnimationCurve::Linear(0.f, 2.f, 1.f, 0.f)});
    anim->animCurvPlans = {on, off};
    label->SetActive(true);
    EXPECT_FALSE(anim->isOn) << "starts hidden";
    EXPECT_EQ(label->transform()->localScale().x, 0.f);

    StaticMethod::CustomSetActive(label, true);
    EXPECT_TRUE(anim->isOn);
    // Half a second reaches the value at curve time 1, so the curve's time axis is not read as
    // seconds. Only x and y follow it; z stays 1.
    world.RunFor(0.5f);
    EXPECT_EQ(label->transform()->localScale(), engine::vec3(2.f, 2.f, 1.f)) << "shown at the end of its On curve";
    StaticMethod::CustomSetActive(label, false);
    EXPECT_FALSE(anim->isOn);
    world.RunFor(0.5f);
    // Hiding an element this way shrinks it to nothing but leaves it active, unlike a plain
    // SetActive(false).
    EXPECT_TRUE(label->activeSelf());
    EXPECT_EQ(label->transform()->localScale().x, 0.f);
}

TEST_F(CustomSetActiveTest, APanelDrivesOnlyItsSimpleAnimParentNotItsAnimator) {
    GameObject* panel = Make("Panel");
    auto* animator = panel->AddComponent<engine::Animator>();
    animator->SetController(PanelController());
    auto* parent = panel->AddComponent<SimpleAnimParent>();
    auto* title = Make("Title", panel)->AddComponent<SimpleAnim>();
    // Sits two levels down under a holder without any animation component, so a walk over direct
    // children alone would miss it.
    auto* deep = Make("Deep", Make("Holder", panel))->AddComponent<SimpleAnim>();
    auto* excluded = Make("Excluded", panel)->AddComponent<SimpleAnim>();
    // The list has to be filled before the panel is shown, since the call below reads it to decide
    // which elements to skip.
    parent->excludeSimpleAnims.emplace_back(excluded);

    StaticMethod::CustomSetActive(panel, true);
    EXPECT_TRUE(title->isOn);
    EXPECT_TRUE(deep->isOn) << "descendants at any depth";
    EXPECT_FALSE(excluded->isOn) << "the exclusion list is skipped";
    // The animator has a controller with this parameter, so a false value means it was passed
    // over, not that it could not respond.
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
    // Had the panel's own SimpleAnim been chosen because it comes first, the panel would be on but
    // this child would still be off.
    EXPECT_TRUE(child->isOn) << "and reaches what is in it";
}

}  // namespace
