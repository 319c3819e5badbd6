#include <gtest/gtest.h>

#include <cmath>

#include "engine/particles/ParticleSystem.h"
#include "engine/particles/ParticleWorld.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

class ParticleFixture : public ::testing::Test {
protected:
    engine::testing::World world;

    // A system configured while its object is inactive (as a template is), then switched on.
    ParticleSystem* Make(const char* name, GameObject* parent = nullptr) {
        GameObject* o = world.scene().CreateGameObject(name, parent);
        o->SetActive(false);
        auto* ps = o->AddComponent<ParticleSystem>();
        ps->main.playOnAwake = false;
        o->SetActive(true);
        return ps;
    }
    // A one-shot effect: a burst of `count` at time 0, no continuous emission.
    ParticleSystem* Burst(const char* name, int count, float lifetime, GameObject* parent = nullptr) {
        ParticleSystem* ps = Make(name, parent);
        ps->main.looping = false;
        ps->main.duration = 1.f;
        ps->main.startLifetime = lifetime;
        ps->emission.rateOverTime = 0.f;
        ps->emission.bursts.push_back({});
        ps->emission.bursts.back().count = float(count);
        return ps;
    }
};

}  // namespace

TEST_F(ParticleFixture, BurstEmitsItsCountAndParticlesDieAtTheirLifetime) {
    ParticleSystem* ps = Burst("Confetti", 30, 0.5f);
    EXPECT_TRUE(ps->isStopped());
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 30);
    for (int i = 0; i < 3; ++i) ps->Simulate(0.1f);  // age 0.3
    EXPECT_EQ(ps->particleCount(), 30);
    ps->Simulate(0.1f);  // 0.4
    EXPECT_EQ(ps->particleCount(), 30);
    ps->Simulate(0.1f);  // 0.5: the lifetime is reached
    EXPECT_EQ(ps->particleCount(), 0);
    // The one cycle is not over yet: still playing (without particles) until the duration ends.
    EXPECT_TRUE(ps->isPlaying());
    for (int i = 0; i < 5; ++i) ps->Simulate(0.1f);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_FALSE(ps->isEmitting());
}

TEST_F(ParticleFixture, RateLoopingAndRepeatedBursts) {
    ParticleSystem* ps = Make("Dust");
    ps->main.duration = 1.f;
    ps->main.looping = true;
    ps->main.startLifetime = 100.f;
    ps->emission.rateOverTime = 20.f;
    ps->Play();
    for (int i = 0; i < 25; ++i) ps->Simulate(0.1f);  // 2.5 s across three cycles
    EXPECT_EQ(ps->particleCount(), 50);

    // Bursts repeat in every cycle; cycleCount repeats within one.
    ParticleSystem* burst = Burst("Pulse", 5, 100.f);
    burst->main.looping = true;
    burst->emission.bursts[0].time = 0.2f;
    burst->emission.bursts[0].cycleCount = 3;
    burst->emission.bursts[0].repeatInterval = 0.1f;
    burst->Play();
    for (int i = 0; i < 10; ++i) burst->Simulate(0.05f);  // 0.5 s: three bursts of 5
    EXPECT_EQ(burst->particleCount(), 15);
    for (int i = 0; i < 20; ++i) burst->Simulate(0.05f);  // into the second cycle
    EXPECT_EQ(burst->particleCount(), 30);

    ps->main.maxParticles = 60;
    for (int i = 0; i < 30; ++i) ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 60);
}

