// AnimationCurve: evaluation against values worked out by hand (Hermite) or by an independent
// bisection of the Bezier (weighted), clamping, key editing and tangent smoothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/animation/AnimationCurve.h"

using namespace engine;

namespace {

TEST(AnimationCurve, HermiteSegmentsMatchWorkedValues) {
    // Flat ends: the classic smoothstep, 3s^2 - 2s^3.
    AnimationCurve flat({Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0)});
    // A segment of length 2 with outgoing slope 2 and incoming slope -1; at t = 0.5 (s = 1/4)
    // h10 = 0.140625, h01 = 0.15625, h11 = -0.046875: 0.140625*2*2 + 0.15625 + 0.046875*2 = 0.8125.
    AnimationCurve sloped({Keyframe(0, 0, 0, 2), Keyframe(2, 1, -1, 0)});
    // Tangents equal to the chord make the segment a straight line.
    AnimationCurve line = AnimationCurve::Linear(1, 1, 3, 5);
    struct Case {
        const AnimationCurve* curve;
        float time, expected;
    } cases[] = {
        {&flat, 0.25f, 0.15625f}, {&flat, 0.5f, 0.5f},   {&flat, 0.75f, 0.84375f},
        {&sloped, 0.5f, 0.8125f}, {&sloped, 2.f, 1.f},   {&line, 1.5f, 2.f},
        {&line, 2.5f, 4.f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.time), c.expected, 1e-5f) << "t=" << c.time;
}

TEST(AnimationCurve, WeightedSegmentsFollowTheBezierTheWeightsShape) {
    // Out side weighted 0.8 with slope 1, in side unweighted (1/3) and flat.
    AnimationCurve outOnly({Keyframe(0, 0, 0, 1, 1.f / 3, 0.8f, WeightedMode::Out), Keyframe(1, 1, 0, 0)});
    // Both sides weighted, handles crossing in time (0.5 + 0.9 > 1) but x still monotone.
    AnimationCurve both({Keyframe(1, 2, 0, -1, 1.f / 3, 0.5f, WeightedMode::Both),
                         Keyframe(3, -1, 2, 0, 0.9f, 1.f / 3, WeightedMode::Both)});
    struct Case {
        const AnimationCurve* curve;
        float time, expected;
    } cases[] = {
        {&outOnly, 0.1f, 0.1018395f}, {&outOnly, 0.3f, 0.3188835f}, {&outOnly, 0.7f, 0.8341464f},
        {&both, 1.5f, 0.4764075f},    {&both, 2.f, -2.1610596f},    {&both, 2.8f, -1.3818537f},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.curve->Evaluate(c.time), c.expected, 2e-4f) << "t=" << c.time;

    // An in weight on the left key or an out weight on the right key shapes nothing.
    AnimationCurve plain({Keyframe(0, 0, 0, 1), Keyframe(1, 1, 0, 0)});
    AnimationCurve ignored({Keyframe(0, 0, 0, 1, 0.9f, 1.f / 3, WeightedMode::In),
                            Keyframe(1, 1, 0, 0, 1.f / 3, 0.9f, WeightedMode::Out)});
    // Weights of exactly 1/3 give back the Hermite segment.
    AnimationCurve third({Keyframe(0, 0, 0, 1, 1.f / 3, 1.f / 3, WeightedMode::Both),
                          Keyframe(1, 1, 0, 0, 1.f / 3, 1.f / 3, WeightedMode::Both)});
    for (float t : {0.1f, 0.37f, 0.5f, 0.9f}) {
        EXPECT_FLOAT_EQ(ignored.Evaluate(t), plain.Evaluate(t)) << t;
        EXPECT_NEAR(third.Evaluate(t), plain.Evaluate(t), 1e-5f) << t;
    }
}

TEST(AnimationCurve, HoldsItsEndValuesOutsideTheKeys) {
    AnimationCurve c({Keyframe(0.5f, 3, 4, 4), Keyframe(2, -1, 4, 4)});
    EXPECT_EQ(c.Evaluate(-10.f), 3.f);
    EXPECT_EQ(c.Evaluate(0.5f), 3.f);
    EXPECT_EQ(c.Evaluate(2.f), -1.f);
    EXPECT_EQ(c.Evaluate(1e9f), -1.f);
    EXPECT_EQ(c.Evaluate(std::numeric_limits<float>::quiet_NaN()), 3.f);

    AnimationCurve one({Keyframe(1, 7, 5, 5)});
    for (float t : {-1.f, 1.f, 3.f}) EXPECT_EQ(one.Evaluate(t), 7.f);
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.f);

    // An infinite tangent holds the left key's value until the next key: a step.
    const float inf = std::numeric_limits<float>::infinity();
    AnimationCurve step({Keyframe(0, 1, 0, inf), Keyframe(1, 5, 0, 0)});
    EXPECT_EQ(step.Evaluate(0.99f), 1.f);
    EXPECT_EQ(step.Evaluate(1.f), 5.f);
}

