/*
 * Checks the screen work of the UI manager: the black fade, the progress texts, and the claim that
 * counts won diamonds into the saved total. The fade and text tests switch the root on by hand and
 * never start the game, so no scene routine touches the same objects. The claim tests start the
 * game, jump from Main straight to LevelClear and set the prize themselves, then watch the count
 * run until it leads to the reward screen.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/testing/World.h"
#include "tests/support/game/GameTestScene.h"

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
    // Touches pass again even though the panel is now fully black and still active: the end of the
    // fade decides this, not the alpha.
    EXPECT_FALSE(game.blackPanel->raycastTarget);
    EXPECT_TRUE(game.blackPanel->gameObject()->activeSelf());
}

TEST(UIManager, RefreshAllUIShowsTheSavedProgress) {
    World world;
    GameTestScene game(world);
    game.root->SetActive(true);
    game.data->SetDiamond_Local(42);
    game.ui->RefreshAllUI();
    EXPECT_EQ(game.stageText->text(), "T");
    EXPECT_EQ(game.mainDiamondText->text(), "42");
    EXPECT_EQ(game.clearDiamondText->text(), "0");
    // Index 0 is shown as the letter T, other indices as their number, so both forms are checked.
    game.data->SetStageIndex_LOCAL(7);
    game.ui->RefreshAllUI();
    EXPECT_EQ(game.stageText->text(), "7");
}

// Plays to LevelClear with `won` diamonds to claim and `saved` in the store.
struct ClaimTest : ::testing::Test {
    World world;
    GameTestScene game{world};

    void Reach(int saved, int won) {
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));
        // The player appears some frames after Main is entered, and the prize below is written to
        // it.
        world.RunFrames(3);
        game.data->SetDiamond_Local(saved);
        game.gm->MakeScene(SceneName::LevelClear);
        game.player()->finalDiamondAmount = won;
        world.RunFrames(2);
    }
};

// Halfway, 25 * 0.5 = 12.5 is cut to 12 on both sides: 12 still to count, and 10 + 12 = 22 saved.
// The missing diamond comes back with the last frame, which writes the full 35.
TEST_F(ClaimTest, CountsTheDiamondsIntoTheSavedTotalOverASecond) {
    Reach(10, 25);
    game.ui->OnClickedClaimBtn();
    world.RunFor(0.5f);
    EXPECT_EQ(game.clearDiamondText->text(), "12");
    EXPECT_EQ(game.data->Diamond_Local(), 22);
    EXPECT_EQ(game.mainDiamondText->text(), "22");

    // A second press during the count is refused; the total of 35 below, not 60, shows that the
    // prize was paid once.
    game.ui->OnClickedClaimBtn();
    EXPECT_TRUE(world.logs().Contains("isClearClaimBtnRoutinePlaying", engine::LogLevel::Warning));

    // 0.5 s and 0.52 s make 1.02 s, just past the end of the one-second count.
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
    // An empty prize takes no short cut: the way to the reward screen still lasts about 1.3 s,
    // counted from the press.
    EXPECT_NEAR(engine::Time::State().time - start, 1.3, 0.06);
    EXPECT_FALSE(game.ui->isClearClaimBtnRoutinePlaying);
}

// The count from any saved total: every frame shows the integer part of D0 + W x p (and W x
// (1 - p) still to count), never less than before, and the last frame writes exactly D0 + W, kept
// at the int limit when it would pass it. In single precision 100000000 + 44 came out 100000040,
// and totals near the int limit did not convert back to an int at all.
TEST(ClaimCount, CountsExactlyFromAnySavedTotal) {
    struct Case {
        int saved, won;
    };
    // 16777217 is 2^24 + 1, the first whole number a float cannot hold. INT_MAX - 47 with 47 lands
    // exactly on the limit, INT_MAX - 10 with 100 passes it during the count, and INT_MAX with 120
    // starts there.
    const Case cases[] = {{0, 25},          {100000000, 44}, {100000000, 0},    {16777217, 3},
                          {INT_MAX - 47, 47}, {INT_MAX - 10, 100}, {INT_MAX, 120}};
    for (const Case c : cases) {
        SCOPED_TRACE("saved " + std::to_string(c.saved) + ", won " + std::to_string(c.won));
        World world;
        GameTestScene game{world};
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));
        world.RunFrames(3);
        game.data->SetDiamond_Local(c.saved);
        game.gm->MakeScene(SceneName::LevelClear);
        game.player()->finalDiamondAmount = c.won;
        world.RunFrames(2);

        // Added in 64 bits, because the int sum would overflow in the last two cases before it
        // could be capped.
        const int64_t target = std::min<int64_t>(int64_t{c.saved} + c.won, INT_MAX);
        const double start = engine::Time::State().time;
        game.ui->OnClickedClaimBtn();
        int previous = c.saved;
        bool checkedHalfway = false;
        // The flag ends the loop when the count is over; the 200 frames keep a routine that never
        // finishes from hanging the test.
        for (int frame = 0; frame < 200 && game.ui->isClearClaimBtnRoutinePlaying; ++frame) {
            const int total = game.data->Diamond_Local();
            const int64_t counted = int64_t{total} - c.saved;
            const int left = std::stoi(game.clearDiamondText->text());
            EXPECT_GE(total, previous) << "frame " << frame;
            EXPECT_LE(total, target) << "frame " << frame;
            EXPECT_EQ(game.mainDiamondText->text(), std::to_string(total));
            // trunc(W p) + trunc(W (1 - p)) is W or W - 1, unless the total stopped at the limit.
            if (int64_t{c.saved} + c.won <= INT_MAX) {
                // With 25 won the first frame gives 0 + 25 = 25 and the halfway point 12 + 12 =
                // 24. A capped total breaks this sum: from INT_MAX - 10 the saved side stops after
                // 10 while the rest still runs down from 100, hence the condition.
                EXPECT_GE(counted + left, c.won - 1) << "frame " << frame;
                EXPECT_LE(counted + left, c.won) << "frame " << frame;
            }
            // Runs once, on the first frame at or past half a second. That frame may lie slightly
            // beyond the middle, so the total may differ by one.
            if (!checkedHalfway && engine::Time::State().time - start >= 0.5) {
                checkedHalfway = true;
                const int64_t half = std::min<int64_t>(int64_t{c.saved} + c.won / 2, INT_MAX);
                EXPECT_NEAR(static_cast<double>(total), static_cast<double>(half), 1.0);
            }
            previous = total;
            world.Step();
        }
        // Without this, a count that ended before half a second would skip the halfway check
        // unnoticed.
        EXPECT_TRUE(checkedHalfway);
        EXPECT_EQ(game.data->Diamond_Local(), target) << "the last frame writes exactly D0 + W";
        EXPECT_EQ(game.clearDiamondText->text(), "0");
        ASSERT_TRUE(game.RunUntilScene(SceneName::RewardScreen, 1.f));
    }
}

}  // namespace
