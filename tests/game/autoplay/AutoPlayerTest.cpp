#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/testing/World.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"
#include "tests/support/game/GameTestScene.h"

using engine::GameObject;
using engine::testing::World;

namespace {

struct AutoPlayerTest : ::testing::Test {
    World world;
    PlayerInfo* player = nullptr;

    void SetUp() override {
        auto* pc = world.scene().CreateGameObject("PlayerController")->AddComponent<PlayerController>();
        pc->playerMaxX = 2.6f;
        GameObject* p = world.scene().CreateGameObject("Player");
        p->AddComponent<engine::BoxCollider>()->size = {1.2f, 1.4f, 1.6f};
        player = p->AddComponent<PlayerInfo>();
        player->playerController = pc;
    }

    GameObject* Thing(const char* name, float x, float z, float width) {
        GameObject* o = world.scene().CreateGameObject(name);
        o->transform()->SetPosition({x, 0.f, z});
        o->AddComponent<engine::BoxCollider>()->size = {width, 2.f, 1.f};
        return o;
    }
    void Item(ItemTypeName type, float x, float z) {
        Thing("Item", x, z, 1.4f)->AddComponent<ItemInfo>()->thisItemTypeName = type;
    }
    void Cone(float x, float z) { Thing("Cone", x, z, 1.2f)->AddComponent<ObstacleInfo>(); }
    void Gate(MathGateTypeName type, float coeff, float x, float z) {
        auto* gate = Thing("Gate", x, z, 2.4f)->AddComponent<MathGateInfo>();
        gate->gateTypeName = type;
        gate->coeffNumber = coeff;
    }
    float Choose() { return AutoPlayer::ChooseTargetX(*player, 9.f); }
};

TEST_F(AutoPlayerTest, GoesAroundAConeForTheAdderBesideIt) {
    Cone(0.f, 6.f);
    Item(ItemTypeName::ScoreAdder, 2.f, 6.f);
    const float x = Choose();
    EXPECT_GE(x, 1.5f) << "the adder's side, clear of the cone";
}

TEST_F(AutoPlayerTest, TakesTheBetterGateForTheScoreItHas) {
    // Side by side with a gap wider than the animal: it passes one gate or none.
    Gate(MathGateTypeName::Multiply, 3.f, -2.f, 6.f);
    Gate(MathGateTypeName::Add, 2.f, 2.f, 6.f);
    player->nowPlayerScore = 5;  // x3 gives 15, +2 gives 7
    EXPECT_LT(Choose(), -0.5f);
    player->nowPlayerScore = 0;  // x3 gives 0, +2 gives 2
    EXPECT_GT(Choose(), 0.5f);
}

TEST_F(AutoPlayerTest, DoesNotCrossAHazardThatIsTooCloseToPass) {
    player->transform()->SetPosition({-2.f, 0.f, 0.f});
    player->playerTargetX = -2.f;
    Cone(0.f, 2.f);                                // right in the way of a move to the right
    Item(ItemTypeName::ScoreAdder, 2.f, 2.5f);
    EXPECT_LT(Choose(), -1.f) << "stays left of the cone";
}

TEST_F(AutoPlayerTest, AvoidsASubtractorAndKeepsItsLineWithNothingAhead) {
    EXPECT_FLOAT_EQ(Choose(), player->playerTargetX);
    Item(ItemTypeName::ScoreSubtractor, 0.f, 6.f);
    EXPECT_GT(std::abs(Choose()), 1.f);
}

TEST_F(AutoPlayerTest, OnceOneGateOfAPairIsPassedTheOtherIsOutOfPlay) {
    // Level with the pair, just through the left gate: the right one must not pull it across.
    GameObject* pair = world.scene().CreateGameObject("Gates");
    pair->transform()->SetPosition({0.f, 0.f, 1.f});
    auto gateAt = [&](float x, float coeff) {
        GameObject* g = world.scene().CreateGameObject("Gate", pair);
        g->transform()->SetLocalPosition({x, 0.f, 0.f});
        g->AddComponent<engine::BoxCollider>()->size = {2.4f, 3.f, 0.6f};
        auto* gate = g->AddComponent<MathGateInfo>();
        gate->coeffNumber = coeff;
        return gate;
    };
    MathGateInfo* left = gateAt(-2.f, 1.f);
    gateAt(2.f, 9.f);
    player->transform()->SetPosition({-2.f, 0.f, 0.f});
    player->playerTargetX = -2.f;
    EXPECT_GT(Choose(), 0.4f) << "before the pair, +9 is the better gate";
    left->isDestroyed = true;
    EXPECT_LT(Choose(), -1.f) << "through the left gate: the right one is spent";
}

TEST_F(AutoPlayerTest, KeepsOutOfTheLaneOfAChargingEnemy) {
    // The enemy runs at the animal: they meet well before its z, so its lane is closed now.
    GameObject* e = Thing("Enemy", 2.f, 14.f, 0.9f);
    auto* enemy = e->AddComponent<EnemyHumanInfo>();
    enemy->usePlayerDetecting = true;
    enemy->enemySpeed = 10.f;
    player->nowSpeed = 10.f;
    Item(ItemTypeName::ScoreAdder, 2.f, 4.f);
    Item(ItemTypeName::ScoreAdder, -2.f, 5.f);
    EXPECT_LT(Choose(), 0.f);
}

// The animal's width is what its body's colliders give, whatever came and went below it since
// the last plan: a wide part added below it, then moved away again.
TEST_F(AutoPlayerTest, PlansWithTheAnimalsWidthAsItsBodyChanges) {
    player->GetComponent<engine::BoxCollider>()->size.x = 0.2f;
    Cone(1.f, 6.f);
    Item(ItemTypeName::ScoreAdder, 0.f, 6.f);
    const float narrow = Choose();
    EXPECT_NEAR(narrow, 0.f, 0.3f) << "slim enough to take the adder beside the cone";

    GameObject* part = world.scene().CreateGameObject("WidePart", player->gameObject());
    part->AddComponent<engine::BoxCollider>()->size = {2.f, 1.f, 1.f};
    EXPECT_LT(Choose(), -0.5f) << "too wide for the adder now: it keeps clear of the cone";

    part->transform()->SetParent(nullptr, true);
    EXPECT_FLOAT_EQ(Choose(), narrow) << "the part no longer belongs to the animal";
    part->transform()->SetParent(player->transform(), true);
    part->SetActive(false);
    EXPECT_FLOAT_EQ(Choose(), narrow) << "an inactive part does not count";
}

// A track object's width is likewise what its colliders give at the time of the plan, though
// what was found below it is kept from one plan to the next.
TEST_F(AutoPlayerTest, PlansWithATrackObjectsWidthAsItChanges) {
    player->GetComponent<engine::BoxCollider>()->size.x = 0.2f;
    GameObject* cone = Thing("Cone", 1.f, 6.f, 0.4f);
    cone->AddComponent<ObstacleInfo>();
    Item(ItemTypeName::ScoreAdder, 0.f, 6.f);
    const float narrow = Choose();
    EXPECT_NEAR(narrow, 0.f, 0.3f) << "the cone is slim: the adder beside it is taken";

    GameObject* part = world.scene().CreateGameObject("WidePart", cone);
    part->AddComponent<engine::BoxCollider>()->size = {3.f, 1.f, 1.f};
    EXPECT_LT(Choose(), -0.5f) << "a wide part below the cone now covers the adder";
    part->transform()->SetParent(nullptr, true);
    EXPECT_FLOAT_EQ(Choose(), narrow) << "the part no longer belongs to the cone";
    part->transform()->SetParent(cone->transform(), true);
    EXPECT_LT(Choose(), -0.5f) << "put back below it";
    part->SetActive(false);
    EXPECT_FLOAT_EQ(Choose(), narrow) << "an inactive part does not count";
    part->SetActive(true);
    world.scene().DestroyImmediate(part->GetComponent<engine::BoxCollider>());
    EXPECT_FLOAT_EQ(Choose(), narrow) << "its collider is gone";
}

TEST(AutoPlayerSkill, BlundersComeInProportionAndTheSameWayEveryTime) {
    struct Case {
        float skill;
        float lo, hi;  // share of stretches that blunder
    };
    for (const Case& c : {Case{1.f, 0.f, 0.f}, Case{0.7f, 0.2f, 0.4f}, Case{0.3f, 0.6f, 0.8f}, Case{0.f, 1.f, 1.f}}) {
        int blunders = 0, n = 0;
        for (float z = -10.f; z < 1200.f; z += 6.f, ++n) {
            const bool b = AutoPlayer::IsBlunderRow(z, c.skill, 7u);
            EXPECT_EQ(b, AutoPlayer::IsBlunderRow(z, c.skill, 7u));
            blunders += b ? 1 : 0;
        }
        const float share = static_cast<float>(blunders) / static_cast<float>(n);
        EXPECT_GE(share, c.lo) << "skill " << c.skill;
        EXPECT_LE(share, c.hi) << "skill " << c.skill;
    }
}

TEST_F(AutoPlayerTest, ABlunderTakesTheWorseGate) {
    Gate(MathGateTypeName::Multiply, 3.f, -2.f, 6.f);
    Gate(MathGateTypeName::Divide, 2.f, 2.f, 6.f);
    player->nowPlayerScore = 6;
    EXPECT_LT(AutoPlayer::ChooseTargetX(*player, 9.f, 1.f, 3u), -0.5f);
    // Find a seed whose stretch blunders at skill 0.5, and one that does not.
    uint32_t blunder = 0, clean = 0;
    for (uint32_t seed = 1; seed < 64 && (!blunder || !clean); ++seed)
        (AutoPlayer::IsBlunderRow(0.f, 0.5f, seed) ? blunder : clean) = seed;
    ASSERT_TRUE(blunder && clean);
    EXPECT_GT(AutoPlayer::ChooseTargetX(*player, 9.f, 0.5f, blunder), 0.5f);
    EXPECT_LT(AutoPlayer::ChooseTargetX(*player, 9.f, 0.5f, clean), -0.5f);
}

}  // namespace

