// Physics on a track like a stage: floor boxes along +z, trigger boxes standing on them (items,
// gates, obstacles), a kinematic player running through them and dynamic spheres thrown about.
//
//   bench_PhysicsBench --benchmark_filter=Step
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

constexpr int kFloorLayer = 8;
constexpr float kBlockLength = 10.f;

struct Track {
    engine::testing::World world;
    std::vector<Rigidbody*> spheres;
    Rigidbody* player = nullptr;
    RandomGenerator rng{42};

    Track(int floors, int triggers, int spheresCount) {
        Scene& scene = world.scene();
        for (int i = 0; i < floors; ++i) {
            GameObject* o = scene.CreateGameObject("Floor");
            o->SetLayer(kFloorLayer);
            o->transform()->SetPosition({0, -0.5f, i * kBlockLength + kBlockLength * 0.5f});
            o->AddComponent<BoxCollider>()->size = {6, 1, kBlockLength};
        }
        const float length = floors * kBlockLength;
        for (int i = 0; i < triggers; ++i) {
            GameObject* o = scene.CreateGameObject("Item");
            o->transform()->SetPosition({rng.Range(-2.5f, 2.5f), 0.5f, rng.Range(0.f, length)});
            auto* box = o->AddComponent<BoxCollider>();
            box->SetIsTrigger(true);
        }
        GameObject* p = scene.CreateGameObject("Player");
        p->AddComponent<BoxCollider>();
        player = p->AddComponent<Rigidbody>();
        player->isKinematic = true;
        player->SetPosition({0, 0.5f, 0});
        for (int i = 0; i < spheresCount; ++i) {
            GameObject* o = scene.CreateGameObject("Sphere");
            o->AddComponent<SphereCollider>()->radius = 0.1f;
            spheres.push_back(o->AddComponent<Rigidbody>());
        }
        Throw();
    }

    // Throws every sphere up and forward from around the player, as hits do.
    void Throw() {
        vec3 at = player->position();
        for (Rigidbody* rb : spheres) {
            rb->SetPosition(at + vec3(rng.Range(-1.f, 1.f), rng.Range(0.5f, 2.f), rng.Range(-1.f, 1.f)));
            rb->SetVelocity({rng.Range(-3.f, 3.f), rng.Range(4.f, 9.f), rng.Range(1.f, 6.f)});
        }
    }

    void Run(float length, int step) {
        PhysicsWorld& physics = PhysicsWorld::Get(world.engine());
        vec3 p = player->position();
        p.z += 0.3f;
        if (p.z > length) p.z = 0.f;
        player->MovePosition(p);
        if (step % 100 == 0) Throw();
        physics.Step(0.02f);
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    const int floors = 150;
    const int triggers = static_cast<int>(state.range(0));
    const int spheres = static_cast<int>(state.range(1));
    Track track(floors, triggers, spheres);
    PhysicsWorld& physics = PhysicsWorld::Get(track.world.engine());
    int step = 0;
    for (int i = 0; i < 20; ++i) track.Run(floors * kBlockLength, ++step);  // warm up the sort order
    for (auto _ : state) track.Run(floors * kBlockLength, ++step);
    state.counters["contacts"] = physics.stats().contacts;
    state.counters["pairs"] = physics.stats().candidatePairs;
    state.counters["colliders"] = physics.stats().colliders;
}
BENCHMARK(BM_PhysicsStep)
    ->ArgNames({"triggers", "spheres"})
    ->Args({300, 300})
    ->Args({3000, 300})
    ->Args({3000, 0})
    ->Unit(benchmark::kMicrosecond);

// A stage's debris: the thrown spheres and as many again that left the track and fell below it
// (the gate's flying pieces, spheres thrown past the edge), with and without the stage's fall
// limit, which retires what fell 60 below the floor.
void BM_PhysicsStepWithFallenDebris(benchmark::State& state) {
    const int floors = 150;
    Track track(floors, 300, 300);
    PhysicsWorld& physics = PhysicsWorld::Get(track.world.engine());
    if (state.range(0)) physics.SetFallLimit(-61.f);
    for (int i = 0; i < 300; ++i) {
        GameObject* o = track.world.scene().CreateGameObject("Piece");
        o->AddComponent<SphereCollider>()->radius = 0.2f;
        auto* rb = o->AddComponent<Rigidbody>();
        rb->SetPosition({track.rng.Range(8.f, 12.f), track.rng.Range(-5.f, 5.f), track.rng.Range(0.f, 60.f)});
        rb->SetVelocity({track.rng.Range(1.f, 4.f), track.rng.Range(-2.f, 6.f), track.rng.Range(5.f, 20.f)});
    }
    int step = 0;
    for (int i = 0; i < 250; ++i) track.Run(floors * kBlockLength, ++step);  // the pieces fall far
    for (auto _ : state) track.Run(floors * kBlockLength, ++step);
    state.counters["awake"] = physics.stats().awakeBodies;
    state.counters["retired"] = physics.stats().retiredBodies;
}
BENCHMARK(BM_PhysicsStepWithFallenDebris)->ArgName("fallLimit")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The run's ground probe: straight down from above the player against the floor layer.
void BM_RaycastDown(benchmark::State& state) {
    Track track(150, static_cast<int>(state.range(0)), 300);
    PhysicsWorld& physics = PhysicsWorld::Get(track.world.engine());
    physics.Step(0.02f);
    RandomGenerator rng(7);
    std::vector<vec3> origins(1024);
    for (vec3& o : origins) o = {rng.Range(-2.f, 2.f), 50.f, rng.Range(0.f, 1500.f)};
    size_t i = 0;
    int hits = 0;
    for (auto _ : state) {
        RaycastHit hit;
        hits += physics.Raycast(origins[i++ & 1023], {0, -1, 0}, hit, PhysicsWorld::kInfinity,
                                LayerMask::Of(kFloorLayer));
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hitRate"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RaycastDown)->ArgName("triggers")->Arg(300)->Arg(3000);

// A ray down the whole track along +z, every collider in its way.
void BM_RaycastAlongTrack(benchmark::State& state) {
    Track track(150, static_cast<int>(state.range(0)), 300);
    PhysicsWorld& physics = PhysicsWorld::Get(track.world.engine());
    physics.Step(0.02f);
    for (auto _ : state) {
        RaycastHit hit;
        benchmark::DoNotOptimize(physics.Raycast({0, 0.5f, -5.f}, {0, 0, 1}, hit, PhysicsWorld::kInfinity,
                                                 LayerMask::kEverything, QueryTriggerInteraction::Ignore));
    }
}
BENCHMARK(BM_RaycastAlongTrack)->ArgName("triggers")->Arg(300)->Arg(3000);

}  // namespace
