// The animal bodies with the game's own content (the baked templates and the roster of the game
// scene), headless:
//   BM_ConsistPlayer   making the player of a stage: five grade bodies copied from their
//                      templates and initialised (goal: at most 2 ms)
//   BM_RunningFrame    one engine frame of the running player showing the largest body
//                      (Godzilla): animator, sphere transforms under the bones, skinning, the
//                      draw list (recording backend) and a steady stream of thrown copies in
//                      flight (goal: at most 0.3 ms)
//   BM_DrawBody        one body drawn alone, per roster animal: its spheres and draw calls
// Counters: spheres of the body, draw calls (shadow map included), copies in flight.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/animation/Animator.h"
#include "engine/content/Resources.h"
#include "engine/content/SceneAsset.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/Light.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/testing/World.h"
#include "game/body/SphereBaker.h"
#include "game/body/SphereInfo.h"
#include "game/body/SpherePool.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerComponents.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/stage/StageManager.h"
#include "game/stage/UAManager.h"
#include "game/util/LayerManager.h"

using namespace engine;

namespace {

// The managers a player needs, the game's roster and player template, a camera and a light.
struct BodyScene {
    testing::World world;
    PlayerController* pc = nullptr;
    StageManager* stage = nullptr;
    UAManager* ua = nullptr;
    RenderSystem* renderer = nullptr;

    BodyScene() {
        RegisterPlayerComponents();
        Resources::Attach(world.engine());
        renderer = &world.engine().AddSystem<RenderSystem>(std::make_unique<RecordingBackend>());
        Scene& s = world.scene();
        GameObject* root = s.CreateGameObject("Game");
        root->SetActive(false);
        auto* layers = s.CreateGameObject("LayerManager", root)->AddComponent<LayerManager>();
        layers->playerLayerMask = LayerMask::FromLayer(9);
        layers->castAwaySphereLayerMask = LayerMask::FromLayer(11);
        s.CreateGameObject("DataController", root)->AddComponent<DataController>();
        ua = s.CreateGameObject("UAManager", root)->AddComponent<UAManager>();
        stage = s.CreateGameObject("StageManager", root)->AddComponent<StageManager>();
        stage->stageEnv = s.CreateGameObject("StageEnv", root)->transform();
        stage->notImportantEnvs = s.CreateGameObject("NotImportantEnvs", root)->transform();
        pc = s.CreateGameObject("PlayerController", root)->AddComponent<PlayerController>();
        if (SceneAsset* doc = Resources::Load<SceneAsset>("Scenes/SampleScene"))
            for (const Ref<GameObject>& r : doc->roots())
                if (GameObject* o = r.Get())
                    if (auto* game = o->GetComponentInChildren<PlayerController>(true)) {
                        pc->animalPlans = game->animalPlans;
                        pc->playerInfoPrefab = game->playerInfoPrefab;
                        pc->fakeSphereCurv_scoreAdd = game->fakeSphereCurv_scoreAdd;
                        pc->fakeSphereCurv_animalChange = game->fakeSphereCurv_animalChange;
                    }
        GameObject* cam = s.CreateGameObject("Camera", root);
        cam->AddComponent<Camera>()->fieldOfView = 60.f;
        cam->transform()->SetPosition({0, 8, -9});
        cam->transform()->SetEulerAngles({30, 0, 0});
        GameObject* sun = s.CreateGameObject("Sun", root);
        sun->AddComponent<Light>();
        sun->transform()->SetEulerAngles({50, -35, 0});
        root->SetActive(true);
        world.Step();
    }

