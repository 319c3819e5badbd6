#include "engine/core/Engine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace engine {
namespace {
// Every live engine, the current one last. An engine becomes current when it is made and each
// time it ticks; a dying one is taken out wherever it stands, so ending engines in any order
// never leaves the accessors reading a freed one.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}

void MakeCurrent(Engine* engine) {
    auto& live = LiveEngines();
    if (!live.empty() && live.back() == engine) return;
    live.erase(std::remove(live.begin(), live.end(), engine), live.end());
    live.push_back(engine);
}
}  // namespace

Engine& Engine::Current() {
    if (LiveEngines().empty()) {
        std::fputs("engine: no engine exists (Time, Input and Random need one)\n", stderr);
        std::abort();
    }
    return *LiveEngines().back();
}

bool Engine::HasCurrent() { return !LiveEngines().empty(); }

Engine::Engine(std::unique_ptr<Platform> platform, EngineOptions options)
    : platform_(std::move(platform)),
      random_(options.seed),
      store_(std::make_unique<KeyValueStore>(options.storePath)),
      routines_(std::make_unique<RoutineScheduler>(time_)) {
    MakeCurrent(this);
    scene_ = std::make_unique<Scene>(*this);
    time_.realtimeSinceStartup = platform_->RealTime();
}

Engine::~Engine() {
    // Current while it ends: OnDestroy hooks read its clocks and store.
    MakeCurrent(this);
    // Objects go first (their OnDestroy may still use systems, routines and the store).
    scene_->Clear(false);
    scene_->FlushDestroys();
    scene_.reset();
    systems_.clear();
    routines_.reset();
    store_->Save();
    store_.reset();
    auto& live = LiveEngines();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void Engine::InsertSystem(std::unique_ptr<EngineSystem> system) {
    if (inSystemPass_) {
        addedDuringPass_.push_back(std::move(system));
        return;
    }
    auto at = std::upper_bound(systems_.begin(), systems_.end(), system->order(),
                               [](int order, const auto& s) { return order < s->order(); });
    systems_.insert(at, std::move(system));
}

template <class Hook>
void Engine::ForEachSystem(Hook hook) {
    inSystemPass_ = true;
    for (auto& s : systems_) hook(*s);
    inSystemPass_ = false;
    auto added = std::move(addedDuringPass_);
    addedDuringPass_.clear();
    for (auto& s : added) InsertSystem(std::move(s));
}

void Engine::AdvanceTime(float dt) {
    float unscaled = std::clamp(dt, 0.f, time_.maximumDeltaTime);
    float delta = unscaled * time_.timeScale;
    time_.unscaledDeltaTime = unscaled;
    time_.deltaTime = delta;
    time_.unscaledTime += unscaled;
    time_.time += delta;
    time_.realtimeSinceStartup = platform_->RealTime();
    // An exponential average, seeded with the first frame so it starts at a sensible value.
    time_.smoothDeltaTime =
        time_.frameCount == 0 ? delta : time_.smoothDeltaTime + (delta - time_.smoothDeltaTime) * 0.2f;
    ++time_.frameCount;
    accumulator_ += delta;
}

void Engine::Tick(float dt) {
    MakeCurrent(this);

    events_.clear();
    platform_->PollEvents(events_);
    events_.insert(events_.end(), queuedEvents_.begin(), queuedEvents_.end());
    queuedEvents_.clear();
    input_.BeginFrame(events_);
    bool pausedNow = false;
    if (input_.paused != wasPaused_) {
        wasPaused_ = input_.paused;
        pausedNow = wasPaused_;
        ForEachSystem([paused = wasPaused_](EngineSystem& s) { s.OnPause(paused); });
        // What the frame wrote so far must not wait for a focus that may never come back.
        if (wasPaused_) store_->Save();
    }
    if (input_.paused && !pausedNow) {
        // Frozen where it was: no clock moves (so no routine wakes), no pass runs.
        time_.realtimeSinceStartup = platform_->RealTime();
        return;
    }
    // The frame the pause arrives in still runs, without time, so components see paused()
    // (and tell their SDKs) before everything stops.
    AdvanceTime(pausedNow ? 0.f : dt);
    ForEachSystem([](EngineSystem& s) { s.BeginFrame(); });

    scene_->BeginFrame();
    scene_->RunStartPass();

    int steps = 0;
    const double step = time_.fixedDeltaTime;
    // A small tolerance so that frames of exactly one step are not left waiting by rounding.
    while (step > 0 && accumulator_ + 1e-7 >= step && steps < time_.maxStepsPerFrame) {
        time_.inFixedStep = true;
        time_.fixedTime += step;
        ++time_.fixedStepCount;
        scene_->RunFixedUpdate();
        ForEachSystem([](EngineSystem& s) { s.FixedStep(); });
        routines_->ResumeFixedStep();
        time_.inFixedStep = false;
        accumulator_ -= step;
        ++steps;
    }
    // Time that could not be stepped within the cap is dropped instead of piling up.
    if (steps == time_.maxStepsPerFrame && accumulator_ >= step) accumulator_ = 0;
    if (accumulator_ < 0) accumulator_ = 0;

    scene_->RunUpdate();
    ForEachSystem([](EngineSystem& s) { s.Update(); });
    routines_->ResumeFramePass();
    scene_->RunLateUpdate();
    ForEachSystem([](EngineSystem& s) { s.LateUpdate(); });
    ForEachSystem([](EngineSystem& s) { s.Render(); });
    routines_->ResumeEndOfFrame();
    scene_->FlushDestroys();
    ForEachSystem([](EngineSystem& s) { s.EndFrame(); });
    if (store_->hasPendingWrites()) store_->Save();
}

}  // namespace engine
