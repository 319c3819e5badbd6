// The run of the real game scene ("SampleScene"), headless: a stage built with every block,
// track object and the 120 multiplier blocks, the player on it.
//
//   bench_RunBench --benchmark_filter=PhysicsStep   // one physics step of the whole stage
//   bench_RunBench --benchmark_filter=Frame         // one frame: grade-5 body, 20 enemies, effects
//
// Goals: a physics step at most 0.5 ms, a frame at most 1 ms of CPU (Release).
#include <benchmark/benchmark.h>

#include <vector>

#include "apps/app/GameSession.h"
#include "apps/app/SdkApp.h"
#include "apps/app/ServicesApp.h"
#include "engine/content/Prefab.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/testing/World.h"
#include "game/autoplay/AutoPlayer.h"
#include "game/body/SphereBaker.h"
#include "game/body/SphereInfo.h"
#include "game/enemies/EnemyHumanInfo.h"
#include "game/flow/GameManager.h"
#include "game/fx/ParticleManager.h"
#include "game/player/AnimalInfo.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageManager.h"

using engine::vec3;

namespace {

constexpr float kFrame = 1.f / 60.f;

// The game scene brought to the run of stage 1 (enemies, gates, obstacles) by the built-in
// player's first tap, then held at a walking pace so the run outlasts the measurement.
struct GameRun {
    engine::testing::World world;
    GameSession session;
    PlayerInfo* player = nullptr;
    engine::Ref<engine::GameObject> crowd;

    GameRun() {
        Vexolin::HyperCasual::InstallSdk({});
        Vexolin::HyperCasual::InstallServices({});
        world.store().SetInt("3StageIndex_LOCAL", 1);
        GameOptions options;
        options.autoplay = true;
        session.Start(world.engine(), options, nullptr);
        world.RunUntil([&] {
            GameManager* gm = GameManager::Instance();
            return gm && gm->SceneEquals(SceneName::InGame);
        }, 30.f, kFrame);
        // The built-in player only started the run: the frame measured is the game's alone.
        if (AutoPlayer* autoplay = world.scene().FindObjectOfType<AutoPlayer>()) world.scene().Destroy(autoplay);
        PlayerController* pc = PlayerController::Instance();
        player = pc ? pc->nowPlayerInfo.Get() : nullptr;
        if (!player) return;
        if (PlayerStatus* running = player->GetPlayerStatus(PlayerStatusName::Running)) running->runningSpeed = 0.5f;
        player->nowSpeed = 0.5f;
        world.RunFrames(30, kFrame);
    }
    bool ok() const { return player != nullptr; }

    // The largest body: a score deep in the last grade.
    void TopGrade() {
        player->MakeScore(95, false);
        world.RunFrames(60, kFrame);  // the transformation and the scale ease out
    }

    // Twenty enemies beside the animal's line, lunging in a loop.
    void Crowd(int count) {
        StageManager* stage = StageManager::Instance();
        const SpawnType* type = stage ? stage->GetSpawnType(SpawnTypeName::EnemyHuman_NoRunning) : nullptr;
        if (!type) return;
        engine::GameObject* holder = world.scene().CreateGameObject("Crowd", stage->stageEnv.Get());
        crowd = holder;
        const vec3 at = player->transform()->position();
        for (int i = 0; i < count; ++i) {
            engine::GameObject* copy = world.scene().Instantiate(type->spawnPrefab.root(), holder);
            const float side = (i % 2 == 0) ? -1.f : 1.f;
            copy->transform()->SetPosition({side * (2.4f + 0.6f * static_cast<float>((i / 2) % 2)), 0.f,
                                            at.z + 2.f + 1.5f * static_cast<float>(i / 4)});
            if (auto* enemy = copy->GetComponent<EnemyHumanInfo>()) {
                enemy->InitializeEnemyHumanInfo();
                enemy->HumanAttackRoutineStart(true, 1.f);
            }
        }
    }

    // Effects: a pick-up burst every few frames and spheres thrown off the body now and then.
    void Effects(int frame) {
        StageManager* stage = StageManager::Instance();
        ParticleManager* fx = ParticleManager::Instance();
        const vec3 at = player->transform()->position();
        if (fx && stage && frame % 6 == 0)
            fx->Play(ParticleTypeName::ScoreAdderEffect, stage->notImportantEnvs.Get(), at + vec3{0.f, 1.f, 1.f});
        if (frame % 30 == 0)
            if (SphereBaker* body = player->ShownSphereBaker()) body->FakeCastAway(8, 0.3f);
    }
};

void BM_PhysicsStepOfAFullStage(benchmark::State& state) {
    GameRun run;
    if (!run.ok()) {
        state.SkipWithError("the game did not reach its run");
        return;
    }
    run.TopGrade();
    run.Crowd(20);
    engine::PhysicsWorld& physics = engine::PhysicsWorld::Get(run.world.engine());
    // Spheres in flight: a big hit's worth thrown every second of physics; the game hides thrown
    // spheres after 5 s, so five batches are in the air or rolling at any time.
    std::vector<std::vector<engine::Ref<SphereInfo>>> batches;
    int step = 0;
    for (auto _ : state) {
        if (step++ % 50 == 0)
            if (SphereBaker* body = run.player->ShownSphereBaker()) {
                batches.push_back(body->FakeCastAway(45, 0.3f));
                if (batches.size() > 5) {
                    for (auto& sphere : batches.front())
                        if (SphereInfo* s = sphere.Get()) s->gameObject()->SetActive(false);
                    batches.erase(batches.begin());
                }
            }
        physics.Step(0.02f);
    }
    state.counters["colliders"] = physics.stats().colliders;
    state.counters["bodies"] = physics.stats().bodies;
    state.counters["pairs"] = physics.stats().candidatePairs;
}
BENCHMARK(BM_PhysicsStepOfAFullStage)->Unit(benchmark::kMicrosecond);

void BM_FrameOfTheRun(benchmark::State& state) {
    GameRun run;
    if (!run.ok()) {
        state.SkipWithError("the game did not reach its run");
        return;
    }
    run.TopGrade();
    run.Crowd(static_cast<int>(state.range(0)));
    int frame = 0;
    for (auto _ : state) {
        run.Effects(frame++);
        run.world.Step(kFrame);
    }
    state.counters["bodies"] = engine::PhysicsWorld::Get(run.world.engine()).stats().bodies;
}
BENCHMARK(BM_FrameOfTheRun)->ArgName("enemies")->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
