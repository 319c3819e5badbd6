// The end of a stage in the game scene: the town in the built stage, the run-out, the gate
// breach, the drive down the multiplier row with its houses, the camera's scripted move, and
// what reaches LevelClear; with broken content too.
#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/testing/World.h"
#include "game/flow/StageReport.h"
#include "tests/support/game/GameTestScene.h"

using engine::testing::World;
using engine::vec3;
using gametest::GameTestScene;

namespace {

// One fixed step per frame, so a routine on the physics clock can be followed step by step.
constexpr float kStep = 0.02f;

struct FinaleTest : ::testing::Test {
    World world;
    std::unique_ptr<GameTestScene> game;

    void Build(GameTestScene::Options options = {}) {
        game = std::make_unique<GameTestScene>(world, options);
        game->AddDestoryTownCameraPlans({0.f, 6.f, -7.f}, engine::Euler(30.f, 0.f, 0.f));
        game->Start();
        ASSERT_TRUE(game->RunUntilScene(SceneName::Main, 3.f));
    }
    // Runs the stage to the scene `name`, with the score `score` brought to the end block.
    void PlayTo(SceneName name, int score) {
        world.RunFor(0.6f);
        game->Tap();
        ASSERT_TRUE(game->RunUntilScene(SceneName::WhenEndBottom, 20.f));
        game->player()->nowPlayerScore = score;
        ASSERT_TRUE(world.RunUntil([&] { return game->gm->SceneEquals(name); }, 20.f, kStep));
    }
    std::vector<ScoreMultiplierInfo*> Row() const {
        std::vector<ScoreMultiplierInfo*> row;
        for (const auto& block : game->stage->nowScoreMultiplierInfos) row.push_back(block.Get());
        return row;
    }
};

TEST(GoalBlock, TheScoreAimsAtABlockGiveOrTakeFiveWithinTheRow) {
    World world;
    struct Case {
        int score, unit, blocks;
        int lowest, highest;
    };
    const Case cases[] = {
        {0, 10, 120, 25, 34},     // base 30
        {25, 10, 120, 40, 49},    // r = 0.5: base 45
        {50, 10, 120, 55, 64},    // r = 1
        {1000, 10, 120, 55, 64},  // r clamps to 1
        {-7, 10, 120, 25, 34},    // r clamps to 0
        {1000, 10, 58, 55, 57},   // past the last block: the last block
        {0, 10, 20, 19, 19},      // a short row: always its last block
    };
    for (const Case& c : cases) {
        int seenLow = 1000, seenHigh = -1;
        for (int draw = 0; draw < 400; ++draw) {
            const int index = PlayerInfo::GoalMultiplierIndex(c.score, c.unit, c.blocks);
            seenLow = std::min(seenLow, index);
            seenHigh = std::max(seenHigh, index);
        }
        EXPECT_EQ(seenLow, c.lowest) << "score " << c.score << ", " << c.blocks << " blocks";
        EXPECT_EQ(seenHigh, c.highest) << "score " << c.score << ", " << c.blocks << " blocks";
    }
}

TEST_F(FinaleTest, TheTownStandsAtTheEndBlockWithItsGateCollected) {
    Build();
    TownMaker* town = game->stage->nowTownMaker.Get();
    ASSERT_NE(town, nullptr);
    BlockBottomInfo* end = game->stage->nowEndBlockBottomInfo.Get();
    EXPECT_EQ(town->transform()->position(), end->transform()->position());
    EXPECT_EQ(town->castleGateSphereInfos.size(), static_cast<size_t>(GameTestScene::kGatePieces));
    EXPECT_EQ(town->notImportantEnvs.Get(), game->stage->notImportantEnvs.Get());
    EXPECT_FALSE(town->isCastleGateBroken);
    EXPECT_TRUE(town->transform()->IsChildOf(game->stage->stageEnv.Get())) << "torn down with the stage";
}

TEST_F(FinaleTest, TheRunOutStopsTenUnitsBeforeTheEndBlocksCentre) {
    Build();
    world.RunFor(0.6f);
    game->Tap();
    ASSERT_TRUE(game->RunUntilScene(SceneName::WhenEndBottom, 20.f));
    PlayerInfo* player = game->player();
    const float height = player->transform()->position().y;
    world.RunFor(1.1f, kStep);
    const vec3 top = game->stage->nowEndBlockBottomInfo->CenterTop();
    const vec3 p = player->transform()->position();
    EXPECT_NEAR(p.x, top.x, 1e-4f);
    EXPECT_NEAR(p.z, top.z - 10.f, 1e-4f);
    EXPECT_FLOAT_EQ(p.y, height);
    EXPECT_TRUE(player->isPlayerMoveManual);
    EXPECT_EQ(player->nowPlayerStatus()->statusName, PlayerStatusName::Idle);
}

TEST_F(FinaleTest, TheChargeBreaksTheGateAndHousesStandOnTheFirstTwentyBlocks) {
    Build();
    PlayTo(SceneName::DestoryTown, 10);
    TownMaker* town = game->stage->nowTownMaker.Get();
    const std::vector<ScoreMultiplierInfo*> row = Row();
    for (int k = 0; k < 120; ++k)
        EXPECT_EQ(static_cast<bool>(row[static_cast<size_t>(k)]->nowTownHouseInfo), k < 20) << "block " << k;
    EXPECT_FALSE(town->isCastleGateBroken) << "not before the animal passed it";

    const float gateZ = town->castleGateParent->position().z;
    ASSERT_TRUE(world.RunUntil([&] { return town->isCastleGateBroken; }, 3.f, kStep));
    EXPECT_GT(game->player()->transform()->position().z, gateZ);
    EXPECT_LT(game->player()->transform()->position().z, gateZ + 1.f) << "as soon as it passed";
    EXPECT_FALSE(town->castleGateParent->gameObject()->activeSelf());
    int flying = 0;
    for (engine::Transform* piece : game->stage->notImportantEnvs->children())
        if (piece->gameObject()->GetComponent<engine::Rigidbody>()) ++flying;
    EXPECT_GT(flying, 0);

    // The charge ends at the far end of the after-end block, facing forward.
    const float farEnd = game->stage->nowAfterEndBottomPrefab->MeshMax().z;
    ASSERT_TRUE(world.RunUntil([&] { return game->player()->transform()->position().z >= farEnd - 1e-3f; }, 3.f, kStep));
    EXPECT_NEAR(engine::Angle(game->player()->transform()->localRotation(), engine::kIdentity), 0.f, 1e-3f);
}

TEST_F(FinaleTest, EveryBlockUpToTheGoalLightsOnceAndItsHouseRollsTwentyAhead) {
    Build();
    PlayTo(SceneName::DestoryTown, 25);
    const std::vector<ScoreMultiplierInfo*> row = Row();
    std::set<TownHouseInfo*> pool;
    for (int k = 0; k < 20; ++k) pool.insert(row[static_cast<size_t>(k)]->nowTownHouseInfo.Get());
    ASSERT_EQ(pool.size(), 20u);

    // Follow the drive step by step: each block lights when the animal reaches it, in order, and
    // holds a house at that moment.
    int lit = 0;
    std::vector<int> missingHouse;
    ASSERT_TRUE(world.RunUntil(
        [&] {
            while (lit < 120 && row[static_cast<size_t>(lit)]->isOn) {
                if (!row[static_cast<size_t>(lit)]->nowTownHouseInfo) missingHouse.push_back(lit);
                ++lit;
            }
            return game->gm->SceneEquals(SceneName::LevelClear);
        },
        15.f, kStep));
    ScoreMultiplierInfo* goal = game->player()->resultScoreMultiplierInfo.Get();
    ASSERT_NE(goal, nullptr);
    // 25 points with the unit 10: block 40..49.
    EXPECT_GE(goal->thisIndex, 40);
    EXPECT_LE(goal->thisIndex, 49);
    EXPECT_EQ(lit, goal->thisIndex + 1) << "every block to the goal, none beyond";
    for (int k = goal->thisIndex + 1; k < 120; ++k) EXPECT_FALSE(row[static_cast<size_t>(k)]->isOn) << k;
    EXPECT_TRUE(missingHouse.empty()) << "first block reached without a house: " << missingHouse.front();
    // The twenty houses served the whole way; the ones that exploded last stand 20 blocks on.
    for (int k = goal->thisIndex + 1; k <= std::min(goal->thisIndex + 20, 119); ++k) {
        TownHouseInfo* house = row[static_cast<size_t>(k)]->nowTownHouseInfo.Get();
        ASSERT_NE(house, nullptr) << "block " << k;
        EXPECT_TRUE(pool.count(house)) << "a recycled house, not a new one";
        EXPECT_NEAR(house->transform()->position().z, row[static_cast<size_t>(k)]->ThisBlockBottomInfo()->MeshMax().z, 1e-3f);
    }
    EXPECT_EQ(game->player()->nowPlayerScore, 0);
    EXPECT_EQ(game->player()->finalDiamondAmount, goal->thisIndex + 1) << "the goal block's coefficient";
}

TEST_F(FinaleTest, TheScoreCountsDownAndTheCameraGlidesToTheGoalsFraming) {
    Build();
    PlayTo(SceneName::DestoryTown, 7);
    PlayerInfo* player = game->player();
    // Wait out the gate breach (0.5 s turn, 1.5 s charge); the drive starts in that step.
    ASSERT_TRUE(world.RunUntil([&] { return static_cast<bool>(player->resultScoreMultiplierInfo); }, 3.f, kStep));
    EXPECT_TRUE(game->gm->isCameraManualControl);
    // The drive's first step ran with the start: after 149 more, 3 s have passed.
    world.RunFrames(149, kStep);
    EXPECT_EQ(player->nowPlayerScore, 3) << "7 x 0.5 = 3.5, truncated";
    EXPECT_EQ(game->ui->playerScoreText->text(), "4") << "the label shows one more";

    ScoreMultiplierInfo* goal = player->resultScoreMultiplierInfo.Get();
    ASSERT_TRUE(world.RunUntil([&] { return goal->isOn; }, 4.f, kStep));
    // The last step of the drive: the camera stands on camera plan 1 of DestoryTown, over the goal.
    const vec3 goalGround = goal->transform()->position();
    const vec3 expected = vec3{0.f, 6.f, -7.f} + vec3{goalGround.x, 0.f, goalGround.z};
    const vec3 camera = game->camera->transform()->position();
    EXPECT_NEAR(camera.y, expected.y, 1e-3f);
    EXPECT_NEAR(camera.z, expected.z, 1e-3f);
    EXPECT_NEAR(engine::Angle(game->camera->transform()->localRotation(), engine::Euler(30.f, 0.f, 0.f)), 0.f, 0.1f);
    EXPECT_FALSE(game->gm->isCameraManualControl) << "given back when the drive ends";
    EXPECT_EQ(game->gm->GetScenePlan(SceneName::DestoryTown)->nowCameraIndex, 2);
    EXPECT_EQ(player->nowPlayerScore, 0);
    EXPECT_EQ(game->ui->playerScoreText->text(), "0");
    // Three seconds of rest on the goal block, then LevelClear.
    const double restStart = engine::Time::State().time;
    ASSERT_TRUE(world.RunUntil([&] { return game->gm->SceneEquals(SceneName::LevelClear); }, 4.f, kStep));
    EXPECT_NEAR(engine::Time::State().time - restStart, 3.f, 0.05f);
}

TEST_F(FinaleTest, TheStageLinesDiamondsFollowTheScoreThatReachedTheRow) {
    // Stages played through with adders on the track (6 points a stage), claimed each time; the
    // reported reward is the goal block the score brought out of the fight aims at.
    GameTestScene::Options options;
    options.addersPerBlock = 3;
    Build(options);
    std::vector<StageResult> lines;
    auto* report = game->Object("StageReport")->AddComponent<StageReport>();
    report->onStageFinished = [&](const StageResult& r) { lines.push_back(r); };
    std::vector<int> rowScores;
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        if (stage > 0) ASSERT_TRUE(game->RunUntilScene(SceneName::Main, 5.f));
        world.RunFor(0.6f);
        game->Tap();
        ASSERT_TRUE(game->RunUntilScene(SceneName::DestoryTown, 20.f));
        rowScores.push_back(game->player()->nowPlayerScore);
        ASSERT_TRUE(game->RunUntilScene(SceneName::LevelClear, 20.f));
        world.RunFrames(2);
        game->Click(game->claimButton);
        ASSERT_TRUE(game->RunUntilScene(SceneName::RewardScreen, 3.f));
        world.RunFor(2.1f);
        game->Click(game->ui->nowAfterRewardScreen->continueBtn.Get());
    }
    // The report joined after the first stage had begun: it reports the two after it.
    ASSERT_EQ(lines.size(), 2u);
    for (const StageResult& line : lines) {
        ASSERT_GE(line.stage, 1);
        ASSERT_LE(line.stage, 2);
        const int score = rowScores[static_cast<size_t>(line.stage)];
        const int base = PlayerInfo::GoalMultiplierBase(score, game->pc->standardScoreUnit);
        // Block base - 5 .. base + 4, worth its index + 1.
        EXPECT_GE(line.diamondsWon, base - 4) << "stage " << line.stage << ", score " << score;
        EXPECT_LE(line.diamondsWon, base + 5) << "stage " << line.stage << ", score " << score;
        EXPECT_TRUE(line.cleared);
    }
}