TEST_F(ParticleFixture, StopClearPauseAndStopActions) {
    ParticleSystem* ps = Burst("Hit", 10, 1.f);
    ps->Play();
    ps->Simulate(0.1f);
    ps->Pause();
    ps->Simulate(0.5f);
    EXPECT_TRUE(ps->isPaused());
    EXPECT_NEAR(ps->particles()[0].age, 0.f, 1e-6f);
    ps->Play();  // resumes
    EXPECT_TRUE(ps->isPlaying());

    ps->Stop();  // the ones alive live on
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 10);
    ps->Simulate(2.f);
    EXPECT_TRUE(ps->isStopped());

    ps->Play();
    ps->Simulate(0.1f);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_TRUE(ps->isStopped());
    EXPECT_EQ(ps->particleCount(), 0);

    // Effects that remove themselves once done.
    ParticleSystem* destroyed = Burst("Explosion", 4, 0.2f);
    destroyed->main.stopAction = StopAction::Destroy;
    destroyed->main.duration = 0.1f;
    Ref<GameObject> explosion(destroyed->gameObject());
    ParticleSystem* disabled = Burst("Smoke", 4, 0.2f);
    disabled->main.stopAction = StopAction::Disable;
    disabled->main.duration = 0.1f;
    destroyed->Play();
    disabled->Play();
    world.RunFor(0.5f);
    EXPECT_FALSE(explosion);
    EXPECT_FALSE(disabled->gameObject()->activeSelf());
}

TEST_F(ParticleFixture, PlayReachesChildrenAndPlayOnAwake) {
    ParticleSystem* root = Burst("Root", 3, 5.f);
    ParticleSystem* child = Burst("Sparks", 7, 5.f, root->gameObject());
    root->Play(false);
    EXPECT_TRUE(child->isStopped());
    root->Play();
    EXPECT_TRUE(child->isPlaying());
    world.Step();  // stepped by the engine in the late pass
    EXPECT_EQ(root->particleCount(), 3);
    EXPECT_EQ(child->particleCount(), 7);

    GameObject* o = world.scene().CreateGameObject("Idle");
    o->SetActive(false);
    auto* idle = o->AddComponent<ParticleSystem>();
    EXPECT_TRUE(idle->isStopped());
    o->SetActive(true);  // playOnAwake starts it when it becomes active
    EXPECT_TRUE(idle->isPlaying());
    o->SetActive(false);
    EXPECT_TRUE(idle->isStopped());
    idle->Play();  // an inactive system does not play
    EXPECT_TRUE(idle->isStopped());
}

TEST_F(ParticleFixture, ShapesSpeedsSizesColoursAndGravity) {
    ParticleSystem* ps = Burst("Ball", 200, 10.f);
    ps->shape.shapeType = ParticleShape::Sphere;
    ps->shape.radius = 2.f;
    ps->main.startSpeed = FloatRange(1.f, 3.f);
    ps->main.startSize = FloatRange(0.2f, 0.4f);
    ps->main.startColor = ColorRange(Color{1, 0, 0, 1}, Color{0, 0, 1, 1});
    ps->Play();
    ps->Simulate(1e-4f);
    ASSERT_EQ(ps->particleCount(), 200);
    for (const Particle& p : ps->particles()) {
        EXPECT_LE(glm::length(p.position), 2.f + 1e-3f);
        float speed = glm::length(p.velocity);
        EXPECT_GE(speed, 1.f - 1e-4f);
        EXPECT_LE(speed, 3.f + 1e-4f);
        EXPECT_GT(glm::dot(p.velocity, p.position), 0.f) << "moves outward";
        EXPECT_GE(p.size, 0.2f);
        EXPECT_LE(p.size, 0.4f);
        EXPECT_NEAR(p.color.r + p.color.b, 1.f, 1e-5f);
    }

    ParticleSystem* cone = Burst("Fountain", 200, 10.f);
    cone->shape.shapeType = ParticleShape::Cone;
    cone->shape.angle = 20.f;
    cone->shape.radius = 0.5f;
    cone->main.startSpeed = 5.f;
    cone->main.gravityModifier = 1.f;
    cone->Play();
    cone->Simulate(1e-4f);
    for (const Particle& p : cone->particles()) {
        float off = std::acos(glm::normalize(p.velocity).z) * 180.f / 3.14159265f;
        EXPECT_LE(off, 20.f + 0.1f);
        EXPECT_LE(glm::length(glm::vec2(p.position)), 0.5f + 1e-4f);
    }
    vec3 v0 = cone->particles()[0].velocity;
    cone->Simulate(0.5f);
    EXPECT_NEAR(cone->particles()[0].velocity.y - v0.y, -9.81f * 0.5f, 1e-3f);
}

