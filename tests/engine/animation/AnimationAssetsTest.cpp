// The content forms of curves, clips and controllers: JSON in, JSON out, and the repairs
// reading makes to what does not fit.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/content/JsonReader.h"
#include "engine/content/JsonWriter.h"
#include "engine/content/Resources.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::World;
using nlohmann::json;

namespace {

// A component-like holder so the curve is read as a named field, as a component's would be.
struct Holder {
    AnimationCurve curve;
    // One Visit serves both directions: a JsonReader fills the curve and a JsonWriter emits it
    // under the same key. The key must match the JSON in the tests below letter for letter.
    void Visit(Archive& a) { a.Field("animalAttackCurv", curve); }
};

TEST(AnimationCurveJson, ReadsAndWritesTheKeys) {
    World world;
    json in = json::parse(R"({"animalAttackCurv": {"keys": [
        {"time": 0, "value": 0, "outTangent": 2},
        {"time": 0.5, "value": 1, "inTangent": 0.5, "outTangent": -1, "inWeight": 0.2, "outWeight": 0.6,
         "weightedMode": "Both"},
        {"time": 1, "value": 0}]}})");
    Holder h;
    JsonReader reader(in, "Prefabs/Player.prefab.json: Player: PlayerController");
    h.Visit(reader);
    EXPECT_EQ(reader.errors(), 0);
    ASSERT_EQ(h.curve.length(), 3);
    // Arguments run time, value, in tangent, out tangent. The first key gives no inTangent, which
    // reads as 0.
    EXPECT_EQ(h.curve[0], Keyframe(0, 0, 0, 2));
    EXPECT_EQ(h.curve[1], Keyframe(0.5f, 1, 0.5f, -1, 0.2f, 0.6f, WeightedMode::Both));
    EXPECT_EQ(h.curve[2].inWeight, Keyframe::kDefaultWeight);  // left out: the default

    JsonWriter writer;
    h.Visit(writer);
    Holder back;
    // Reading the written JSON into a fresh holder means a field lost on either side shows up as a
    // difference between the curves.
    const json written = writer.result();
    JsonReader again(written, "round trip");
    back.Visit(again);
    EXPECT_EQ(back.curve, h.curve);
    // The mode is stored by name, the same form the input uses.
    EXPECT_EQ(writer.result()["animalAttackCurv"]["keys"][1]["weightedMode"], "Both");
}

TEST(AnimationCurveJson, RepairsWhatItCanAndSaysWhere) {
    World world;
    json in = json::parse(R"({"animalAttackCurv": {"keys": [
        {"time": 1, "value": 5},
        {"time": 0, "value": 2, "inWeight": 4, "outWeight": -1},
        {"time": 1, "value": 7}]}})");
    Holder h;
    JsonReader reader(in, "Prefabs/Player.prefab.json: Player: PlayerController");
    h.Visit(reader);
    // The file's times 1, 0, 1 sort to 0, 1, 1, and the second key at 1 is dropped, which leaves
    // two.
    ASSERT_EQ(h.curve.length(), 2);
    EXPECT_EQ(h.curve[0].time, 0.f);
    // Weights are clamped to the nearest end of 0..1: 4 becomes 1 and -1 becomes 0.
    EXPECT_EQ(h.curve[0].inWeight, 1.f);
    EXPECT_EQ(h.curve[0].outWeight, 0.f);
    EXPECT_EQ(h.curve[1].value, 5.f);  // the first key of t = 1 in the file
    const auto& logs = world.logs();
    // The text handed to the reader as its source turns up in the warning, so a content author can
    // find the component to mend.
    EXPECT_TRUE(logs.Contains("Prefabs/Player.prefab.json: Player: PlayerController", LogLevel::Warning));
    EXPECT_TRUE(logs.Contains("keys are not in time order; sorted", LogLevel::Warning));
    EXPECT_TRUE(logs.Contains("dropped 1 key(s) repeating the time of an earlier key", LogLevel::Warning));
    EXPECT_TRUE(logs.Contains("weights outside 0..1 were clamped", LogLevel::Warning));

    // A field of the wrong kind is the reader's error and leaves the code's default.
    Holder keep;
    // A straight line has two keys, so a length of 2 after the failed read shows that the curve
    // was not emptied.
    keep.curve = AnimationCurve::Linear(0, 0, 1, 1);
    const json wrongJson = json::parse(R"({"animalAttackCurv": {"keys": 3}})");
    JsonReader wrong(wrongJson, "file");
    keep.Visit(wrong);
    EXPECT_GT(wrong.errors(), 0);
    EXPECT_EQ(keep.curve.length(), 2);
}

