#include <gtest/gtest.h>

#include "engine/content/ComponentRegistry.h"
#include "engine/particles/ParticleComponents.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/testing/World.h"

using namespace engine;

// An effect template copied under a parent, as ParticleInstantiatePlay does, plays the same.
TEST(ParticleContent, CopiedEffectKeepsItsModules) {
    RegisterParticleComponents();
    for (const char* name : {"ParticleSystem", "ParticleSystemRenderer", "TextMesh"})
        EXPECT_TRUE(ComponentRegistry::Get().Has(name)) << name;

    engine::testing::World world;
    GameObject* prefab = world.scene().CreateGameObject("ScoreAdderEffect");
    prefab->SetActive(false);
    auto* ps = prefab->AddComponent<ParticleSystem>();
    ps->main.looping = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = FloatRange(0.2f, 0.4f);
    ps->main.startColor = ColorRange(Color{1, 1, 0, 1});
    ps->main.stopAction = StopAction::Destroy;
    ps->emission.rateOverTime = 0.f;
    ps->emission.bursts.push_back({});
    ps->emission.bursts.back().count = 12.f;
    ps->shape.shapeType = ParticleShape::Sphere;
    ps->shape.radius = 0.3f;

    GameObject* copy = world.scene().Instantiate(prefab);
    auto* c = copy->GetComponent<ParticleSystem>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->main.duration, 0.5f);
    EXPECT_EQ(c->main.startLifetime.max, 0.4f);
    EXPECT_EQ(c->main.stopAction, StopAction::Destroy);
    ASSERT_EQ(c->emission.bursts.size(), 1u);
    EXPECT_EQ(c->emission.bursts[0].count.min, 12.f);
    EXPECT_EQ(c->shape.shapeType, ParticleShape::Sphere);

    Ref<GameObject> alive(copy);
    copy->SetActive(true);  // playOnAwake
    world.Step();
    ASSERT_TRUE(alive);
    EXPECT_EQ(c->particleCount(), 12);
    EXPECT_EQ(c->particles()[0].color, (Color{1, 1, 0, 1}));
    world.RunFor(1.f);
    EXPECT_FALSE(alive);  // done, then removed by its stop action
}