TEST(AnimationCurve, SmoothTangentsBlendsTheNeighbouringSlopes) {
    // Slopes: 2 into the middle key, 0.5 out of it.
    const std::vector<Keyframe> keys{Keyframe(0, 0, 9, 9), Keyframe(1, 2, 9, 9), Keyframe(3, 3, 9, 9)};
    struct Case {
        int index;
        float weight, slope;
    } cases[] = {
        {1, 0.f, 1.25f}, {1, 1.f, 2.f},   {1, -1.f, 0.5f}, {1, 0.5f, 1.625f},
        {1, 7.f, 2.f},   {0, 0.f, 2.f},   {2, 0.f, 0.5f},
    };
    for (const Case& c : cases) {
        AnimationCurve curve(keys);
        curve.SmoothTangents(c.index, c.weight);
        EXPECT_FLOAT_EQ(curve[c.index].inTangent, c.slope) << c.index << " w=" << c.weight;
        EXPECT_FLOAT_EQ(curve[c.index].outTangent, c.slope) << c.index << " w=" << c.weight;
        for (int other = 0; other < 3; ++other) {
            if (other == c.index) continue;
            EXPECT_EQ(curve[other].inTangent, 9.f);
        }
    }
    AnimationCurve single({Keyframe(0, 1, 3, 3)});
    single.SmoothTangents(0, 0.f);
    EXPECT_EQ(single[0].outTangent, 0.f);
    single.SmoothTangents(4, 0.f);  // out of range: nothing happens
}

TEST(AnimationCurve, EditingKeysKeepsThemSortedAndUnique) {
    AnimationCurve c;
    EXPECT_EQ(c.AddKey(Keyframe(1, 10, 1, 2)), 0);
    EXPECT_EQ(c.AddKey(Keyframe(0, 0)), 0);
    EXPECT_EQ(c.AddKey(Keyframe(2, 20)), 2);
    EXPECT_EQ(c.AddKey(Keyframe(1, 99)), -1);  // a key already has t = 1
    EXPECT_EQ(c.AddKey(Keyframe(std::numeric_limits<float>::quiet_NaN(), 1)), -1);
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c[1], Keyframe(1, 10, 1, 2));  // added unchanged

    // AddKey(time, value) smooths the new key from its neighbours (1, 10) and (2, 20): slopes 4
    // and 16, averaged.
    EXPECT_EQ(c.AddKey(1.5f, 12.f), 2);
    EXPECT_FLOAT_EQ(c[2].inTangent, 10.f);
    EXPECT_FLOAT_EQ(c[1].outTangent, 2.f);  // neighbours keep theirs

    EXPECT_EQ(c.MoveKey(0, Keyframe(3, 30)), 3);  // moved past the others
    EXPECT_EQ(c[3].value, 30.f);
    EXPECT_EQ(c[0].time, 1.f);
    EXPECT_EQ(c.MoveKey(3, Keyframe(1, -5)), 3);  // t = 1 is taken: the old time stays
    EXPECT_EQ(c[3].time, 3.f);
    EXPECT_EQ(c[3].value, -5.f);
    EXPECT_EQ(c.MoveKey(9, Keyframe(0, 0)), -1);

    EXPECT_TRUE(c.RemoveKey(0));
    EXPECT_FALSE(c.RemoveKey(3));
    ASSERT_EQ(c.length(), 3);
    EXPECT_EQ(c[0].time, 1.5f);

    AnimationCurve fromList({Keyframe(2, 1), Keyframe(0, 5), Keyframe(2, 7)});
    ASSERT_EQ(fromList.length(), 2);
    EXPECT_EQ(fromList[1].value, 1.f);  // the first key of a repeated time wins
}

TEST(AnimationCurve, ReversedCopySmoothedWithWeightZero) {
    // How the UI tween engine copies a curve reversed: values mirrored, zero tangents, then
    // every key smoothed with weight 0.
    AnimationCurve source({Keyframe(0, 0), Keyframe(0.25f, 0.8f), Keyframe(1, 1)});
    AnimationCurve copy;
    const int n = source.length();
    for (int k = 0; k < n; ++k) copy.AddKey(Keyframe(source[k].time, source[n - 1 - k].value, 0, 0));
    for (int k = 0; k < n; ++k) copy.SmoothTangents(k, 0.f);
    // Keys (0,1) (0.25,0.8) (1,0): slopes -0.8 and -0.8/0.75.
    EXPECT_FLOAT_EQ(copy[0].outTangent, -0.8f);
    EXPECT_FLOAT_EQ(copy[1].outTangent, 0.5f * -0.8f + 0.5f * (-0.8f / 0.75f));
    EXPECT_FLOAT_EQ(copy[2].inTangent, -0.8f / 0.75f);
    EXPECT_FLOAT_EQ(copy.Evaluate(0.f), 1.f);
    EXPECT_FLOAT_EQ(copy.Evaluate(1.f), 0.f);
    EXPECT_GT(copy.Evaluate(0.1f), 0.8f);
}

}  // namespace