TEST(AnimationClipJson, ClipFilesLoadWithTheirTracksChecked) {
    World world;
    // Load takes names relative to this root, so it has to be set before the first Load.
    Resources::SetContentRoot(std::string(STAMPEDE_TEST_DATA_DIR) + "/animation");
    AnimationClip* clip = Resources::Load<AnimationClip>("PanelShow");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->length, 0.5f);
    ASSERT_EQ(clip->transformTracks.size(), 1u);
    const TransformTrack& t = clip->transformTracks[0];
    EXPECT_EQ(t.path, "Panel");
    EXPECT_EQ(t.scale.Sample(0.25f), glm::vec3(0.5f));
    EXPECT_EQ(t.rotation.interpolation, Interpolation::Step);
    // The rotations are compared by the angle between them because a quaternion and its negation
    // are the same rotation, which a comparison of components would miss.
    EXPECT_NEAR(Angle(t.rotation.Sample(0.3f), Euler(0, 90, 0)), 0.f, 1e-3f);  // Euler degrees in the file
    ASSERT_EQ(clip->curveTracks.size(), 1u);
    EXPECT_FLOAT_EQ(clip->curveTracks[0].curve.Evaluate(0.25f), -50.f);

    // Track A's times step back from 1 to 0.5. Track B is a cubic spline with two keys but only
    // two values, where glTF's layout of in tangent, value and out tangent would take six. Track C
    // is sound, and the curve track names a component but brings no curve.
    json bad = json::parse(R"({"transformTracks": [
        {"path": "A", "position": {"times": [0, 1, 0.5], "values": [[0,0,0],[1,0,0],[2,0,0]]}},
        {"path": "B", "scale": {"interpolation": "CubicSpline", "times": [0, 1], "values": [[1,1,1],[2,2,2]]}},
        {"path": "C", "position": {"times": [0, 2], "values": [[0,0,0],[1,0,0]]}}],
        "curveTracks": [{"path": "C", "component": "Image"}]})");
    AnimationClip parsed;
    JsonReader reader(bad, "Animations/Bad.anim.json");
    // Visiting the clip directly runs the track checks on JSON held in memory, with no content
    // file needed.
    parsed.Visit(reader);
    ASSERT_EQ(parsed.transformTracks.size(), 1u);  // A and B dropped
    EXPECT_EQ(parsed.transformTracks[0].path, "C");
    EXPECT_TRUE(parsed.curveTracks.empty());
    // Track C's last key is at 2.
    EXPECT_EQ(parsed.length, 2.f);  // from the keys, since the file gave none
    // One error for each rejected track: A, B and the curve track. The exact count also shows that
    // C raises none.
    EXPECT_EQ(world.logs().Count("Animations/Bad.anim.json", LogLevel::Error), 3u);
    EXPECT_TRUE(world.logs().Contains("track \"B\" scale", LogLevel::Error));
}

TEST(AnimatorControllerJson, SavesAndReadsBackTheSameMachine) {
    World world;
    Resources::SetContentRoot(std::string(STAMPEDE_TEST_DATA_DIR) + "/animation");
    AnimatorController* c = Resources::Load<AnimatorController>("Strip");
    ASSERT_NE(c, nullptr);
    JsonWriter writer;
    c->Visit(writer);
    AnimatorController back;
    const json written = writer.result();
    JsonReader reader(written, "round trip");
    back.Visit(reader);
    // Resolve comes after Visit and before the checks on the default state's index and the clips.
    EXPECT_TRUE(back.Resolve("round trip"));
    ASSERT_EQ(back.states.size(), 2u);
    EXPECT_EQ(back.defaultStateIndex(), 0);
    EXPECT_EQ(back.states[1].clipPath, "SkinnedStrip#Wave");
    // This compares pointers: the machine read back must refer to the very clip object the loaded
    // one uses, not to an equal copy.
    EXPECT_EQ(back.states[1].clip.Get(), c->states[1].clip.Get());
    EXPECT_EQ(back.states[1].speed, 2.f);
    EXPECT_FALSE(back.anyStateTransitions[0].canTransitionToSelf);
    EXPECT_EQ(back.parameters[1].type, AnimatorParameterType::Trigger);
}

}  // namespace
