// SimpleAnim and SimpleAnimParent: baking, the poses, the play routine (On / Off / After, delays,
// the smooth glide), touches refused while hidden or animating, the curve copy, bad plans, and
// a panel walking its elements.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ui/SimpleAnim.h"
#include "game/ui/SimpleAnimParent.h"
#include "tests/support/game/PanelAnimator.h"

using engine::GameObject;
using Control = AnimCurv_ControlThingEnum;
using Situation = AnimCurv_SituationEnum;

namespace {

// The curve runs over time 0 to 1, so its value at t is from + (to - from) * t. Linear(0.5, 1)
// gives 0.75 at half time.
engine::AnimationCurve Linear(float from, float to) { return engine::AnimationCurve::Linear(0.f, from, 1.f, to); }

// Gives every curve in the plan the same speed. The default of 0 counts as unset and becomes 3
// when the element bakes its plans, so a plan made without a speed takes 1/3 s to play.
AnimCurvPlan Plan(Situation situation, std::initializer_list<std::pair<Control, engine::AnimationCurve>> curves,
                  float speed = 0.f) {
    AnimCurvPlan plan;
    plan.animCurv_situationEnum = situation;
    for (const auto& [control, curve] : curves) {
        AnimCurvInfo info;
        info.animCurv_controlThing = control;
        info.animCurv = curve;
        info.playSpeedPerone = speed;
        plan.animCurvInfos.push_back(info);
    }
    return plan;
}

struct SimpleAnimTest : gametest::ShowHideTest {
    // An element made inactive, given its plans, then switched on: its Awake sees the plans as
    // a copy of authored content would.
    SimpleAnim* Element(std::vector<AnimCurvPlan> plans, bool ui = true, bool button = false, GameObject* parent = nullptr) {
        GameObject* o = Make("Element", parent);
        o->SetActive(false);
        // The ui flag picks the kind of transform and the graphic. A label gets a Text that alpha
        // can act on, a button gets an Image whose raycastTarget can be checked, and a plain
        // element has no graphic at all. The button flag has no effect when ui is false.
        if (ui) {
            o->AddComponent<engine::RectTransform>();
            if (button) {
                o->AddComponent<engine::Image>();
                o->AddComponent<engine::Button>();
            } else {
                o->AddComponent<engine::Text>();
            }
        }
        auto* anim = o->AddComponent<SimpleAnim>();
        anim->animCurvPlans = std::move(plans);
        o->SetActive(true);
        return anim;
    }
    // Off runs the scale from 1 to 0, so an element built from these plans wakes at scale 0, and
    // On brings it back to 1.
    static std::vector<AnimCurvPlan> PopInOut() {
        return {Plan(Situation::On, {{Control::LocalScale, Linear(0.f, 1.f)}}),
                Plan(Situation::Off, {{Control::LocalScale, Linear(1.f, 0.f)}})};
    }
    // Reading x is enough, because an animated scale writes the same value to x and y.
    static float Scale(SimpleAnim* a) { return a->transform()->localScale().x; }
    // Works only for elements that Element built with a Text, so not for plain ones or buttons.
    static float Alpha(SimpleAnim* a) { return a->GetComponent<engine::Text>()->color().a; }
};

// The two plans carry different curves on purpose. A property with a curve is baked from that
// curve at 0 and at 1, and a property without one takes the shown pose. On has no scale curve, so
// its scale entry is the object's own 1.5, while its Y runs from -300 to 40.
TEST_F(SimpleAnimTest, BakingFillsFiveValuesPerPlanFromTheCurvesOrTheShownPose) {
    std::vector<AnimCurvPlan> plans = {
        Plan(Situation::On, {{Control::Alpha, Linear(0.2f, 0.9f)}, {Control::PositionY, Linear(-300.f, 40.f)}}),
        Plan(Situation::Off, {{Control::Alpha, Linear(0.9f, 0.f)}}, 2.f)};
    GameObject* o = Make("Label");
    o->SetActive(false);
    auto* rect = o->AddComponent<engine::RectTransform>();
    // The pose is set while the object is inactive, because switching it on starts the baking that
    // reads it. The numbers all differ, so a value that lands in the wrong entry shows up.
    rect->SetAnchoredPosition({12.f, 34.f});
    o->transform()->SetLocalScale({1.5f, 1.5f, 1.f});
    o->AddComponent<engine::Text>();
    auto* anim = o->AddComponent<SimpleAnim>();
    anim->animCurvPlans = plans;
    o->SetActive(true);

    const AnimCurvPlan& on = anim->animCurvPlans[0];
    const AnimCurvPlan& off = anim->animCurvPlans[1];
    // These have to be ASSERTs, since the loop and the table below index into the lists and would
    // read past the end of a shorter one.
    ASSERT_EQ(on.standardValues_start.size(), 5u);
    ASSERT_EQ(on.standardValues_end.size(), 5u);
    for (int c = 0; c < 5; ++c) EXPECT_EQ(static_cast<int>(on.standardValues_start[c].controlThingEnums), c) << "index = enum value";
    struct Case {
        const std::vector<StandardValue>* list;
        Control control;
        float expected;
        const char* what;
    };
    // The shown pose is the Off plan at 0: alpha 0.9; the rest is the object's own pose.
    const Case cases[] = {
        {&on.standardValues_start, Control::Alpha, 0.2f, "On's alpha curve at 0"},
        {&on.standardValues_end, Control::Alpha, 0.9f, "On's alpha curve at 1"},
        {&on.standardValues_start, Control::PositionY, -300.f, "On's Y curve at 0"},
        {&on.standardValues_end, Control::PositionY, 40.f, "On's Y curve at 1"},
        {&on.standardValues_start, Control::LocalScale, 1.5f, "no scale curve: the shown scale"},
        {&on.standardValues_start, Control::PositionX, 12.f, "no X curve: the anchored X"},
        {&on.standardValues_end, Control::PositionZ, 0.f, "a UI element's Z reads 0"},
        {&off.standardValues_start, Control::Alpha, 0.9f, "Off's alpha at 0"},
        {&off.standardValues_end, Control::Alpha, 0.f, "Off's alpha at 1"},
        {&off.standardValues_end, Control::PositionY, 34.f, "no Y curve in Off: the anchored Y of the shown pose"},
    };
    // The control's enum value serves as the index, which holds because of the order checked
    // above.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ((*c.list)[static_cast<size_t>(c.control)].standardValue, c.expected) << c.what;
    EXPECT_EQ(on.animCurvInfos[0].playSpeedPerone, 3.f) << "an unset speed becomes 3";
    EXPECT_EQ(off.animCurvInfos[0].playSpeedPerone, 2.f) << "an authored speed is kept";
}

TEST_F(SimpleAnimTest, AnElementWithOnAndOffStartsHiddenAndItsButtonIgnoresTouches) {
    SimpleAnim* anim = Element(PopInOut(), true, true);
    EXPECT_EQ(Scale(anim), 0.f) << "the Off curve at time 1";
    EXPECT_FALSE(anim->GetComponent<engine::Image>()->raycastTarget);
    EXPECT_FALSE(anim->isOn);
    EXPECT_TRUE(anim->gameObject()->activeSelf()) << "the object stays active";
}

TEST_F(SimpleAnimTest, ShowingPlaysTheOnCurvesInAThirdOfASecondThenTakesTouches) {
    SimpleAnim* anim = Element(PopInOut(), true, true);
    auto* image = anim->GetComponent<engine::Image>();
    anim->SetAnim(true, false);
    EXPECT_TRUE(anim->isOn);
    EXPECT_TRUE(anim->isAnimChanging);
    EXPECT_FALSE(image->raycastTarget) << "no touches while animating";

    // At the default speed of 3, 0.15 s is a progress of 0.45, so the scale is near 0.45. The band
    // from 0.3 to 0.7 leaves room for where the frames fall.
    world.RunFor(0.15f);
    EXPECT_GT(Scale(anim), 0.3f);
    EXPECT_LT(Scale(anim), 0.7f);
    EXPECT_TRUE(anim->isAnimChanging);
    EXPECT_FALSE(image->raycastTarget);

    // That makes 0.4 s in all, past the 1/3 s the plan takes, so the end value is exact and
    // touches are back.
    world.RunFor(0.25f);
    EXPECT_FALSE(anim->isAnimChanging);
    EXPECT_FLOAT_EQ(Scale(anim), 1.f);
    EXPECT_EQ(anim->transform()->localScale().z, 1.f);
    EXPECT_TRUE(image->raycastTarget) << "shown: touches again";

    anim->SetAnim(false, false);
    EXPECT_FALSE(image->raycastTarget);
    world.RunFor(0.4f);
    EXPECT_FLOAT_EQ(Scale(anim), 0.f);
    EXPECT_FALSE(image->raycastTarget) << "hidden: still no touches";
}

// Both the pose and the plan's own progress are compared, since a restart would set the progress
// back. No frame runs between the readings, so exact equality is right.
TEST_F(SimpleAnimTest, ARepeatedShowChangesNothingEvenWhileItsAnimationRuns) {
    SimpleAnim* anim = Element(PopInOut());
    anim->SetAnim(true, false);
    world.RunFor(0.1f);
    const float mid = Scale(anim);
    const float progress = anim->GetAnimCurvPlan(Situation::On)->animCurvInfos[0].deltimePerone;
    anim->SetAnim(true, false);
    EXPECT_EQ(Scale(anim), mid);
    EXPECT_EQ(anim->GetAnimCurvPlan(Situation::On)->animCurvInfos[0].deltimePerone, progress) << "not restarted";
    // With the first 0.1 s this is 0.5 s, enough for the original 1/3 s play to finish
    // undisturbed.
    world.RunFor(0.4f);
    EXPECT_FLOAT_EQ(Scale(anim), 1.f);
}

// A repeated show is ignored while isOn is true. An element with only an On plan falls back to
// isOn false when the plan ends, and that is what lets the next SetAnim(true) play again.
TEST_F(SimpleAnimTest, AnOnlyOnElementReplaysOnEveryShowAndEndsWithIsOnFalse) {
    SimpleAnim* anim = Element({Plan(Situation::On, {{Control::LocalScale, Linear(0.5f, 1.f)}})});
    ASSERT_TRUE(anim->IsOnlyOnAnim());
    EXPECT_FLOAT_EQ(Scale(anim), 0.5f) << "its start pose is the On plan at 0";
    for (int round = 0; round < 2; ++round) {
        anim->SetAnim(true, false);
        // In the second round the scale was 1 just before the call, so 0.5 here shows that SetAnim
        // writes the start pose at once, without waiting for a frame.
        EXPECT_FLOAT_EQ(Scale(anim), 0.5f) << "round " << round << " starts over";
        world.RunFor(0.5f);
        EXPECT_FLOAT_EQ(Scale(anim), 1.f);
        EXPECT_FALSE(anim->isOn) << "round " << round;
    }
}

// The element sits under a holder, so it can become inactive through its parent while its own
// active switch stays on.
TEST_F(SimpleAnimTest, HidingAnInactiveObjectStopsItsAnimationAndKeepsIsOn) {
    GameObject* holder = Make("Holder");
    SimpleAnim* anim = Element(PopInOut(), true, false, holder);
    anim->SetAnim(true, false);
    // 0.1 s of a 1/3 s play leaves the scale near 0.3, clearly between hidden and shown.
    world.RunFor(0.1f);
    holder->SetActive(false);
    anim->SetAnim(false, false);
    EXPECT_TRUE(anim->isOn) << "nothing played, so the state did not change";
    EXPECT_TRUE(anim->isAnimChanging) << "a stopped play leaves the element mid-way";
    // Switching the holder back on must not resume the play. The 0.5 s that follow would be enough
    // to finish it, so an unchanged scale means that nothing is running.
    holder->SetActive(true);
    const float held = Scale(anim);
    world.RunFor(0.5f);
    EXPECT_EQ(Scale(anim), held) << "no animation runs on";
}

TEST_F(SimpleAnimTest, TheSmoothChangeGlidesToTheStartPoseBeforeThePlanPlays) {
    std::vector<AnimCurvPlan> plans = {Plan(Situation::On, {{Control::PositionX, Linear(-200.f, 0.f)}}),
                                       Plan(Situation::Off, {{Control::PositionX, Linear(0.f, 200.f)}})};
    SimpleAnim* anim = Element(plans);
    // The cast is valid because Element gave this object a RectTransform.
    auto* rect = static_cast<engine::RectTransform*>(anim->transform());
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 200.f) << "hidden to the right";

