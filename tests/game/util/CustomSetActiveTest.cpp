// CustomSetActive: a plain object is switched, an Animator gets "Param_On", and a show/hide
// animation (ShowHideAnimation) is played instead, the lowest rank of several.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/testing/World.h"
#include "game/util/ShowHideAnimation.h"
#include "game/util/StaticMethod.h"
#include "tests/support/game/PanelAnimator.h"

using engine::GameObject;
using gametest::PanelController;

namespace {

using CustomSetActiveTest = gametest::ShowHideTest;

TEST_F(CustomSetActiveTest, APlainObjectIsSwitchedOffAndOn) {
    GameObject* plain = Make("Plain");
    StaticMethod::CustomSetActive(plain, false);
    EXPECT_FALSE(plain->activeSelf());
    StaticMethod::CustomSetActive(plain, true);
    EXPECT_TRUE(plain->activeSelf());
    // There is nothing to check afterwards: the call has to accept null and return.
    StaticMethod::CustomSetActive(nullptr, true);
}

TEST_F(CustomSetActiveTest, AnAnimatorGetsParamOnAndTheObjectStaysActive) {
    GameObject* animated = Make("Animated");
    auto* animator = animated->AddComponent<engine::Animator>();
    // The controller goes on before the first call, since the test reads Param_On back from this
    // animator.
    animator->SetController(PanelController());

    StaticMethod::CustomSetActive(animated, true);
    EXPECT_TRUE(animator->GetBool("Param_On"));
    StaticMethod::CustomSetActive(animated, false);
    // It was true a moment ago, so false can only come from the second call.
    EXPECT_FALSE(animator->GetBool("Param_On"));
    EXPECT_TRUE(animated->activeSelf()) << "the animation hides it, not the switch";
}

// A show/hide animation that records what it was asked to play.
struct RecordingAnimation : engine::Component, ShowHideAnimation {
    ENGINE_COMPONENT(RecordingAnimation)
public:
    int rank = 0;
    // Keeps every request in order, so a test can see both how often it was asked and with which
    // value.
    std::vector<bool> played;
    int ShowHideRank() const override { return rank; }
    // Only records, and leaves the object's active switch alone.
    void PlayShowHide(bool b) override { played.push_back(b); }
};

// The component order is rank 1, rank 0, rank 0. Taking the first component would play element,
// and taking the last of the lowest rank would play sameRank. Only the lowest rank with ties going
// to the earlier component gives whole.
TEST_F(CustomSetActiveTest, TheLowestRankedShowHideAnimationPlaysInsteadOfTheAnimator) {
    GameObject* panel = Make("Panel");
    auto* animator = panel->AddComponent<engine::Animator>();
    animator->SetController(PanelController());
    auto* element = panel->AddComponent<RecordingAnimation>();
    element->rank = 1;
    auto* whole = panel->AddComponent<RecordingAnimation>();
    whole->rank = 0;  // after the element in component order, but ranked first
    auto* sameRank = panel->AddComponent<RecordingAnimation>();
    sameRank->rank = 0;

    StaticMethod::CustomSetActive(panel, false);
    StaticMethod::CustomSetActive(panel, true);
    EXPECT_EQ(whole->played, (std::vector<bool>{false, true}));
    EXPECT_TRUE(element->played.empty());
    EXPECT_TRUE(sameRank->played.empty()) << "among equal ranks the first in component order";
    // The last call passed true, so an animator that had been driven as well would now hold true.
    EXPECT_FALSE(animator->GetBool("Param_On")) << "an animation is played instead of the animator";
    EXPECT_TRUE(panel->activeSelf());
}

}  // namespace