TEST_F(ParticleFixture, LocalParticlesFollowTheEmitterWorldParticlesStay) {
    ParticleSystem* local = Burst("Local", 1, 10.f);
    local->main.startSpeed = 0.f;
    local->shape.shapeType = ParticleShape::None;
    ParticleSystem* global = Burst("World", 1, 10.f);
    global->main.startSpeed = 0.f;
    global->shape.shapeType = ParticleShape::None;
    global->main.simulationSpace = SimulationSpace::World;
    for (ParticleSystem* ps : {local, global}) {
        ps->transform()->SetPosition({0, 0, 5});
        ps->Play();
        ps->Simulate(0.1f);
        ps->transform()->SetPosition({0, 0, 50});
    }
    auto worldOf = [](ParticleSystem* ps) {
        return vec3(ps->simulationToWorld() * vec4(ps->particles()[0].position, 1.f));
    };
    EXPECT_EQ(worldOf(local), vec3(0, 0, 50));
    EXPECT_EQ(worldOf(global), vec3(0, 0, 5));
}

TEST_F(ParticleFixture, SameSeedSameParticles) {
    auto run = [&](uint32_t seed) {
        ParticleSystem* ps = Burst("Seeded", 20, 10.f);
        ps->useAutoRandomSeed = false;
        ps->randomSeed = seed;
        ps->shape.shapeType = ParticleShape::Sphere;
        ps->Play();
        ps->Simulate(0.1f);
        return ps->particles()[7].position;
    };
    EXPECT_EQ(run(5), run(5));
    EXPECT_NE(run(5), run(6));
}

// Steps only age the particles; their motion and looks are brought up to date when read. A
// system read after every step and the same system read seldom or only at the end must hold
// the same particles, bit for bit, through deaths (which reorder the array), a change of the
// look modules, a long stretch nobody reads, gravity taken into a turned emitter's space, and
// a stop and restart.
TEST_F(ParticleFixture, ParticlesReadLateAreTheParticlesReadEveryStep) {
    auto make = [&](const char* name) {
        ParticleSystem* ps = Make(name);
        ps->useAutoRandomSeed = false;
        ps->randomSeed = 9;
        ps->main.duration = 2.f;
        ps->main.startLifetime = FloatRange(0.3f, 1.2f);
        ps->main.startSpeed = FloatRange(1.f, 4.f);
        ps->main.startSize = FloatRange(0.1f, 0.5f);
        ps->main.gravityModifier = 0.7f;
        ps->emission.rateOverTime = 40.f;
        ps->emission.bursts.push_back({});
        ps->emission.bursts.back().time = 0.5f;
        ps->shape.shapeType = ParticleShape::Sphere;
        ps->colorOverLifetime.enabled = true;
        ps->colorOverLifetime.end = Color{1, 0.5f, 0, 0};
        ps->sizeOverLifetime.enabled = true;
        ps->sizeOverLifetime.end = 0.2f;
        ps->transform()->SetRotation(Euler({30, 45, 0}));  // gravity is taken into this space
        ps->Play();
        return ps;
    };
    struct Schedule {
        const char* name;
        int readEvery;  // 0: only at the end
    };
    const Schedule schedules[] = {{"every step", 1}, {"every seventh step", 7}, {"only at the end", 0}};
    std::vector<ParticleSystem*> systems;
    for (const Schedule& s : schedules) systems.push_back(make(s.name));
    for (int step = 1; step <= 420; ++step) {
        for (size_t i = 0; i < systems.size(); ++i) {
            ParticleSystem* ps = systems[i];
            if (step == 90) ps->colorOverLifetime.end = Color{0, 0, 1, 1};
            if (step == 300) ps->Stop();
            if (step == 330) ps->Play();
            ps->Simulate(1.f / 60.f);
            const int every = schedules[i].readEvery;
            if (every > 0 && step % every == 0) (void)ps->particles();
        }
        for (ParticleSystem* ps : systems)
            ASSERT_EQ(ps->particleCount(), systems[0]->particleCount()) << "step " << step;
    }
    const std::vector<Particle>& reference = systems[0]->particles();
    ASSERT_GT(reference.size(), 10u);
    for (size_t i = 1; i < systems.size(); ++i) {
        SCOPED_TRACE(schedules[i].name);
        const std::vector<Particle>& got = systems[i]->particles();
        ASSERT_EQ(got.size(), reference.size());
        for (size_t k = 0; k < got.size(); ++k) {
            EXPECT_EQ(got[k].position, reference[k].position) << "particle " << k;
            EXPECT_EQ(got[k].velocity, reference[k].velocity) << "particle " << k;
            EXPECT_EQ(got[k].age, reference[k].age) << "particle " << k;
            EXPECT_EQ(got[k].size, reference[k].size) << "particle " << k;
            EXPECT_EQ(got[k].color, reference[k].color) << "particle " << k;
        }
    }
}