    // The element rests at 200 and On starts at -200. Without the smooth change it would jump
    // those 400 units in one frame, so the glide covers them first and the plan then runs from
    // -200 to 0.
    anim->SetAnim(true, true);
    // A single frame is enough to tell a glide from a jump: x has left 200 but has not yet reached
    // -200.
    world.Step(1.f / 60.f);
    const float first = rect->anchoredPosition().x;
    EXPECT_LT(first, 200.f) << "gliding left";
    EXPECT_GT(first, -200.f);
    world.RunFor(0.1f);
    EXPECT_GT(rect->anchoredPosition().x, -200.f) << "still gliding at 0.12 s";
    // About 0.72 s have passed by now, which has to cover the glide and then the 1/3 s of the
    // plan.
    world.RunFor(0.6f);
    EXPECT_FLOAT_EQ(rect->anchoredPosition().x, 0.f) << "then the On plan ran to its end";
    EXPECT_FALSE(anim->isAnimChanging);
}

// The delay comes before the play and does not shorten it, so the element is done after 1 + 1/3 s.
// At 0.9 s it still waits at scale 0, and at 1.4 s it has finished.
TEST_F(SimpleAnimTest, TheDelayHoldsTheStartPoseForWholeSeconds) {
    std::vector<AnimCurvPlan> plans = PopInOut();
    plans[0].onDelaySec = 1;
    SimpleAnim* anim = Element(plans);
    anim->SetAnim(true, false);
    world.RunFor(0.9f);
    EXPECT_EQ(Scale(anim), 0.f) << "waiting";
    world.RunFor(0.5f);
    EXPECT_FLOAT_EQ(Scale(anim), 1.f);
}

