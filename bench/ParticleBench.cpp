// Particle steps: a looping effect of about a thousand particles with gravity and look
// modules, stepped with nobody reading it (a headless run) and read after every step (drawn).
//
//   bench_ParticleBench --benchmark_filter=Read
#include <benchmark/benchmark.h>

#include "engine/particles/ParticleSystem.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

ParticleSystem* MakeFountain(Scene& scene) {
    GameObject* o = scene.CreateGameObject("Fountain");
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->useAutoRandomSeed = false;
    ps->main.startLifetime = FloatRange(1.f, 2.f);
    ps->main.gravityModifier = 1.f;
    ps->main.maxParticles = 2000;
    ps->emission.rateOverTime = 700.f;
    ps->colorOverLifetime.enabled = true;
    ps->colorOverLifetime.end = Color{1, 1, 1, 0};
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.end = 0.f;
    o->SetActive(true);
    // Up to its steady count (rate × mean lifetime).
    for (int i = 0; i < 180; ++i) ps->Simulate(1.f / 60.f);
    return ps;
}

void Step(benchmark::State& state, bool read) {
    testing::World world;
    ParticleSystem* ps = MakeFountain(world.scene());
    for (auto _ : state) {
        ps->Simulate(1.f / 60.f);
        if (read) benchmark::DoNotOptimize(ps->particles().data());
    }
    state.SetItemsProcessed(state.iterations() * ps->particleCount());
}

void BM_StepUnread(benchmark::State& state) { Step(state, false); }
BENCHMARK(BM_StepUnread);

void BM_StepRead(benchmark::State& state) { Step(state, true); }
BENCHMARK(BM_StepRead);

}  // namespace
