// CPU skinning on meshes built in code: blended weights, missing bones, stale caches.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/testing/World.h"

using namespace engine;
using engine::testing::World;

namespace {

void ExpectNear(glm::vec3 got, glm::vec3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-5f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-5f) << what;
    EXPECT_NEAR(got.z, want.z, 1e-5f) << what;
}

// Three vertices up a column: bone A alone, A and B half each, B alone. A at the origin, B at
// y = 1 below A, both bound where they stand. The renderer sits at x = 5.
struct Column {
    GameObject* object;
    SkinnedMeshRenderer* skin;
    Transform* a;
    Transform* b;
};

Column MakeColumn(World& world, glm::ivec4 lastVertexBones = {1, 0, 0, 0}) {
    auto mesh = std::make_unique<Mesh>();
    mesh->positions = {{0, 0, 0}, {0, 1, 0}, {0, 2, 0}};
    mesh->indices = {0, 1, 2};
    mesh->boneIndices = {{0, 0, 0, 0}, {0, 1, 0, 0}, lastVertexBones};
    mesh->boneWeights = {{1, 0, 0, 0}, {0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}};
    mesh->bindPoses = {glm::mat4(1.f), glm::translate(glm::mat4(1.f), glm::vec3(0, -1, 0))};
    mesh->RecalculateBounds();

    GameObject* o = world.scene().CreateGameObject("Column");
    o->transform()->SetPosition({5, 0, 0});
    GameObject* a = world.scene().CreateGameObject("A");
    GameObject* b = world.scene().CreateGameObject("B", a);
    b->transform()->SetLocalPosition({0, 1, 0});
    auto* skin = o->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = AssetRef<Mesh>::Adopt(std::move(mesh));
    skin->bones = {a->transform(), b->transform()};
    return {o, skin, a->transform(), b->transform()};
}

TEST(SkinnedMeshRenderer, BlendsTheBonesByWeight) {
    World world;
    Column c = MakeColumn(world);
    // Bound where they stand: the mesh as it is, in bone space (the renderer's own place does
    // not move skinned vertices; their bones do).
    ExpectNear(c.skin->skinnedPositions()[2], {0, 2, 0}, "rest");
    c.b->Translate({1, 0, 0});
    ExpectNear(c.skin->skinnedPositions()[0], {0, 0, 0}, "A only");
    ExpectNear(c.skin->skinnedPositions()[1], {0.5f, 1, 0}, "half and half");
    ExpectNear(c.skin->skinnedPositions()[2], {1, 2, 0}, "B only");
    ExpectNear(c.skin->bounds().max(), {1, 2, 0}, "bounds");
    ExpectNear(c.skin->localBounds().max(), {-4, 2, 0}, "local bounds, from the renderer at x = 5");
}

TEST(SkinnedMeshRenderer, RecomputesWhenTheMeshOrABoneChanges) {
    World world;
    Column c = MakeColumn(world);
    ExpectNear(c.skin->bounds().max(), {0, 2, 0}, "first");
    Mesh* mesh = c.skin->mesh();
    mesh->positions[2] = {0, 3, 0};
    mesh->MarkChanged();
    ExpectNear(c.skin->bounds().max(), {0, 3, 0}, "mesh changed");
    c.a->SetPosition({0, 10, 0});
    ExpectNear(c.skin->bounds().min(), {0, 10, 0}, "root bone moved");
}

TEST(SkinnedMeshRenderer, VerticesOfMissingBonesFollowTheRenderer) {
    World world;
    Column c = MakeColumn(world);
    world.scene().DestroyImmediate(c.b->gameObject());
    EXPECT_TRUE(c.skin->bones[1].IsEmpty());
    ExpectNear(c.skin->skinnedPositions()[2], {5, 2, 0}, "bone gone");
    ExpectNear(c.skin->skinnedPositions()[1], {2.5f, 1, 0}, "half on A, half on the renderer");

    // A bone index past the bind poses is reported once and treated the same way.
    World other;
    Column bad = MakeColumn(other, {7, 0, 0, 0});
    ExpectNear(bad.skin->skinnedPositions()[2], {5, 2, 0}, "bad index");
    bad.skin->bounds();
    bad.b->Translate({1, 0, 0});
    bad.skin->bounds();
    EXPECT_EQ(other.logs().Count("names bone 7 of 2", LogLevel::Error), 1u);
}

