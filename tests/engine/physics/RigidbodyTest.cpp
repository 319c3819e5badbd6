#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

class BodyFixture : public ::testing::Test {
protected:
    engine::testing::World world;
    PhysicsWorld& physics() { return PhysicsWorld::Get(world.engine()); }

    GameObject* FloorBox(vec3 center, vec3 size) {
        GameObject* o = world.scene().CreateGameObject("Floor");
        o->transform()->SetPosition(center);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    Rigidbody* Ball(vec3 at, float radius = 0.25f, float mass = 1.f) {
        GameObject* o = world.scene().CreateGameObject("Ball");
        o->transform()->SetPosition(at);
        o->AddComponent<SphereCollider>()->radius = radius;
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetMass(mass);
        return rb;
    }
    void Simulate(float seconds) {
        const float dt = world.engine().time().fixedDeltaTime;
        for (int i = 0, n = static_cast<int>(std::lround(seconds / dt)); i < n; ++i) physics().Step(dt);
    }
};

}  // namespace

TEST_F(BodyFixture, ImpulseChangesVelocityByImpulseOverMass) {
    struct Case {
        float mass;
        ForceMode mode;
        vec3 push;
        vec3 velocity;
    };
    const Case cases[] = {
        {1.f, ForceMode::Impulse, {0, 8, 2}, {0, 8, 2}},
        {3.f, ForceMode::Impulse, {0, 9, 3}, {0, 3, 1}},
        {3.f, ForceMode::VelocityChange, {0, 9, 3}, {0, 9, 3}},
        {2.f, ForceMode::Force, {0, 9, 3}, {0, 0, 0}},  // a force waits for the next step
    };
    for (const Case& c : cases) {
        Rigidbody* rb = Ball({0, 10, 0}, 0.25f, c.mass);
        rb->AddForce(c.push, c.mode);
        EXPECT_EQ(rb->velocity(), c.velocity) << "mass " << c.mass;
    }
    Rigidbody* kinematic = Ball({0, 10, 0});
    kinematic->isKinematic = true;
    kinematic->AddForce({0, 8, 2}, ForceMode::Impulse);
    EXPECT_EQ(kinematic->velocity(), vec3(0.f));
}

TEST_F(BodyFixture, ForceActsOverOneStepAndGravityPullsDown) {
    Rigidbody* rb = Ball({0, 100, 0}, 0.25f, 2.f);
    rb->useGravity = false;
    rb->AddForce({0, 0, 100}, ForceMode::Force);  // 50 units/s^2 for one step of 0.02 s
    physics().Step(0.02f);
    EXPECT_NEAR(rb->velocity().z, 1.f, 1e-5f);
    physics().Step(0.02f);
    EXPECT_NEAR(rb->velocity().z, 1.f, 1e-5f);  // the force was used up

    Rigidbody* falling = Ball({5, 100, 0});
    Simulate(1.f);
    EXPECT_NEAR(falling->velocity().y, -9.81f, 1e-3f);
    // Semi-implicit Euler over 50 steps: 0.5 g t^2 plus half a step's worth.
    EXPECT_NEAR(falling->position().y, 100.f - 0.5f * 9.81f * (1.f + 0.02f), 1e-2f);
}

TEST_F(BodyFixture, DroppedSphereComesToRestOnTheTopFace) {
    FloorBox({0, -0.5f, 0}, {4, 1, 4});  // top face at y = 0
    Rigidbody* rb = Ball({0, 3, 0}, 0.25f);
    float lowest = 10.f;
    bool bounced = false;
    float previous = rb->position().y;
    const float dt = world.engine().time().fixedDeltaTime;
    for (int i = 0; i < 250; ++i) {
        physics().Step(dt);
        float y = rb->position().y;
        lowest = std::min(lowest, y);
        if (y > previous + 1e-4f && y > 0.3f) bounced = true;
        previous = y;
    }
    EXPECT_TRUE(bounced) << "the default material gives a small bounce";
    EXPECT_GT(lowest, 0.25f - 0.02f) << "never sank into the floor";
    EXPECT_NEAR(rb->position().y, 0.25f, 0.01f);
    EXPECT_NEAR(rb->position().x, 0.f, 1e-4f);
    EXPECT_LT(glm::length(rb->velocity()), 0.05f);
    EXPECT_TRUE(rb->IsSleeping());
}

