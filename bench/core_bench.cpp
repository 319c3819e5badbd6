// Frame-loop costs of the engine core: resuming routines and updating the world transforms of a
// sphere body (2,000 spheres under 50 bones, the shape of the largest animal).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/engine.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

class Host : public Component {
    ENGINE_COMPONENT(Host)
};

// The benchmarks' world keeps no store file: what they time is the frame, not the disk.
engine::testing::WorldOptions NoStore() {
    engine::testing::WorldOptions o;
    o.persistentStore = false;
    return o;
}

Routine Forever() {
    for (;;) co_await WaitForFrame{};
}


// One frame with N routines each waiting for the next frame; reports time per resume.
void BM_RoutineResume(benchmark::State& state) {
    engine::testing::World world(NoStore());
    auto* host = world.scene().CreateGameObject("Host")->AddComponent<Host>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) host->StartRoutine(Forever());
    world.Step();
    for (auto _ : state) world.Step();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_RoutineResume)->Arg(100)->Arg(2000);

Routine Sleep(float seconds) { co_await WaitForSeconds(seconds); }

// One frame with 10 routines waiting for the next frame while N others sleep on long timed
// waits (spheres waiting to retire, effects waiting to end): the sleepers should cost nothing.
void BM_FrameAmongSleepers(benchmark::State& state) {
    engine::testing::World world(NoStore());
    auto* host = world.scene().CreateGameObject("Host")->AddComponent<Host>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) host->StartRoutine(Sleep(1e6f + static_cast<float>(i)));
    for (int i = 0; i < 10; ++i) host->StartRoutine(Forever());
    world.Step();
    for (auto _ : state) world.Step();
}
BENCHMARK(BM_FrameAmongSleepers)->Arg(100)->Arg(10000);

// Ending one owner's two routines while N other owners hold one each (a sphere retiring among
// the body's others).
void BM_EndOneOwnerAmongMany(benchmark::State& state) {
    engine::testing::World world(NoStore());
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i)
        world.scene().CreateGameObject("Other")->AddComponent<Host>()->StartRoutine(Forever());
    auto* host = world.scene().CreateGameObject("Host")->AddComponent<Host>();
    for (auto _ : state) {
        host->StartRoutine(Forever());
        host->StartRoutine(Sleep(1.f));
        host->StopAllRoutines();
    }
}
BENCHMARK(BM_EndOneOwnerAmongMany)->Arg(100)->Arg(5000);

// A chain of 50 bones (a spine with branches) carrying 2,000 spheres; every frame the bones move
// and every sphere's world position is read, as the renderer and the hit tests do.
void BM_SphereBodyTransforms(benchmark::State& state) {
    engine::testing::World world(NoStore());
    Scene& scene = world.scene();
    std::vector<Transform*> bones;
    Transform* root = scene.CreateGameObject("Armature")->transform();
    bones.push_back(root);
    for (int i = 1; i < 50; ++i) {
        Transform* parent = bones[static_cast<size_t>((i - 1) / 2 * 2)];  // a branching spine
        Transform* b = scene.CreateGameObject("Bone", parent)->transform();
        b->SetLocalPosition({0.f, 0.1f, 0.2f});
        bones.push_back(b);
    }
    std::vector<Transform*> spheres;
    for (int i = 0; i < 2000; ++i) {
        Transform* s = scene.CreateGameObject("Sphere", bones[static_cast<size_t>(i % 50)])->transform();
        s->SetLocalPosition({0.01f * static_cast<float>(i % 7), 0.02f, 0.f});
        spheres.push_back(s);
    }
    float angle = 0;
    for (auto _ : state) {
        angle += 1.f;
        for (size_t i = 1; i < bones.size(); ++i) bones[i]->SetLocalRotation(Euler({angle, 0.f, 0.f}));
        root->SetPosition({0.f, 0.f, angle * 0.1f});
        glm::vec3 sum{0.f};
        for (Transform* s : spheres) sum += s->position();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
}
BENCHMARK(BM_SphereBodyTransforms);

}  // namespace
