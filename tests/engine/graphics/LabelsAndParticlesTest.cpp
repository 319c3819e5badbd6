#include <gtest/gtest.h>

#include "engine/content/Resources.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleSystemRenderer.h"
#include "engine/render/TextMesh.h"
#include "engine/render/render.h"
#include "engine/testing/World.h"

namespace engine {
namespace {

class LabelsAndParticlesTest : public ::testing::Test {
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
        camera = cam->AddComponent<Camera>();
        cam->transform()->SetPosition({0, 3, -10});
    }

    TextMesh* Label(const char* text, vec3 at) {
        GameObject* o = world.scene().CreateGameObject("Label");
        o->transform()->SetPosition(at);
        auto* label = o->AddComponent<TextMesh>();
        label->font = AssetRef<Font>("Fonts/DejaVuSans");
        label->SetText(text);
        label->anchor = TextAnchor::MiddleCenter;
        return label;
    }

    std::vector<RecordedDraw> Draws(DrawPhase phase) const {
        std::vector<RecordedDraw> out;
        for (const RecordedDraw& d : recording->draws())
            if (d.phase == phase && !d.shadow) out.push_back(d);
        return out;
    }
};

TEST_F(LabelsAndParticlesTest, SixtyLabelsOfOneFontAreOneDraw) {
    for (int i = 0; i < 60; ++i) Label(i % 3 == 0 ? "x2" : (i % 3 == 1 ? "\xC3\xB7" "3" : "+10"), {float(i % 6) - 3.f, 1.f, float(i)});
    world.Step();
    EXPECT_EQ(renderer->stats().labels, 60u);
    auto labels = Draws(DrawPhase::Transparent);
    ASSERT_EQ(labels.size(), 1u);
    // Two glyph quads per label ("x2", "÷3") or three ("+10"), two triangles each.
    EXPECT_EQ(labels[0].indices, (20u * 2 + 20u * 2 + 20u * 3) * 6u);
}

TEST_F(LabelsAndParticlesTest, ALabelWithoutAFontOrTextDrawsNothing) {
    Label("", {0, 1, 5});
    Label("x2", {0, 1, 5})->font.Reset();
    world.Step();
    EXPECT_EQ(renderer->stats().labels, 0u);
    EXPECT_TRUE(Draws(DrawPhase::Transparent).empty());
}

// Particles come last, as quads facing the camera: the built-in round dot (its alpha worked out
// per pixel) and particles with a material of their own, each system in one draw.
TEST_F(LabelsAndParticlesTest, ParticlesDrawLastAsQuadsFacingTheCamera) {
    auto system = [&](const char* name, vec3 at) {
        GameObject* o = world.scene().CreateGameObject(name);
        o->transform()->SetPosition(at);
        auto* particles = o->AddComponent<ParticleSystem>();
        particles->main.startSpeed = FloatRange{0.f};
        particles->main.playOnAwake = false;
        return particles;
    };
    ParticleSystem* sparks = system("Sparks", {0, 1, 5});
    sparks->Emit(25);
    ParticleSystem* flakes = system("Flakes", {0, 1, 20});
    auto material = std::make_unique<Material>();
    material->shader = "Unlit";
    flakes->gameObject()->AddComponent<ParticleSystemRenderer>()->material = AssetRef<Material>::Adopt(std::move(material));
    flakes->Emit(10);
    Label("x2", {0, 1, 8});
    world.Step();
    ASSERT_EQ(sparks->particleCount(), 25);
    EXPECT_EQ(renderer->stats().particles, 35u);
    const auto& draws = recording->draws();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(draws[draws.size() - 2].phase, DrawPhase::Particles);
    EXPECT_EQ(draws[draws.size() - 2].indices, 10u * 6u) << "the far system first";
    EXPECT_EQ(draws.back().phase, DrawPhase::Particles);
    EXPECT_EQ(draws.back().indices, 25u * 6u);  // one draw for the system's quads

    const DrawList& list = renderer->drawList();
    for (size_t k = list.batches.size() - 2; k < list.batches.size(); ++k) {
        const Batch& b = list.batches[k];
        ASSERT_EQ(b.phase, DrawPhase::Particles);
        // Every quad faces the camera: its corners lie in a plane across the view.
        for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i)
            EXPECT_NEAR(list.vertices[list.indices[i]].normal.z, -1.f, 1e-5f);
    }
    EXPECT_TRUE(list.materials[size_t(list.batches.back().material)].softDisc) << "the built-in dot";
    EXPECT_FALSE(list.materials[size_t(list.batches[list.batches.size() - 2].material)].softDisc);
}

