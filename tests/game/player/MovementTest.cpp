/*
 * Checks how a player moves, slows down and loses score, on a scene built in code so that the
 * numbers can be worked out by hand. SetUp places the managers before the player, and the tests
 * then call PlayerInfo directly or run 0.02 s steps through the shared world. Floor and ShownBody
 * add the ground and the visible animal where a test needs them. The flow object stands in for the
 * game's scene logic: it answers which scene is current and records camera shakes. The first test
 * builds a separate World for each case instead of using the fixture.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/World.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerComponents.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageManager.h"
#include "game/util/LayerManager.h"
#include "game/util/SceneFlow.h"

using engine::GameObject;
using engine::vec3;
using engine::testing::World;

namespace {

// Each number is used twice: as a mask bit in LayerManager and as the layer of the object a test
// creates. If the two differ, the floor ray or the contact check no longer matches the object.
constexpr int kFloorLayer = 8;
constexpr int kPlayerOnlyLayer = 10;
// Seconds per frame. The eased and per-step expectations below hold for this step length, so
// changing it means recomputing them.
constexpr float kStep = 0.02f;

// The scene machine held in one scene; counts the shakes it is asked for.
struct TestSceneFlow : SceneFlow {
    ENGINE_COMPONENT(TestSceneFlow)
public:
    // Answers from a plain field, so a test changes scene by assigning `current`, with nothing to
    // load or wait for.
    bool SceneEquals(SceneName s) const override { return s == current; }
    void MakeScene(SceneName s) override { current = s; }
    // Counts every call but keeps just the latest arguments, so a test has to check the radius and
    // seconds before causing another shake.
    void CameraShake(float radius, float seconds) override {
        ++shakes;
        lastRadius = radius;
        lastSeconds = seconds;
    }
    // Tests start inside the run, because contacts with enemies are ignored in the other scene
    // tried here, Main.
    SceneName current = SceneName::InGame;
    int shakes = 0;
    float lastRadius = 0.f, lastSeconds = 0.f;
};

// A player (kinematic body, box collider, Idle / Running / Dead) over an optional floor whose
// top lies at `floorTop`, driven one physics step per frame.
struct MovementTest : ::testing::Test {
    World world;
    TestSceneFlow* flow = nullptr;
    StageManager* stage = nullptr;
    PlayerInfo* player = nullptr;

    void SetUp() override {
        RegisterPlayerComponents();
        auto* layers = world.scene().CreateGameObject("LayerManager")->AddComponent<LayerManager>();
        // These masks have to be filled before a step or contact that depends on them, since the
        // floor and the enemies are recognised by layer.
        layers->blockBottomLayerMask = LayerMask::FromLayer(kFloorLayer);
        layers->collidedWithPlayerOnly = LayerMask::FromLayer(kPlayerOnlyLayer);
        flow = world.scene().CreateGameObject("GameManager")->AddComponent<TestSceneFlow>();
        stage = world.scene().CreateGameObject("StageManager")->AddComponent<StageManager>();
        stage->notImportantEnvs = world.scene().CreateGameObject("NotImportantEnvs")->transform();
        world.scene().CreateGameObject("PlayerController")->AddComponent<PlayerController>();
        GameObject* p = world.scene().CreateGameObject("Player");
        auto* rb = p->AddComponent<engine::Rigidbody>();
        // With a kinematic body and no gravity, the physics engine does not pull the player down.
        // The height the tests measure comes from the player's own code.
        rb->isKinematic = true;
        rb->useGravity = false;
        p->AddComponent<engine::BoxCollider>()->size = {1.2f, 1.4f, 1.6f};
        player = p->AddComponent<PlayerInfo>();
        // The list is filled before MakePlayerStatus selects from it. The 10 in the Running entry
        // is the full speed that the slowdown tests compare with.
        player->playerStatuses = {{PlayerStatusName::Idle, false, false, true, 0.f, false},
                                  {PlayerStatusName::Running, false, false, true, 10.f, false},
                                  {PlayerStatusName::Dead, false, false, false, 0.f, false}};
        player->MakePlayerStatus(PlayerStatusName::Running);
    }

    // The box is 2 high and centred one unit below `top`, so its upper face lies exactly at `top`:
    // Floor(0) spans y from -2 to 0. It reaches 4 units to either side in x and 100 either way in
    // z.
    void Floor(float top) {
        GameObject* floor = world.scene().CreateGameObject("Floor");
        floor->SetLayer(kFloorLayer);
        floor->transform()->SetPosition({0.f, top - 1.f, 0.f});
        floor->AddComponent<engine::BoxCollider>()->size = {8.f, 2.f, 200.f};
    }
    // A shown body under the player (one grade with a body, shown).
    GameObject* ShownBody() {
        // The body is a child of the player, so it moves with the player while its local rotation
        // shows the turn of the head alone. The status must be in animalStatuses before
        // MakeAnimalStatus can show it.
        GameObject* body = world.scene().CreateGameObject("Body", player->gameObject());
        AnimalStatus status(AnimalGrade::LV1, AnimalTypeName::Worm);
        status.nowAnimalInfo = body->AddComponent<AnimalInfo>();
        player->animalStatuses = {status};
        player->MakeAnimalStatus(AnimalTypeName::Worm, true);
        return body;
    }
    void PhysicsSteps(int n) { world.RunFrames(n, kStep); }
};

// The target is the floor top plus 0.5, and one step covers 55 % of the distance. From 0 with a
// floor at 2 that is 2.5 * 0.55 = 1.375. Without a floor the target is taken from the player's own
// height, so a start at 1 aims for 1.5 and reaches 1.275.
TEST(Movement, TheBodyRidesHalfAUnitAboveTheFloorEasingTowardIt) {
    struct Case {
        const char* name;
        bool floor;
        float floorTop, startY, expectedAfterOneStep;
    };
    const Case cases[] = {
        {"a floor below: 55 % of the way to its top + 0.5", true, 2.f, 0.f, 0.f + (2.5f - 0.f) * 0.55f},
        {"a higher floor pulls the body up", true, 1.f, 3.f, 3.f + (1.5f - 3.f) * 0.55f},
        {"no floor: the player's own height + 0.5", false, 0.f, 1.f, 1.f + 0.5f * 0.55f},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the floor and player of the previous case out of the
        // ray's way.
        World w;
        RegisterPlayerComponents();
        auto* layers = w.scene().CreateGameObject("LayerManager")->AddComponent<LayerManager>();
        layers->blockBottomLayerMask = LayerMask::FromLayer(kFloorLayer);
        if (c.floor) {
            GameObject* floor = w.scene().CreateGameObject("Floor");
            floor->SetLayer(kFloorLayer);
            floor->transform()->SetPosition({0.f, c.floorTop - 1.f, 0.f});
            floor->AddComponent<engine::BoxCollider>()->size = {8.f, 2.f, 200.f};
        }
        GameObject* p = w.scene().CreateGameObject("Player");
        p->transform()->SetPosition({0.f, c.startY, 0.f});
        auto* rb = p->AddComponent<engine::Rigidbody>();
        rb->isKinematic = true;
        rb->useGravity = false;
        auto* info = p->AddComponent<PlayerInfo>();
        // Exactly one step, because the easing repeats: a second step would cover 55 % of what is
        // left and miss the expected value.
        w.Step(kStep);  // one physics step
        EXPECT_NEAR(info->transform()->position().y, c.expectedAfterOneStep, 1e-4f) << c.name;
    }
}

// The result is the point on the floor itself, without the half unit the body rides above it, so y
// is 0 although the player stands at 0.5. The second offset of 10 lies well outside the floor's
// half width of 4.
TEST_F(MovementTest, GetForwardBottomPointFindsTheFloorUnderAnOffsetAndFallsBackToTheBody) {
    Floor(0.f);
    player->transform()->SetPosition({0.f, 0.5f, 5.f});
    EXPECT_NEAR(player->GetForwardBottomPointOfPlayer(vec3{0.f}).y, 0.f, 1e-4f);
    // Past the side of the floor the ray finds nothing: the body's own position, without the offset.
    const vec3 off = player->GetForwardBottomPointOfPlayer({10.f, 0.f, 0.f});
    EXPECT_EQ(off, vec3(0.f, 0.5f, 5.f));
}

// The turn is derived from the distance really moved in the step, not from the target. A move of
// 0.3 gives an angle argument of 30, and the head goes 0.165 of the way there from its unturned
// pose.
TEST_F(MovementTest, TheHeadTurnsIntoOneStepOfSidewaysMovement) {
    Floor(0.f);
    GameObject* body = ShownBody();
    player->playerTargetX = 1.f;
    PhysicsSteps(1);
    const float d = player->transform()->position().x;  // 0.3 this step
    ASSERT_NEAR(d, 0.3f, 1e-4f);
    const engine::quat expected = engine::Nlerp(engine::quat(1.f, 0.f, 0.f, 0.f), engine::AngleAxis(100.f * d, engine::kUp), 0.165f);
    const engine::quat got = body->transform()->localRotation();
    // A quaternion and its negation describe the same rotation, so the absolute dot product is
    // compared with 1 instead of comparing components.
    EXPECT_NEAR(std::abs(glm::dot(got, expected)), 1.f, 1e-5f);
    // The expected value above is built with the engine's own functions, so the direction of the
    // turn is checked separately in world space.
    const vec3 forward = body->transform()->forward();
    EXPECT_GT(forward.x, 0.f) << "moving toward +x turns the head toward +x";
}

// The test never selects the Dead status; hiding the worm is what it changes. Comparing the whole
// position also covers height, since a living player would rise from 0 toward 0.5 over this floor.
TEST_F(MovementTest, ADeadPlayerWithBodiesStaysWhereItFell) {
    Floor(0.f);
    ShownBody();
    player->MakeAnimalStatus(AnimalTypeName::Worm, false);  // what death does to the bodies
    const vec3 before = player->transform()->position();
    player->playerTargetX = 2.f;
    PhysicsSteps(5);
    EXPECT_EQ(player->transform()->position(), before);
}

// The arguments are 0.5 s at 66 % speed and then 0.2 s of recovery. The second hit comes 0.3 s
// after the first and must start both periods again, so full speed returns about 0.7 s after it.
TEST_F(MovementTest, ASecondHitRestartsTheSlowdownAndTheCameraShakesEachTime) {
    const float full = 10.f;
    player->SpeedReduceAndRestore(0.5f, 0.2f);
    EXPECT_FLOAT_EQ(player->nowSpeed, full * 0.66f);
    EXPECT_EQ(flow->shakes, 1);
    EXPECT_FLOAT_EQ(flow->lastRadius, 0.17f);
    EXPECT_FLOAT_EQ(flow->lastSeconds, 0.25f);
    world.RunFor(0.3f, kStep);
    player->SpeedReduceAndRestore(0.5f, 0.2f);
    EXPECT_EQ(flow->shakes, 2);
    world.RunFor(0.46f, kStep);
    // This is 0.76 s after the first hit, when its own slowdown would already have ended. The
    // speed can be low here only because the second hit restarted the timing.
    EXPECT_FLOAT_EQ(player->nowSpeed, full * 0.66f) << "0.5 s after the second hit it is still slow";
    world.RunFor(0.14f, kStep);
    // At 0.6 s after the second hit the recovery is halfway through, so the speed lies strictly
    // between 6.6 and 10.
    EXPECT_GT(player->nowSpeed, full * 0.66f);
    EXPECT_LT(player->nowSpeed, full);
    world.RunFor(0.2f, kStep);
    EXPECT_FLOAT_EQ(player->nowSpeed, full);
}

// Going from 10 to 12 leaves the speed alone, while going from 12 to 7 cuts it to 10 * 0.66 = 6.6.
// Both are read straight after the call, so the cut may not wait for a frame.
TEST_F(MovementTest, ALossSlowsTheAnimalAndAGainDoesNot) {
    player->nowPlayerScore = 10;
    player->MakeScore(12, false);
    EXPECT_FLOAT_EQ(player->nowSpeed, 10.f);
    player->MakeScore(7, false);
    EXPECT_FLOAT_EQ(player->nowSpeed, 6.6f);
}

TEST_F(MovementTest, AnEnemyCostsItsHitPointsOnceAndOnlyInTheRun) {
    GameObject* e = world.scene().CreateGameObject("Enemy");
    e->SetLayer(kPlayerOnlyLayer);
    auto* col = e->AddComponent<engine::BoxCollider>();
    auto* enemy = e->AddComponent<EnemyHumanInfo>();
    enemy->enemyHP = 3;
    player->nowPlayerScore = 10;
    // The contact is reported by hand, so the result does not depend on boxes overlapping in a
    // physics step. Three hit points come off a score of 10.
    player->OnTriggerEnter(*col);
    EXPECT_EQ(player->nowPlayerScore, 7);
    EXPECT_TRUE(enemy->isDestroyed);
    EXPECT_FALSE(col->enabled());
    player->OnTriggerEnter(*col);
    EXPECT_EQ(player->nowPlayerScore, 7) << "a spent enemy counts once";

    flow->current = SceneName::Main;
    // A second enemy is needed: the first is already spent and would leave the score unchanged in
    // the InGame scene too.
    GameObject* again = world.scene().CreateGameObject("Enemy");
    again->SetLayer(kPlayerOnlyLayer);
    auto* col2 = again->AddComponent<engine::BoxCollider>();
    again->AddComponent<EnemyHumanInfo>();
    player->OnTriggerEnter(*col2);
    EXPECT_EQ(player->nowPlayerScore, 7) << "only the InGame scene counts contacts";
}

}  // namespace
