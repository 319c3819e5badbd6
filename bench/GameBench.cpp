// Game benchmarks on the real game scene (content/Scenes/SampleScene) with the built-in player:
//   BM_StageAssembly   building a stage's track (blocks, spawned objects, multiplier row) and,
//                      the frame after, its player
//   BM_PlayerCreation  the player alone (PlayerController::ConsistPlayer)
//   BM_FinaleFrames    whole frames of the finale (past the end block to the result), drawn by
//                      the recording backend; counters: mean and peak frame in milliseconds
//   BM_HeadlessStage   a whole stage played headless without draw lists; counter: times real time
// Whatever the finale becomes (the crowd, the gate, the town), it is the frames between the
// player passing the end block and the result, so these pick it up unchanged.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "apps/app/GameSession.h"
#include "apps/app/SdkApp.h"
#include "apps/app/ServicesApp.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/testing/World.h"
#include "game/flow/GameManager.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageManager.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Game {
    std::unique_ptr<engine::testing::World> world;
    engine::RenderSystem* renderer = nullptr;
    GameSession session;

    explicit Game(bool drawing) {
        engine::Log::SetLevel(engine::LogLevel::None);
        world = std::make_unique<engine::testing::World>();
        renderer = &world->engine().AddSystem<engine::RenderSystem>(std::make_unique<engine::RecordingBackend>());
        renderer->SetDrawing(drawing);
        Vexolin::HyperCasual::InstallSdk({});
        Vexolin::HyperCasual::InstallServices({});
        GameOptions options;
        options.autoplay = true;
        if (!session.Start(world->engine(), options, nullptr)) std::abort();
    }
    GameManager* manager() const { return world->scene().FindObjectOfType<GameManager>(); }
    PlayerInfo* player() const {
        PlayerController* pc = world->scene().FindObjectOfType<PlayerController>();
        return pc ? pc->nowPlayerInfo.Get() : nullptr;
    }
    bool In(SceneName s) const {
        GameManager* gm = manager();
        return gm && gm->SceneEquals(s);
    }
    // Runs until the animal runs on a built stage.
    bool ReachInGame() {
        return world->RunUntil([&] { return In(SceneName::InGame) && player(); }, 120.f);
    }
    // The finale: from the animal passing the end block to the result.
    bool InFinale() const { return In(SceneName::WhenEndBottom) || In(SceneName::DestoryTown); }
    bool ReachFinale() {
        return world->RunUntil([&] { return InFinale(); }, 120.f);
    }
};

void BM_StageAssembly(benchmark::State& state) {
    Game game(false);
    if (!game.ReachInGame()) {
        state.SkipWithError("the game never reached a stage");
        return;
    }
    StageManager* stage = game.world->scene().FindObjectOfType<StageManager>();
    PlayerController* pc = game.world->scene().FindObjectOfType<PlayerController>();
    for (auto _ : state) {
        stage->ClearAllStageEnvs();
        engine::RoutineHandle build = stage->StartRoutine(stage->ConsistStageRoutine());
        // The routine spans frames (the player comes the frame after the blocks).
        game.world->RunUntil([&] { return !build.IsRunning(); }, 10.f);
        pc->ConsistPlayer();
        state.PauseTiming();
        game.world->Step();  // let the destroyed objects go before the next build
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(game.world->scene().objectCount());
}
BENCHMARK(BM_StageAssembly)->Unit(benchmark::kMillisecond);

void BM_PlayerCreation(benchmark::State& state) {
    Game game(false);
    if (!game.ReachInGame()) {
        state.SkipWithError("the game never reached a stage");
        return;
    }
    PlayerController* pc = game.world->scene().FindObjectOfType<PlayerController>();
    for (auto _ : state) {
        pc->ConsistPlayer();
        state.PauseTiming();
        game.world->Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayerCreation)->Unit(benchmark::kMicrosecond);

void BM_FinaleFrames(benchmark::State& state) {
    double peak = 0, total = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        Game game(true);
        if (!game.ReachFinale()) {
            state.SkipWithError("the game never reached the finale");
            return;
        }
        double seconds = 0;
        while (game.InFinale() && frames < 100000) {
            const auto start = Clock::now();
            game.world->Step();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            peak = std::max(peak, ms);
            total += ms;
            seconds += ms / 1000.0;
            ++frames;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["mean_ms"] = frames ? total / static_cast<double>(frames) : 0;
    state.counters["peak_ms"] = peak;
}
BENCHMARK(BM_FinaleFrames)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_HeadlessStage(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    for (auto _ : state) {
        Game game(false);
        if (!game.ReachInGame()) {
            state.SkipWithError("the game never reached a stage");
            return;
        }
        const double startTime = game.world->engine().time().time;
        const auto start = Clock::now();
        game.world->RunUntil([&] { return game.In(SceneName::LevelClear) || game.In(SceneName::LevelFail); }, 300.f);
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(wall);
        wallSeconds += wall;
        gameSeconds += game.world->engine().time().time - startTime;
    }
    state.counters["x_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0;
}
BENCHMARK(BM_HeadlessStage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
