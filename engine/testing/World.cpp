/*
 * Drives a headless engine frame by frame and records its log lines in memory. The run methods all
 * go through Step, which moves the platform's clock before ticking the engine, so the tick sees
 * the new time. Input methods only push events to the platform; a later step must run before they
 * take effect.
 */
#include "engine/testing/World.h"

#include <cstdlib>

namespace engine::testing {

LogCapture::LogCapture() {
    previousStderr_ = Log::Stderr();
    previousLevel_ = Log::Level();
    Log::SetLevel(LogLevel::Info);
    Log::SetStderr(std::getenv("STAMPEDE_TEST_LOGS") != nullptr);
    sink_ = Log::AddSink([this](const LogLine& line) { lines_.push_back(line); });
}

LogCapture::~LogCapture() {
    // The sink captures this, so it goes before lines_ is destroyed.
    Log::RemoveSink(sink_);
    Log::SetStderr(previousStderr_);
    Log::SetLevel(previousLevel_);
}

// Counts lines, not occurrences: a line holding the text twice adds one.
size_t LogCapture::Count(std::string_view text, LogLevel level) const {
    size_t n = 0;
    for (const LogLine& line : lines_)
        if (line.level >= level && line.text.find(text) != std::string::npos) ++n;
    return n;
}

bool LogCapture::Contains(std::string_view text, LogLevel level) const { return Count(text, level) > 0; }

World::World(WorldOptions options) {
    if (options.dataDirectory.empty()) {
        ownDirectory_ = std::make_unique<TempDirectory>("test");
        dataDirectory_ = ownDirectory_->string();
    } else {
        dataDirectory_ = options.dataDirectory;
    }
    auto platform = std::make_unique<HeadlessPlatform>(dataDirectory_, options.screenSize);
    // Taken before the move below hands the platform to the engine; valid only while engine_
    // lives.
    platform_ = platform.get();
    EngineOptions engineOptions;
    engineOptions.seed = options.seed;
    if (options.persistentStore) engineOptions.storePath = dataDirectory_ + "/store.db";
    engine_ = std::make_unique<Engine>(std::move(platform), engineOptions);
}

World::~World() {
    // The engine closes the store before its directory goes.
    engine_.reset();
}

void World::Step(float dt) {
    platform_->AdvanceClock(dt);
    engine_->Tick(dt);
}

void World::RunFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Step(dt);
}

// Rounds to the nearest whole frame: 1 second at dt 0.3 gives 3.83 cut to 3 frames.
void World::RunFor(float seconds, float dt) {
    // Counted in frames so that float sums do not add or lose one.
    int frames = static_cast<int>(seconds / dt + 0.5f);
    RunFrames(frames, dt);
}

// The predicate is tested before the timeout, so a last frame that satisfies it still counts, and
// a zero timeout tests once without stepping.
bool World::RunUntil(const std::function<bool()>& pred, float timeoutSeconds, float dt) {
    double elapsed = 0;
    while (!pred()) {
        if (elapsed >= timeoutSeconds) return false;
        Step(dt);
        elapsed += dt;
    }
    return true;
}

void World::PointerDown(glm::vec2 p) { platform_->Push({InputEvent::Kind::PointerDown, p}); }
void World::PointerMove(glm::vec2 p) { platform_->Push({InputEvent::Kind::PointerMove, p}); }
void World::PointerUp(glm::vec2 p) { platform_->Push({InputEvent::Kind::PointerUp, p}); }
void World::Tap(glm::vec2 p) {
    PointerDown(p);
    PointerUp(p);
}
void World::KeyDown(int key) { platform_->Push({InputEvent::Kind::KeyDown, {}, key}); }
void World::KeyUp(int key) { platform_->Push({InputEvent::Kind::KeyUp, {}, key}); }

}  // namespace engine::testing
