/*
 * Checks that DataController keeps the player's progress in the world's key-value store and holds
 * no copy of its own. Setters are called through the controller and the raw keys are read from the
 * store, or the other way round, which pins down both the key format and the defaults. The last
 * test uses two worlds in turn on one data directory to show that the values reach the disk.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "game/progress/DataController.h"

using engine::testing::World;

namespace {

struct DataControllerTest : ::testing::Test {
    World world;
    // The initialiser uses `world`, so `world` must stay declared before it.
    DataController* data = world.scene().CreateGameObject("DataController")->AddComponent<DataController>();
};

// Stage 0 is the tutorial, shown to the user as "T" instead of a number. The attempt count starts
// at 1, since the first try already counts.
TEST_F(DataControllerTest, EmptyStoreReadsTheFirstRunDefaults) {
    EXPECT_EQ(data->StageIndex_LOCAL(), 0);
    EXPECT_EQ(data->StageIndexForUser(), "T");
    EXPECT_TRUE(data->IsTutorialStage());
    EXPECT_EQ(data->StageAttemptCount_Local(), 1);
    EXPECT_EQ(data->Diamond_Local(), 0);
    EXPECT_FLOAT_EQ(data->RecentRVtargetAnimal_OwnPerone_Local(), 0.f);
    EXPECT_TRUE(world.store().values().empty()) << "reading must not write defaults";
}

TEST_F(DataControllerTest, KeysAreThePrefixAndTheNameJoined) {
    // The stage goes first because the attempt key ends with the current stage index: with stage
    // 4, the count of 2 lands under "3StageAttemptCount_Local4".
    data->SetStageIndex_LOCAL(4);
    data->SetStageAttemptCount_Local(2);
    data->SetDiamond_Local(55);
    data->SetRecentRVtargetAnimal_OwnPerone_Local(0.5f);
    EXPECT_EQ(world.store().GetInt("3StageIndex_LOCAL"), 4);
    EXPECT_EQ(world.store().GetInt("3StageAttemptCount_Local4"), 2);
    EXPECT_EQ(world.store().GetInt("3Diamond_Local"), 55);
    EXPECT_FLOAT_EQ(world.store().GetFloat("3RecentRVtargetAnimal_OwnPerone_Local"), 0.5f);
    EXPECT_EQ(data->StageIndexForUser(), "4");
    EXPECT_FALSE(data->IsTutorialStage());
}

// Two increments take the default 1 to 3 under stage 0. Moving to stage 1 selects another key,
// which is still empty and so reads 1 again.
TEST_F(DataControllerTest, AttemptCountFollowsTheCurrentStage) {
    // Two failed attempts at the tutorial, then it is won.
    data->SetStageAttemptCount_Local(data->StageAttemptCount_Local() + 1);
    data->SetStageAttemptCount_Local(data->StageAttemptCount_Local() + 1);
    EXPECT_EQ(data->StageAttemptCount_Local(), 3);
    data->SetStageIndex_LOCAL(data->StageIndex_LOCAL() + 1);

    EXPECT_EQ(data->StageAttemptCount_Local(), 1) << "a new stage starts a new count";
    EXPECT_EQ(world.store().GetInt("3StageAttemptCount_Local0"), 3) << "the old stage's count is kept";
    data->SetStageAttemptCount_Local(7);
    EXPECT_EQ(world.store().GetInt("3StageAttemptCount_Local1"), 7);
    EXPECT_EQ(world.store().GetInt("3StageAttemptCount_Local0"), 3);
}

TEST_F(DataControllerTest, NothingIsCachedBetweenReads) {
    EXPECT_EQ(data->Diamond_Local(), 0);
    // Writes past the controller, so a value remembered from the first read would show up as a
    // stale 0.
    world.store().SetInt("3Diamond_Local", 12);  // written by someone else (the impression tracker's flush)
    EXPECT_EQ(data->Diamond_Local(), 12);
}

TEST_F(DataControllerTest, ChangingThePrefixStartsAFreshProgress) {
    data->SetStageIndex_LOCAL(6);
    // The prefix is static and shared by all tests in the process, so it is saved here and put
    // back before the test ends.
    const int saved = DataController::LOCAL_NUMBER;
    DataController::LOCAL_NUMBER = 4;
    EXPECT_EQ(data->StageIndex_LOCAL(), 0);
    EXPECT_EQ(DataController::Key("StageIndex_LOCAL"), "4StageIndex_LOCAL");
    DataController::LOCAL_NUMBER = saved;
    EXPECT_EQ(data->StageIndex_LOCAL(), 6) << "the old entries were left alone";
}

TEST(DataControllerRestart, ProgressSurvivesARestart) {
    std::string directory;
    {
        // The inner scope ends the first world before the second opens the same directory, as a
        // real restart would.
        World first;
        // Asks the world to leave its directory behind when it is destroyed; the second world
        // needs the files, and the test deletes them itself at the end.
        first.KeepDataDirectory();
        directory = first.dataDirectory();
        auto* data = first.scene().CreateGameObject("DataController")->AddComponent<DataController>();
        data->SetStageIndex_LOCAL(3);
        data->SetDiamond_Local(120);
        first.Step();  // the store commits at the end of the frame
    }
    {
        engine::testing::WorldOptions options;
        options.dataDirectory = directory;
        World second(options);
        auto* data = second.scene().CreateGameObject("DataController")->AddComponent<DataController>();
        EXPECT_EQ(data->StageIndex_LOCAL(), 3);
        EXPECT_EQ(data->Diamond_Local(), 120);
    }
    std::filesystem::remove_all(directory);
}

}  // namespace