TEST_F(BodyFixture, FastSphereDoesNotPassThroughAThinFloor) {
    FloorBox({0, -0.05f, 0}, {10, 0.1f, 10});
    Rigidbody* rb = Ball({0, 2, 0}, 0.1f);
    rb->SetVelocity({0, -60, 0});  // 1.2 units per step, ten times the floor's thickness
    Simulate(1.f);
    EXPECT_GT(rb->position().y, 0.05f);
}

TEST_F(BodyFixture, SphereRollsDownASlopeAndTurns) {
    GameObject* slope = FloorBox({0, 0, 0}, {4, 0.2f, 40});
    slope->transform()->SetRotation(Euler(20, 0, 0));  // +z end lower
    Rigidbody* rb = Ball({0, 0.5f, 0}, 0.25f);
    rb->GetComponent<SphereCollider>()->material.bounciness = 0.f;
    Simulate(1.5f);
    EXPECT_GT(rb->position().z, 2.f);
    EXPECT_LT(rb->position().y, 0.f);
    // Rolling about +x (forward roll toward +z), with the contact point nearly still.
    EXPECT_GT(rb->angularVelocity().x, 1.f);
    vec3 n = slope->transform()->up();
    vec3 contactVelocity = rb->velocity() + glm::cross(rb->angularVelocity(), -n * 0.25f);
    EXPECT_LT(glm::length(contactVelocity), 0.2f);
}

TEST_F(BodyFixture, SphereRestsOnAMeshCollider) {
    GameObject* floor = world.scene().CreateGameObject("MeshFloor");
    floor->transform()->SetPosition({0, 1, 0});
    floor->AddComponent<MeshCollider>()->SetTriangles({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                                      {0, 2, 1, 0, 3, 2});
    Rigidbody* rb = Ball({1, 3, 1}, 0.25f);
    Simulate(3.f);
    EXPECT_NEAR(rb->position().y, 1.25f, 0.01f);
}

TEST_F(BodyFixture, SleepingSphereFallsWhenItsFloorGoes) {
    GameObject* floor = FloorBox({0, -0.5f, 0}, {4, 1, 4});
    Rigidbody* rb = Ball({0, 0.3f, 0});
    Simulate(2.f);
    ASSERT_TRUE(rb->IsSleeping());
    floor->SetActive(false);
    Simulate(0.5f);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_LT(rb->position().y, -0.5f);
}

TEST_F(BodyFixture, SpheresPushEachOtherAndKinematicBodiesPush) {
    FloorBox({0, -0.5f, 0}, {20, 1, 20});
    Rigidbody* a = Ball({-2, 0.25f, 0});
    Rigidbody* b = Ball({0, 0.25f, 0});
    a->SetVelocity({5, 0, 0});
    Simulate(1.f);
    EXPECT_GT(b->position().x, 0.5f) << "the struck sphere moved on";
    EXPECT_LT(a->position().x, b->position().x - 0.45f) << "they never overlapped";

    GameObject* pusher = FloorBox({0, 0.5f, -3}, {2, 1, 1});
    auto* kin = pusher->AddComponent<Rigidbody>();
    kin->isKinematic = true;
    Rigidbody* c = Ball({0, 0.25f, -1.5f});
    const float dt = world.engine().time().fixedDeltaTime;
    for (int i = 0; i < 50; ++i) {
        kin->MovePosition(kin->position() + vec3(0, 0, 2.f * dt));
        physics().Step(dt);
    }
    EXPECT_GT(c->position().z, kin->position().z + 0.5f + 0.2f) << "pushed ahead of the moving box";
}

TEST_F(BodyFixture, BadMassIsRefusedWithAWarning) {
    Rigidbody* rb = Ball({0, 0, 0});
    rb->SetMass(3.f);
    rb->SetMass(0.f);
    rb->SetMass(-1.f);
    EXPECT_EQ(rb->mass(), 3.f);
    EXPECT_TRUE(world.logs().Contains("mass 0 must be above 0", LogLevel::Warning));
}

TEST_F(BodyFixture, EngineStepsTheWorldInItsFixedSteps) {
    FloorBox({0, -0.5f, 0}, {4, 1, 4});
    Rigidbody* rb = Ball({0, 5, 0});
    world.RunFor(0.5f);  // 30 frames of 1/60 s = 25 fixed steps
    EXPECT_EQ(world.engine().time().fixedStepCount, 25);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 0.5f, 1e-3f);
}