// Particles drawn as a round mesh (a burst's balls) are sphere impostors, two triangles each.
TEST_F(LabelsAndParticlesTest, ParticleBallsAreSphereImpostors) {
    GameObject* o = world.scene().CreateGameObject("Burst");
    o->transform()->SetPosition({0, 3, 5});
    auto* system = o->AddComponent<ParticleSystem>();
    system->main.startSpeed = FloatRange{0.f};
    system->main.playOnAwake = false;
    auto* renderer = o->AddComponent<ParticleSystemRenderer>();
    renderer->renderMode = ParticleRenderMode::Mesh;
    renderer->mesh = AssetRef<Mesh>("Builtin/Sphere");
    system->Emit(40);
    world.Step();
    const DrawList& list = this->renderer->drawList();
    ASSERT_EQ(list.passes.at(0).batchCount, 1u);
    const Batch& balls = list.batches[list.passes[0].firstBatch];
    EXPECT_TRUE(balls.sphereImpostor);
    EXPECT_EQ(balls.instanceCount, 40u);
}

// A billboard growing past half its renderer's maxParticleSize (a share of the view's height)
// fades out and is gone at that size, so that a puff the camera flies into does not cover the
// screen; one that has faded out is left out, whatever made it fade.
TEST_F(LabelsAndParticlesTest, BillboardsFadeOutAsTheyGrowOnScreenAndAreLeftOutOnceInvisible) {
    // The camera looks along +z with a vertical field of view of 60 degrees: a particle of size s
    // ten units in front of it covers s * 0.0866 of the view's height.
    struct Case {
        const char* what;
        float size;
        float alpha;             // the particle's own
        float maxParticleSize;   // < 0: no renderer (the default, a quarter of the view)
        float drawnAlpha;        // < 0: not drawn
    } cases[] = {
        {"small: as it is", 1.f, 1.f, -1.f, 1.f},
        {"halfway through the fade", 2.165f, 1.f, -1.f, 0.5f},
        {"past the limit", 3.f, 1.f, -1.f, -1.f},
        {"a renderer allowing more", 2.5f, 0.8f, 0.5f, 0.8f},
        {"a renderer without a limit", 40.f, 1.f, 0.f, 1.f},
        {"faded out by its own colour", 1.f, 0.001f, -1.f, -1.f},
    };
    for (const Case& c : cases) {
        GameObject* o = world.scene().CreateGameObject(c.what);
        o->transform()->SetPosition({0, 3, 0});
        auto* system = o->AddComponent<ParticleSystem>();
        system->main.startSpeed = FloatRange{0.f};
        system->main.startSize = FloatRange{c.size};
        system->main.startColor = ColorRange{Color{1, 1, 1, c.alpha}};
        system->main.playOnAwake = false;
        if (c.maxParticleSize >= 0.f) o->AddComponent<ParticleSystemRenderer>()->maxParticleSize = c.maxParticleSize;
        system->Emit(1);
        world.Step();
        auto particles = Draws(DrawPhase::Particles);
        if (c.drawnAlpha < 0.f) {
            EXPECT_TRUE(particles.empty()) << c.what;
        } else {
            ASSERT_EQ(particles.size(), 1u) << c.what;
            const DrawList& list = renderer->drawList();
            const Batch& b = list.batches.back();
            ASSERT_EQ(b.phase, DrawPhase::Particles);
            EXPECT_NEAR(list.vertices[list.indices[b.firstIndex]].color.a, c.drawnAlpha, 0.01f) << c.what;
        }
        EXPECT_EQ(renderer->stats().particles, 1u) << c.what << ": still counted, drawn or not";
        world.scene().Destroy(o);
        world.Step();
    }
}

