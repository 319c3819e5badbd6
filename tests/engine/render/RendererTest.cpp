/*
 * Checks materials and mesh renderers against data files and a live scene. Each test points the
 * content root at the test data, then loads by path. A material is read for its fields and queue,
 * and its clone is changed to show that the loaded one keeps its values. A renderer made from a
 * prefab is moved, turned and stripped of its mesh to see its world bounds follow.
 */
#include <gtest/gtest.h>

#include "engine/content/content.h"
#include "engine/render/render.h"
#include "engine/testing/World.h"

namespace engine {
namespace {

TEST(Material, FileFieldsAndQueues) {
    testing::World world;
    Resources::SetContentRoot(STAMPEDE_TEST_DATA_DIR "/render");
    auto* glass = Resources::Load<Material>("Materials/Glass");
    ASSERT_TRUE(glass);
    EXPECT_EQ(glass->color, Color(0.5f, 0.8f, 1.f, 0.4f));
    EXPECT_TRUE(glass->transparent);
    EXPECT_EQ(glass->shader, "Unlit");
    EXPECT_EQ(glass->EffectiveRenderQueue(), Material::kTransparentQueue);
    EXPECT_EQ(Resources::Load<Material>("Builtin/Default")->EffectiveRenderQueue(), Material::kOpaqueQueue);

    auto own = AssetRef<Material>::Adopt(glass->Clone());
    own->color = Color::Black();
    EXPECT_EQ(glass->color.g, 0.8f) << "a clone is a separate material";
    EXPECT_EQ(own->shader, "Unlit");
}

TEST(MeshRenderer, LoadsFromATemplateAndReportsWorldBounds) {
    testing::World world;
    Resources::SetContentRoot(STAMPEDE_TEST_DATA_DIR "/render");
    PrefabRef<MeshRenderer> box(std::string("Prefabs/Box"));
    MeshRenderer* r = box.Instantiate(world.scene());
    ASSERT_TRUE(r);
    // Any message contains the empty string, so this fails on a warning of whatever text.
    EXPECT_FALSE(world.logs().Contains("", LogLevel::Warning));
    ASSERT_EQ(r->materials.size(), 2u);
    EXPECT_TRUE(r->material()->transparent);
    EXPECT_FALSE(r->castShadows);
    EXPECT_TRUE(r->receiveShadows);
    EXPECT_EQ(r->mesh(), Resources::Load<Mesh>("Builtin/Cube"));

    EXPECT_NEAR(r->bounds().size().x, 2.f, 1e-5f) << "the object's scale";
    r->transform()->SetPosition({0, 0, 10});
    r->transform()->SetEulerAngles({0, 90, 0});
    Bounds b = r->bounds();
    EXPECT_NEAR(b.center.z, 10.f, 1e-5f);
    // The box is 2 long on x and 1 on z before the turn, which swaps the two.
    EXPECT_NEAR(b.size().z, 2.f, 1e-4f) << "turned a quarter about y";
    EXPECT_NEAR(b.size().x, 1.f, 1e-4f);

    // Without a mesh the bounds shrink to a point at the object's position, not at the world
    // origin.
    r->GetComponent<MeshFilter>()->mesh.Reset();
    EXPECT_EQ(r->bounds().size(), glm::vec3(0.f));
    EXPECT_EQ(r->bounds().center, glm::vec3(0, 0, 10));
}

}  // namespace
}  // namespace engine
