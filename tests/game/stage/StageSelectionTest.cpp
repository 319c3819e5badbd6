/*
 * Checks how a stage is chosen and scored, from a single gate's arithmetic up to the random
 * filling of whole plans. ScoredBlock makes block templates with a known number of adders and
 * gates, so the best score of a plan can be worked out by hand. The selection tests then set a
 * stage index or test switch and look at which plan or block list StageManager returns. The random
 * fill draws from real content folders, so it checks bounds and folder paths instead of exact
 * blocks. Several tests read the world's log, which gathers messages until it is cleared.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"
#include "game/stage/UAManager.h"
#include "game/track/MathGateInfo.h"
#include "tests/support/game/Templates.h"

using engine::GameObject;
using engine::testing::World;
using gametest::MakeTemplate;
using ::testing::UnorderedElementsAre;

namespace {

// A block template holding `adders` adders and then, optionally, one group of gates.
struct GateKind {
    MathGateTypeName type;
    float coeff;
};
// Adders stand at z = 1 up to `adders` and the gate group at z = 9, so the gates come last on the
// track as long as there are fewer than 9 adders. Each block has one subtractor, plus one gate
// spawner if `gates` is not empty.
engine::PrefabRef<BlockBottomInfo> ScoredBlock(int adders, std::vector<GateKind> gates = {}) {
    return MakeTemplate<BlockBottomInfo>("Block", [&](GameObject& root) {
        gametest::AddFloor(root, 10.f);
        // Written in reverse track order: the score must follow world z, not child order.
        if (!gates.empty()) {
            GameObject* marker = root.scene().CreateGameObject("spawner_MathGate", &root);
            marker->transform()->SetLocalPosition({0.f, 0.f, 9.f});
            marker->AddComponent<Spawner>()->spawnTypeName = SpawnTypeName::MathGate;
            // All gates hang below one spawner and so form a single choice: the score takes the
            // best of them, not each in turn.
            GameObject* holder = root.scene().CreateGameObject("Gates", marker);
            for (const GateKind& g : gates) {
                auto* gate = root.scene().CreateGameObject("MathGate", holder)->AddComponent<MathGateInfo>();
                gate->gateTypeName = g.type;
                gate->coeffNumber = g.coeff;
            }
        }
        // Counts down so that child order is the reverse of z order; a walk over the children
        // would then meet the adders in the wrong sequence.
        for (int i = adders; i > 0; --i) {
            GameObject* marker = root.scene().CreateGameObject("spawner_ScoreAdder", &root);
            marker->transform()->SetLocalPosition({0.f, 0.f, static_cast<float>(i)});
            marker->AddComponent<Spawner>()->spawnTypeName = SpawnTypeName::ScoreAdder;
        }
        // Ignored by the best scenario.
        GameObject* minus = root.scene().CreateGameObject("spawner_ScoreSubtractor", &root);
        minus->AddComponent<Spawner>()->spawnTypeName = SpawnTypeName::ScoreSubtractor;
    });
}

// Add and Substract cut the coefficient to a whole number first: 5 + 2.7 becomes 5 + 2 = 7.
// Multiply and Divide cut the result: 7 * 1.5 = 10.5 becomes 10, and -7 / 2 = -3.5 becomes -3. A
// product beyond the int range stops at the largest int, and an unknown gate type returns the
// score unchanged.
TEST(MathGate, RecalculatedScoreTruncatesAsTheGameDoes) {
    World world;
    struct Case {
        MathGateTypeName type;
        float coeff;
        int before, after;
    };
    const Case cases[] = {
        {MathGateTypeName::Add, 2.7f, 5, 7},        // the coefficient is truncated first
        {MathGateTypeName::Substract, 2.7f, 5, 3},  //
        {MathGateTypeName::Multiply, 1.5f, 7, 10},  // the product is truncated after
        {MathGateTypeName::Divide, 2.f, 7, 3},      //
        {MathGateTypeName::Divide, 2.f, -7, -3},    // toward zero
        {MathGateTypeName::Multiply, 0.5f, -3, -1},
        {MathGateTypeName::Divide, 0.f, 7, 7},      // bad content: the score is kept (and logged)
        {MathGateTypeName::Multiply, 1e30f, 5, 2147483647},  // clamped, not undefined
        {static_cast<MathGateTypeName>(9), 2.f, 5, 5},
    };
    auto* gate = world.scene().CreateGameObject("Gate")->AddComponent<MathGateInfo>();
    for (const Case& c : cases) {
        gate->gateTypeName = c.type;
        gate->coeffNumber = c.coeff;
        EXPECT_EQ(gate->RecalculatedScore(c.before), c.after)
            << "type " << static_cast<int>(c.type) << " coeff " << c.coeff << " before " << c.before;
    }
    // Comes from the Divide case with coefficient 0, which keeps the score at 7 but has to leave a
    // trace for whoever edits the content.
    EXPECT_TRUE(world.logs().Contains("coeffNumber is 0 on a Divide gate", engine::LogLevel::Error));

    gate->gateTypeName = MathGateTypeName::Multiply;
    gate->coeffNumber = 1.5f;
    EXPECT_EQ(gate->LabelText(), "x1.5");
    gate->gateTypeName = MathGateTypeName::Divide;
    gate->coeffNumber = 2.f;
    // The division sign is written as its two UTF-8 bytes. The literal is split because a hex
    // escape takes in every hex digit that follows, so an unsplit "2" would become part of the
    // second escape.
    EXPECT_EQ(gate->LabelText(), "\xc3\xb7" "2");
}

// The score runs on from block to block, so a gate's worth depends on what was collected before
// it. In plan 1 the first block ends at 7, and the second starts from there.
TEST(PatternPlan, BestScenarioTakesEveryAdderAndTheBestGate) {
    World world;
    auto* stage = world.scene().CreateGameObject("StageManager")->AddComponent<StageManager>();
    stage->patternPlans.resize(3);
    stage->patternPlans[0].blockBottomInfoList = {ScoredBlock(4)};
    stage->patternPlans[1].blockBottomInfoList = {
        ScoredBlock(2, {{MathGateTypeName::Multiply, 3.f}, {MathGateTypeName::Add, 5.f}}),
        ScoredBlock(1, {{MathGateTypeName::Divide, 2.f}, {MathGateTypeName::Substract, 1.f}})};
    // This block holds nothing but its subtractor, so the best score stays at 0 instead of going
    // below it.
    stage->patternPlans[2].blockBottomInfoList = {ScoredBlock(0, {})};

    EXPECT_EQ(stage->patternPlans[0].GetBestScenarioScore(), 4) << "adders only: their count";
    // 2 adders, then the best of x3 (6) and +5 (7); 1 adder (8), then the best of /2 (4) and -1 (7).
    EXPECT_EQ(stage->patternPlans[1].GetBestScenarioScore(), 7);
    EXPECT_EQ(stage->patternPlans[2].GetBestScenarioScore(), 0);
    // The first block gives 2 adders and a gate spawner, the second 1 adder and a gate spawner: 3
    // + 2 = 5. The total of 7 adds one subtractor from each block.
    EXPECT_EQ(stage->patternPlans[1].ScoreAffectSpawners().size(), 5u) << "the subtractors are left out";
    EXPECT_EQ(stage->patternPlans[1].TotalSpawners().size(), 7u);

    EXPECT_EQ(stage->patternPlans[0].PatternIndex(), 0);
    EXPECT_TRUE(stage->patternPlans[0].IsTutorial());
    EXPECT_EQ(stage->patternPlans[2].PatternIndex(), 2);
    // The title joins the plan's index with its best score, so it changes when the blocks do.
    EXPECT_EQ(stage->patternPlans[1].TitleText(), "Stage 1 (7)");
    PatternPlan loose;
    EXPECT_EQ(loose.PatternIndex(), -1) << "a plan outside the list";
}

// A gate spawner with nothing below it offers no choice. The score passes through unchanged and an
// error is logged, so one bad block does not spoil the whole plan's result.
TEST(PatternPlan, AGateSpawnerWithoutGatesIsAContentError) {
    World world;
    auto* stage = world.scene().CreateGameObject("StageManager")->AddComponent<StageManager>();
    stage->patternPlans.resize(1);
    auto empty = MakeTemplate<BlockBottomInfo>("Block", [](GameObject& root) {
        gametest::AddFloor(root, 10.f);
        root.scene().CreateGameObject("spawner_MathGate", &root)->AddComponent<Spawner>()->spawnTypeName =
            SpawnTypeName::MathGate;
    });
    // The faulty block comes second, so the 3 collected before it shows that the running score is
    // kept and not reset.
    stage->patternPlans[0].blockBottomInfoList = {ScoredBlock(3), empty};
    EXPECT_EQ(stage->patternPlans[0].GetBestScenarioScore(), 3);
    EXPECT_TRUE(world.logs().Contains("has no MathGateInfo below it", engine::LogLevel::Error));
}

// The index wraps around the 12 plans: 12 gives 0, and 25 gives 25 - 24 = 1. For -1 the result is
// 11, where the plain C++ remainder would be -1 and lie outside the list.
TEST(StageSelection, StageIndexPicksThePlanAndComesBackToTheTutorial) {
    World world;
    auto* data = world.scene().CreateGameObject("DataController")->AddComponent<DataController>();
    auto* stage = world.scene().CreateGameObject("StageManager")->AddComponent<StageManager>();
    stage->patternPlans.resize(12);
    struct Case {
        int stageIndex, plan;
    };
    for (Case c : {Case{0, 0}, Case{1, 1}, Case{11, 11}, Case{12, 0}, Case{13, 1}, Case{25, 1}, Case{-1, 11}}) {
        data->SetStageIndex_LOCAL(c.stageIndex);
        EXPECT_EQ(stage->StagePatternIndex(), c.plan) << "stage " << c.stageIndex;
    }
    // With no plans there is nothing to wrap around, so the block list comes back empty and an
    // error is logged.
    stage->patternPlans.clear();
    EXPECT_TRUE(stage->StageBlockList().empty());
    EXPECT_TRUE(world.logs().Contains("patternPlans is empty", engine::LogLevel::Error));
}

TEST(StageSelection, TheTestStageSwitchesAreOffAfterCreation) {
    World world;
    GameObject* holder = world.scene().CreateGameObject("Holder");
    // The holder is inactive while the switches are set, which imitates values loaded from content
    // before the component wakes.
    holder->SetActive(false);
    auto* ua = world.scene().CreateGameObject("UAManager", holder)->AddComponent<UAManager>();
    ua->isTestStage = true;  // as a content file could say
    ua->useTestAnimal = true;
    ua->testStageBlockBottomList = {ScoredBlock(1)};
    // Waking clears both switches but leaves testStageBlockBottomList alone; the single block from
    // that list is returned further down.
    holder->SetActive(true);
    EXPECT_FALSE(ua->isTestStage);
    EXPECT_FALSE(ua->useTestAnimal);

    auto* stage = world.scene().CreateGameObject("StageManager")->AddComponent<StageManager>();
    stage->patternPlans.resize(2);
    stage->patternPlans[0].blockBottomInfoList = {ScoredBlock(2), ScoredBlock(2)};
    EXPECT_EQ(stage->StageBlockList().size(), 2u);
    // Set after waking, the switch stays on. The test list of one block replaces the plan's two,
    // and the plan index becomes -1 because no plan is in use.
    ua->isTestStage = true;  // a test build turns it on from code
    EXPECT_EQ(stage->StageBlockList().size(), 1u);
    EXPECT_EQ(stage->StagePatternIndex(), -1);
}

// The arguments are the number of values wanted, rangeMin and the exclusive upper bound. Values
// are drawn from 0 up to that bound, so 99 with a bound of 10 still gives two different numbers
// below 10.
TEST(StageSelection, GetRandomIntNotOverlap) {
    World world;
    auto* stage = world.scene().CreateGameObject("StageManager")->AddComponent<StageManager>();
    EXPECT_THAT(stage->GetRandomInt_NotOverlap(3, 0, 3), UnorderedElementsAre(0, 1, 2));
    std::vector<int> two = stage->GetRandomInt_NotOverlap(2, 99, 10);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_NE(two[0], two[1]);
    for (int v : two) EXPECT_TRUE(v >= 0 && v < 10) << "rangeMin takes no part: " << v;
    // Must come before the next request, which logs this very message; the log is not cleared in
    // between.
    EXPECT_FALSE(world.logs().Contains("ERROR : Impossible logic"));

    // Five different values cannot come from three, so the call returns the three it has and logs
    // an error instead of drawing for ever.
    EXPECT_THAT(stage->GetRandomInt_NotOverlap(5, 0, 3), UnorderedElementsAre(0, 1, 2)) << "all there are";
    EXPECT_TRUE(world.logs().Contains("ERROR : Impossible logic", engine::LogLevel::Error));
}

TEST(StageSelection, RandomFillKeepsEachPlanInTheScoreBand) {
    World world;
    auto* stage = world.scene().CreateGameObject("StageManager")->AddComponent<StageManager>();
    // Plan 0 is the tutorial, which leaves plans 1 to 3 to be filled at random.
    stage->patternPlans.resize(4);
    const auto tutorial = ScoredBlock(3);
    stage->patternPlans[0].blockBottomInfoList = {tutorial};
    // Draws from the designers' folders in content/: "StageBlock" (and "TutorialPatternFolder").
    ASSERT_TRUE(stage->RandomSelectPatternPlans(10));
    EXPECT_EQ(stage->patternPlans[0].blockBottomInfoList.front(), tutorial) << "the tutorial is left alone";
    for (size_t i = 1; i < stage->patternPlans.size(); ++i) {
        const PatternPlan& plan = stage->patternPlans[i];
        EXPECT_EQ(plan.blockBottomInfoList.size(), 5u);
        // rfind with start position 0 can match only at the beginning, so this tests that the path
        // starts with the folder name.
        for (const auto& block : plan.blockBottomInfoList) EXPECT_EQ(block.path().rfind("StageBlock/", 0), 0u);
        int best = plan.GetBestScenarioScore();
        // For an argument of 10 the band runs from 50 up to but not including 100. The blocks are
        // random, so the bounds are checked and not an exact score.
        EXPECT_GE(best, 50) << plan.TitleText(stage);
        EXPECT_LT(best, 100) << plan.TitleText(stage);
    }

    // A band no draw can reach: every plan fails after 502 draws and keeps its last draw.
    world.logs().Clear();
    ASSERT_TRUE(stage->RandomSelectPatternPlans(1000));
    EXPECT_TRUE(world.logs().Contains("1번쨰 스테이지 선정실패하였습니다.", engine::LogLevel::Error));
    // Finding plan 3 as well as plan 1 shows that a failed plan does not stop the filling of those
    // after it.
    EXPECT_TRUE(world.logs().Contains("3번쨰 스테이지 선정실패하였습니다.", engine::LogLevel::Error));
    EXPECT_EQ(stage->patternPlans[1].blockBottomInfoList.size(), 5u);

    // Emptied so that the block found afterwards must have been drawn by the call, not left over
    // from the start of the test.
    stage->patternPlans[0].blockBottomInfoList.clear();
    ASSERT_TRUE(stage->patternPlans[0].RandomSelectPatternPlan(*stage));
    ASSERT_EQ(stage->patternPlans[0].blockBottomInfoList.size(), 1u) << "the tutorial is one block";
    EXPECT_EQ(stage->patternPlans[0].blockBottomInfoList[0].path(), "TutorialPatternFolder/Tutorial");

    stage->folderName = "NoSuchFolder";
    // A copy, not a reference, so the comparison below would notice if the failed draw had changed
    // the plan's list.
    const auto before = stage->patternPlans[1].blockBottomInfoList;
    EXPECT_FALSE(stage->patternPlans[1].RandomSelectPatternPlan(*stage));
    EXPECT_EQ(stage->patternPlans[1].blockBottomInfoList, before) << "nothing to draw from: the plan is kept";
    EXPECT_TRUE(world.logs().Contains("\"NoSuchFolder\" holds no block template", engine::LogLevel::Error));
}

}  // namespace
