#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/content/Resources.h"
#include "engine/content/Sprite.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/render.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

AssetRef<Material> MakeMaterial(Color color, bool transparent = false) {
    auto m = std::make_unique<Material>();
    m->color = color;
    m->transparent = transparent;
    return AssetRef<Material>::Adopt(std::move(m));
}

class RenderSystemTest : public ::testing::Test {
protected:
    testing::World world;
    RenderSystem* renderer = nullptr;
    RecordingBackend* recording = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        Resources::Attach(world.engine());
        auto backend = std::make_unique<RecordingBackend>();
        recording = backend.get();
        renderer = &world.engine().AddSystem<RenderSystem>(std::move(backend));
        GameObject* cam = world.scene().CreateGameObject("Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 10, -20});
        cam->transform()->SetEulerAngles({20, 0, 0});
    }

    GameObject* Sphere(vec3 at, const AssetRef<Material>& material, ParentArg parent = nullptr) {
        GameObject* o = CreatePrimitive(world.scene(), PrimitiveType::Sphere, parent);
        o->transform()->SetPosition(at);
        o->GetComponent<MeshRenderer>()->SetMaterial(material);
        return o;
    }

    std::vector<RecordedDraw> MainDraws() const {
        std::vector<RecordedDraw> out;
        for (const RecordedDraw& d : recording->draws())
            if (!d.shadow) out.push_back(d);
        return out;
    }
};

TEST_F(RenderSystemTest, ThreeThousandSpheresOfTwoMaterialsTakeAHandfulOfDrawCalls) {
    AssetRef<Material> red = MakeMaterial({1, 0, 0, 1}), blue = MakeMaterial({0, 0, 1, 1});
    GameObject* herd = world.scene().CreateGameObject("Herd");
    for (int i = 0; i < 3000; ++i)
        Sphere({float(i % 30) * 0.3f - 4.5f, 0.5f, float(i / 30) * 0.3f}, i % 2 ? red : blue, herd);
    world.Step();

    const FrameStats& s = renderer->stats();
    EXPECT_EQ(s.instances, 3000u);
    EXPECT_EQ(s.spheres, 3000u);
    // The two materials differ only in colour: one draw, each copy carrying its colour in its
    // tint, and one more into the shadow map.
    EXPECT_LE(s.drawCalls, 2u);
    auto main = MainDraws();
    ASSERT_EQ(main.size(), 1u);
    EXPECT_EQ(main[0].instances, 3000u);
    const DrawList& list = renderer->drawList();
    int reds = 0, blues = 0;
    for (const Batch& b : list.batches) {
        if (b.phase != DrawPhase::Opaque || b.mesh < 0) continue;
        EXPECT_EQ(list.materials[size_t(b.material)].color, glm::vec4(1.f)) << "a white material";
        for (uint32_t k = 0; k < b.instanceCount; ++k) {
            const glm::vec4 c = list.instances[b.firstInstance + k].color;
            reds += c == glm::vec4(1, 0, 0, 1);
            blues += c == glm::vec4(0, 0, 1, 1);
        }
    }
    EXPECT_EQ(reds, 1500);
    EXPECT_EQ(blues, 1500);
}

