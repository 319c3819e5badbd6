/*
 * Plays UIManager through a whole game scene: the black fade, the labels that show saved progress,
 * and the claiming of won diamonds. GameTestScene holds the scene's objects, and the world moves
 * time forward by exact amounts, so a routine can be checked halfway and just past its end. The
 * claim tests share a fixture whose Reach brings the game to LevelClear first; it has to run
 * before the claim button is pressed.
 */
#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "tests/game/support/GameTestScene.h"

using engine::testing::World;
using gametest::GameTestScene;

namespace {

TEST(UIManager, BlackPanelFadesOverItsTimeAndThenLetsTouchesThrough) {
    World world;
    GameTestScene game(world);
    game.root->SetActive(true);
    game.blackPanel->SetColor({0.f, 0.f, 0.f, 0.f});

    game.ui->StartRoutine(game.ui->BlackPanelRoutine(true, 1.f));
    EXPECT_TRUE(game.blackPanel->raycastTarget) << "catches touches while fading";
    world.RunFor(0.5f);
    EXPECT_NEAR(game.blackPanel->color().a, 0.5f, 0.02f);
    world.RunFor(0.5f);
    EXPECT_LT(game.blackPanel->color().a, 1.f) << "exactly 1 s is not past the fade yet";
    world.Step();
    EXPECT_FLOAT_EQ(game.blackPanel->color().a, 1.f) << "the first frame past 1 s sets the target";
    EXPECT_FALSE(game.blackPanel->raycastTarget);
    EXPECT_TRUE(game.blackPanel->gameObject()->activeSelf());
}

TEST(UIManager, RefreshAllUIShowsTheSavedProgress) {
    World world;
    GameTestScene game(world);
    game.root->SetActive(true);
    game.data->SetDiamond_Local(42);
    game.ui->RefreshAllUI();
    // With no stage set the label reads T; once 7 is saved it shows that number.
    EXPECT_EQ(game.stageText->text(), "T");
    EXPECT_EQ(game.mainDiamondText->text(), "42");
    EXPECT_EQ(game.clearDiamondText->text(), "0");
    game.data->SetStageIndex_LOCAL(7);
    game.ui->RefreshAllUI();
    EXPECT_EQ(game.stageText->text(), "7");
}

// Plays to LevelClear with `won` diamonds to claim and `saved` in the store.
struct ClaimTest : ::testing::Test {
    World world;
    GameTestScene game{world};

    // The saved total is set once Main is up, and the won amount after the call for LevelClear, so
    // these are the last values written before the two frames run.
    void Reach(int saved, int won) {
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));
        world.RunFrames(3);
        game.data->SetDiamond_Local(saved);
        game.gm->MakeScene(SceneName::LevelClear);
        game.player()->finalDiamondAmount = won;
        world.RunFrames(2);
    }
};

TEST_F(ClaimTest, CountsTheDiamondsIntoTheSavedTotalOverASecond) {
    Reach(10, 25);
    game.ui->OnClickedClaimBtn();
    world.RunFor(0.5f);
    // Half of 25 is 12.5, and both sides are cut to 12: 12 left to claim and 10 + 12 = 22 saved.
    // The cut loses one diamond along the way, so the last frame has to write the exact sum of 35.
    EXPECT_EQ(game.clearDiamondText->text(), "12");
    EXPECT_EQ(game.data->Diamond_Local(), 22);
    EXPECT_EQ(game.mainDiamondText->text(), "22");

    // A click during the count is refused with a warning. Starting a second count would add the 25
    // again.
    game.ui->OnClickedClaimBtn();
    EXPECT_TRUE(world.logs().Contains("isClearClaimBtnRoutinePlaying", engine::LogLevel::Warning));

    world.RunFor(0.52f);
    EXPECT_EQ(game.data->Diamond_Local(), 35) << "the last frame writes exactly D0 + W";
    EXPECT_EQ(game.clearDiamondText->text(), "0");
    ASSERT_TRUE(game.RunUntilScene(SceneName::RewardScreen, 1.f));
}

TEST_F(ClaimTest, NothingWonStillLeadsToTheRewardScreen) {
    Reach(10, 0);
    const double start = engine::Time::State().time;
    game.ui->OnClickedClaimBtn();
    world.RunFor(0.6f);
    EXPECT_EQ(game.clearDiamondText->text(), "0");
    EXPECT_EQ(game.data->Diamond_Local(), 10);
    ASSERT_TRUE(game.RunUntilScene(SceneName::RewardScreen, 2.f));
    // The click leads to the reward screen after about 1.3 s even with nothing to count. The
    // margin is some three frames.
    EXPECT_NEAR(engine::Time::State().time - start, 1.3, 0.06);
    EXPECT_FALSE(game.ui->isClearClaimBtnRoutinePlaying);
}

}  // namespace