TEST(Fight, TheCrowdDrainsTheScoreUntilTapsBeatIt) {
    struct Case {
        const char* what;
        int crowd, score;
        float tapEvery;  // seconds between taps; 0: no taps
        SceneName next;
    };
    const Case cases[] = {
        // 3 points a hit (6 x 0.5): 17, 14, 11, 8, 5, 2, -1 and the animal is gone.
        {"six enemies, no taps", 6, 20, 0.f, SceneName::LevelFail},
        // Two taps beat each 5-point enemy; taps closer than 0.2 s leave the hit timer no time.
        {"three enemies, quick taps", 3, 2, 0.18f, SceneName::DestoryTown},
        // A tap every 0.6 s: a point a hit (two alive) every 0.2 s in between outruns it.
        {"two enemies, slow taps", 2, 4, 0.6f, SceneName::LevelFail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World world;
        GameTestScene::Options options;
        options.crowd = c.crowd;
        GameTestScene game(world, options);
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
        TownMaker* town = game.stage->nowTownMaker.Get();
        ASSERT_EQ(town->enemyHumanInfos.size(), static_cast<size_t>(c.crowd));
        world.RunFor(0.6f);
        game.Tap();
        ASSERT_TRUE(game.RunUntilScene(SceneName::WhenEndBottom, 20.f));
        game.player()->nowPlayerScore = c.score;
        std::vector<int> scores;
        float sinceTap = 0.f;
        const bool reached = world.RunUntil(
            [&] {
                if (scores.empty() || scores.back() != game.player()->nowPlayerScore)
                    scores.push_back(game.player()->nowPlayerScore);
                sinceTap += 1.f / 60.f;
                if (c.tapEvery > 0.f && sinceTap >= c.tapEvery) {
                    sinceTap = 0.f;
                    world.Tap({270.f, 400.f});
                }
                return !game.gm->SceneEquals(SceneName::WhenEndBottom);
            },
            30.f);
        ASSERT_TRUE(reached);
        std::string trail;
        for (int v : scores) trail += std::to_string(v) + " ";
        SCOPED_TRACE("scores: " + trail);
        EXPECT_TRUE(game.gm->SceneEquals(c.next) || (c.next == SceneName::LevelFail && game.gm->SceneEquals(SceneName::WhenEndBottom)));
        if (c.next == SceneName::LevelFail) {
            ASSERT_TRUE(game.RunUntilScene(SceneName::LevelFail, 2.f));
            EXPECT_LE(game.player()->nowPlayerScore, 0);
        } else {
            EXPECT_GT(game.player()->nowPlayerScore, 0);
            for (const auto& enemy : town->enemyHumanInfos) EXPECT_FALSE(enemy->gameObject()->activeSelf()) << "beaten";
        }
        if (c.crowd == 6) EXPECT_EQ(scores, (std::vector<int>{20, 17, 14, 11, 8, 5, 2, -1}));
    }
}

TEST_F(FinaleTest, BrokenTownContentIsNamedAndTheStageStillEnds) {
    struct Case {
        const char* what;
        std::function<void(GameTestScene&)> spoil;
        const char* error;  // a text of the error line
    };
    const Case cases[] = {
        {"a town without a gate",
         [](GameTestScene& g) {
             g.stage->townMakerPrefab = gametest::MakeTemplate<TownMaker>("GatelessTown", [](engine::GameObject& r) {
                 r.AddComponent<TownMaker>();
             });
         },
         "has no castleGateParent"},
        {"no house templates", [](GameTestScene& g) { g.stage->townHouseInfos.clear(); }, "townHouseInfos is empty"},
        {"a house template without a house",
         [](GameTestScene& g) {
             g.stage->townHouseInfos = {gametest::MakeTemplate<TownHouseInfo>("Shed", [](engine::GameObject&) {})};
         },
         "is not a template with a TownHouseInfo"},
        {"no lit materials", [](GameTestScene& g) { g.stage->scoreMultiplierMats.clear(); }, "scoreMultiplierMats is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        GameTestScene g(w);
        c.spoil(g);
        g.Start();
        ASSERT_TRUE(g.RunUntilScene(SceneName::Main, 3.f));
        EXPECT_TRUE(w.logs().Contains(c.error, engine::LogLevel::Error));
        w.RunFor(0.6f);
        g.Tap();
        ASSERT_TRUE(g.RunUntilScene(SceneName::WhenEndBottom, 20.f));
        g.player()->nowPlayerScore = 10;
        ASSERT_TRUE(g.RunUntilScene(SceneName::LevelClear, 20.f)) << "the stage still ends";
        ScoreMultiplierInfo* goal = g.player()->resultScoreMultiplierInfo.Get();
        ASSERT_NE(goal, nullptr);
        EXPECT_EQ(g.player()->finalDiamondAmount, goal->thisIndex + 1);
        engine::Material* lit = goal->ThisBlockBottomInfo()->bottom->material();
        ASSERT_NE(lit, nullptr) << "a lit block always has a material";
    }
}

}  // namespace