// Each case writes one property into a pose of 1, 2, 3, so a write to the wrong axis changes a
// number that should have stayed. The elements have no plans, so nothing else moves them.
TEST_F(SimpleAnimTest, PropertiesLandWhereTheTableSays) {
    struct Case {
        bool ui;
        Control control;
        float value;
        engine::vec3 position;  // local (plain) or anchored (UI, z unused)
        const char* what;
    };
    const Case cases[] = {
        {false, Control::PositionX, 5.f, {5.f, 2.f, 3.f}, "plain X"},
        {false, Control::PositionY, 5.f, {1.f, 5.f, 3.f}, "plain Y"},
        {false, Control::PositionZ, 5.f, {1.f, 2.f, 5.f}, "plain Z"},
        {true, Control::PositionX, 5.f, {5.f, 2.f, 0.f}, "UI anchored X"},
        {true, Control::PositionZ, 5.f, {1.f, 2.f, 0.f}, "UI: Z moves nothing"},
    };
    for (const Case& c : cases) {
        SimpleAnim* anim = Element({}, c.ui);
        if (c.ui)
            static_cast<engine::RectTransform*>(anim->transform())->SetAnchoredPosition({1.f, 2.f});
        else
            anim->transform()->SetLocalPosition({1.f, 2.f, 3.f});
        // The value is written directly and read back with no frame in between.
        anim->MakeAnimCurvTr(c.control, c.value);
        engine::vec3 got = anim->transform()->localPosition();
        // A UI element is read through its anchored position. Z is filled with 0 so that both
        // kinds fit the same table, and the Z case therefore expects 1, 2 to be untouched.
        if (c.ui) {
            const engine::vec2 a = static_cast<engine::RectTransform*>(anim->transform())->anchoredPosition();
            got = {a.x, a.y, 0.f};
        }
        EXPECT_EQ(got, c.position) << c.what;
    }
    SimpleAnim* plain = Element({}, false);
    // Z starts at 4 so that the write of 1 can be seen; a scale that left Z alone would still read
    // 4.
    plain->transform()->SetLocalScale({1.f, 1.f, 4.f});
    plain->MakeAnimCurvTr(Control::LocalScale, 2.f);
    EXPECT_EQ(plain->transform()->localScale(), engine::vec3(2.f, 2.f, 1.f)) << "scale writes Z 1";
    plain->MakeAnimCurvTr(Control::Alpha, 0.f);  // nothing to fade: no effect, no crash
    // Without a graphic there is no alpha to read, and the value falls back to 1, fully visible.
    EXPECT_EQ(plain->GetNowStandardValue(Control::Alpha), 1.f);

    SimpleAnim* label = Element({});
    // The three colour parts differ from each other and from 1, so a fade that overwrote the
    // colour would show.
    label->GetComponent<engine::Text>()->SetColor({0.2f, 0.4f, 0.6f, 1.f});
    label->MakeAnimCurvTr(Control::Alpha, 0.25f);
    const engine::Color c = label->GetComponent<engine::Text>()->color();
    EXPECT_EQ(c.a, 0.25f);
    EXPECT_EQ(c.g, 0.4f) << "colour kept";
}

