/*
 * Checks the stage that is built on the way into Main: where its blocks, multiplier row and
 * obstacle markers stand, and that a second Initialize removes it. The fixture sets the options
 * and the materials, starts the game and stops at Main, so each test begins with a finished stage.
 * The positions chain along z, each piece beginning where the one before it ends, which is why
 * most expected values are sums of lengths.
 */
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/testing/World.h"
#include "tests/support/game/GameTestScene.h"

using engine::testing::World;
using gametest::GameTestScene;

namespace {

// The members are built in the order they are declared, and game is built on world, so world has
// to stay first.
struct StageAssemblyTest : ::testing::Test {
    World world;
    GameTestScene game{world, [] {
                           GameTestScene::Options o;
                           o.patternBlocks = 5;
                           o.addersPerBlock = 1;
                           return o;
                       }()};
    std::vector<engine::AssetRef<engine::Material>> materials;

    void SetUp() override {
        for (int i = 0; i < 4; ++i)
            materials.push_back(engine::AssetRef<engine::Material>::Adopt(std::make_unique<engine::Material>()));
        // The materials have to be in place before the start, because the row takes them while the
        // stage is being built.
        game.stage->scoreMultiplierMats = materials;
        game.Start();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // stage without checking again that it was reached.
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));
    }
};

TEST_F(StageAssemblyTest, BlocksFollowEachOtherAlongZ) {
    StageManager& stage = *game.stage;
    ASSERT_EQ(stage.nowBlockBottomInfos.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        BlockBottomInfo* block = stage.nowBlockBottomInfos[static_cast<size_t>(i)].Get();
        ASSERT_NE(block, nullptr);
        // Pattern blocks are 10 long, so they begin at 0, 10, 20, 30 and 40, and the goal line
        // follows at 50.
        EXPECT_FLOAT_EQ(block->transform()->position().z, 10.f * i) << "pattern block " << i;
        EXPECT_EQ(block->blockIndex, i);
        EXPECT_EQ(block->blockTotalCount, 5);
        EXPECT_EQ(block->gameObject()->layer(), gametest::kBlockBottomLayer);
    }
    EXPECT_TRUE(stage.nowBlockBottomInfos.front()->IsFirstBlock());
    EXPECT_TRUE(stage.nowBlockBottomInfos.back()->IsLastBlock());
    EXPECT_FLOAT_EQ(stage.nowStartBlockBottomInfo->transform()->position().z, 0.f) << "the start block is not chained";

    BlockBottomInfo* end = stage.nowEndBlockBottomInfo.Get();
    ASSERT_NE(end, nullptr);
    EXPECT_FLOAT_EQ(end->transform()->position().z, 50.f + 4.f) << "after the goal line at 50, 4 long";
    // The end block begins at 54 and is 20 long, so the next piece begins at 74.
    EXPECT_FLOAT_EQ(stage.nowAfterEndBottomPrefab->transform()->position().z, 54.f + 20.f);
    EXPECT_FLOAT_EQ(end->MeshLength(), 20.f);
    EXPECT_FLOAT_EQ(end->CenterTop().y, 0.f) << "the floor's top lies at the block's height";
}

TEST_F(StageAssemblyTest, TheMultiplierRowHas120BlocksWithMaterialsInTurn) {
    StageManager& stage = *game.stage;
    ASSERT_EQ(stage.nowScoreMultiplierInfos.size(), 120u);
    const float rowStart = stage.nowAfterEndBottomPrefab->MeshMax().z;
    // Blocks 0 and 1 show the start of the turn, 4 and 5 its return to materials 0 and 1 (4 % 4 =
    // 0, 5 % 4 = 1), and 119 the end of the row with material 3.
    for (int k : {0, 1, 4, 5, 119}) {
        ScoreMultiplierInfo* m = stage.nowScoreMultiplierInfos[static_cast<size_t>(k)].Get();
        EXPECT_EQ(m->thisIndex, k);
        EXPECT_EQ(m->totalCount, 120);
        EXPECT_FLOAT_EQ(m->targetMultiplyCoeff, static_cast<float>(k + 1));
        EXPECT_EQ(m->blockMatOn, materials[static_cast<size_t>(k % 4)]) << "block " << k;
        EXPECT_FLOAT_EQ(m->transform()->position().z, rowStart + 4.f * k);
        EXPECT_FALSE(m->isOn);
    }
    EXPECT_EQ(stage.nowScoreMultiplierInfos[0]->LabelText(), "x1");
    EXPECT_EQ(stage.nowScoreMultiplierInfos[119]->LabelText(), "x120");

    ScoreMultiplierInfo* first = stage.nowScoreMultiplierInfos[0].Get();
    first->SetBlockOn();
    auto* floor = first->ThisBlockBottomInfo()->bottom.Get();
    EXPECT_EQ(floor->materials.front(), materials[0]);
    // Swapping the material makes a repeated call visible: if the second SetBlockOn did its work
    // again, the floor would carry materials[2].
    first->blockMatOn = materials[2];
    first->SetBlockOn();
    EXPECT_EQ(floor->materials.front(), materials[0]) << "a second SetBlockOn changes nothing";
}

// The markers get a new parent but have to keep their world position: the one from block 3 still
// stands at 10 * 3 + 5 = 35.
TEST_F(StageAssemblyTest, SpawnersMoveUnderObstacleParentWhereTheyStood) {
    engine::Transform* obstacles = game.stage->stageEnv->Find("ObstacleParent");
    ASSERT_NE(obstacles, nullptr);
    ASSERT_EQ(obstacles->childCount(), 5);
    for (int i = 0; i < 5; ++i) {
        engine::Transform* marker = obstacles->GetChild(i);
        ASSERT_NE(marker->gameObject()->GetComponent<Spawner>(), nullptr);
        // Each block holds one adder halfway along it.
        EXPECT_FLOAT_EQ(marker->position().z, 10.f * i + 5.f);
        auto* item = marker->GetChild(0)->gameObject()->GetComponent<ItemInfo>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->gameObject()->layer(), gametest::kPlayerOnlyLayer) << "initialized for play";
    }
}

TEST_F(StageAssemblyTest, InitializeClearsThePreviousStage) {
    EXPECT_FALSE(game.pc->nowPlayerInfo) << "the player comes the frame after the blocks";
    world.RunFrames(2);
    // Held as references rather than raw pointers, so that after the rebuild they can be asked
    // whether their objects still exist.
    engine::Ref<BlockBottomInfo> oldEnd = game.stage->nowEndBlockBottomInfo;
    engine::Ref<PlayerInfo> oldPlayer = game.pc->nowPlayerInfo;
    ASSERT_TRUE(oldPlayer);
    game.gm->MakeScene(SceneName::Initialize);
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));
    EXPECT_FALSE(oldEnd) << "the old stage is gone";
    EXPECT_FALSE(oldPlayer);
    EXPECT_TRUE(game.stage->nowEndBlockBottomInfo);
    world.RunFrames(2);
    // The count catches leftovers that no reference follows: an old player or holder still hanging
    // here would make it five or more.
    EXPECT_EQ(game.stage->stageEnv->childCount(), 4) << "three holders and the new player";
}

}  // namespace
