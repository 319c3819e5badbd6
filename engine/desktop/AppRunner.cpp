#include "engine/desktop/AppRunner.h"

#include <SDL.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/SdlAudioDevice.h"
#include "engine/platform/sdl/SdlPlatform.h"
#include "engine/desktop/FramePacer.h"
#include "engine/desktop/FrameStatsLog.h"
#include "engine/platform/sdl/GlWindow.h"
#include "engine/desktop/Inspector.h"
#include "engine/desktop/PngFile.h"
#include "engine/graphics/GlBackend.h"
#include "engine/graphics/RecordingBackend.h"
#include "engine/graphics/RenderSystem.h"

namespace engine {
namespace {

constexpr float kFixedFrame = 1.f / 60.f;

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// --frame-stats: opens the log (false, with the message printed, when the file cannot be made).
bool OpenFrameStats(const std::string& program, const AppOptions& options, FrameStatsLog& log) {
    if (options.frameStats.empty()) return true;
    std::string error;
    if (log.Open(options.frameStats, error)) return true;
    std::fprintf(stderr, "%s: %s\n", program.c_str(), error.c_str());
    return false;
}

void PrintFrameStats(const AppOptions& options, const FrameStatsLog& log) {
    if (!options.frameStats.empty()) std::fputs(log.Summary().c_str(), stderr);
}

}  // namespace

AppRunner::AppRunner(std::string programName) : program_(std::move(programName)) {}

int AppRunner::Parse(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == "--help" || std::string_view(argv[i]) == "-h") {
            std::printf("usage: %s [options]\n%s%s", program_.c_str(), AppOptionsUsage(), extraUsage_.c_str());
            return 0;
        }
    std::string error;
    if (!ParseAppOptions(argc, argv, options_, rest_, error)) {
        std::fprintf(stderr, "%s: %s\nusage: %s [options]\n%s%s", program_.c_str(), error.c_str(), program_.c_str(),
                     AppOptionsUsage(), extraUsage_.c_str());
        return 2;
    }
    Log::SetLevel(options_.logLevel);
    return -1;
}

AppMode AppRunner::ChooseMode() const {
    if (!options_.screenshot.empty()) return AppMode::Screenshot;
    if (options_.headless) return AppMode::Headless;
    return DisplayAvailable() ? AppMode::Window : AppMode::Headless;
}

bool AppRunner::PrepareDataDirectory() {
    namespace fs = std::filesystem;
    const fs::path dir = options_.dataDir;
    std::error_code ec, statError;
    fs::create_directories(dir, ec);
    const fs::file_status status = fs::status(dir, statError);
    const bool writable = access(dir.c_str(), W_OK | X_OK) == 0;
    if (fs::is_directory(status) && writable) return true;
    std::string why;
    if (fs::is_directory(status))
        why = "it is not writable";
    else if (fs::exists(status))
        why = "it is a file, not a directory";
    else
        why = "it cannot be created: " + (ec ? ec : statError).message();
    if (options_.dataDirGiven) {
        // Asked for by name: running without saving there would throw away the run.
        std::fprintf(stderr, "%s: --data-dir %s cannot hold saved data: %s\n", program_.c_str(),
                     options_.dataDir.c_str(), why.c_str());
        return false;
    }
    // The default place: a player would rather play than be refused, so say plainly that
    // nothing is saved this time.
    Log::Error(program_, ": the data directory ", options_.dataDir, " cannot be used (", why,
               "); progress is kept in memory only and will not be saved this run (choose another with --data-dir)");
    storeInMemory_ = true;
    return true;
}

std::unique_ptr<Engine> AppRunner::MakeEngine(std::unique_ptr<Platform> platform) {
    EngineOptions engineOptions;
    if (!storeInMemory_) engineOptions.storePath = options_.dataDir + "/store.db";
    engineOptions.seed = options_.seed;
    return std::make_unique<Engine>(std::move(platform), engineOptions);
}

int AppRunner::Run(const Setup& setup) {
    if (!PrepareDataDirectory()) return 2;
    switch (ChooseMode()) {
        case AppMode::Screenshot: return RunScreenshot(setup);
        case AppMode::Window: return RunWindow(setup);
        case AppMode::Headless: break;
    }
    return RunHeadless(setup);
}

int AppRunner::RunHeadless(const Setup& setup) {
    FrameStatsLog frameStats;
    if (!OpenFrameStats(program_, options_, frameStats)) return 2;
    auto platform = std::make_unique<HeadlessPlatform>(options_.dataDir, options_.size);
    HeadlessPlatform& clock = *platform;
    std::unique_ptr<Engine> engine = MakeEngine(std::move(platform));
    RenderSystem& renderer = engine->AddSystem<RenderSystem>(std::make_unique<RecordingBackend>());
    // Nothing is shown: building draw lists nobody draws would be most of a headless frame.
    // The frame statistics want their draw calls, so they build them (and record them).
    renderer.SetDrawing(frameStats.open());
    AppContext context{*engine, renderer, options_, rest_, AppMode::Headless};
    if (!setup(context)) return 1;
    const int frames = options_.frames >= 0 ? options_.frames : 600;
    for (int f = 0; f < frames && !engine->quitRequested(); ++f) {
        clock.AdvanceClock(kFixedFrame);
        if (!frameStats.open()) {
            engine->Tick(kFixedFrame);
            continue;
        }
        const Clock::time_point start = Clock::now();
        const double cpuStart = ThreadCpuMilliseconds();
        engine->Tick(kFixedFrame);
        frameStats.Add({MillisecondsBetween(start, Clock::now()), ThreadCpuMilliseconds() - cpuStart}, renderer.stats());
    }
    const FrameStats& s = renderer.stats();
    if (renderer.framesDrawn() > 0)
        Log::Info(program_, ": ", engine->time().frameCount, " frames headless; last frame ", s.drawCalls,
                  " draw calls, ", s.instances, " mesh copies, ", s.objects, " objects");
    else
        Log::Info(program_, ": ", engine->time().frameCount, " frames headless (no draw lists built)");
    PrintFrameStats(options_, frameStats);
    return 0;
}

int AppRunner::RunScreenshot(const Setup& setup) {
    GlWindow window;
    if (!window.Open({.title = program_, .size = options_.size, .visible = false, .resizable = false})) {
        Log::Error(program_, ": --screenshot needs OpenGL: ", window.error());
        return 1;
    }
    auto platform = std::make_unique<HeadlessPlatform>(options_.dataDir, options_.size);
    HeadlessPlatform& clock = *platform;
    std::unique_ptr<Engine> engine = MakeEngine(std::move(platform));
    auto backend = std::make_unique<GlBackend>();
    GlBackend& gl = *backend;
    if (gl.failed()) return 1;
    gl.SetOffscreenSize(options_.size);
    RenderSystem& renderer = engine->AddSystem<RenderSystem>(std::move(backend));
    AppContext context{*engine, renderer, options_, rest_, AppMode::Screenshot};
    if (!setup(context)) return 1;

    // Only the frame that is kept is drawn: the ones before would be thrown away. The frame
    // drawn is the first whose game time reaches --at (or the last of --frames).
    const double at = options_.at;
    const int64_t frameLimit = options_.frames;
    // A game that slows or stops time must still end: give up after a generous number of frames.
    const int64_t safetyLimit = static_cast<int64_t>(std::ceil(at / kFixedFrame)) * 100 + 1000;
    bool drawn = false;
    while (!engine->quitRequested() && engine->time().frameCount < safetyLimit) {
        const TimeState& t = engine->time();
        const double next = t.time + static_cast<double>(kFixedFrame) * t.timeScale;
        const bool last = next + 1e-6 >= at || (frameLimit >= 0 && t.frameCount + 1 >= frameLimit);
        renderer.SetDrawing(last);
        clock.AdvanceClock(kFixedFrame);
        engine->Tick(kFixedFrame);
        if (last) {
            drawn = true;
            break;
        }
    }
    if (!drawn) {
        // The game quit (or stopped time) first: keep what it shows now.
        Log::Warning(program_, ": the game ended at ", engine->time().time, " s, before --at ", at,
                     " s; the screenshot shows that moment");
        renderer.SetDrawing(true);
        renderer.Render();
    }
    RgbaImage image;
    image.size = options_.size;
    image.pixels = gl.ReadPixels(options_.size);
    std::string error;
    if (gl.failed() || !WritePng(options_.screenshot, image, error)) {
        Log::Error(program_, ": ", gl.failed() ? "the GL backend failed" : error);
        return 1;
    }
    const FrameStats& s = renderer.stats();
    Log::Info(program_, ": wrote ", options_.screenshot, " (", options_.size.x, "x", options_.size.y, ") at ",
              engine->time().time, " s of game time: ", s.drawCalls, " draw calls, ", s.instances,
              " mesh copies on ", gl.rendererName());
    return 0;
}

