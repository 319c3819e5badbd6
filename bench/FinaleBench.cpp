// The end of a stage in the real game scene ("SampleScene", the checked-in content), headless
// with the recording renderer, as `stampede --headless --autoplay` runs it:
//   BM_ConsistStage   the stage's build in its one frame: start block, five pattern blocks with
//                     what stands on them, goal line, end block, the town (castle, gate, crowd),
//                     after-end block and the 120 multiplier blocks (goal: at most 2 ms)
//   BM_FinaleFrame    one frame of the DestoryTown scene (the gate breach and the drive down the
//                     row: the crowd, the twenty houses, the flying gate pieces), the built-in
//                     player playing stage after stage, timed in the thread's CPU time; the
//                     time is the mean frame, "peak_ms"
//                     the slowest frame after the scene's first, "first_frame_ms" the slowest
//                     first frame (it builds the twenty houses), "draw_calls" the most draws of
//                     one frame, shadow map included (goals: 1 ms of CPU, 50 draws)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>

#include "apps/app/GameSession.h"
#include "apps/app/SdkApp.h"
#include "apps/app/ServicesApp.h"
#include "engine/content/Resources.h"
#include "engine/core/Log.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"
#include "engine/testing/World.h"
#include "game/flow/GameManager.h"
#include "game/stage/StageManager.h"
#include "game/util/StaticMethod.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

// The frame's CPU time on this thread: what the frame costs, not what other programs on a busy
// machine take from it.
double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct GameWorld {
    engine::testing::World world;
    engine::RenderSystem* renderer = nullptr;
    GameSession session;

    explicit GameWorld(bool autoplay) {
        engine::Log::SetLevel(engine::LogLevel::Error);
        engine::Resources::Attach(world.engine());
        renderer = &world.engine().AddSystem<engine::RenderSystem>(std::make_unique<engine::RecordingBackend>());
        Vexolin::HyperCasual::InstallSdk({});
        Vexolin::HyperCasual::InstallServices({});
        GameOptions options;
        options.autoplay = autoplay;
        session.Start(world.engine(), options, [](const std::string&) {});
    }
    bool RunUntilScene(SceneName name, float seconds) {
        return world.RunUntil(
            [&] {
                GameManager* gm = GameManager::Instance();
                return gm && gm->SceneEquals(name);
            },
            seconds, kFrame);
    }
};

void BM_ConsistStage(benchmark::State& state) {
    GameWorld game(false);
    if (!game.RunUntilScene(SceneName::Main, 5.f)) {
        state.SkipWithError("the game scene never reached Main");
        return;
    }
    StageManager* stage = StageManager::Instance();
    for (auto _ : state) {
        state.PauseTiming();
        StaticMethod::DestroyImmediateAllChildren(stage->stageEnv.Get());
        StaticMethod::DestroyImmediateAllChildren(stage->notImportantEnvs.Get());
        state.ResumeTiming();
        // Runs to its first wait: the whole track is built within this call.
        engine::RoutineHandle build = stage->StartRoutine(stage->ConsistStageRoutine());
        state.PauseTiming();
        stage->StopRoutine(build);
        state.ResumeTiming();
    }
    state.counters["multiplier_blocks"] = static_cast<double>(stage->nowScoreMultiplierInfos.size());
}
BENCHMARK(BM_ConsistStage)->Unit(benchmark::kMillisecond);

void BM_FinaleFrame(benchmark::State& state) {
    GameWorld game(true);
    double peak = 0.0, entry = 0.0;
    engine::FrameStats most;
    for (auto _ : state) {
        GameManager* gm = GameManager::Instance();
        const bool entering = !(gm && gm->SceneEquals(SceneName::DestoryTown));
        if (!game.RunUntilScene(SceneName::DestoryTown, 120.f)) {
            state.SkipWithError("the built-in player never reached DestoryTown");
            return;
        }
        const double start = ThreadCpuSeconds();
        game.world.Step(kFrame);
        const double seconds = ThreadCpuSeconds() - start;
        state.SetIterationTime(seconds);
        // The scene's first frame builds the twenty houses; every later one only moves things.
        if (entering)
            entry = std::max(entry, seconds);
        else
            peak = std::max(peak, seconds);
        if (game.renderer->stats().drawCalls > most.drawCalls) most = game.renderer->stats();
    }
    state.counters["peak_ms"] = peak * 1000.0;
    state.counters["first_frame_ms"] = entry * 1000.0;
    state.counters["draw_calls"] = most.drawCalls;
    state.counters["shadow_draws"] = most.shadowDrawCalls;
    state.counters["copies"] = most.instances;
}
// 9 s of DestoryTown a stage (540 frames): 2000 frames span a few stages.
BENCHMARK(BM_FinaleFrame)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