// Where billboards and a burst's balls pile up in front of the camera, the nearest are drawn
// smaller so that together they cover at most kFrameCoverage screens; small ones farther off
// keep their size, and a renderer without a size limit keeps it too.
TEST_F(LabelsAndParticlesTest, ParticlesPilingUpInFrontOfTheCameraAreDrawnSmaller) {
    const float heightPerDepth = 0.5f / std::tan(glm::radians(camera->fieldOfView) * 0.5f);
    const vec3 eye = camera->transform()->position();
    auto system = [&](const char* name, vec3 at, float size, int count, float maxParticleSize, bool balls = false) {
        GameObject* o = world.scene().CreateGameObject(name);
        o->transform()->SetPosition(at);
        auto* particles = o->AddComponent<ParticleSystem>();
        particles->main.startSpeed = FloatRange{0.f};
        particles->main.startSize = FloatRange{size};
        particles->main.playOnAwake = false;
        auto* r = o->AddComponent<ParticleSystemRenderer>();
        r->maxParticleSize = maxParticleSize;
        if (balls) {
            r->renderMode = ParticleRenderMode::Mesh;
            r->mesh = AssetRef<Mesh>("Builtin/Sphere");
        }
        particles->Emit(count);
        return o;
    };
    const float screensPerShare2 = 1.f / camera->aspect();  // a square of side s covers s^2 * h/w screens

    struct Case {
        const char* what;
        int nearCount;          // puffs of size 1 ten units ahead (0.087 of the view's height)
        int ballCount;          // balls of size 1 beside them
        float nearLimit;        // their renderers' maxParticleSize
        bool capped;
    } cases[] = {
        {"a few: as they are", 10, 5, ParticleSystemRenderer::kDefaultMaxParticleSize, false},
        {"a pile: drawn smaller", 200, 0, ParticleSystemRenderer::kDefaultMaxParticleSize, true},
        {"a pile of puffs and balls: drawn smaller", 100, 100, ParticleSystemRenderer::kDefaultMaxParticleSize, true},
        {"a pile without a limit: as they are", 200, 100, 0.f, false},
    };
    for (const Case& c : cases) {
        GameObject* pile = system("Pile", {0, 3, 0}, 1.f, c.nearCount, c.nearLimit);
        GameObject* burst = system("Burst", {0, 3, 0}, 1.f, c.ballCount, c.nearLimit, true);
        GameObject* far = system("Far", {0, 3, 30}, 0.1f, 5, ParticleSystemRenderer::kDefaultMaxParticleSize);
        world.Step();
        float covered = 0.f, largest = 0.f, smallest = 1.f;
        int pileDrawn = 0, farDrawn = 0;
        const DrawList& list = renderer->drawList();
        for (const Batch& b : list.batches) {
            if (b.phase != DrawPhase::Particles) continue;
            for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; i += 6) {
                const vec3 a = list.vertices[list.indices[i]].position, d = list.vertices[list.indices[i + 2]].position;
                const vec3 center = (a + d) * 0.5f;
                const float share = glm::length(d - a) / std::sqrt(2.f) * heightPerDepth / (center.z - eye.z);
                if (center.z < 10.f) {
                    ++pileDrawn;
                    covered += share * share * screensPerShare2;
                    largest = std::max(largest, share);
                    smallest = std::min(smallest, share);
                } else {
                    ++farDrawn;
                    EXPECT_NEAR(share, 0.1f * heightPerDepth / 40.f, 1e-4f) << c.what << ": a far dot keeps its size";
                }
            }
        }
        int ballsDrawn = 0;
        for (const Batch& b : list.batches) {
            if (!b.sphereImpostor) continue;
            for (uint32_t i = b.firstInstance; i < b.firstInstance + b.instanceCount; ++i) {
                const glm::mat4& model = list.instances[i].model;
                const float share = glm::length(vec3(model[0])) * heightPerDepth / (model[3].z - eye.z);
                ++ballsDrawn;
                covered += share * share * screensPerShare2;
                largest = std::max(largest, share);
                smallest = std::min(smallest, share);
            }
        }
        EXPECT_EQ(ballsDrawn, c.ballCount) << c.what << ": all balls drawn";
        EXPECT_EQ(pileDrawn, c.nearCount) << c.what << ": all drawn";
        EXPECT_EQ(farDrawn, 5) << c.what;
        const float asGiven = heightPerDepth / 10.f;
        if (c.capped) {
            EXPECT_LE(covered, ParticleSystemRenderer::kFrameCoverage * 1.01f) << c.what;
            EXPECT_GT(covered, ParticleSystemRenderer::kFrameCoverage * 0.95f) << c.what << ": no smaller than needed";
            EXPECT_LT(largest, asGiven * 0.9f) << c.what;
        } else {
            EXPECT_NEAR(largest, asGiven, asGiven * 0.05f) << c.what;
            EXPECT_NEAR(smallest, asGiven, asGiven * 0.05f) << c.what;
        }
        world.scene().Destroy(pile);
        world.scene().Destroy(burst);
        world.scene().Destroy(far);
        world.Step();
    }
}

}  // namespace
}  // namespace engine
