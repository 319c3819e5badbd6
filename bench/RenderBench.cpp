// The renderer's hot path: thousands of body spheres.
//   BM_BuildDrawList   walking the scene and batching it (recording backend, no GPU):
//                      1,000 to 6,000 spheres, 150 boxes, 60 labels
//   BM_GlFrame         whole frames at 540x960 with the GL backend offscreen (llvmpipe on CI):
//                      3,000 instanced spheres, 150 boxes and 60 labels, with the shadow map
// Counters: draw calls, mesh copies drawn, and for GL frames per second.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <memory>

#include "engine/content/Resources.h"
#include "engine/platform/sdl/GlWindow.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/GlBackend.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/render/TextMesh.h"
#include "engine/render/render.h"
#include "engine/testing/World.h"

using namespace engine;

namespace {

AssetRef<Material> MakeMaterial(Color c) {
    auto m = std::make_unique<Material>();
    m->color = c;
    return AssetRef<Material>::Adopt(std::move(m));
}

// A runner's view: a track of boxes ahead, a herd of spheres in two colours on it, gate labels.
void BuildScene(Scene& scene, int spheres, int boxes, int labels) {
    GameObject* cam = scene.CreateGameObject("Camera");
    cam->AddComponent<Camera>()->fieldOfView = 60.f;
    cam->transform()->SetPosition({0, 8, -11});
    cam->transform()->SetEulerAngles({30, 0, 0});
    GameObject* sun = scene.CreateGameObject("Sun");
    sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({50, -35, 0});
    AssetRef<Material> a = MakeMaterial({1, 0.6f, 0.2f, 1}), b = MakeMaterial({1, 0.8f, 0.35f, 1});
    AssetRef<Material> track = MakeMaterial({0.9f, 0.92f, 1, 1});
    // Three boxes to a row at x -6, 0 and 6, with rows 4 apart: box 7 gets x 0 and z 8. The
    // division i / 3 must stay an integer one, or the boxes of a row would drift apart in z.
    for (int i = 0; i < boxes; ++i) {
        GameObject* box = CreatePrimitive(scene, PrimitiveType::Cube);
        box->transform()->SetPosition({float(i % 3) * 6.f - 6.f, -0.5f, float(i / 3) * 4.f});
        box->transform()->SetLocalScale({6, 1, 4});
        box->GetComponent<MeshRenderer>()->SetMaterial(track);
    }
    // The second literal is split because a hex escape takes in every hex digit that follows it:
    // written as one piece, the 2 would be read as part of \xB7.
    const char* texts[] = {"x2", "\xC3\xB7" "2", "+10", "-5"};
    for (int i = 0; i < labels; ++i) {
        GameObject* o = scene.CreateGameObject("Label");
        // Four labels to a row, from x -2.25 to 2.25; the 60 labels make 15 rows from z 6 to 62.
        o->transform()->SetPosition({float(i % 4) * 1.5f - 2.25f, 1.5f, 6.f + float(i / 4) * 4.f});
        auto* label = o->AddComponent<TextMesh>();
        label->font = AssetRef<Font>("Fonts/DejaVuSans-Bold");
        label->SetText(texts[i % 4]);
        label->anchor = TextAnchor::MiddleCenter;
    }
    GameObject* herd = scene.CreateGameObject("Herd");
    for (int i = 0; i < spheres; ++i) {
        GameObject* s = CreatePrimitive(scene, PrimitiveType::Sphere, herd);
        // Fills a layer 20 wide and 10 high, then starts the next one in depth every 200 spheres.
        // Sphere 457 is column 17, height 2, layer 2: x 2.1, y 0.8, z 2.6.
        s->transform()->SetLocalPosition({float(i % 20) * 0.3f - 3.f, float(i / 20 % 10) * 0.3f + 0.2f,
                                          float(i / 200) * 0.3f + 2.f});
        s->transform()->SetLocalScale(glm::vec3(0.3f));
        // Materials alternate from one sphere to the next, so a batch of one material has to be
        // gathered from spheres that are not neighbours in creation order.
        s->GetComponent<MeshRenderer>()->SetMaterial(i % 2 ? a : b);
    }
}

void BM_BuildDrawList(benchmark::State& state) {
    testing::World world;
    Resources::Attach(world.engine());
    auto& renderer = world.engine().AddSystem<RenderSystem>(std::make_unique<RecordingBackend>());
    renderer.SetDrawing(false);
    BuildScene(world.scene(), static_cast<int>(state.range(0)), 150, 60);
    world.Step();
    for (auto _ : state) {
        renderer.Build(world.scene(), {540, 960});
        benchmark::DoNotOptimize(renderer.drawList().instances.data());
    }
    // The loop times Build alone. One untimed Execute on a separate recording backend follows,
    // working on a copy of the renderer's stats, before the counters are read.
    RecordingBackend recording;
    FrameStats stats = renderer.stats();
    recording.Execute(renderer.drawList(), stats);
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["copies"] = stats.instances;
    state.counters["spheres"] = stats.spheres;
}
BENCHMARK(BM_BuildDrawList)->Arg(1000)->Arg(3000)->Arg(6000)->Unit(benchmark::kMicrosecond);

void BM_GlFrame(benchmark::State& state) {
    // Declared before the world, so it is destroyed after it: the renderer and its GL backend go
    // while the window still exists.
    GlWindow window;
    if (!window.Open({.title = "bench", .size = {540, 960}, .visible = false, .resizable = false})) {
        state.SkipWithError(("no OpenGL: " + window.error()).c_str());
        return;
    }
    testing::World world;
    Resources::Attach(world.engine());
    auto backend = std::make_unique<GlBackend>();
    backend->SetOffscreenSize({540, 960});
    // Taken before the move: ownership changes hands but the backend stays where it is in memory,
    // so this reference remains usable after the pointer it came from is null.
    GlBackend& gl = *backend;
    auto& renderer = world.engine().AddSystem<RenderSystem>(std::move(backend));
    renderer.SetDrawing(false);
    BuildScene(world.scene(), 3000, 150, 60);
    world.Step();
    renderer.SetDrawing(true);
    // One frame before the loop, so work done only on the first draw stays out of the timing.
    renderer.Render();
    for (auto _ : state) {
        renderer.Render();
        glFinish();  // the frame is done when the pixels are
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.counters["copies"] = renderer.stats().instances;
    state.SetLabel(gl.rendererName());
}
// Wall time, because the drawing may run on the GPU or on llvmpipe's own threads, which this
// thread's CPU time leaves out. The fps rate is computed from the same clock.
BENCHMARK(BM_GlFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
