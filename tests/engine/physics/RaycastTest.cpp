/*
 * Checks raycasts and overlap queries against colliders placed in a real scene. The fixture gives
 * each test a fresh world and a helper that lays floor blocks, and the tests then query through
 * the static physics calls, which take no world argument. Some tests step the world first, while
 * others query straight after a change to pin down what is visible without a step. Most expected
 * points follow from box sizes and positions, with floor tops at y = 0.
 */
#include <gtest/gtest.h>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

// Differs from layer 0, which the other objects here use, so a mask can pick out the floor blocks
// alone.
constexpr int kFloorLayer = 8;

class RaycastFixture : public ::testing::Test {
protected:
    engine::testing::World world;

    // A floor block: top face at y = 0, from z = 0 to z = 10.
    GameObject* Floor(const char* name, float z0, float length = 10.f) {
        GameObject* o = world.scene().CreateGameObject(name);
        o->SetLayer(kFloorLayer);
        // The position is the block's centre, so it sits half the height below 0 and half the
        // length past z0. With z0 = 0 and the usual length the block spans x -2 to 2, y -1 to 0
        // and z 0 to 10.
        o->transform()->SetPosition({0, -0.5f, z0 + length * 0.5f});
        o->AddComponent<BoxCollider>()->size = {4, 1, length};
        return o;
    }
};

}  // namespace

TEST_F(RaycastFixture, RayStraightDownHitsTheTopFaceAndMissesPastTheEnd) {
    GameObject* floor = Floor("Block", 0);
    world.Step();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({1, 50, 4}, {0, -1, 0}, hit, Physics::kInfinity, LayerMask::Of(kFloorLayer)));
    EXPECT_EQ(hit.point, vec3(1, 0, 4));
    EXPECT_EQ(hit.normal, vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(hit.distance, 50.f);
    EXPECT_EQ(hit.collider(), floor->GetComponent<BoxCollider>());
    EXPECT_EQ(hit.transform(), floor->transform());

    // Just 0.01 past the block's end misses, and below a limit of 49 falls one unit short of the
    // face.
    EXPECT_FALSE(Physics::Raycast({1, 50, 10.01f}, {0, -1, 0}, hit, Physics::kInfinity, LayerMask::Of(kFloorLayer)));
    EXPECT_FALSE(Physics::Raycast({1, 50, 4}, {0, -1, 0}, hit, 49.f, LayerMask::Of(kFloorLayer)));
    // A direction of any length is taken as its direction.
    ASSERT_TRUE(Physics::Raycast({1, 50, 4}, {0, -7, 0}, hit, Physics::kInfinity, LayerMask::Of(kFloorLayer)));
    // Taking the direction's length of 7 as it stands would give 50 / 7, about 7.1, instead.
    EXPECT_FLOAT_EQ(hit.distance, 50.f);
}

