// The stage report: one line per finished stage, its keys in order, the score the animal passed
// the end block with (or ended a lost run with) and the body shown then.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/flow/StageReport.h"
#include "tests/support/game/GameTestScene.h"

using engine::testing::World;
using namespace gametest;

namespace {

// Collects the finished stages in order, so a test can check how many reports came as well as what
// they say.
struct Played {
    std::vector<StageResult> results;
};

// Adds the report before the game starts and sends its results to played. The callback keeps a
// reference, so played has to exist whenever a stage finishes.
StageReport* Report(GameTestScene& game, Played& played) {
    auto* report = game.Object("StageReport")->AddComponent<StageReport>();
    report->onStageFinished = [&played](const StageResult& r) { played.results.push_back(r); };
    return report;
}

GameTestScene::Options WithRoster(int adders) {
    GameTestScene::Options options;
    options.withRoster = true;
    options.addersPerBlock = adders;
    return options;
}

TEST(StageReport, AWonStageNamesTheScoreAndTheBodyAtTheEndBlockAfterTheOtherKeys) {
    World world;
    GameTestScene game(world, WithRoster(6));  // two blocks of six adders
    Played played;
    Report(game, played);
    game.Start();
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
    world.RunFor(0.6f);
    game.Tap();
    ASSERT_TRUE(game.RunUntilScene(SceneName::WhenEndBottom, 20.f));
    ASSERT_EQ(game.player()->nowPlayerScore, 12);
    // From here on 3 and 12 tell the two moments apart: a report that read the score at the end of
    // the fight would not say 12.
    game.player()->nowPlayerScore = 3;  // the fight may change it; the line keeps the run's score
    ASSERT_TRUE(game.RunUntilScene(SceneName::LevelClear, 20.f));
    world.RunFrames(2);
    game.Click(game.claimButton);
    ASSERT_TRUE(game.RunUntilScene(SceneName::RewardScreen, 3.f));
    ASSERT_EQ(played.results.size(), 1u);
    const StageResult& r = played.results[0];
    EXPECT_TRUE(r.cleared);
    EXPECT_EQ(r.score, 12);
    EXPECT_EQ(r.grade, "LV2");
    EXPECT_EQ(r.animal, "Lizard");
    // The ordered variant keeps the keys as they stand in the text; plain nlohmann::json would
    // sort them and hide a wrong order.
    const nlohmann::ordered_json line = nlohmann::ordered_json::parse(r.ToJson());
    std::vector<std::string> keys;
    for (auto it = line.begin(); it != line.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"stage", "result", "attempt", "diamondsWon", "diamondsTotal", "score",
                                              "grade", "animal"}));
    EXPECT_EQ(line["grade"], "LV2");
}

TEST(StageReport, ADeathNamesTheScoreItEndedWithAndTheBodyShownLast) {
    World world;
    // Without adders the blocks give no points, so the score comes from the two calls below.
    GameTestScene game(world, WithRoster(0));
    Played played;
    Report(game, played);
    game.Start();
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
    world.RunFor(0.6f);
    game.Tap();
    ASSERT_TRUE(game.RunUntilScene(SceneName::InGame, 2.f));
    world.RunFor(0.2f);
    game.player()->MakeScore(3, false);
    game.player()->MakeScore(-2, false);
    ASSERT_TRUE(game.RunUntilScene(SceneName::LevelFail, 3.f));
    ASSERT_EQ(played.results.size(), 1u);
    EXPECT_FALSE(played.results[0].cleared);
    // The report has to carry -2, the value of the last call, and not the sum 3 - 2 = 1.
    EXPECT_EQ(played.results[0].score, -2);
    EXPECT_EQ(played.results[0].grade, "LV1");
    EXPECT_EQ(played.results[0].animal, "Worm");
}

}  // namespace
