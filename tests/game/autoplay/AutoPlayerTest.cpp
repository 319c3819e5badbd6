#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/testing/World.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/track/ItemInfo.h"
#include "game/track/MathGateInfo.h"
#include "game/track/ObstacleInfo.h"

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

}  // namespace