// Speed 2 makes a round last 0.5 s. An element with only an After plan needs no SetAnim(true): it
// turns itself on and loops until SetAnim(false).
TEST_F(SimpleAnimTest, AnOnlyAfterElementLoopsFromItsFirstFrameUntilHidden) {
    std::vector<AnimCurvPlan> plans = {Plan(Situation::After, {{Control::LocalScale, Linear(1.f, 1.2f)}}, 2.f)};
    plans[0].useInfiniteLoop = true;
    SimpleAnim* anim = Element(plans);
    ASSERT_TRUE(anim->IsOnlyAfterAnim());
    world.Step();
    EXPECT_TRUE(anim->isOn) << "shown just before its first frame";
    // Both start outside the curve's range of 1 to 1.2, on the far side, so the first sample
    // replaces them.
    float low = 2.f, high = 0.f;
    for (int i = 0; i < 90; ++i) {  // 1.5 s: three rounds of half a second
        world.Step();
        // One frame moves the scale by about 0.2 * 2 / 60 = 0.007, so the samples come well within
        // 0.05 of both ends of the curve.
        low = std::min(low, Scale(anim));
        high = std::max(high, Scale(anim));
    }
    EXPECT_LT(low, 1.05f) << "went back to the start";
    EXPECT_GT(high, 1.15f);
    anim->SetAnim(false, false);
    world.RunFor(0.2f);
    const float stopped = Scale(anim);
    // 0.3 s is 0.6 of a round. A loop that still ran could not be back at the same scale, so equal
    // readings mean it has stopped.
    world.RunFor(0.3f);
    EXPECT_EQ(Scale(anim), stopped) << "the loop ended with isOn false";
}