TEST(SkinnedMeshRenderer, RigidAndEmptyRenderers) {
    World world;
    Column c = MakeColumn(world);
    Mesh* mesh = c.skin->mesh();
    mesh->boneWeights.clear();
    mesh->boneIndices.clear();
    mesh->bindPoses.clear();
    mesh->MarkChanged();
    // Without weights the mesh follows the renderer like a MeshRenderer's.
    c.object->transform()->SetLocalScale({2, 2, 2});
    ExpectNear(c.skin->bounds().max(), {5, 4, 0}, "rigid");

    c.skin->sharedMesh.Reset();
    Bounds none = c.skin->bounds();
    ExpectNear(none.center, {5, 0, 0}, "no mesh: a point at the object");
    ExpectNear(none.extents, {0, 0, 0}, "no mesh: empty");
    EXPECT_TRUE(c.skin->skinnedPositions().empty());
    Mesh snapshot;
    c.skin->BakeMesh(snapshot);
    EXPECT_TRUE(snapshot.positions.empty());
}

// The cheap pose box must hold every skinned vertex whatever the bones do, follow the mesh when
// it changes, and treat missing bones and unweighted meshes as skinning does.
TEST(SkinnedMeshRenderer, PoseBoundsHoldTheSkinnedPose) {
    struct Pose {
        const char* what;
        glm::vec3 aAt;
        glm::vec3 bMove;
        glm::vec3 bTurn;  // degrees
    };
    const Pose poses[] = {
        {"rest", {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        {"B slid sideways", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}},
        {"B bent", {0, 0, 0}, {0, 0, 0}, {0, 0, 70}},
        {"root moved, B bent back", {3, -2, 1}, {0, 0.5f, 0}, {-120, 30, 0}},
    };
    for (const Pose& pose : poses) {
        World world;
        Column c = MakeColumn(world);
        c.a->SetPosition(pose.aAt);
        c.b->Translate(pose.bMove);
        c.b->SetLocalRotation(glm::quat(glm::radians(pose.bTurn)));
        Bounds rough = c.skin->poseBounds();
        rough.Expand(1e-4f);
        for (const glm::vec3& v : c.skin->skinnedPositions()) EXPECT_TRUE(rough.Contains(v)) << pose.what;
        if (pose.bTurn == glm::vec3(0.f)) {
            // Bones that only slide carry their boxes without growing them.
            ExpectNear(c.skin->poseBounds().min(), c.skin->bounds().min(), pose.what);
            ExpectNear(c.skin->poseBounds().max(), c.skin->bounds().max(), pose.what);
        }
    }

    World world;
    Column c = MakeColumn(world);
    Mesh* mesh = c.skin->mesh();
    mesh->positions[2] = {0, 3, 0};
    mesh->MarkChanged();
    ExpectNear(c.skin->poseBounds().max(), {0, 3, 0}, "mesh changed");
    world.scene().DestroyImmediate(c.b->gameObject());
    ExpectNear(c.skin->poseBounds().max(), {5, 3, 0}, "bone gone: its vertices at the renderer");
    mesh->boneWeights.clear();
    mesh->boneIndices.clear();
    mesh->bindPoses.clear();
    mesh->MarkChanged();
    ExpectNear(c.skin->poseBounds().min(), {5, 0, 0}, "rigid: the renderer's");
    ExpectNear(c.skin->poseBounds().max(), {5, 3, 0}, "rigid: the renderer's");
}

}  // namespace
