// Animation hot paths: CPU skinning with the pose's bounds, and a frame of animators.
//
//   bench_AnimationBench --benchmark_filter=Skin
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/animation/SkinnedMeshRenderer.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

constexpr int kBones = 30;
constexpr int kVertices = 3000;

// A chain of bones up +y, one unit apart, and a tube of vertices around it; each vertex is
// weighted to its two nearest bones (most real skins use two to four).
struct Body {
    GameObject* root;
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* skin;
};

Body MakeBody(Scene& scene, const char* name) {
    Body body;
    body.root = scene.CreateGameObject(name);
    Transform* parent = body.root->transform();
    for (int i = 0; i < kBones; ++i) {
        GameObject* b = scene.CreateGameObject("Bone" + std::to_string(i), parent);
        b->transform()->SetLocalPosition({0, i == 0 ? 0.f : 1.f, 0});
        body.bones.push_back(b->transform());
        parent = b->transform();
    }
    auto mesh = std::make_unique<Mesh>();
    for (int v = 0; v < kVertices; ++v) {
        float y = (kBones - 1) * static_cast<float>(v) / kVertices;
        float angle = static_cast<float>(v) * 0.7f;
        mesh->positions.emplace_back(std::cos(angle) * 0.3f, y, std::sin(angle) * 0.3f);
        int lower = static_cast<int>(y);
        float t = y - static_cast<float>(lower);
        int upper = std::min(lower + 1, kBones - 1);
        mesh->boneIndices.emplace_back(t < 0.5f ? lower : upper, t < 0.5f ? upper : lower, 0, 0);
        float strong = t < 0.5f ? 1.f - t : t;
        mesh->boneWeights.emplace_back(strong, 1.f - strong, 0, 0);
    }
    for (int i = 0; i < kBones; ++i)
        mesh->bindPoses.push_back(glm::translate(glm::mat4(1.f), glm::vec3(0, -static_cast<float>(i), 0)));
    mesh->RecalculateBounds();
    body.skin = body.root->AddComponent<SkinnedMeshRenderer>();
    body.skin->sharedMesh = AssetRef<Mesh>::Adopt(std::move(mesh));
    for (Transform* b : body.bones) body.skin->bones.emplace_back(b);
    return body;
}

// Skinning the whole mesh and taking its bounds after a bone moved (what the game pays each
// time it reads a moving body's bounds).
void BM_SkinAndBounds(benchmark::State& state) {
    testing::World world;
    Body body = MakeBody(world.scene(), "Body");
    float angle = 0;
    for (auto _ : state) {
        angle += 0.01f;
        body.bones[1]->SetLocalRotation(glm::angleAxis(angle, glm::vec3(0, 0, 1)));
        benchmark::DoNotOptimize(body.skin->bounds());
    }
    state.SetItemsProcessed(state.iterations() * kVertices);
}
BENCHMARK(BM_SkinAndBounds);

// Reading the bounds again while the pose is unchanged: only the bone matrices are compared.
void BM_BoundsOfAnUnchangedPose(benchmark::State& state) {
    testing::World world;
    Body body = MakeBody(world.scene(), "Body");
    body.skin->bounds();
    for (auto _ : state) benchmark::DoNotOptimize(body.skin->bounds());
}
BENCHMARK(BM_BoundsOfAnUnchangedPose);

AssetRef<AnimatorController> SwayController() {
    // Every bone sways about z over a one-second loop of 31 keys.
    auto clip = std::make_unique<AnimationClip>();
    clip->name = "Sway";
    std::string path;
    for (int i = 0; i < kBones; ++i) {
        path += (i ? "/Bone" : "Bone") + std::to_string(i);
        TransformTrack t;
        t.path = path;
        t.rotation.interpolation = Interpolation::Linear;
        for (int k = 0; k <= 30; ++k) {
            float time = static_cast<float>(k) / 30.f;
            t.rotation.times.push_back(time);
            t.rotation.values.push_back(glm::angleAxis(0.2f * std::sin(6.2832f * time + static_cast<float>(i)), glm::vec3(0, 0, 1)));
        }
        clip->transformTracks.push_back(std::move(t));
    }
    clip->RecalculateLength();
    auto controller = std::make_unique<AnimatorController>();
    AnimatorState s;
    s.name = "Sway";
    s.clip = AssetRef<AnimationClip>::Adopt(std::move(clip));
    controller->states.push_back(std::move(s));
    controller->Resolve("bench");
    return AssetRef<AnimatorController>::Adopt(std::move(controller));
}

// 20 bodies of 30 bones, each with an animator playing the sway, after one frame.
std::vector<Body> TwentySwayingBodies(testing::World& world) {
    AssetRef<AnimatorController> controller = SwayController();
    std::vector<Body> bodies;
    for (int i = 0; i < 20; ++i) {
        bodies.push_back(MakeBody(world.scene(), "Body"));
        bodies.back().root->AddComponent<Animator>()->SetController(controller);
    }
    world.Step(1.f / 60.f);
    return bodies;
}

// One late pass with 20 animators, each posing 30 bones (no skinning), whose pose nobody
// reads: it stays owed and the marks of the first pass stand.
void BM_TwentyAnimatorsOneFrame(benchmark::State& state) {
    testing::World world;
    std::vector<Body> bodies = TwentySwayingBodies(world);
    AnimationSystem* system = world.engine().GetSystem<AnimationSystem>();
    for (auto _ : state) system->EvaluateAll(1.f / 60.f, 1.f / 60.f);
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_TwentyAnimatorsOneFrame);

// Frames of the twenty bodies, each followed by `read` on every body.
template <class Read>
void TwentyAnimatorsThenRead(benchmark::State& state, Read read) {
    testing::World world;
    std::vector<Body> bodies = TwentySwayingBodies(world);
    AnimationSystem* system = world.engine().GetSystem<AnimationSystem>();
    for (auto _ : state) {
        system->EvaluateAll(1.f / 60.f, 1.f / 60.f);
        for (Body& b : bodies) read(b);
    }
    state.SetItemsProcessed(state.iterations() * 20);
}

// The same frame with one bone of every body read after it (as skinning or a collider under
// a bone reads them every frame): each pose is sampled and written.
void BM_TwentyAnimatorsPoseRead(benchmark::State& state) {
    TwentyAnimatorsThenRead(state, [](Body& b) { benchmark::DoNotOptimize(b.bones.back()->position()); });
}
BENCHMARK(BM_TwentyAnimatorsPoseRead);

// The same frame followed by every body's bounds, as the game reads them.
void BM_TwentyAnimatorsWithBounds(benchmark::State& state) {
    TwentyAnimatorsThenRead(state, [](Body& b) { benchmark::DoNotOptimize(b.skin->bounds()); });
}
BENCHMARK(BM_TwentyAnimatorsWithBounds);

}  // namespace
