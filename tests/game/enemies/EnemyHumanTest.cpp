/*
 * Runs enemies in a small world against a controllable player and checks when they charge, when
 * they count as passed or hit, and how they walk up and lunge. The fixture registers the
 * components, then makes the target and the player. A test adds enemies, sets the running flag or
 * moves the player, lets time pass, and reads positions, flags and routine handles. The running
 * flag and the player's place are shared by all enemies of a test, so changing them affects each
 * one that detects.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/testing/World.h"
#include "game/enemies/EnemiesComponents.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/enemies/EnemyTarget.h"

using engine::GameObject;
using engine::vec3;
using engine::testing::World;

namespace {

// Step length in seconds for the tests that stop close to an event: 0.44 s is then 22 steps.
constexpr float kStep = 0.02f;

// The player as the enemies see it: an object that runs or not.
struct TestTarget : EnemyTarget {
    ENGINE_COMPONENT(TestTarget)
public:
    engine::Transform* NowPlayerTransform() const override { return player.Get(); }
    bool IsNowPlayerRunning() const override { return running; }
    engine::Bounds NowPlayerBodyBounds() const override {
        // Without a player the box stands at the origin. Its centre lies one unit above the
        // player's position.
        const vec3 at = player ? player->position() : vec3{0.f};
        return engine::Bounds(at + vec3{0.f, 1.f, 0.f}, vec3{1.f});
    }
    engine::Ref<engine::Transform> player;
    bool running = false;
};

struct EnemyTest : ::testing::Test {
    World world;
    TestTarget* target = nullptr;
    engine::Transform* player = nullptr;

    void SetUp() override {
        RegisterEnemiesComponents();
        target = world.scene().CreateGameObject("PlayerController")->AddComponent<TestTarget>();
        // Falls from 0 to -1 over one second. Negative values push the skin parent along local -z,
        // which is the enemy's visible front.
        target->enemyAttackCurv = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, -1.f);
        player = world.scene().CreateGameObject("Player")->transform();
        target->player = player;
    }
    EnemyHumanInfo* Enemy(vec3 at, bool detecting, float dist = 20.f) {
        GameObject* o = world.scene().CreateGameObject("Enemy");
        o->transform()->SetPosition(at);
        o->AddComponent<engine::BoxCollider>();
        GameObject* model = world.scene().CreateGameObject("Model", o);
        auto* enemy = o->AddComponent<EnemyHumanInfo>();
        enemy->skinParent = model->transform();
        enemy->usePlayerDetecting = detecting;
        enemy->playerDetectingDist = dist;
        // Comes last, so the collider, the skin parent and the detection settings are already in
        // place when the enemy sets itself up.
        enemy->InitializeEnemyHumanInfo();
        return enemy;
    }
    float Z(const EnemyHumanInfo* e) const { return e->transform()->position().z; }
};

TEST_F(EnemyTest, ADetectingEnemyWaitsForTheRunAndChargesOnceTheGapIsBelowItsDistance) {
    EnemyHumanInfo* enemy = Enemy({0.f, 0.f, 30.f}, true);
    EXPECT_TRUE(enemy->ThisCol()->isTrigger());
    world.RunFor(0.2f);
    EXPECT_FLOAT_EQ(Z(enemy), 30.f) << "the player does not run yet";
    target->running = true;
    // Player running and gap at 30 - 10 = 20, yet nothing may move: the comparison is strict. At
    // 10.5 the gap is 19.5 and the charge begins.
    player->SetPosition({0.f, 0.f, 10.f});  // gap exactly 20: not below it
    world.RunFor(0.2f);
    EXPECT_FLOAT_EQ(Z(enemy), 30.f);
    player->SetPosition({0.f, 0.f, 10.5f});
    world.RunFor(0.5f);
    EXPECT_LT(Z(enemy), 30.f - 3.f) << "runs at enemySpeed toward -z";
    EXPECT_FALSE(enemy->isDestroyed);
}

TEST_F(EnemyTest, ARunningEnemyTenUnitsBehindThePlayerCountsAsPassed) {
    target->running = true;
    EnemyHumanInfo* enemy = Enemy({0.f, 0.f, 5.f}, true);
    // The player stays at z = 0, so the gap of 5 starts the charge at once and the enemy has to
    // cover 15 units. isDestroyed is only a mark: the object lives on and its position can still
    // be read.
    world.RunUntil([&] { return enemy->isDestroyed; }, 3.f);
    EXPECT_TRUE(enemy->isDestroyed);
    EXPECT_LT(Z(enemy), -10.f);
    const float stopped = Z(enemy);
    world.RunFor(0.3f);
    EXPECT_FLOAT_EQ(Z(enemy), stopped) << "the run ended";
}

TEST_F(EnemyTest, AHitBeforeTheChargeStartsItAtOnceAndANonDetectingEnemyNeverMoves) {
    target->running = true;
    EnemyHumanInfo* far = Enemy({0.f, 0.f, 100.f}, true);
    EnemyHumanInfo* still = Enemy({2.f, 0.f, 100.f}, false);
    world.RunFor(0.1f);
    // At 100 units the enemy is far outside its 20, so only the hit can have started it. The mark
    // and the disabled collider are checked before the world runs again, while the run itself goes
    // on in spite of the mark.
    far->WhenCollidedWithPlayer();
    EXPECT_TRUE(far->isDestroyed);
    EXPECT_FALSE(far->ThisCol()->enabled());
    world.RunFor(0.3f);
    EXPECT_LT(Z(far), 100.f - 2.f);
    EXPECT_FLOAT_EQ(Z(still), 100.f);
}

TEST_F(EnemyTest, TheWalkUpEndsOnItsPointFacingTheAnimalAndLungesFromTheNextStep) {
    EnemyHumanInfo* enemy = Enemy({4.f, 0.f, 10.f}, false);
    // Started on the player's side, as the fight does.
    GameObject* runner = world.scene().CreateGameObject("Runner");
    auto* host = runner->AddComponent<TestTarget>();
    const vec3 goal{1.f, 0.f, 2.f};
    host->StartRoutine(enemy->AccessToPlayerThenAttack(goal, 0.f, 0.5f));
    // Three steps before the walk of 0.5 s ends, the enemy must still be short of the goal and
    // must not have begun its lunge.
    world.RunFor(0.44f, kStep);
    EXPECT_FALSE(enemy->nowEnemyAttackRoutine.IsRunning());
    EXPECT_GT(glm::length(enemy->transform()->position() - goal), 0.05f);
    world.RunFor(0.1f, kStep);
    EXPECT_NEAR(glm::length(enemy->transform()->position() - goal), 0.f, 1e-4f);
    EXPECT_TRUE(enemy->nowEnemyAttackRoutine.IsRunning());
    world.RunFor(1.f, kStep);
    // Its visible front (local -z) points at the far corner of the animal's body box.
    const vec3 front = -enemy->transform()->forward();
    const vec3 corner = target->NowPlayerBodyBounds().max();
    // Height is left out, since the enemy turns only about the vertical. A dot product above 0.999
    // means less than about 2.6 degrees off.
    const vec3 toBody = glm::normalize(vec3{corner.x - goal.x, 0.f, corner.z - goal.z});
    EXPECT_GT(glm::dot(front, toBody), 0.999f);
    // The lunge moves the skin parent along the curve (negative: toward the front).
    EXPECT_LT(enemy->skinParent->localPosition().z, 0.f);

    // Once it faces the animal it stays as it is: nothing marks it as moved frame after frame.
    world.RunFor(2.f, kStep);
    const uint32_t changes = enemy->transform()->changeCount();
    world.RunFor(0.5f, kStep);
    EXPECT_EQ(enemy->transform()->changeCount(), changes);
    // Turned away by something else, it eases back toward the animal.
    enemy->transform()->SetLocalRotation(engine::AngleAxis(90.f, engine::kUp) * enemy->transform()->localRotation());
    world.RunFor(0.05f, kStep);
    // Still more than 8 degrees off after 0.05 s: the turn is eased, not set in one go.
    EXPECT_LT(glm::dot(-enemy->transform()->forward(), toBody), 0.99f);
    world.RunFor(1.f, kStep);
    EXPECT_GT(glm::dot(-enemy->transform()->forward(), toBody), 0.999f);
}

TEST_F(EnemyTest, AWalkUpWhoseEnemyIsDestroyedEndsQuietly) {
    EnemyHumanInfo* enemy = Enemy({4.f, 0.f, 10.f}, false);
    GameObject* runner = world.scene().CreateGameObject("Runner");
    auto* host = runner->AddComponent<TestTarget>();
    engine::RoutineHandle walk = host->StartRoutine(enemy->AccessToPlayerThenAttack({0.f, 0.f, 0.f}, 0.1f, 1.f));
    world.RunFor(0.3f, kStep);
    // The walk runs on the runner, so destroying the enemy does not stop it by itself. The routine
    // has to notice that its enemy is gone and end.
    world.scene().Destroy(enemy->gameObject());
    world.RunFor(0.1f, kStep);
    EXPECT_FALSE(walk.IsRunning());
}

TEST_F(EnemyTest, StoppingALungeLogsOnlyWhenOneWasEverStarted) {
    EnemyHumanInfo* enemy = Enemy({0.f, 0.f, 0.f}, false);
    // Stopping before any lunge must stay silent. After the first lunge, each stop logs again,
    // even when nothing is running any more.
    enemy->HumanAttackRoutineStart(false, 1.f);
    EXPECT_FALSE(world.logs().Contains("복구가 완료됨"));
    enemy->HumanAttackRoutineStart(true, 1.f);
    EXPECT_TRUE(enemy->nowEnemyAttackRoutine.IsRunning());
    enemy->HumanAttackRoutineStart(false, 1.f);
    EXPECT_EQ(world.logs().Count("복구가 완료됨"), 1u);
    EXPECT_FALSE(enemy->nowEnemyAttackRoutine.IsRunning());
    enemy->HumanAttackRoutineStart(false, 1.f);
    EXPECT_EQ(world.logs().Count("복구가 완료됨"), 2u) << "the handle is never cleared";
}

}  // namespace