// The number of rounds is worked out from Y alone. With loopingCount 2 the end of the first round
// shows as one drop from about 10 to about 0, and the second leaves Y resting at 10, which makes 1
// + 1 = 2. With 0 the plan never plays and Y never moves.
TEST_F(SimpleAnimTest, TheAfterPlanRunsLoopingCountRoundsThenRests) {
    struct Case {
        int loopingCount;
        int expectedRounds;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 2}}) {
        std::vector<AnimCurvPlan> plans = PopInOut();
        AnimCurvPlan after = Plan(Situation::After, {{Control::PositionY, Linear(0.f, 10.f)}}, 4.f);
        after.loopingCount = c.loopingCount;
        plans.push_back(after);
        SimpleAnim* anim = Element(plans);
        auto* rect = static_cast<engine::RectTransform*>(anim->transform());
        anim->SetAnim(true, false);
        // 0.4 s is more than the 1/3 s of the On plan, so the first After round may already be
        // under way, but at 0.25 s a round it cannot have ended yet. No drop is missed before the
        // counting starts.
        world.RunFor(0.4f);  // the On plan
        // A round that follows another starts in the frame the last one ended (the value drops);
        // the last round leaves the curve's end value in place.
        int rounds = 0;
        float previous = rect->anchoredPosition().y;
        for (int i = 0; i < 120; ++i) {  // 2 s: room for eight rounds of 0.25 s
            world.Step();
            const float y = rect->anchoredPosition().y;
            rounds += y < previous;
            previous = y;
        }
        // The final round has no drop after it, so it is counted by the end value it leaves
        // behind.
        rounds += previous == 10.f;
        EXPECT_EQ(rounds, c.expectedRounds) << "loopingCount " << c.loopingCount;
        EXPECT_FALSE(anim->isAnimChanging);
        EXPECT_TRUE(anim->isOn) << "still shown, resting";
    }
}