TEST_F(RaycastFixture, MasksTriggersAndNearestHit) {
    // From the top down the ray at x = 0, z = 5 meets Ignored, Gate, Near and Lower. Each query
    // below leaves out some of them by layer or as triggers, and the name of the hit tells which
    // one was nearest among the rest.
    Floor("Near", 0);
    GameObject* lower = world.scene().CreateGameObject("Lower");
    lower->transform()->SetPosition({0, -5, 5});
    lower->AddComponent<BoxCollider>()->size = {4, 1, 10};  // layer 0
    GameObject* gate = world.scene().CreateGameObject("Gate");
    gate->transform()->SetPosition({0, 2, 5});
    gate->AddComponent<BoxCollider>()->SetIsTrigger(true);
    GameObject* ignored = world.scene().CreateGameObject("Ignored");
    ignored->SetLayer(LayerMask::kIgnoreRaycastLayer);
    ignored->transform()->SetPosition({0, 4, 5});
    ignored->AddComponent<SphereCollider>();
    world.Step();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 5}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.transform()->gameObject()->name(), "Gate");  // triggers are hit by default
    ASSERT_TRUE(Physics::Raycast({0, 10, 5}, {0, -1, 0}, hit, Physics::kInfinity, LayerMask::kDefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.transform()->gameObject()->name(), "Near");
    // Layer 0 holds Gate and Lower but not the floor block, so with triggers ignored the ray goes
    // through both Gate and Near down to Lower.
    ASSERT_TRUE(Physics::Raycast({0, 10, 5}, {0, -1, 0}, hit, Physics::kInfinity, LayerMask::Of(0)));
    EXPECT_EQ(hit.transform()->gameObject()->name(), "Gate");
    ASSERT_TRUE(Physics::Raycast({0, 10, 5}, {0, -1, 0}, hit, Physics::kInfinity, LayerMask::Of(0),
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.transform()->gameObject()->name(), "Lower");

    // The full mask also takes in the layer that the default mask leaves out, so all four appear,
    // nearest first.
    auto all = Physics::RaycastAll({0, 10, 5}, {0, -1, 0}, Physics::kInfinity, LayerMask::kEverything);
    ASSERT_EQ(all.size(), 4u);
    const char* order[] = {"Ignored", "Gate", "Near", "Lower"};
    for (size_t i = 0; i < all.size(); ++i) EXPECT_EQ(all[i].transform()->gameObject()->name(), order[i]);
}

TEST_F(RaycastFixture, CollidersAddedOrRemovedSinceTheLastStepAreSeen) {
    // Stepping the empty world first makes the floor a late arrival, not part of the first setup.
    world.Step();
    RaycastHit hit;
    GameObject* floor = Floor("Fresh", 0);  // no physics step since
    EXPECT_TRUE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
    floor->SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
    // Switched on again first, so that the miss after destroying comes from the destroying and not
    // from the object being inactive.
    floor->SetActive(true);
    world.scene().DestroyImmediate(floor);
    EXPECT_FALSE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
}

TEST_F(RaycastFixture, MovedCollidersAreSeenAfterAStepOrASync) {
    GameObject* floor = Floor("Moving", 0);
    world.Step();
    // The block now spans z 100 to 110, so both its old place and its new one are tested.
    floor->transform()->SetPosition({0, -0.5f, 105});
    RaycastHit hit;
    Physics::SyncTransforms();
    EXPECT_FALSE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
    EXPECT_TRUE(Physics::Raycast({0, 5, 105}, {0, -1, 0}, hit));

    // With this setting the query itself must pick up the move; neither a sync nor a step is
    // called after it.
    PhysicsWorld::Current().settings.autoSyncTransforms = true;
    floor->transform()->SetPosition({0, -0.5f, 205});
    EXPECT_TRUE(Physics::Raycast({0, 5, 205}, {0, -1, 0}, hit));
}

TEST_F(RaycastFixture, LongRayAlongTheTrackAndMeshFloor) {
    for (int i = 0; i < 20; ++i) Floor("Block", i * 10.f);
    GameObject* wall = world.scene().CreateGameObject("Wall");
    wall->transform()->SetPosition({0, 1, 155});
    wall->AddComponent<BoxCollider>();
    GameObject* ramp = world.scene().CreateGameObject("Ramp");
    ramp->transform()->SetPosition({0, 0, 300});
    // Locally the ramp rises from y = 0 at z = -2 to y = 2 at z = 2, so it is at height 1 in the
    // middle, where the ray comes down.
    ramp->AddComponent<MeshCollider>()->SetTriangles({{-2, 0, -2}, {2, 0, -2}, {2, 2, 2}, {-2, 2, 2}},
                                                    {0, 2, 1, 0, 3, 2});
    world.Step();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 1, -10}, {0, 0, 1}, hit));
    // The ray runs one unit above the tops of the twenty blocks, which cover z 0 to 200, and must
    // pass them all before stopping at the wall's near face, half a unit before its centre at 155.
    EXPECT_FLOAT_EQ(hit.point.z, 154.5f);
    EXPECT_EQ(hit.normal, vec3(0, 0, -1));

    ASSERT_TRUE(Physics::Raycast({0, 10, 300}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 1.f, 1e-5f);
    EXPECT_NEAR(glm::dot(hit.normal, glm::normalize(vec3(0, 2, -1))), 1.f, 1e-5f);  // rises 2 over 4
    // The ray lands on the diagonal shared by the two triangles, so either index is accepted.
    EXPECT_GE(hit.triangleIndex, 0);
}

TEST_F(RaycastFixture, OverlapSphereAndColliderQueries) {
    GameObject* floor = Floor("Block", 0);
    GameObject* ball = world.scene().CreateGameObject("Ball");
    ball->transform()->SetPosition({0, 3, 3});
    ball->AddComponent<SphereCollider>();
    world.Step();
    // This sphere reaches from y = -0.3 to 0.7: into the floor, but well short of the ball centred
    // at y = 3.
    auto near = Physics::OverlapSphere({0, 0.2f, 3}, 0.5f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0]->gameObject(), floor);

    auto* box = floor->GetComponent<BoxCollider>();
    // A point above goes straight down to the top face, while a point inside the box comes back
    // unchanged.
    EXPECT_EQ(box->ClosestPoint({0, 5, 3}), vec3(0, 0, 3));
    EXPECT_EQ(box->ClosestPoint({0, -0.5f, 3}), vec3(0, -0.5f, 3));  // inside
    Aabb b = box->aabb();
    EXPECT_EQ(b.min, vec3(-2, -1, 0));
    EXPECT_EQ(b.max, vec3(2, 0, 10));
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    auto* rb = floor->AddComponent<Rigidbody>();
    // The collider was there before the body and must find it at once, with no step in between.
    EXPECT_EQ(box->attachedRigidbody(), rb);
}