// Only the colour rides in the copies: materials that differ in anything else keep their draws.
TEST_F(RenderSystemTest, MaterialsDifferingInMoreThanColourDrawApart) {
    struct Case {
        const char* name;
        void (*change)(Material&);
    };
    const Case cases[] = {{"unlit", [](Material& m) { m.shader = "Unlit"; }},
                          {"glowing", [](Material& m) { m.emission = {0.2f, 0.2f, 0.2f, 1}; }},
                          {"tiled", [](Material& m) { m.textureScale = {2, 2}; }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetRef<Material> plain = MakeMaterial({1, 0, 0, 1}), other = MakeMaterial({0, 1, 0, 1});
        c.change(*other.Get());
        GameObject* a = Sphere({0, 0, 10}, plain);
        GameObject* b = Sphere({1, 0, 10}, other);
        world.Step();
        EXPECT_EQ(MainDraws().size(), 2u);
        world.scene().Destroy(a);
        world.scene().Destroy(b);
        world.Step();
    }
}

TEST_F(RenderSystemTest, LeavesOutWhatTheCameraCannotSee) {
    AssetRef<Material> red = MakeMaterial({1, 0, 0, 1});
    Sphere({0, 0, 10}, red);                         // in view
    Sphere({0, 0, -60}, red);                        // behind the camera
    Sphere({400, 0, 10}, red);                       // far to the side
    GameObject* hidden = Sphere({1, 0, 10}, red);    // in view, on a layer the camera skips
    hidden->SetLayer(5);
    camera->cullingMask = ~(1 << 5);
    GameObject* inactive = Sphere({-1, 0, 10}, red);
    inactive->SetActive(false);
    GameObject* disabled = Sphere({2, 0, 10}, red);
    disabled->GetComponent<MeshRenderer>()->SetEnabled(false);
    world.Step();

    EXPECT_EQ(renderer->stats().instances, 1u);
    EXPECT_EQ(renderer->stats().culled, 2u);
}

// An Occluder's box hides what lies wholly behind it from the camera, and stops hiding it as
// soon as its object is switched off (a gate that breaks).
TEST_F(RenderSystemTest, WhatAnOccluderHidesIsNotDrawnWhileItStands) {
    AssetRef<Material> red = MakeMaterial({1, 0, 0, 1});
    GameObject* gate = world.scene().CreateGameObject("Gate");
    gate->transform()->SetPosition({0, 0, 10});
    auto* occluder = gate->AddComponent<Occluder>();
    occluder->center = {0, 3, 0};
    occluder->size = {20, 14, 0.5f};
    Sphere({0, 0, 30}, red);    // behind the gate
    Sphere({0, 0, 0}, red);     // in front of it
    Sphere({0, 15, 30}, red);   // behind, but seen over it
    world.Step();
    EXPECT_EQ(renderer->stats().instances, 2u);
    EXPECT_EQ(renderer->stats().occluded, 1u);

    gate->SetActive(false);
    world.Step();
    EXPECT_EQ(renderer->stats().instances, 3u);
    EXPECT_EQ(renderer->stats().occluded, 0u);
}

TEST_F(RenderSystemTest, DrawsOpaqueFirstThenTransparentFromBackToFront) {
    AssetRef<Material> glassA = MakeMaterial({1, 1, 1, 0.5f}, true), glassB = MakeMaterial({1, 0, 1, 0.5f}, true);
    AssetRef<Material> solid = MakeMaterial({0, 1, 0, 1});
    Sphere({0, 0, 5}, glassA);   // near
    Sphere({0, 0, 30}, glassB);  // far
    Sphere({0, 0, 15}, glassA);  // middle
    Sphere({3, 0, 15}, solid);
    world.Step();

    // The two copies of glassA end up next to each other in depth order: one draw.
    auto main = MainDraws();
    ASSERT_EQ(main.size(), 3u);
    EXPECT_EQ(main[0].phase, DrawPhase::Opaque);
    EXPECT_EQ(main[1].phase, DrawPhase::Transparent);
    EXPECT_EQ(main[2].phase, DrawPhase::Transparent);
    EXPECT_EQ(main[2].instances, 2u);
    const DrawList& list = renderer->drawList();
    std::vector<float> depths;
    for (const Batch& b : list.batches)
        if (b.phase == DrawPhase::Transparent)
            for (uint32_t k = 0; k < b.instanceCount; ++k) depths.push_back(list.instances[b.firstInstance + k].model[3].z);
    EXPECT_EQ(depths, (std::vector<float>{30.f, 15.f, 5.f}));
    // Transparent copies never go into the shadow map.
    for (const RecordedDraw& d : recording->draws()) {
        if (d.shadow) {
            EXPECT_EQ(d.phase, DrawPhase::Opaque);
        }
    }
}

// See-through spheres are drawn as impostors (their near half only, two triangles a copy) when
// they fit one: uniformly scaled and untextured. A stretched one, and any other mesh, keeps its
// triangles, and neighbours of the two kinds do not share a draw.
TEST_F(RenderSystemTest, SeeThroughSpheresAreImpostorsWhereTheyFit) {
    AssetRef<Material> glass = MakeMaterial({1, 1, 1, 0.5f}, true);
    Sphere({0, 0, 30}, glass);
    Sphere({0, 0, 20}, glass)->transform()->SetLocalScale({2, 1, 1});
    Sphere({0, 0, 10}, glass);
    GameObject* box = CreatePrimitive(world.scene(), PrimitiveType::Cube);
    box->transform()->SetPosition({0, 0, 5});
    box->GetComponent<MeshRenderer>()->SetMaterial(glass);
    world.Step();

    std::vector<std::pair<float, bool>> drawn;  // depth, as an impostor
    const DrawList& list = renderer->drawList();
    for (const Batch& b : list.batches)
        if (b.phase == DrawPhase::Transparent)
            for (uint32_t k = 0; k < b.instanceCount; ++k)
                drawn.emplace_back(list.instances[b.firstInstance + k].model[3].z, b.sphereImpostor);
    EXPECT_EQ(drawn, (std::vector<std::pair<float, bool>>{{30.f, true}, {20.f, false}, {10.f, true}, {5.f, false}}));
    EXPECT_EQ(MainDraws().size(), 4u);
}

TEST_F(RenderSystemTest, CamerasDrawInOrderOfDepthIntoTheirRectangles) {
    GameObject* second = world.scene().CreateGameObject("Overlay camera");
    Camera* top = second->AddComponent<Camera>();
    top->depth = 5.f;
    top->rect = {0.f, 0.5f, 1.f, 0.5f};
    top->clearFlags = CameraClearFlags::Depth;
    camera->depth = -1.f;
    world.Step();

    const DrawList& list = renderer->drawList();
    ASSERT_EQ(list.passes.size(), 2u);
    EXPECT_EQ(list.passes[0].viewport, glm::ivec4(0, 0, 540, 960));
    EXPECT_TRUE(list.passes[0].clearColor);
    EXPECT_EQ(list.passes[1].viewport, glm::ivec4(0, 480, 540, 480));
    EXPECT_FALSE(list.passes[1].clearColor);
    EXPECT_TRUE(list.passes[1].clearDepth);
}

TEST_F(RenderSystemTest, TheSceneLightSetsSunAmbientAndShadows) {
    GameObject* sun = world.scene().CreateGameObject("Sun");
    Light* light = sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({90, 0, 0});  // straight down
    light->color = {1, 0.5f, 0.25f, 1};
    light->intensity = 2.f;
    light->ambientColor = {0.1f, 0.2f, 0.3f, 1};
    light->shadowStrength = 0.f;
    Sphere({0, 0, 10}, MakeMaterial({1, 1, 1, 1}));
    world.Step();

    const DrawPass& pass = renderer->drawList().passes.at(0);
    EXPECT_NEAR(pass.light.direction.y, -1.f, 1e-5f);
    EXPECT_NEAR(pass.light.color.r, 2.f, 1e-5f);
    EXPECT_NEAR(pass.light.color.b, 0.5f, 1e-5f);
    EXPECT_NEAR(pass.light.ambient.g, 0.2f, 1e-5f);
    // No shadow map without shadow strength.
    EXPECT_EQ(renderer->stats().shadowDrawCalls, 0u);
    light->shadowStrength = 0.5f;
    world.Step();
    EXPECT_EQ(renderer->stats().shadowDrawCalls, 1u);
    EXPECT_EQ(renderer->drawList().passes.at(0).shadowMapSize, 1024);
    light->shadowResolution = 1 << 20;  // beyond what any map holds
    world.Step();
    EXPECT_EQ(renderer->drawList().passes.at(0).shadowMapSize, 4096);
}

TEST_F(RenderSystemTest, WithoutACameraTheFrameIsClearedToBlack) {
    camera->gameObject()->SetActive(false);
    Sphere({0, 0, 10}, MakeMaterial({1, 1, 1, 1}));
    world.Step();
    const DrawList& list = renderer->drawList();
    ASSERT_EQ(list.passes.size(), 1u);
    EXPECT_EQ(list.passes[0].batchCount, 0u);
    EXPECT_EQ(list.passes[0].clearValue, glm::vec4(0, 0, 0, 1));
    EXPECT_EQ(renderer->stats().drawCalls, 0u);
}

TEST_F(RenderSystemTest, ASteadyFrameReusesTheDrawListsStorage) {
    AssetRef<Material> red = MakeMaterial({1, 0, 0, 1});
    for (int i = 0; i < 200; ++i) Sphere({float(i % 20) - 10.f, 0, float(i / 20) + 5.f}, red);
    world.RunFrames(3);
    const Instance* before = renderer->drawList().instances.data();
    size_t capacity = renderer->drawList().instances.capacity();
    world.RunFrames(3);
    EXPECT_EQ(renderer->drawList().instances.data(), before);
    EXPECT_EQ(renderer->drawList().instances.capacity(), capacity);
}

// Opaque copies are culled by their back faces, so a copy mirrored by a negative scale (its
// triangles turned over) must not share a draw with the others; within a draw the nearest
// copies come first so that what they hide fails the depth test before it is shaded.
TEST_F(RenderSystemTest, MirroredCopiesDrawApartAndNearCopiesFirst) {
    AssetRef<Material> grey = MakeMaterial({0.5f, 0.5f, 0.5f, 1});
    auto cube = [&](vec3 at, vec3 scale) {
        GameObject* o = CreatePrimitive(world.scene(), PrimitiveType::Cube);
        o->transform()->SetPosition(at);
        o->transform()->SetLocalScale(scale);
        o->GetComponent<MeshRenderer>()->SetMaterial(grey);
    };
    cube({0, 0, 30}, {1, 1, 1});
    cube({0, 0, 5}, {1, 1, 1});
    cube({2, 0, 15}, {1, 1, 1});
    cube({-2, 0, 12}, {-1, 1, 1});
    world.Step();

    const DrawList& list = renderer->drawList();
    ASSERT_EQ(list.passes.size(), 1u);
    std::vector<const Batch*> plain, mirrored;
    for (uint32_t i = 0; i < list.passes[0].batchCount; ++i) {
        const Batch& b = list.batches[list.passes[0].firstBatch + i];
        (b.mirrored ? mirrored : plain).push_back(&b);
    }
    ASSERT_EQ(plain.size(), 1u);
    ASSERT_EQ(mirrored.size(), 1u);
    EXPECT_EQ(mirrored[0]->instanceCount, 1u);
    ASSERT_EQ(plain[0]->instanceCount, 3u);
    std::vector<float> z;
    for (uint32_t k = 0; k < 3; ++k) z.push_back(list.instances[plain[0]->firstInstance + k].model[3].z);
    EXPECT_EQ(z, (std::vector<float>{5, 15, 30}));
    EXPECT_EQ(MainDraws().size(), 2u);
}

// Sphere impostors keep the depth of their quad (the sphere's nearest point), so they too run near
// to far, after the meshes that may hide them: what lies behind fails the depth test unshaded.
TEST_F(RenderSystemTest, SphereImpostorsDrawAfterMeshesAndNearCopiesFirst) {
    AssetRef<Material> red = MakeMaterial({1, 0, 0, 1});
    for (float z : {30.f, 5.f, 15.f}) Sphere({0, 0, z}, red);
    GameObject* box = CreatePrimitive(world.scene(), PrimitiveType::Cube);
    box->transform()->SetPosition({0, 0, 40});
    box->GetComponent<MeshRenderer>()->SetMaterial(red);
    world.Step();

    const DrawList& list = renderer->drawList();
    ASSERT_EQ(list.passes.at(0).batchCount, 2u);
    const Batch& first = list.batches[list.passes[0].firstBatch];
    const Batch& spheres = list.batches[list.passes[0].firstBatch + 1];
    EXPECT_FALSE(first.sphereImpostor) << "the box first, though it is the farthest";
    ASSERT_TRUE(spheres.sphereImpostor);
    ASSERT_EQ(spheres.instanceCount, 3u);
    std::vector<float> z;
    for (uint32_t k = 0; k < 3; ++k) z.push_back(list.instances[spheres.firstInstance + k].model[3].z);
    EXPECT_EQ(z, (std::vector<float>{5, 15, 30}));
}

// The shadow map holds depth only: every casting copy of one mesh goes into it in one draw,
// whatever its material, and what does not cast stays out.
TEST_F(RenderSystemTest, TheShadowMapDrawsEachCastingMeshOnce) {
    GameObject* sun = world.scene().CreateGameObject("Sun");
    sun->AddComponent<Light>()->shadowStrength = 0.8f;
    sun->transform()->SetEulerAngles({60, 20, 0});
    const AssetRef<Material> red = MakeMaterial({1, 0, 0, 1}), blue = MakeMaterial({0, 0, 1, 1}),
                             green = MakeMaterial({0, 1, 0, 1});
    auto cube = [&](vec3 at, const AssetRef<Material>& m, bool casts) {
        GameObject* o = CreatePrimitive(world.scene(), PrimitiveType::Cube);
        o->transform()->SetPosition(at);
        o->GetComponent<MeshRenderer>()->SetMaterial(m);
        o->GetComponent<MeshRenderer>()->castShadows = casts;
    };
    for (int i = 0; i < 4; ++i) {
        Sphere({float(i), 0, 10}, i % 2 ? red : blue);
        cube({float(i), 2, 12}, i % 2 ? red : green, true);
        cube({float(i), 4, 12}, blue, false);
    }
    world.Step();

    std::vector<uint32_t> shadowCopies;
    for (const RecordedDraw& d : recording->draws())
        if (d.shadow) shadowCopies.push_back(d.instances);
    EXPECT_EQ(shadowCopies, (std::vector<uint32_t>{4, 4})) << "one draw per mesh, non-casters left out";
    EXPECT_EQ(MainDraws().size(), 3u) << "the spheres; the cubes that cast and those that do not";
    const DrawList& list = renderer->drawList();
    for (const Batch& b : list.shadowBatches)
        for (uint32_t k = 0; k < b.instanceCount; ++k)
            EXPECT_NE(list.instances[b.firstInstance + k].model[3].y, 4.f) << "a copy that does not cast";
}

// The shadow lookups are skipped outside the part of the map the casters cover: the rectangle
// holds every caster and little else, and is empty when nothing casts.
TEST_F(RenderSystemTest, TheShadowLookupsCoverOnlyWhereCastersAre) {
    GameObject* sun = world.scene().CreateGameObject("Sun");
    Light* light = sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({60, 20, 0});
    light->shadowStrength = 0.8f;
    light->shadowDistance = 40.f;
    GameObject* ball = Sphere({3, 1, 10}, MakeMaterial({1, 1, 1, 1}));
    world.Step();

    const DrawPass& pass = renderer->drawList().passes.at(0);
    const glm::vec4 r = pass.shadowCasters;
    glm::vec4 clip = pass.shadowViewProjection * glm::vec4(3, 1, 10, 1);
    glm::vec2 uv = glm::vec2(clip) * 0.5f + 0.5f;
    EXPECT_GT(uv.x, r.x);
    EXPECT_GT(uv.y, r.y);
    EXPECT_LT(uv.x, r.z);
    EXPECT_LT(uv.y, r.w);
    // A unit sphere in an 80-unit square: a small part of the map.
    EXPECT_LT((r.z - r.x) * (r.w - r.y), 0.01f);

    ball->GetComponent<MeshRenderer>()->castShadows = false;
    world.Step();
    const glm::vec4 none = renderer->drawList().passes.at(0).shadowCasters;
    EXPECT_TRUE(none.x > none.z && none.y > none.w) << "an empty rectangle";
}

// A UI graphic that shows nothing (alpha 0: a faded-out panel, an invisible press target) is
// not drawn: on a software rasteriser each full-screen one costs a screen of fragments.
TEST_F(RenderSystemTest, FullyTransparentGraphicsAreNotDrawn) {
    GameObject* root = world.scene().CreateGameObject("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto image = [&](const char* name, Color color) {
        GameObject* o = world.scene().CreateGameObject(name, root);
        o->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
        o->AddComponent<Image>()->SetColor(color);
        return o->GetComponent<Image>();
    };
    image("Shown", {1, 1, 1, 0.5f});
    Image* faded = image("FadedOut", {0, 0, 0, 0});
    Image* tinted = image("TintedAway", {1, 1, 1, 1});
    tinted->SetTint({1, 1, 1, 0});
    world.Step();
    EXPECT_EQ(renderer->stats().uiElements, 1u);

    faded->SetColor({0, 0, 0, 0.01f});
    world.Step();
    EXPECT_EQ(renderer->stats().uiElements, 2u);
}

// What an opaque panel over the whole screen hides (the UI under a black fade that is all the
// way in) is not drawn; anything that lets the UI under it show keeps it drawn.
TEST_F(RenderSystemTest, WhatAnOpaquePanelOverTheWholeScreenCoversIsNotDrawn) {
    GameObject* root = world.scene().CreateGameObject("Canvas");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>();
    auto image = [&](const char* name) {
        GameObject* o = world.scene().CreateGameObject(name, root);
        o->AddComponent<RectTransform>()->SetSizeDelta({100, 100});
        return o->AddComponent<Image>();
    };
    image("Under");
    image("AlsoUnder");
    Image* panel = image("Panel");
    panel->rectTransform()->SetAnchors({0, 0}, {1, 1});
    panel->rectTransform()->SetSizeDelta({0, 0});
    panel->SetColor({0, 0, 0, 1});
    image("OnTop");
    AssetRef<Sprite> picture = AssetRef<Sprite>::Adopt(Sprite::Create(2, 2, std::vector<uint8_t>(16, 255)));

    struct Case {
        const char* what;
        std::function<void()> change;
        uint32_t drawn;
    };
    const std::vector<Case> cases = {
        {"opaque over the whole screen: the panel and what is on it", [] {}, 2},
        {"see-through a little", [&] { panel->SetColor({0, 0, 0, 0.99f}); }, 4},
        {"faded by its tint", [&] { panel->SetTint({1, 1, 1, 0.5f}); }, 4},
        {"short of the top edge", [&] { panel->rectTransform()->SetSizeDelta({0, -2}); }, 4},
        {"a picture, which may have holes", [&] { panel->sprite = picture; }, 4},
        {"switched off", [&] { panel->SetEnabled(false); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        panel->SetColor({0, 0, 0, 1});
        panel->SetTint({1, 1, 1, 1});
        panel->rectTransform()->SetSizeDelta({0, 0});
        panel->sprite = AssetRef<Sprite>();
        panel->SetEnabled(true);
        c.change();
        world.Step();
        EXPECT_EQ(renderer->stats().uiElements, c.drawn);
    }
}

}  // namespace
}  // namespace engine