TEST_F(SimpleAnimTest, CurveCopiesKeepOrMirrorTheValuesWithSmoothedTangents) {
    AnimCurvInfo info;
    // The keys are unevenly spaced and their values all differ. Reversing keeps the times 0, 0.6,
    // 1 and turns the values 0, 1.2, 1 into 1, 1.2, 0, so mirrored times or unmirrored values
    // would both be noticed.
    info.animCurv = engine::AnimationCurve({engine::Keyframe(0.f, 0.f), engine::Keyframe(0.6f, 1.2f), engine::Keyframe(1.f, 1.f)});
    const engine::AnimationCurve plain = info.CopiedAnimCurv(false);
    const engine::AnimationCurve reversed = info.CopiedAnimCurv(true);
    ASSERT_EQ(plain.length(), 3);
    ASSERT_EQ(reversed.length(), 3);
    const float values[] = {1.f, 1.2f, 0.f};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(plain[k].time, info.animCurv[k].time);
        EXPECT_EQ(plain[k].value, info.animCurv[k].value);
        EXPECT_EQ(reversed[k].time, info.animCurv[k].time) << "times kept";
        EXPECT_EQ(reversed[k].value, values[k]) << "value of key n-1-k";
    }
    EXPECT_EQ(reversed[1].inTangent, reversed[1].outTangent) << "smoothed: one slope through the key";
    // The slopes on either side of this key are 0.2 / 0.6 = 0.33 and -1.2 / 0.4 = -3. They do not
    // cancel out, so averaging them cannot give 0 by chance.
    EXPECT_NE(reversed[1].inTangent, 0.f) << "the zero tangents were smoothed";

    // Off starts with an alpha curve, so finding a single scale curve there afterwards shows that
    // the list was replaced and not added to.
    SimpleAnim* anim = Element({Plan(Situation::On, {{Control::LocalScale, info.animCurv}}),
                                Plan(Situation::Off, {{Control::Alpha, Linear(1.f, 0.f)}})});
    anim->CopyAnimCurvPlanReversed();
    const AnimCurvPlan* off = anim->GetAnimCurvPlan(Situation::Off);
    ASSERT_EQ(off->animCurvInfos.size(), 1u);
    EXPECT_EQ(off->animCurvInfos[0].animCurv_controlThing, Control::LocalScale) << "the Off plan's curves are replaced";
    // The first key of the copy holds the last value of the On curve, which is 1, so hiding starts
    // where showing ended.
    EXPECT_EQ(off->animCurvInfos[0].animCurv[0].value, 1.f);
}

