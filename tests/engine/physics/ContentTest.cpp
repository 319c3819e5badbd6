/*
 * Checks that physics components can be copied along with their object, and that a mesh collider
 * keeps up with the mesh it collides with. Each test builds its own world, sets up one object in
 * code and reads the result back through components or raycasts. The copying test runs no physics
 * step at all, so what it sees must hold as soon as the copy exists. The mesh test steps once and
 * afterwards brings in each change with a sync alone.
 */
#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsComponents.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/testing/World.h"

using namespace engine;

TEST(PhysicsContent, CopiesKeepEveryFieldAndJoinTheWorld) {
    // Registration has to come before the lookups below; the streamed name tells which component
    // is missing.
    RegisterPhysicsComponents();
    for (const char* name : {"BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "Rigidbody"})
        EXPECT_TRUE(ComponentRegistry::Get().Has(name)) << name;

    engine::testing::World world;
    GameObject* piece = world.scene().CreateGameObject("GatePiece");
    auto* box = piece->AddComponent<BoxCollider>();
    box->center = {0, 1, 0};
    box->size = {2, 3, 4};
    box->SetIsTrigger(true);
    box->material.bounciness = 0.7f;
    auto* capsule = piece->AddComponent<CapsuleCollider>();
    capsule->direction = 2;
    capsule->height = 5.f;
    auto* rb = piece->AddComponent<Rigidbody>();
    rb->SetMass(3.f);
    rb->isKinematic = true;
    rb->drag = 0.5f;

    GameObject* copy = world.scene().Instantiate(piece);
    ASSERT_NE(copy, nullptr);
    auto* box2 = copy->GetComponent<BoxCollider>();
    ASSERT_NE(box2, nullptr);
    EXPECT_EQ(box2->center, vec3(0, 1, 0));
    EXPECT_EQ(box2->size, vec3(2, 3, 4));
    EXPECT_TRUE(box2->isTrigger());
    EXPECT_EQ(box2->material.bounciness, 0.7f);
    EXPECT_EQ(copy->GetComponent<CapsuleCollider>()->direction, 2);
    EXPECT_EQ(copy->GetComponent<CapsuleCollider>()->height, 5.f);
    auto* rb2 = copy->GetComponent<Rigidbody>();
    EXPECT_EQ(rb2->mass(), 3.f);
    EXPECT_TRUE(rb2->isKinematic);
    EXPECT_EQ(rb2->drag, 0.5f);
    // The copy's collider must already be in the world without a step, and must belong to the
    // copy's own body, not to the one on the original piece.
    EXPECT_TRUE(box2->registered());
    EXPECT_EQ(box2->attachedRigidbody(), rb2);
}

TEST(PhysicsContent, MeshColliderTakesTheMeshOfItsFilterAndFollowsChanges) {
    engine::testing::World world;
    GameObject* floor = world.scene().CreateGameObject("customBottom Ramp");
    auto mesh = std::make_unique<Mesh>();
    // Both triangles are wound so that their normals point up. The rays below come down at x = 0,
    // z = 5, which lies exactly on the diagonal the two share, so a hit must not slip between
    // them.
    mesh->positions = {{-5, 0, 0}, {5, 0, 0}, {5, 0, 10}, {-5, 0, 10}};
    mesh->indices = {0, 2, 1, 0, 3, 2};
    mesh->RecalculateBounds();
    // The local pointer is empty after this move, so the mesh is fetched again through the filter
    // further down.
    floor->AddComponent<MeshFilter>()->mesh = AssetRef<Mesh>::Adopt(std::move(mesh));
    floor->AddComponent<MeshCollider>();
    world.Step();

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 0.f, 1e-5f);

    // The mesh is raised in place: the collider rebuilds from the new revision.
    Mesh* m = floor->GetComponent<MeshFilter>()->mesh.Get();
    for (vec3& p : m->positions) p.y = 2.f;
    // Writing the positions does not announce itself: the mark tells that the mesh changed, and
    // the sync then lets the collider pick it up without a step.
    m->MarkChanged();
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.f, 1e-5f);

    // A mesh with an index past its vertices: the rest still collides, with one warning.
    m->indices.push_back(0);
    m->indices.push_back(1);
    // The list now ends in a third triangle, 0, 1, 99, on a mesh of four vertices.
    m->indices.push_back(99);
    m->MarkChanged();
    Physics::SyncTransforms();
    EXPECT_TRUE(Physics::Raycast({0, 5, 5}, {0, -1, 0}, hit));
    EXPECT_TRUE(world.logs().Contains("MeshCollider \"customBottom Ramp\"", LogLevel::Warning));
}
