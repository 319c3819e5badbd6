/*
 * Checks how a particle kind is looked up in ParticleManager's list of plans, and how a plan
 * copies its template into the scene and plays it. MakeTemplate and Burst build the templates in
 * code. Each fixture test gets its own world with a manager and a holder object that serves as the
 * parent. The list is filled before any Step, because the manager checks it when it starts.
 */
#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "game/fx/FxComponents.h"
#include "game/fx/ParticleManager.h"
#include "engine/content/ContentSystem.h"
#include "engine/content/Prefab.h"
#include "engine/content/Resources.h"

using engine::GameObject;
using engine::vec3;
using engine::testing::World;

namespace {

// A template made in code in the content system's dormant template scene.
template <class T, class Build>
engine::PrefabRef<T> MakeTemplate(const std::string& name, Build&& build) {
    // The root is created under the dormant holder before `build` adds components to it, so the
    // template stays out of the test's own world. Adopt takes over the unique_ptr, and the
    // returned reference carries the template.
    engine::ContentSystem& content = engine::Resources::Content();
    GameObject* root = content.templateScene().CreateGameObject(name, content.dormantHolder());
    build(*root);
    auto prefab = std::make_unique<engine::Prefab>();
    prefab->SetRoots({root});
    return engine::PrefabRef<T>(engine::AssetRef<engine::Prefab>::Adopt(std::move(prefab)));
}

// A template whose root carries a burst system, placed at `localPos` in the template.
engine::PrefabRef<engine::ParticleSystem> Burst(const std::string& name, vec3 localPos = vec3{0.f}) {
    return MakeTemplate<engine::ParticleSystem>(name, [&](GameObject& r) {
        r.transform()->SetLocalPosition(localPos);
        auto* ps = r.AddComponent<engine::ParticleSystem>();
        // With playOnAwake off, a copy that reports isPlaying was started by the code under test.
        // With a zero rate and a single burst, its particles can only come from that burst.
        ps->main.looping = false;
        ps->main.playOnAwake = false;
        ps->emission.rateOverTime = 0.f;
        ps->emission.bursts = {engine::Burst{}};
    });
}

struct ParticleTest : ::testing::Test {
    World world;
    ParticleManager* manager = nullptr;
    GameObject* holder = nullptr;

    void SetUp() override {
        RegisterFxComponents();
        manager = world.scene().CreateGameObject("ParticleManager")->AddComponent<ParticleManager>();
        holder = world.scene().CreateGameObject("Holder");
    }
};

TEST_F(ParticleTest, TheFirstPlanOfAKindWinsAndAMissingKindIsNone) {
    manager->particlePlans = {{ParticleTypeName::ScoreAdderEffect, Burst("First")},
                              {ParticleTypeName::ClearConfetti, Burst("Confetti")},
                              {ParticleTypeName::ScoreAdderEffect, Burst("Second")}};
    ParticlePlan* plan = manager->GetParticle(ParticleTypeName::ScoreAdderEffect);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->particlePrefab.root()->name(), "First");
    EXPECT_EQ(manager->GetParticle(ParticleTypeName::HouseExplosive1), nullptr);
}

TEST_F(ParticleTest, ACopyStandsAtTheGivenWorldPointUnderItsParentAndPlays) {
    // Both offsets would show in a wrong result: used as a local position, (1, 1, 5) would land at
    // (11, 1, 5), and adding the template's own height of 3 would give y 4.
    holder->transform()->SetPosition({10.f, 0.f, 0.f});
    ParticlePlan plan{ParticleTypeName::ScoreAdderEffect, Burst("Sparkle", {0.f, 3.f, 0.f})};
    GameObject* copy = plan.ParticleInstantiatePlay(holder->transform(), {1.f, 1.f, 5.f});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), holder->transform());
    EXPECT_EQ(copy->transform()->position(), vec3(1.f, 1.f, 5.f));
    EXPECT_TRUE(copy->GetComponent<engine::ParticleSystem>()->isPlaying());
    world.Step();
    EXPECT_GT(copy->GetComponent<engine::ParticleSystem>()->particleCount(), 0) << "the burst fired";
}

TEST_F(ParticleTest, AGlobalScaleIsTheWorldScaleUnderAScaledParent) {
    // Under a parent scaled by 4, a world scale of 1 needs a local scale of 0.25. The world z of 2
    // needs a local z of 0.5; used as a local value it would come out as 8.
    holder->transform()->SetLocalScale(vec3{4.f});
    ParticlePlan plan{ParticleTypeName::WhenAnimalChange, Burst("Change")};
    GameObject* copy = plan.ParticleInstantiatePlay(holder->transform(), {0.f, 0.f, 2.f}, vec3{1.f});
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform()->parent(), holder->transform());
    const vec3 scale = copy->transform()->lossyScale();
    EXPECT_NEAR(scale.x, 1.f, 1e-5f);
    EXPECT_NEAR(scale.y, 1.f, 1e-5f);
    EXPECT_NEAR(copy->transform()->position().z, 2.f, 1e-5f);
}

TEST_F(ParticleTest, AKindWithoutAPlanOrWithoutATemplateIsNamedAndNothingPlays) {
    // ClearConfetti is listed with an empty prefab reference, while HouseExplosive2 has no entry.
    // The two cases log different errors, but both return null and leave the holder without
    // children.
    manager->particlePlans = {{ParticleTypeName::ClearConfetti, {}}};
    EXPECT_EQ(manager->Play(ParticleTypeName::HouseExplosive2, holder->transform(), vec3{0.f}), nullptr);
    EXPECT_TRUE(world.logs().Contains("no plan for HouseExplosive2", engine::LogLevel::Error));
    EXPECT_EQ(manager->Play(ParticleTypeName::ClearConfetti, holder->transform(), vec3{0.f}), nullptr);
    EXPECT_TRUE(world.logs().Contains("ClearConfetti: particlePrefab", engine::LogLevel::Error));
    EXPECT_TRUE(holder->transform()->children().empty());
}

TEST_F(ParticleTest, StartNamesEveryPlayedKindTheCatalogueLacks) {
    manager->particlePlans = {{ParticleTypeName::ClearConfetti, Burst("Confetti")},
                              {ParticleTypeName::ScoreAdderEffect, Burst("Sparkle")}};
    world.Step();
    EXPECT_FALSE(world.logs().Contains("no plan for ScoreAdderEffect"));
    EXPECT_FALSE(world.logs().Contains("no plan for AnimalExplosive")) << "never played: no plan needed";
    for (const char* kind : {"WhenAnimalChange", "HouseExplosive0", "AnimalParticleCastAway", "HouseExplosive1",
                             "HouseExplosive2"})
        EXPECT_TRUE(world.logs().Contains(std::string("no plan for ") + kind, engine::LogLevel::Error)) << kind;
}

// Stored data refers to kinds by number, so reordering the enum would change which kind that data
// means. A value without a name still gets a text, made of the type name and the number.
TEST(ParticleTypeName, KeepsItsStoredNumbers) {
    EXPECT_EQ(static_cast<int>(ParticleTypeName::AnimalParticleCastAway), 6);
    EXPECT_EQ(static_cast<int>(ParticleTypeName::HouseExplosive1), 7);
    EXPECT_EQ(ParticleTypeNameText(ParticleTypeName::HouseExplosive2), "HouseExplosive2");
    EXPECT_EQ(ParticleTypeNameText(static_cast<ParticleTypeName>(42)), "ParticleTypeName 42");
}

}  // namespace