TEST_F(SimpleAnimTest, BadPlansAreNamedAndTheElementShowsWithoutTheEffect) {
    std::vector<AnimCurvPlan> plans = PopInOut();
    AnimCurvInfo empty;
    empty.animCurv_controlThing = Control::Alpha;
    // It goes in behind the scale curve, which makes it index 1, the number the error must name.
    plans[0].animCurvInfos.push_back(empty);  // a curve without keys
    SimpleAnim* anim = Element(plans);
    EXPECT_TRUE(world.logs().Contains("animCurvInfos[1] (Alpha) has a curve without keys", engine::LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("Element", engine::LogLevel::Error)) << "names the object";
    anim->SetAnim(true, false);
    world.RunFor(0.5f);
    EXPECT_FLOAT_EQ(Scale(anim), 1.f) << "the good curve still plays";
    EXPECT_EQ(Alpha(anim), 1.f) << "the bad one does not pin alpha at 0";

    // With no plans there is neither a pose to take nor a curve to play. SetAnim finishes within
    // the call, so the checks after it need no frame.
    SimpleAnim* noPlans = Element({});
    EXPECT_TRUE(world.logs().Contains("이 이상", engine::LogLevel::Warning)) << "no Off plan to pose with";
    noPlans->SetAnim(true, false);
    EXPECT_TRUE(noPlans->isOn);
    EXPECT_FALSE(noPlans->isAnimChanging) << "straight to completion";
    EXPECT_EQ(Scale(noPlans), 1.f) << "shown as authored";
}

TEST_F(SimpleAnimTest, APanelDrivesEveryElementInItSkippingTheExcluded) {
    GameObject* panel = Make("Panel");
    panel->AddComponent<engine::RectTransform>();
    auto* panelImage = panel->AddComponent<engine::Image>();
    // The image is added before this component, because the check on it follows with no frame in
    // between.
    auto* parent = panel->AddComponent<SimpleAnimParent>();
    EXPECT_FALSE(panelImage->raycastTarget) << "the panel's own image never blocks touches";

    SimpleAnim* a = Element(PopInOut(), true, false, panel);
    a->gameObject()->SetName("A");
    // A1 hangs below A and not directly below the panel, so the walk has to go deeper than the
    // first level.
    SimpleAnim* a1 = Element(PopInOut(), true, false, a->gameObject());
    a1->gameObject()->SetName("A1");
    SimpleAnim* b = Element(PopInOut(), true, false, panel);
    b->gameObject()->SetName("B");
    SimpleAnim* skipped = Element(PopInOut(), true, false, panel);
    // The entry has to be in the list before the first walk. This element has the same plans and
    // the same parent as A and B, so only the list can keep it hidden.
    parent->excludeSimpleAnims.emplace_back(skipped);

    parent->SetAnimAllChildren(true);
    for (SimpleAnim* s : {a, a1, b}) EXPECT_TRUE(s->isOn) << s->gameObject()->name();
    EXPECT_FALSE(skipped->isOn);
    world.RunFor(0.5f);
    for (SimpleAnim* s : {a, a1, b}) EXPECT_FLOAT_EQ(Scale(s), 1.f);

    // All three are at scale 1 here. The hidden pose is applied inside the call, without playing
    // Off.
    parent->SetStartStatusAllChildren();
    for (SimpleAnim* s : {a, a1, b}) EXPECT_EQ(Scale(s), 0.f) << "posed hidden";

    // Baking walks the same way: a changed shown pose lands in every baked list.
    for (SimpleAnim* s : {a, a1, b}) s->animCurvPlans[0].animCurvInfos[0].animCurv = Linear(0.f, 2.f);
    parent->BakeAllChildren();
    // Entry 0 is the scale, by the index rule above. The new On curve ends at 2, so the lists must
    // have been baked afresh from the curves, while the excluded element keeps the 1 it baked when
    // it woke.
    for (SimpleAnim* s : {a, a1, b}) EXPECT_EQ(s->animCurvPlans[0].standardValues_end[0].standardValue, 2.f);
    EXPECT_EQ(skipped->animCurvPlans[0].standardValues_end[0].standardValue, 1.f);
}

}  // namespace