    // Every grade played by `type` (the test animals), so the shown body is that animal.
    PlayerInfo* Player(AnimalTypeName type, int score) {
        ua->useTestAnimal = true;
        ua->testAnimalInfos.assign(5, type);
        pc->ConsistPlayer();
        PlayerInfo* player = pc->nowPlayerInfo.Get();
        if (player && score != 0) player->MakeScore(score, false);
        return player;
    }
};

size_t SphereCount(PlayerInfo* player) {
    const AnimalStatus* s = player ? player->nowAnimalStatus() : nullptr;
    const AnimalInfo* body = s ? s->nowAnimalInfo.Get() : nullptr;
    return body && body->sphereBaker ? body->sphereBaker->sphereInfos.size() : 0;
}

void BM_ConsistPlayer(benchmark::State& state) {
    BodyScene scene;
    scene.renderer->SetDrawing(false);
    scene.ua->useTestAnimal = false;
    size_t spheres = 0;
    for (auto _ : state) {
        scene.pc->ConsistPlayer();
        state.PauseTiming();
        PlayerInfo* player = scene.pc->nowPlayerInfo.Get();
        spheres = 0;
        if (player)
            for (const AnimalStatus& s : player->animalStatuses)
                if (AnimalInfo* body = s.nowAnimalInfo.Get()) spheres += body->sphereBaker->sphereInfos.size();
        scene.world.Step();  // the previous player goes at the end of a frame
        state.ResumeTiming();
    }
    state.counters["spheres_5_bodies"] = static_cast<double>(spheres);
}
BENCHMARK(BM_ConsistPlayer)->Unit(benchmark::kMillisecond);

void BM_RunningFrame(benchmark::State& state) {
    BodyScene scene;
    PlayerInfo* player = scene.Player(AnimalTypeName::Godzilla, 45);
    if (!player) {
        state.SkipWithError("no player: the roster or the player template did not load");
        return;
    }
    player->MakePlayerStatus(PlayerStatusName::Running);
    scene.world.RunFor(1.f);  // the grade change is over
    Ref<PlayerInfo> ref(player);
    int frame = 0;
    for (auto _ : state) {
        // A gain every 12 frames: 8 copies thrown off and flown back; a hit every 30: 5 thrown away.
        if (++frame % 12 == 0) ref->MakeScore(ref->nowPlayerScore + 1 > 49 ? 45 : ref->nowPlayerScore + 1, false);
        if (frame % 30 == 0)
            if (AnimalStatus* s = ref->nowAnimalStatus()) s->nowAnimalInfo->sphereBaker->FakeCastAway(5, 0.3f);
        // It runs on the spot, in front of the camera.
        if (frame % 60 == 0) ref->transform()->SetPosition(vec3{0.f});
        scene.world.Step();
    }
    int flying = 0;
    for (Transform* t : scene.stage->notImportantEnvs->children())
        flying += t->gameObject()->activeSelf() ? 1 : 0;
    state.counters["spheres"] = static_cast<double>(SphereCount(ref.Get()));
    state.counters["draw_calls"] = scene.renderer->stats().drawCalls;
    state.counters["shadow_draws"] = scene.renderer->stats().shadowDrawCalls;
    state.counters["copies_in_flight"] = flying;
    if (auto* pool = scene.stage->notImportantEnvs->GetComponent<SpherePool>()) state.counters["copies_made"] = pool->createdCount();
}
BENCHMARK(BM_RunningFrame)->Unit(benchmark::kMicrosecond);

void BM_DrawBody(benchmark::State& state) {
    BodyScene scene;
    const auto type = static_cast<AnimalTypeName>(state.range(0));
    PlayerInfo* player = scene.Player(type, 0);
    if (!player) {
        state.SkipWithError("no player");
        return;
    }
    scene.world.Step();
    for (auto _ : state) scene.renderer->Render();
    state.SetLabel(std::string(AnimalTypeNameText(type)));
    state.counters["spheres"] = static_cast<double>(SphereCount(player));
    state.counters["draw_calls"] = scene.renderer->stats().drawCalls;
    state.counters["shadow_draws"] = scene.renderer->stats().shadowDrawCalls;
}
BENCHMARK(BM_DrawBody)->DenseRange(0, kAnimalTypeNameCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace
