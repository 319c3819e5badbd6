// SdlPlatform: the Platform of an SDL2 window (the desktop program's; a browser platform would sit beside it).
//
// The app loop calls Pump() once per frame before Engine::Tick; Pump reads SDL's events,
// gives each to an optional filter first (the inspector takes the ones aimed at it) and turns
// the rest into the engine's InputEvents: the left mouse button or the first finger is the
// primary pointer, in drawable pixels with the origin at the bottom-left. Minimising the window
// or losing focus queues a Pause, coming back a Resume; paused() tells the loop to stop ticking.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

union SDL_Event;

namespace engine {

class GlWindow;

class SdlPlatform final : public Platform {
public:
    using EventFilter = std::function<bool(const SDL_Event&)>;

    SdlPlatform(GlWindow& window, std::string dataDirectory);

    double RealTime() const override;
    void PollEvents(std::vector<InputEvent>& out) override;
    glm::ivec2 ScreenSize() const override;
    std::string DataDirectory() const override { return dataDirectory_; }
    bool headless() const override { return false; }

    void Pump(const EventFilter& filter = {});
    // Turns one SDL event into engine events (Pump's work, open for tests).
    void Translate(const SDL_Event& e);

    bool paused() const { return minimized_ || !focused_; }
    bool quitRequested() const { return quit_; }
    // Tells the inspector's text fields whether the game should see keys.
    const std::vector<InputEvent>& queued() const { return queued_; }

private:
    glm::vec2 ToPixels(float windowX, float windowY) const;
    void UpdatePause(bool wasPaused);

    GlWindow& window_;
    std::string dataDirectory_;
    std::vector<InputEvent> queued_;
    uint64_t startCounter_ = 0;
    double counterPeriod_ = 0;
    int64_t finger_ = -1;  // the touch that acts as the pointer, -1 when none
    bool mouseHeld_ = false;
    bool minimized_ = false;
    bool focused_ = true;  // without a window manager focus never arrives: assume it
    bool quit_ = false;
};

// Engine key code for an SDL key code (see engine/input/Input.h); 0 when the engine has none.
int EngineKeyFromSdl(int32_t sdlKey);

}  // namespace engine