int AppRunner::RunWindow(const Setup& setup) {
    GlWindow window;
    if (!window.Open({.title = program_, .size = options_.size, .visible = true, .resizable = true})) {
        Log::Warning(program_, ": no window (", window.error(), "); running headless");
        return RunHeadless(setup);
    }
    // The loop paces frames itself to the engine's target frame rate.
    window.SetSwapInterval(0);
    auto platform = std::make_unique<SdlPlatform>(window, options_.dataDir);
    SdlPlatform& desktop = *platform;
    std::unique_ptr<Engine> engine = MakeEngine(std::move(platform));
    // Sound through SDL2 in the window; headless and screenshot runs keep the silent mixer.
    AudioMixer::Get(*engine).SetDevice(std::make_unique<SdlAudioDevice>());
    auto backend = std::make_unique<GlBackend>();
    if (backend->failed()) return 1;
    GlBackend& gl = *backend;
    FrameStatsLog frameStats;
    if (!OpenFrameStats(program_, options_, frameStats)) return 2;
    if (frameStats.open()) {
        gl.SetMeasuring(true);
        Log::Info(program_, ": frame statistics on ", gl.rendererName(), ": GPU time ",
                  gl.measuresGpuTime() ? "measured" : "not measurable", ", fragments ",
                  gl.measuresFragments() ? "counted" : "not counted");
    }
    RenderSystem& renderer = engine->AddSystem<RenderSystem>(std::move(backend));
    AppContext context{*engine, renderer, options_, rest_, AppMode::Window};
    if (!setup(context)) return 1;

    Inspector inspector(window);
    FramePacer pacer;
    bool wasPaused = false;
    double lastFrameSeconds = 0;
    int frames = 0;
    while (!engine->quitRequested() && !desktop.quitRequested()) {
        if (options_.frames >= 0 && frames >= options_.frames) break;
        desktop.Pump([&](const SDL_Event& e) { return inspector.ProcessEvent(e); });
        if (desktop.paused()) {
            // Minimised or in the background: no ticks, no drawing, and no catch-up later. One
            // tick hands the engine the Pause event (it saves the store and freezes the sound,
            // which plays on a thread of its own) and returns before any pass runs.
            if (!wasPaused) engine->Tick(0.f);
            wasPaused = true;
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }
        if (wasPaused) pacer.Resume();
        wasPaused = false;

        pacer.SetTargetFrameRate(engine->targetFrameRate());
        const double frameStart = desktop.RealTime();
        const double cpuStart = ThreadCpuMilliseconds();
        const double dt = pacer.BeginFrame(frameStart);
        if (inspector.gamePaused()) {
            if (inspector.TakeStep()) {
                engine->Tick(kFixedFrame);
            } else {
                renderer.Render();  // keep the frozen frame on screen under the inspector
            }
        } else {
            engine->Tick(static_cast<float>(dt));
        }
        inspector.Draw(*engine, renderer, lastFrameSeconds);
        window.Swap();
        ++frames;
        lastFrameSeconds = desktop.RealTime() - frameStart;
        if (frameStats.open()) {
            FrameStats measured = renderer.stats();
            gl.ReadMeasurements(measured);
            frameStats.Add({lastFrameSeconds * 1000.0, ThreadCpuMilliseconds() - cpuStart}, measured);
        }

        double wait = pacer.SecondsUntilNextFrame(desktop.RealTime());
        // SDL_Delay sleeps whole milliseconds and may oversleep by one: sleep short, then yield.
        if (wait > 0.002) SDL_Delay(static_cast<Uint32>((wait - 0.001) * 1000.0));
        while (pacer.SecondsUntilNextFrame(desktop.RealTime()) > 0) SDL_Delay(0);
    }
    PrintFrameStats(options_, frameStats);
    return 0;
}

}  // namespace engine
