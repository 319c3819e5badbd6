// Content benchmarks: copying a sphere-body template, loading a large scene, and naming the
// objects of a tree whose siblings share one name (paths "Block[k]"; the time should grow with
// the count, not its square).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/content/ObjectPaths.h"
#include "engine/content/content.h"
#include "engine/render/render.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

// A body like the game's: 30 bones in a chain of 5 limbs, 300 spheres fixed to them, each with
// a mesh filter and a renderer, plus a component on the root that refers to every sphere.
class SphereBody : public Component {
    ENGINE_COMPONENT(SphereBody)
public:
    std::vector<Ref<Transform>> spheres;
    float radius = 0.1f;
    // Both fields pass through this one function by name; a field added to the class but not here
    // would not be handed to the archive.
    void Visit(Archive& a) override {
        a.Field("spheres", spheres);
        a.Field("radius", radius);
    }
};

// Builds the 331 objects of one body, the root, 30 bones and 300 spheres, and returns the root.
GameObject* BuildBody(Scene& scene) {
    ComponentRegistry::Get().Register<SphereBody>();
    GameObject* root = scene.CreateGameObject("Body");
    auto* body = root->AddComponent<SphereBody>();
    std::vector<GameObject*> bones;
    for (int limb = 0; limb < 5; ++limb) {
        // Every limb starts again at the root, then parent moves on to each new bone, so six bones
        // hang one under the other. With 0.2 between them the sixth sits 1.2 above the root.
        GameObject* parent = root;
        for (int b = 0; b < 6; ++b) {
            parent = scene.CreateGameObject("Bone", parent);
            parent->transform()->SetLocalPosition({0.f, 0.2f, 0.f});
            bones.push_back(parent);
        }
    }
    AssetRef<Mesh> sphere(std::string("Builtin/Sphere"));
    AssetRef<Material> material(std::string("Builtin/Default"));
    for (int i = 0; i < 300; ++i) {
        // The modulo deals the spheres round the 30 bones in turn, ten to each: sphere 31 hangs on
        // bone 1, at local x 0.05 * (31 % 7) = 0.15 and z 0.03 * (31 % 5) = 0.03.
        GameObject* s = scene.CreateGameObject("Sphere", bones[size_t(i) % bones.size()]);
        s->transform()->SetLocalPosition({0.05f * float(i % 7), 0.f, 0.03f * float(i % 5)});
        s->AddComponent<MeshFilter>()->mesh = sphere;
        s->AddComponent<MeshRenderer>()->SetMaterial(material);
        body->spheres.emplace_back(s->transform());
    }
    return root;
}

void BM_InstantiateSphereBody(benchmark::State& state) {
    testing::World world;
    GameObject* source = BuildBody(world.scene());
    source->SetActive(false);
    for (auto _ : state) {
        GameObject* copy = world.scene().Instantiate(source);
        benchmark::DoNotOptimize(copy);
        // Only Instantiate is timed. The copy is destroyed with the clock stopped, so the scene
        // does not grow with the iteration count.
        state.PauseTiming();
        world.scene().DestroyImmediate(copy);
        world.scene().FlushDestroys();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 331);
}
BENCHMARK(BM_InstantiateSphereBody)->Unit(benchmark::kMillisecond);

void BM_LoadScene2000Objects(benchmark::State& state) {
    ComponentRegistry::Get().Register<SphereBody>();
    std::string root = (std::filesystem::temp_directory_path() / "stampede-bench-content").string();
    std::filesystem::create_directories(root + "/Scenes");
    nlohmann::json objects = nlohmann::json::array();
    // A row object and its 19 blocks, 100 times over, give the 2000 objects reported as items
    // below.
    for (int i = 0; i < 100; ++i) {
        nlohmann::json children = nlohmann::json::array();
        for (int k = 0; k < 19; ++k)
            children.push_back({{"name", "Block" + std::to_string(k)},
                                {"position", {float(k), 0.f, float(i)}},
                                {"components",
                                 {{{"type", "MeshFilter"}, {"fields", {{"mesh", "Builtin/Cube"}}}},
                                  {{"type", "MeshRenderer"}, {"fields", {{"materials", {"Builtin/Default"}}}}}}}});
        objects.push_back({{"name", "Row" + std::to_string(i)}, {"children", children}});
    }
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // out and closed before the loop loads it.
    std::ofstream(root + "/Scenes/Big.scene.json") << nlohmann::json{{"objects", objects}}.dump();
    testing::World world;
    Resources::SetContentRoot(root);
    for (auto _ : state) {
        bool ok = SceneManager::LoadScene("Big");
        benchmark::DoNotOptimize(ok);
    }
    state.SetItemsProcessed(state.iterations() * 2000);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_LoadScene2000Objects)->Unit(benchmark::kMillisecond);

void BM_PathsOfSameNamedSiblings(benchmark::State& state) {
    testing::World world;
    GameObject* root = world.scene().CreateGameObject("Track");
    for (int64_t i = 0; i < state.range(0); ++i) world.scene().CreateGameObject("Block", root);
    for (auto _ : state) {
        ObjectPaths paths;
        paths.Build({root});
        benchmark::DoNotOptimize(paths.PathOf(root));
    }
    // Items are the siblings, so a linear Build keeps items per second level between the two
    // counts: 8000 blocks should take about 8 times as long as 1000, where a quadratic one would
    // take 64 times.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PathsOfSameNamedSiblings)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace
