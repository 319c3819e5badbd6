// What the game adds to saved counts (the stage index at a won stage, the attempts at a lost one,
// a diamond picked up) from any saved value, the int limit of a damaged or edited save included,
// and a saved gauge that could never fill.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/testing/World.h"
#include "tests/support/game/GameTestScene.h"

using engine::testing::World;
using gametest::GameTestScene;

namespace {

// Picks up a diamond: the player meets a diamond item during the run.
void PickUpADiamond(GameTestScene& game) {
    engine::GameObject* item = game.scene.CreateGameObject("Diamond");
    item->SetLayer(gametest::kPlayerOnlyLayer);
    item->AddComponent<ItemInfo>()->thisItemTypeName = ItemTypeName::Diamond;
    game.player()->OnTriggerEnter(*item->AddComponent<engine::BoxCollider>());
}

TEST(SavedCounts, GrowByOneAndStopAtTheIntLimit) {
    struct Case {
        const char* what;
        const char* key;  // behind the prefix
        int saved;
        int expected;
        bool inGame;  // the step happens during the run
        std::function<void(GameTestScene&)> step;
    };
    auto winStage = [](GameTestScene& g) { g.gm->MakeScene(SceneName::LevelClear); };
    auto loseStage = [](GameTestScene& g) { g.gm->MakeScene(SceneName::LevelFail); };
    const Case cases[] = {
        {"a won stage", "StageIndex_LOCAL", 34, 35, false, winStage},
        {"a won stage", "StageIndex_LOCAL", INT_MAX, INT_MAX, false, winStage},
        {"a lost stage", "StageAttemptCount_Local0", 1, 2, false, loseStage},
        {"a lost stage", "StageAttemptCount_Local0", INT_MAX, INT_MAX, false, loseStage},
        {"a diamond", "Diamond_Local", 7, 8, true, PickUpADiamond},
        {"a diamond", "Diamond_Local", INT_MAX, INT_MAX, true, PickUpADiamond},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " from " + c.key + " = " + std::to_string(c.saved));
        World world;
        GameTestScene game(world);
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
        if (c.inGame) {
            world.RunFor(0.6f);
            game.Tap();
            ASSERT_TRUE(game.RunUntilScene(SceneName::InGame, 1.f));
        }
        world.store().SetInt(DataController::Key(c.key), c.saved);
        c.step(game);
        EXPECT_EQ(world.store().GetInt(DataController::Key(c.key)), c.expected);
    }
}

// The game saves 0 or a sum of positive steps; a gauge that can never reach 1 again would lock
// the RV target for good, so it starts over, with a warning naming the key.
TEST(SavedCounts, AGaugeThatCouldNeverFillStartsOver) {
    struct Case {
        float saved;
        float expected;
        bool warned;
    };
    const float step = 1.f / 3.f + 0.001f;  // the default three stages per full gauge
    const Case cases[] = {{0.f, step, false},
                          {0.5f, 0.5f + step, false},
                          {std::numeric_limits<float>::quiet_NaN(), step, true},
                          {-std::numeric_limits<float>::infinity(), step, true},
                          {-1e30f, step, true}};
    for (const Case c : cases) {
        SCOPED_TRACE("saved gauge " + std::to_string(c.saved));
        World world;
        GameTestScene game(world);
        AnimalPlan dino;  // the RV target the gauge belongs to (a new target would empty it)
        dino.animalTypeName = AnimalTypeName::Dino;
        game.pc->animalPlans.push_back(dino);
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
        game.pc->SetAnimalPlan_RecentRVtarget(AnimalTypeName::Dino);
        game.data->SetRecentRVtargetAnimal_OwnPerone_Local(c.saved);
        game.gm->MakeScene(SceneName::RewardScreen);
        world.RunFor(1.1f);  // the screen waits a second before it fills the gauge
        EXPECT_NEAR(game.data->RecentRVtargetAnimal_OwnPerone_Local(), c.expected, 1e-5f);
        EXPECT_EQ(world.logs().Contains("3RecentRVtargetAnimal_OwnPerone_Local", engine::LogLevel::Warning), c.warned);
    }
}

}  // namespace
