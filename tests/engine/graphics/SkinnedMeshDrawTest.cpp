#include <gtest/gtest.h>

#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/content/Resources.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/render.h"
#include "engine/testing/World.h"

namespace engine {
namespace {

// A triangle on bone 0 and a triangle on bone 1, facing -z (towards the camera).
std::unique_ptr<Mesh> TwoBoneMesh() {
    auto m = std::make_unique<Mesh>();
    m->positions = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    m->normals.assign(6, glm::vec3(0, 0, -1));
    m->indices = {0, 1, 2, 3, 4, 5};
    m->boneWeights.assign(6, glm::vec4(1, 0, 0, 0));
    m->boneIndices = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    m->bindPoses = {glm::mat4(1.f), glm::mat4(1.f)};
    m->RecalculateBounds();
    return m;
}

// A world drawn into a recording backend by a camera 10 units before the origin, looking +z.
class SkinnedMeshDrawTest : public ::testing::Test {
protected:
    testing::World world;
    RenderSystem& renderer = [this]() -> RenderSystem& {
        Resources::Attach(world.engine());
        return world.engine().AddSystem<RenderSystem>(std::make_unique<RecordingBackend>());
    }();

    void SetUp() override {
        GameObject* cam = world.scene().CreateGameObject("Camera");
        cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 0, -10});
    }
};

TEST_F(SkinnedMeshDrawTest, DrawsThePoseTheBonesHaveNowWithTurnedNormals) {

    GameObject* body = world.scene().CreateGameObject("Body");
    GameObject* boneA = world.scene().CreateGameObject("A", body);
    GameObject* boneB = world.scene().CreateGameObject("B", body);
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->sharedMesh = AssetRef<Mesh>::Adopt(TwoBoneMesh());
    skin->bones = {boneA->transform(), boneB->transform()};
    boneA->transform()->SetLocalPosition({2, 0, 0});
    boneB->transform()->SetLocalEulerAngles({0, 90, 0});  // turns -z to -x
    world.Step();

    const DrawList& list = renderer.drawList();
    const Batch* pose = nullptr;
    for (const Batch& b : list.batches)
        if (b.mesh < 0 && b.phase == DrawPhase::Opaque) pose = &b;
    ASSERT_NE(pose, nullptr) << "the pose is drawn from the list's own vertices";
    ASSERT_EQ(pose->indexCount, 6u);
    const Vertex& movedTip = list.vertices[list.indices[pose->firstIndex + 2]];
    EXPECT_NEAR(movedTip.position.x, 3.f, 1e-5f);  // (1, 0, 0) on a bone 2 to the right
    EXPECT_NEAR(movedTip.normal.z, -1.f, 1e-5f);
    const Vertex& turned = list.vertices[list.indices[pose->firstIndex + 3]];
    EXPECT_NEAR(turned.normal.x, -1.f, 1e-5f);
    EXPECT_NEAR(turned.normal.z, 0.f, 1e-5f);

    // The next pose is drawn, not the first one kept.
    boneA->transform()->SetLocalPosition({-2, 0, 0});
    world.Step();
    for (const Batch& b : renderer.drawList().batches)
        if (b.mesh < 0 && b.phase == DrawPhase::Opaque) pose = &b;
    EXPECT_NEAR(renderer.drawList().vertices[renderer.drawList().indices[pose->firstIndex + 2]].position.x, -1.f, 1e-5f);
}

// A skinned body is closed, so an opaque one is drawn with its back faces culled; a body
// mirrored by a negative scale faces the other way and gets a draw of its own, and a see-through
// one (its far side shows) culls nothing.
TEST_F(SkinnedMeshDrawTest, OpaqueBodiesCullTheirBackFacesAsTheyFace) {
    auto material = [](bool transparent) {
        auto m = std::make_unique<Material>();
        m->transparent = transparent;
        return AssetRef<Material>::Adopt(std::move(m));
    };
    const AssetRef<Material> solid = material(false), glass = material(true);
    struct Case {
        const char* name;
        vec3 scale;
        const AssetRef<Material>* material;
    };
    const Case cases[] = {{"plain", {1, 1, 1}, &solid}, {"mirrored", {-1, 1, 1}, &solid}, {"see-through", {1, 1, 1}, &glass}};
    for (const Case& c : cases) {
        GameObject* body = world.scene().CreateGameObject(c.name);
        body->transform()->SetLocalScale(c.scale);
        GameObject* boneA = world.scene().CreateGameObject("A", body);
        GameObject* boneB = world.scene().CreateGameObject("B", body);
        auto* skin = body->AddComponent<SkinnedMeshRenderer>();
        skin->sharedMesh = AssetRef<Mesh>::Adopt(TwoBoneMesh());
        skin->bones = {boneA->transform(), boneB->transform()};
        skin->SetMaterial(*c.material);
    }
    world.Step();

    int plain = 0, mirrored = 0, unculled = 0;
    for (const Batch& b : renderer.drawList().batches) {
        if (b.mesh >= 0) continue;
        if (b.phase == DrawPhase::Opaque) {
            EXPECT_TRUE(b.cullBackFaces);
            ++(b.mirrored ? mirrored : plain);
        } else {
            EXPECT_FALSE(b.cullBackFaces);
            ++unculled;
        }
    }
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(mirrored, 1) << "one draw per facing";
    EXPECT_EQ(unculled, 1);
}

}  // namespace
}  // namespace engine
