// World: an engine on a manual clock for tests.
//
//   engine::testing::World world;
//   auto* o = world.scene().CreateGameObject("Player");
//   world.RunFrames(3);                        // three frames of 1/60 s
//   world.PointerDown({100, 200});             // pixels, origin bottom-left
//   EXPECT_TRUE(world.RunUntil([&] { return done; }, 2.0));
//   EXPECT_TRUE(world.logs().Contains("stage 0"));
//
// Each World has its own temporary directory for the store (removed with the World unless
// kept), and captures every log line while it lives; stderr stays quiet unless
// STAMPEDE_TEST_LOGS is set.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/engine.h"
#include "engine/testing/TempDirectory.h"

namespace engine::testing {

class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& lines() const { return lines_; }
    // Whether any captured line (of at least `level`) contains `text`.
    bool Contains(std::string_view text, LogLevel level = LogLevel::Info) const;
    size_t Count(std::string_view text, LogLevel level = LogLevel::Info) const;
    void Clear() { lines_.clear(); }

private:
    std::vector<LogLine> lines_;
    int sink_ = -1;
    bool previousStderr_ = true;
    LogLevel previousLevel_ = LogLevel::Info;
};

struct WorldOptions {
    glm::ivec2 screenSize{540, 960};
    uint32_t seed = 1;
    // Another World's data directory to reopen (its saved store); empty makes a new one.
    std::string dataDirectory;
    bool persistentStore = true;
};

class World {
public:
    explicit World(WorldOptions options = {});
    ~World();

    Engine& engine() { return *engine_; }
    Scene& scene() { return engine_->scene(); }
    KeyValueStore& store() { return engine_->store(); }
    HeadlessPlatform& platform() { return *platform_; }
    const LogCapture& logs() const { return logs_; }
    LogCapture& logs() { return logs_; }
    const std::string& dataDirectory() const { return dataDirectory_; }
    // Leaves the data directory on disk after the World ends (to reopen it in another World).
    void KeepDataDirectory() {
        if (ownDirectory_) ownDirectory_->Keep();
    }

    // One frame of dt seconds of real time.
    void Step(float dt = 1.f / 60.f);
    void RunFrames(int frames, float dt = 1.f / 60.f);
    void RunFor(float seconds, float dt = 1.f / 60.f);
    // Steps until pred() holds (checked before each frame) or the time runs out; true if it held.
    bool RunUntil(const std::function<bool()>& pred, float timeoutSeconds, float dt = 1.f / 60.f);

    // Queue pointer events for the next frame, in pixels with the origin at the bottom-left.
    void PointerDown(glm::vec2 position);
    void PointerMove(glm::vec2 position);
    void PointerUp(glm::vec2 position);
    // A press and a release at the same place in the next frame.
    void Tap(glm::vec2 position);
    void KeyDown(int key);
    void KeyUp(int key);

private:
    LogCapture logs_;
    std::unique_ptr<TempDirectory> ownDirectory_;  // null when reopening another World's directory
    std::string dataDirectory_;
    HeadlessPlatform* platform_ = nullptr;
    std::unique_ptr<Engine> engine_;
};

}  // namespace engine::testing
