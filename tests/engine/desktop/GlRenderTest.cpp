// Pixels drawn by the GL backend offscreen (Mesa's llvmpipe under Xvfb on CI).
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/engine/VirtualDisplay.h"
#include "engine/content/Resources.h"
#include "engine/desktop/PngFile.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GlBackend.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/render.h"
#include "engine/testing/World.h"

namespace engine {
namespace {

AssetRef<Material> Flat(Color color, const char* shader = "Unlit") {
    auto m = std::make_unique<Material>();
    m->color = color;
    m->shader = shader;
    return AssetRef<Material>::Adopt(std::move(m));
}

// Channel values within a little of what was asked (rasterisers differ in rounding).
::testing::AssertionResult PixelIs(const RgbaImage& image, int x, int yFromTop, int r, int g, int b, int tolerance = 3) {
    const uint8_t* p = image.At(x, yFromTop);
    if (std::abs(p[0] - r) <= tolerance && std::abs(p[1] - g) <= tolerance && std::abs(p[2] - b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << yFromTop << ") is " << int(p[0]) << " "
                                         << int(p[1]) << " " << int(p[2]) << ", expected " << r << " " << g << " " << b;
}

class GlRenderTest : public ::testing::Test {
protected:
    static constexpr glm::ivec2 kSize{64, 64};
    GlWindow window;
    std::unique_ptr<testing::World> world;
    RenderSystem* renderer = nullptr;
    GlBackend* gl = nullptr;

    void SetUp() override {
        REQUIRE_GL_WINDOW(window, kSize);
        world = std::make_unique<testing::World>(testing::WorldOptions{.screenSize = kSize});
        Resources::Attach(world->engine());
        auto backend = std::make_unique<GlBackend>();
        ASSERT_FALSE(backend->failed()) << "see the log";
        gl = backend.get();
        gl->SetOffscreenSize(kSize);
        renderer = &world->engine().AddSystem<RenderSystem>(std::move(backend));
    }

    Camera* AddCamera(Color background) {
        GameObject* o = world->scene().CreateGameObject("Camera");
        Camera* c = o->AddComponent<Camera>();
        c->fieldOfView = 60.f;
        c->backgroundColor = background;
        return c;
    }
    // A camera looking straight down on a lit white ground at y 0 (screen up is +z) under a sun
    // turned by `sunAngles` that casts full shadows.
    Light* TopDownOverLitGround(vec3 sunAngles) {
        Camera* camera = AddCamera({0.2f, 0.4f, 0.6f, 1});
        camera->transform()->SetPosition({0, 6, -2});
        camera->transform()->SetEulerAngles({90, 0, 0});
        GameObject* ground = CreatePrimitive(world->scene(), PrimitiveType::Plane);
        ground->GetComponent<MeshRenderer>()->SetMaterial(Flat({1, 1, 1, 1}, "Lit"));
        GameObject* sun = world->scene().CreateGameObject("Sun");
        Light* light = sun->AddComponent<Light>();
        sun->transform()->SetEulerAngles(sunAngles);
        light->color = {1, 1, 1, 1};
        light->intensity = 0.6f;
        light->ambientColor = {0.3f, 0.3f, 0.3f, 1};
        light->shadowStrength = 1.f;
        return light;
    }
    GameObject* Cube(vec3 at, const AssetRef<Material>& material) {
        GameObject* o = CreatePrimitive(world->scene(), PrimitiveType::Cube);
        o->transform()->SetPosition(at);
        o->GetComponent<MeshRenderer>()->SetMaterial(material);
        return o;
    }
    // STAMPEDE_TEST_KEEP_IMAGES=DIR keeps the rendered images for a look.
    static void Keep(const RgbaImage& image, const char* name) {
        std::string error;
        if (const char* dir = std::getenv("STAMPEDE_TEST_KEEP_IMAGES")) WritePng(std::string(dir) + "/" + name + ".png", image, error);
    }
    RgbaImage Draw() {
        world->Step();
        RgbaImage image;
        image.size = kSize;
        image.pixels = gl->ReadPixels(kSize);
        return image;
    }
};

TEST_F(GlRenderTest, AKnownSceneHasTheExpectedColoursAtKnownPixels) {
    AddCamera({0.2f, 0.4f, 0.6f, 1});
    Cube({-1.5f, 0, 5}, Flat({1, 0, 0, 1}));   // left of centre: red
    Cube({1.5f, 0, 5}, Flat({0, 0, 1, 1}));    // right of centre: blue
    GameObject* sun = world->scene().CreateGameObject("Sun");
    Light* light = sun->AddComponent<Light>();  // shines along +z, onto the cubes' near faces
    light->color = {1, 1, 1, 1};
    light->intensity = 0.5f;
    light->ambientColor = {0, 0, 0, 1};
    light->shadowStrength = 0.f;
    Cube({0, 1.6f, 5}, Flat({1, 1, 1, 1}, "Lit"));  // above centre: white lit at half strength
    GameObject* ball = CreatePrimitive(world->scene(), PrimitiveType::Sphere);  // below centre: green
    ball->transform()->SetPosition({0, -1.6f, 5});
    ball->GetComponent<MeshRenderer>()->SetMaterial(Flat({0, 1, 0, 1}));
    RgbaImage image = Draw();

    // The near faces span x = -2..-1 and 1..2 at z = 4.5, where half the view is 4.5 tan 30.
    EXPECT_TRUE(PixelIs(image, 14, 32, 255, 0, 0));
    EXPECT_TRUE(PixelIs(image, 49, 32, 0, 0, 255));
    EXPECT_TRUE(PixelIs(image, 32, 32, 51, 102, 153));  // the gap between them: background
    EXPECT_TRUE(PixelIs(image, 1, 1, 51, 102, 153));
    EXPECT_TRUE(PixelIs(image, 62, 62, 51, 102, 153));
    // +y is up on screen: the lit cube is in the upper half (rows from the top).
    EXPECT_TRUE(PixelIs(image, 32, 12, 128, 128, 128, 4));
    // The sphere (drawn as an impostor) is round: radius 0.5 at distance 5 is 5.5 pixels.
    const int ballRow = 32 + static_cast<int>(std::lround(1.6f / (5.f * std::tan(glm::radians(30.f))) * 32.f));
    EXPECT_TRUE(PixelIs(image, 32, ballRow, 0, 255, 0));
    EXPECT_TRUE(PixelIs(image, 32 + 4, ballRow, 0, 255, 0));
    EXPECT_TRUE(PixelIs(image, 32, ballRow - 4, 0, 255, 0));
    EXPECT_TRUE(PixelIs(image, 32 + 4, ballRow + 4, 51, 102, 153));  // outside the outline: a square would cover it
    EXPECT_TRUE(PixelIs(image, 32 + 7, ballRow, 51, 102, 153));

    Keep(image, "known");
}

TEST_F(GlRenderTest, TheGroundUnderACubeIsDarkerInItsShadow) {
    Light* light = TopDownOverLitGround({90, 0, 0});  // straight down: the shadow lies under the cube
    Cube({0, 1.5f, -2.f + 2.5f}, Flat({1, 0, 0, 1}, "Lit"));
    RgbaImage image = Draw();
    Keep(image, "shadow");
    // Screen up is the camera's up, +z. The camera is behind the floating cube (z 0..1, y 1..2),
    // so it sees the cube's lit top (rows 0-3), its unlit near face (rows 4-9) and, below that,
    // the strip of ground z 0..0.4 that lies in the cube's shadow (rows 10-12).
    EXPECT_TRUE(PixelIs(image, 32, 2, 230, 0, 0));    // top face: ambient 0.3 + sun 0.6
    EXPECT_TRUE(PixelIs(image, 32, 7, 65, 0, 0));     // near face: side ambient only
    EXPECT_TRUE(PixelIs(image, 32, 11, 76, 76, 76));  // shadowed ground: ambient only
    EXPECT_TRUE(PixelIs(image, 20, 11, 230, 230, 230));  // ground beside it: in the sun
    EXPECT_TRUE(PixelIs(image, 32, 30, 230, 230, 230));
}

// The shadow map covers a square around where the camera looks; beyond it everything is in the
// sun, also where a caster runs on out of the map (lookups there must not smear the map's edge).
TEST_F(GlRenderTest, ShadowsEndAtTheEdgeOfTheShadowMap) {
    Light* light = TopDownOverLitGround({60, 90, 0});  // down and towards +x
    light->shadowDistance = 2.5f;  // the map spans z -4.5..0.5 here
    // A bar along z, from z -6 to 2, hanging over the ground: its shadow lies beside it, at x 0.1.
    GameObject* bar = Cube({-0.5f, 1, -2}, Flat({1, 0, 0, 1}, "Lit"));
    bar->transform()->SetLocalScale({0.2f, 0.2f, 8});
    RgbaImage image = Draw();
    Keep(image, "shadow-edge");
    EXPECT_TRUE(PixelIs(image, 33, 32, 76, 76, 76));     // z -2, in the map: in the bar's shadow
    EXPECT_TRUE(PixelIs(image, 45, 32, 209, 209, 209));  // beside the shadow: sun at 60 degrees
    EXPECT_TRUE(PixelIs(image, 33, 4, 209, 209, 209));   // z 1, beyond the map: in the sun
}

// The map has the light's resolution; a change between frames gives it new storage, and the
// shadow stays where it was.
TEST_F(GlRenderTest, TheShadowMapTakesTheLightsResolution) {
    Light* light = TopDownOverLitGround({90, 0, 0});
    light->shadowDistance = 5.f;
    Cube({0, 1.5f, -2.f + 2.5f}, Flat({1, 0, 0, 1}, "Lit"));
    for (int resolution : {640, 1024, 256}) {
        light->shadowResolution = resolution;
        RgbaImage image = Draw();
        EXPECT_TRUE(PixelIs(image, 32, 11, 76, 76, 76)) << resolution << ": the cube's shadow";
        EXPECT_TRUE(PixelIs(image, 20, 11, 230, 230, 230)) << resolution << ": beside it";
        EXPECT_TRUE(PixelIs(image, 32, 30, 230, 230, 230)) << resolution;
    }
}

// A sphere (drawn as an impostor) casts the round shadow of its own size, and its sunlit half is
// not in its own shadow.
TEST_F(GlRenderTest, ASphereCastsItsRoundShadowAndIsLitOnTheSunnySide) {
    Light* light = TopDownOverLitGround({60, 90, 0});  // down and towards +x
    light->shadowDistance = 3.f;  // a map of 6 units: fine enough in depth to show self-shadowing
    GameObject* ball = CreatePrimitive(world->scene(), PrimitiveType::Sphere);  // radius 0.5
    ball->transform()->SetPosition({-1, 1.5f, -2});
    ball->GetComponent<MeshRenderer>()->SetMaterial(Flat({1, 1, 1, 1}, "Lit"));
    RgbaImage image = Draw();
    Keep(image, "sphere-shadow");
    // The shadow on the ground: an ellipse about x -0.13, z -2, half axes 0.58 along x (the sun
    // is 60 degrees up) and 0.5 along z; the ground shows 9.24 pixels a unit about column 32.
    EXPECT_TRUE(PixelIs(image, 31, 32, 76, 76, 76));
    EXPECT_TRUE(PixelIs(image, 33, 32, 76, 76, 76));
    EXPECT_TRUE(PixelIs(image, 31, 29, 76, 76, 76));
    EXPECT_TRUE(PixelIs(image, 38, 32, 209, 209, 209));  // past its end along x
    EXPECT_TRUE(PixelIs(image, 31, 38, 209, 209, 209));  // past its side along z
    // The sphere (columns 14 to 25) looks the same on its sunny half as with no shadows at all.
    light->shadowStrength = 0.f;
    RgbaImage open = Draw();
    for (int x = 14; x <= 20; ++x) {
        const uint8_t* p = open.At(x, 32);
        EXPECT_TRUE(PixelIs(image, x, 32, p[0], p[1], p[2])) << "column " << x;
        EXPECT_GT(p[0], 150) << "column " << x << " is on the sphere's sunny side";
    }
}

TEST(GlEsRenderTest, TheSameShadersRunOnOpenGlEs3) {
    GlWindow window;
    if (!window.Open({.title = "test", .size = {32, 32}, .visible = false, .resizable = false, .gles = true}))
        GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << window.error();
    testing::World world({.screenSize = {32, 32}});
    Resources::Attach(world.engine());
    auto backend = std::make_unique<GlBackend>();
    ASSERT_TRUE(backend->gles());
    ASSERT_FALSE(backend->failed()) << "a shader does not compile as GLSL ES 3.00: see the log";
    GlBackend& gl = *backend;
    gl.SetOffscreenSize({32, 32});
    world.engine().AddSystem<RenderSystem>(std::move(backend));
    GameObject* cam = world.scene().CreateGameObject("Camera");
    cam->AddComponent<Camera>()->backgroundColor = {0, 0, 1, 1};
    cam->AddComponent<Light>();  // shadows on: every program is used
    GameObject* ball = CreatePrimitive(world.scene(), PrimitiveType::Sphere);
    ball->transform()->SetPosition({0, 0, 3});
    ball->GetComponent<MeshRenderer>()->SetMaterial(Flat({1, 1, 0, 1}));
    world.Step();
    RgbaImage image;
    image.size = {32, 32};
    image.pixels = gl.ReadPixels({32, 32});
    EXPECT_TRUE(PixelIs(image, 16, 16, 255, 255, 0));
    EXPECT_TRUE(PixelIs(image, 1, 1, 0, 0, 255));
}

// The measured fragments are split by pass and add up to the frame's: a lit cube fills the
// shadow map and the opaque pass, a see-through one only the transparent pass, and a cube that
// does not cast leaves the shadow map empty.
TEST_F(GlRenderTest, CountsTheFragmentsOfEachPass) {
    gl->SetMeasuring(true);
    if (!gl->measuresFragments()) GTEST_SKIP() << "the driver counts no fragments";
    AddCamera({0, 0, 0, 1});
    GameObject* sun = world->scene().CreateGameObject("Sun");
    Light* light = sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({50, 0, 0});
    light->shadowStrength = 0.7f;
    GameObject* caster = Cube({-1.2f, 0, 5}, Flat({1, 1, 1, 1}, "Lit"));
    AssetRef<Material> glass = Flat({0, 0, 1, 0.5f}, "Lit");
    glass->transparent = true;
    Cube({1.2f, 0, 5}, glass);
    auto measure = [&] {
        world->Step();
        FrameStats s = renderer->stats();
        gl->ReadMeasurements(s);
        return s;
    };
    auto of = [](const FrameStats& s, FragmentPass p) { return s.passFragments[static_cast<int>(p)]; };

    const FrameStats lit = measure();
    int64_t sum = 0;
    for (int64_t n : lit.passFragments) sum += n;
    EXPECT_EQ(sum, lit.fragments);
    EXPECT_GT(of(lit, FragmentPass::Shadow), 0);
    EXPECT_GT(of(lit, FragmentPass::Opaque), 0);
    EXPECT_GT(of(lit, FragmentPass::Transparent), 0);
    EXPECT_EQ(of(lit, FragmentPass::Particles), 0);
    EXPECT_EQ(of(lit, FragmentPass::Ui), 0);
    // Each cube covers a little of the 64x64 target; neither pass shades more than the screen.
    EXPECT_LT(of(lit, FragmentPass::Opaque), kSize.x * kSize.y);
    EXPECT_LT(of(lit, FragmentPass::Transparent), kSize.x * kSize.y);

    caster->GetComponent<MeshRenderer>()->castShadows = false;
    const FrameStats unlit = measure();
    EXPECT_EQ(of(unlit, FragmentPass::Shadow), 0) << "nothing casts: the shadow map shades nothing";
    EXPECT_EQ(of(unlit, FragmentPass::Opaque), of(lit, FragmentPass::Opaque));
}

TEST_F(GlRenderTest, IssuesTheDrawCallsTheRecordingBackendCounts) {
    AddCamera({0, 0, 0, 1});
    AssetRef<Material> a = Flat({1, 0.5f, 0, 1}, "Lit"), b = Flat({0, 0.5f, 1, 1}, "Lit");
    for (int i = 0; i < 3000; ++i) {
        GameObject* s = CreatePrimitive(world->scene(), PrimitiveType::Sphere);
        s->transform()->SetPosition({float(i % 50) * 0.12f - 3.f, float(i / 50 % 10) * 0.2f - 1.f, 8.f + float(i / 500)});
        s->transform()->SetLocalScale(vec3(0.18f));
        s->GetComponent<MeshRenderer>()->SetMaterial(i % 2 ? a : b);
    }
    Draw();
    FrameStats gpu = renderer->stats();
    RecordingBackend recording;
    FrameStats counted;
    recording.Execute(renderer->drawList(), counted);
    EXPECT_EQ(gpu.drawCalls, counted.drawCalls);
    EXPECT_EQ(gpu.triangles, counted.triangles);
    EXPECT_LE(gpu.drawCalls, 4u);  // two materials, each also into the shadow map
    EXPECT_EQ(gpu.instances, 3000u);
}

}  // namespace
}  // namespace engine