// The floor under a sleeping sphere sat still for seconds, then changes without being switched
// off: the sphere must notice it lost its support.
TEST_F(BodyFixture, SleepingSphereFallsWhenAStillFloorMovesOrShrinks) {
    struct Case {
        const char* name;
        void (*change)(GameObject* floor);
    };
    const Case cases[] = {
        {"moved aside", [](GameObject* f) { f->transform()->SetPosition({10, -0.5f, 0}); }},
        {"lowered through its parent",
         [](GameObject* f) { f->transform()->parent()->SetPosition({0, -3, 0}); }},
        {"shrunk", [](GameObject* f) { f->GetComponent<BoxCollider>()->size = {4, 1, 0.1f}; }},
        {"moved off centre", [](GameObject* f) { f->GetComponent<BoxCollider>()->center = {0, 0, 5}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* holder = world.scene().CreateGameObject("Holder");
        GameObject* floor = FloorBox({0, -0.5f, 0}, {4, 1, 4});
        floor->transform()->SetParent(holder->transform());
        Rigidbody* rb = Ball({0, 0.3f, 0}, 0.25f);
        rb->transform()->SetPosition({0.f, 0.3f, 0.5f});
        Simulate(2.f);
        ASSERT_TRUE(rb->IsSleeping());
        ASSERT_NEAR(rb->position().y, 0.25f, 0.01f);

        c.change(floor);
        Simulate(0.5f);
        EXPECT_FALSE(rb->IsSleeping());
        EXPECT_LT(rb->position().y, -0.5f);
        world.scene().DestroyImmediate(holder);  // and the body with it
    }
}

// A floor that rested and then starts moving carries on colliding where it is now, step by
// step (a lift raising a sphere), and its bounds in queries follow it.
TEST_F(BodyFixture, StillFloorThatStartsMovingKeepsPushing) {
    GameObject* lift = FloorBox({0, -0.5f, 0}, {4, 1, 4});
    Rigidbody* rb = Ball({0, 0.3f, 0}, 0.25f);
    Simulate(0.2f);  // landed, not yet asleep
    const float dt = world.engine().time().fixedDeltaTime;
    for (int i = 1; i <= 60; ++i) {
        lift->transform()->SetPosition({0, -0.5f + 0.02f * static_cast<float>(i), 0});
        physics().Step(dt);
    }
    EXPECT_GT(rb->position().y, 1.2f);  // pushed out a share of the overlap at a time
    RaycastHit hit;
    ASSERT_TRUE(physics().Raycast({1.5f, 5, 1.5f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.2f, 1e-4f);
}

// A sphere set skidding along the floor without spin: friction at the rim of its disc slows the
// slide and spins it up until it rolls, at 5/7 of the speed for a solid sphere whatever the
// friction; without friction it slides on unchanged and never turns.
TEST_F(BodyFixture, SkiddingSphereEndsRollingAtFiveSeventhsOfItsSpeed) {
    struct Case {
        float friction;
        float speed;  // along +z once it rolls (or slides)
        bool spins;
    };
    const Case cases[] = {{0.6f, 5.f, true}, {0.2f, 5.f, true}, {0.f, 7.f, false}};
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.friction);
        GameObject* floor = FloorBox({x, -0.5f, 20}, {4, 1, 60});
        floor->GetComponent<BoxCollider>()->material.dynamicFriction = c.friction;
        Rigidbody* rb = Ball({x, 0.25f, 0}, 0.25f);
        auto* col = rb->GetComponent<SphereCollider>();
        col->material.dynamicFriction = c.friction;
        col->material.bounciness = 0.f;
        rb->angularDrag = 0.f;
        rb->SetVelocity({0, 0, 7});
        Simulate(1.5f);
        EXPECT_NEAR(rb->velocity().z, c.speed, 0.1f);
        EXPECT_NEAR(rb->position().y, 0.25f, 0.01f);
        if (c.spins) {
            // Rolling: the point touching the floor is still.
            EXPECT_NEAR(rb->angularVelocity().x * 0.25f, rb->velocity().z, 0.1f);
        } else {
            EXPECT_LT(glm::length(rb->angularVelocity()), 1e-3f);
        }
        x += 10.f;
    }
}

// Resting bodies are woken by what happens around them, not only by code.
TEST_F(BodyFixture, SleepingSphereWokenByAFallingNeighbour) {
    FloorBox({0, -0.5f, 0}, {10, 1, 10});
    Rigidbody* resting = Ball({0, 0.25f, 0});
    Simulate(2.f);
    ASSERT_TRUE(resting->IsSleeping());

    // Dropped slightly off its top toward -x: it knocks the resting one toward +x.
    Rigidbody* falling = Ball({-0.15f, 2.f, 0});
    bool woke = false;
    const float dt = world.engine().time().fixedDeltaTime;
    for (int i = 0; i < 100; ++i) {
        physics().Step(dt);
        woke = woke || !resting->IsSleeping();
    }
    EXPECT_TRUE(woke);
    EXPECT_GT(resting->position().x, 0.05f) << "pushed aside";
    EXPECT_NEAR(resting->position().y, 0.25f, 0.02f) << "still on the floor";
    EXPECT_GT(glm::length(resting->position() - falling->position()), 0.49f) << "they do not overlap";
}

// The floor under a sleeping sphere goes in each way a collider can go; the sphere falls.
TEST_F(BodyFixture, SleepingSphereFallsWhenItsSupportIsDestroyed) {
    struct Case {
        const char* name;
        void (*remove)(Scene& scene, GameObject* floor);
    };
    const Case cases[] = {
        {"object destroyed now", [](Scene& s, GameObject* f) { s.DestroyImmediate(f); }},
        {"object destroyed at the end of the frame", [](Scene& s, GameObject* f) { s.Destroy(f); }},
        {"collider destroyed",
         [](Scene& s, GameObject* f) { s.DestroyImmediate(f->GetComponent<BoxCollider>()); }},
        {"collider disabled", [](Scene&, GameObject* f) { f->GetComponent<BoxCollider>()->SetEnabled(false); }},
    };
    float x = 0.f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* floor = FloorBox({x, -0.5f, 0}, {4, 1, 4});
        Rigidbody* rb = Ball({x, 0.3f, 0});
        world.RunFor(2.f);
        ASSERT_TRUE(rb->IsSleeping());
        c.remove(world.scene(), floor);
        world.RunFor(0.5f);
        EXPECT_FALSE(rb->IsSleeping());
        EXPECT_LT(rb->position().y, -0.5f);
        x += 10.f;
    }
}

// A floor collider switched off and on again while spheres sleep on it: whether it was away for
// no step, one or several, the spheres end resting on it and never pass through.
TEST_F(BodyFixture, FloorDisabledAndEnabledAgainUnderRestingSpheres) {
    const int stepsAway[] = {0, 1, 5};
    float x = 0.f;
    for (int away : stepsAway) {
        SCOPED_TRACE(away);
        GameObject* floor = FloorBox({x, -0.5f, 0}, {4, 1, 4});
        auto* box = floor->GetComponent<BoxCollider>();
        Rigidbody* a = Ball({x - 1.f, 0.25f, 0});
        Rigidbody* b = Ball({x + 1.f, 0.25f, 0});
        Simulate(2.f);
        ASSERT_TRUE(a->IsSleeping() && b->IsSleeping());

        box->SetEnabled(false);
        Simulate(static_cast<float>(away) * world.engine().time().fixedDeltaTime);
        box->SetEnabled(true);
        float lowest = 1.f;
        const float dt = world.engine().time().fixedDeltaTime;
        for (int i = 0; i < 150; ++i) {
            physics().Step(dt);
            lowest = std::min({lowest, a->position().y, b->position().y});
        }
        EXPECT_GT(lowest, 0.1f) << "never fell through";
        for (Rigidbody* rb : {a, b}) {
            EXPECT_NEAR(rb->position().y, 0.25f, 0.01f);
            EXPECT_TRUE(rb->IsSleeping()) << "settled again";
        }
        x += 10.f;
    }
}

// An object's transform can be replaced (as adding a RectTransform does); its colliders follow
// the new one, and the old one is never read once the scene has let it go.
TEST_F(BodyFixture, ColliderFollowsAReplacedTransform) {
    GameObject* floor = FloorBox({0, -0.5f, 0}, {4, 1, 4});
    physics().Step(0.02f);
    Transform* replaced = floor->AddComponent<Transform>();
    ASSERT_EQ(floor->transform(), replaced);
    world.Step();  // the old transform is freed at the end of the frame
    replaced->SetPosition({20, -0.5f, 0});
    Rigidbody* rb = Ball({20, 0.3f, 0});
    Simulate(1.f);
    EXPECT_NEAR(rb->position().y, 0.25f, 0.01f) << "rests on the floor where it went";
    RaycastHit hit;
    EXPECT_FALSE(physics().Raycast({0, 5, 0}, {0, -1, 0}, hit)) << "nothing left where it was";
}

// Debris that fell off the track is put away below the world's fall limit: it sleeps where it
// is, nothing it meets down there wakes it (a floor moved under it, a sphere dropped on it),
// and whatever wakes a sleeping body brings it back.
TEST_F(BodyFixture, ABodyBelowTheFallLimitIsRetiredUntilCodeWakesIt) {
    struct Case {
        const char* name;
        void (*wake)(Rigidbody* rb);
        bool above;  // the wake puts it back above the limit, where it stays in the world
    };
    const Case cases[] = {
        {"a velocity", [](Rigidbody* rb) { rb->SetVelocity({0, 0, 1}); }, false},
        {"an impulse", [](Rigidbody* rb) { rb->AddForce({1, 0, 0}, ForceMode::Impulse); }, false},
        {"a force", [](Rigidbody* rb) { rb->AddForce({0, 0, 50}); }, false},
        {"the body placed", [](Rigidbody* rb) { rb->SetPosition({0, 10, 0}); }, true},
        {"its transform written", [](Rigidbody* rb) { rb->transform()->SetPosition({0, 10, 0}); }, true},
        {"its parent moved",
         [](Rigidbody* rb) { rb->transform()->parent()->SetPosition({0, 50, 0}); }, true},
        {"the body enabled again",
         [](Rigidbody* rb) {
             rb->SetEnabled(false);
             rb->SetEnabled(true);
         },
         false},
        {"its collider enabled again",
         [](Rigidbody* rb) {
             auto* c = rb->GetComponent<SphereCollider>();
             c->SetEnabled(false);
             c->SetEnabled(true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        physics().SetFallLimit(-20.f);
        GameObject* holder = world.scene().CreateGameObject("Debris");
        Rigidbody* rb = Ball({0, -10, 0});
        rb->transform()->SetParent(holder->transform(), true);
        rb->SetVelocity({0, 0, 3});
        Simulate(3.f);
        ASSERT_TRUE(rb->IsRetired());
        EXPECT_TRUE(rb->IsSleeping());
        EXPECT_EQ(rb->velocity(), vec3(0.f));
        const vec3 rest = rb->position();
        EXPECT_LT(rest.y, -20.f);
        EXPECT_GT(rest.y, -22.f);  // put away as it passed, not left falling
        EXPECT_EQ(physics().stats().retiredBodies, 1);
        EXPECT_EQ(physics().stats().sleepingBodies, 0);

        // Nothing down there wakes it: a floor put under it and a sphere dropped onto it.
        GameObject* floor = FloorBox(rest - vec3(0, 0.5f, 0), {4, 0.5f, 4});
        Rigidbody* other = Ball(rest + vec3(0, 1, 0));
        Simulate(0.5f);
        EXPECT_TRUE(rb->IsRetired());
        EXPECT_EQ(rb->position(), rest);
        world.scene().DestroyImmediate(floor);
        world.scene().DestroyImmediate(other->gameObject());

        c.wake(rb);
        physics().Step(0.02f);
        EXPECT_NE(rb->position(), rest) << "woken, it moves again";
        if (c.above) {
            EXPECT_FALSE(rb->IsRetired());
        }
        world.scene().DestroyImmediate(holder);  // and the body with it
    }
}

// No limit, no retiring; a limit cleared or moved below a retired body gives it back.
TEST_F(BodyFixture, WithoutAFallLimitABodyFallsOnForever) {
    Rigidbody* rb = Ball({0, 0, 0});
    Simulate(6.f);
    EXPECT_FALSE(rb->IsSleeping());
    EXPECT_FALSE(rb->IsRetired());
    EXPECT_LT(rb->position().y, -150.f);
    EXPECT_LT(rb->velocity().y, -50.f);

    struct Case {
        const char* name;
        void (*release)(PhysicsWorld& w);
    };
    const Case cases[] = {
        {"cleared", [](PhysicsWorld& w) { w.ClearFallLimit(); }},
        {"moved below it", [](PhysicsWorld& w) { w.SetFallLimit(w.fallLimit() - 1000.f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        physics().SetFallLimit(rb->position().y + 1.f);
        physics().Step(0.02f);
        ASSERT_TRUE(rb->IsRetired());
        const vec3 rest = rb->position();
        c.release(physics());
        Simulate(0.1f);
        EXPECT_FALSE(rb->IsRetired());
        EXPECT_LT(rb->position().y, rest.y);
    }
}