// The arrays of a system that goes are kept by the world and lent to the next one that emits:
// that one must hold exactly what a system with arrays of its own would, nothing of the one
// before (its particles, ages or pending steps) included.
TEST_F(ParticleFixture, ASystemEmittingIntoArraysLeftByAnotherMatchesAFreshOne) {
    auto run = [](engine::testing::World& w, bool destroyOneFirst) {
        auto make = [&w](uint32_t seed) {
            GameObject* o = w.scene().CreateGameObject("Sparks");
            o->SetActive(false);
            auto* ps = o->AddComponent<ParticleSystem>();
            ps->main.playOnAwake = false;
            ps->useAutoRandomSeed = false;
            ps->randomSeed = seed;
            ps->main.startLifetime = FloatRange(0.2f, 0.9f);
            ps->main.startSpeed = FloatRange(1.f, 3.f);
            ps->main.gravityModifier = 1.f;
            ps->emission.rateOverTime = 90.f;
            ps->shape.shapeType = ParticleShape::Cone;
            o->SetActive(true);
            ps->Play();
            return ps;
        };
        if (destroyOneFirst) {
            ParticleSystem* before = make(3);
            for (int i = 0; i < 40; ++i) before->Simulate(1.f / 60.f);
            EXPECT_GT(before->particleCount(), 0);
            w.scene().DestroyImmediate(before->gameObject());
            EXPECT_EQ(ParticleWorld::Get(w.engine()).keptStorageCount(), 1u);
        }
        ParticleSystem* ps = make(11);
        for (int i = 0; i < 50; ++i) ps->Simulate(1.f / 60.f);
        if (destroyOneFirst) {
            EXPECT_EQ(ParticleWorld::Get(w.engine()).keptStorageCount(), 0u) << "the kept arrays were lent";
        }
        return ps->particles();
    };
    engine::testing::World fresh;
    const std::vector<Particle> reference = run(fresh, false);
    const std::vector<Particle> got = run(world, true);
    ASSERT_GT(reference.size(), 10u);
    ASSERT_EQ(got.size(), reference.size());
    for (size_t k = 0; k < got.size(); ++k) {
        EXPECT_EQ(got[k].position, reference[k].position) << "particle " << k;
        EXPECT_EQ(got[k].age, reference[k].age) << "particle " << k;
        EXPECT_EQ(got[k].lifetime, reference[k].lifetime) << "particle " << k;
    }
}