namespace {

// In the game scene: the built-in player taps through the fight at its rhythm, no faster than a
// blow (taps during one are lost) and steadily enough to matter.
TEST(AutoPlayerFight, TapsSteadilyWhileTheFightRuns) {
    World world;
    gametest::GameTestScene game(world);
    game.Object("AutoPlayer")->AddComponent<AutoPlayer>();
    game.Start();
    ASSERT_TRUE(game.RunUntilScene(SceneName::WhenEndBottom, 30.f));
    std::vector<double> taps;
    world.RunUntil(
        [&] {
            if (engine::Input::GetMouseButtonDown(0)) taps.push_back(engine::Time::State().time);
            return !game.gm->SceneEquals(SceneName::WhenEndBottom);
        },
        10.f);
    ASSERT_GE(taps.size(), 5u) << "about five taps a second over the fight";
    for (size_t i = 1; i < taps.size(); ++i) EXPECT_GE(taps[i] - taps[i - 1], 0.15 - 1e-6) << "tap " << i;
}

}  // namespace

// ---- the reward screen -------------------------------------------------------------------------

namespace {

// A full gauge offers the unlock; the built-in player presses it through the screen (after a
// look at the new animal), and the rewarded video it asks for unlocks the animal.
TEST(AutoPlayerRewardScreen, PressesUnlockWhenTheGaugeIsFull) {
    World world;
    gametest::GameTestScene::Options options;
    options.addersPerBlock = 3;
    gametest::GameTestScene game(world, options);
    AnimalPlan tiger;
    tiger.animalTypeName = AnimalTypeName::Tiger;
    game.pc->animalPlans.push_back(tiger);
    auto* autoPlayer = game.Object("AutoPlayer")->AddComponent<AutoPlayer>();
    game.Start();
    game.pc->SetAnimalPlan_RecentRVtarget(AnimalTypeName::Tiger);
    game.data->SetRecentRVtargetAnimal_OwnPerone_Local(0.9f);
    // It plays the stage, claims the diamonds and meets the reward screen.
    ASSERT_TRUE(game.RunUntilScene(SceneName::RewardScreen, 60.f));
    engine::Ref<AfterRewardScreen> screen = game.ui->nowAfterRewardScreen;
    ASSERT_TRUE(world.RunUntil([&] { return !screen || screen->nowScreenPlan.screenName == AfterRewardScreen::ScreenName::AwaitRV; }, 3.f));
    ASSERT_TRUE(screen);
    const double offered = engine::Time::State().time;
    // The press ends the wait (the next state forgets the button, so the state shows it).
    ASSERT_TRUE(world.RunUntil([&] { return !screen || screen->nowScreenPlan.screenName == AfterRewardScreen::ScreenName::Finished; }, 3.f));
    ASSERT_TRUE(screen);
    EXPECT_GE(game.data->RecentRVtargetAnimal_OwnPerone_Local(), 1.f) << "unlock, not no thanks (which empties the gauge)";
    EXPECT_GE(engine::Time::State().time - offered, autoPlayer->rewardReadingTime - 0.05) << "it looks before it answers";
    ASSERT_TRUE(world.RunUntil([&] { return game.pc->GetAnimalPlan(AnimalTypeName::Tiger)->IsOwned(); }, 15.f))
        << "the video was watched and its reward granted";
}

}  // namespace
