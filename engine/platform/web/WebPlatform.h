// WebPlatform: the engine's platform in a browser page (the browser build), on Emscripten's
// html5 API. Owns the page's canvas ("#canvas") and its WebGL2 context.
//
//   WebPlatform web;
//   if (!web.Open()) ...                       // no WebGL2: web.error() says so
//   auto engine = std::make_unique<Engine>(std::make_unique<...>(web) ...);
//   each animation frame: web.UpdateCanvasSize(); if (!web.paused()) engine.Tick(dt);
//
// - The canvas's drawing buffer is its CSS size times the device pixel ratio, the ratio capped
//   at kMaxPixelRatio and the whole buffer at kMaxPixels (a phone GPU filling 1170x2532 pixels
//   every frame runs hot and slow); the page stretches it over the CSS size.
// - The primary pointer is the mouse's left button or the first touch: its press, its drag and
//   its release; further fingers are ignored until it lifts. Positions are drawing-buffer pixels
//   with the origin at the bottom-left. Touches do not scroll or zoom the page.
// - Keys for the debug tools (Escape, Space, F1, the arrows, letters and digits).
// - The page hidden (another tab, the phone locked) pauses: Pause is queued, a held pointer is
//   released, and the loop stops ticking until the page is visible again (Resume).
// - The first touch, click or key press unlocks the page's audio (browsers keep audio silent
//   until the player does something): the page's AudioContext, Module.stampedeAudio (the one
//   WebAudioDevice plays through), is made or resumed inside that gesture and the handler given
//   to OnAudioUnlocked runs once.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace engine {

class WebPlatform final : public Platform {
public:
    static constexpr double kMaxPixelRatio = 2.0;
    static constexpr double kMaxPixels = 2.0e6;

    WebPlatform();
    ~WebPlatform() override;
    WebPlatform(const WebPlatform&) = delete;
    WebPlatform& operator=(const WebPlatform&) = delete;

    // Makes the WebGL2 context (no antialiasing, no preserved drawing buffer, the GPU the page
    // may keep cool) and listens for input. False with error() when the browser has no WebGL2.
    bool Open();
    const std::string& error() const { return error_; }

    double RealTime() const override;
    void PollEvents(std::vector<InputEvent>& out) override;
    glm::ivec2 ScreenSize() const override { return bufferSize_; }
    std::string DataDirectory() const override { return "/data"; }
    bool headless() const override { return false; }

    // Fits the drawing buffer to the canvas's CSS size and the pixel ratio; true when it changed.
    bool UpdateCanvasSize();
    bool paused() const { return hidden_; }
    void OnAudioUnlocked(std::function<void()> handler) { audioUnlocked_ = std::move(handler); }
    // Runs as the page is hidden (the last moment a closed tab or a locked phone surely gives).
    void OnHidden(std::function<void()> handler) { onHidden_ = std::move(handler); }

    // For the html5 callbacks.
    void PointerEvent(InputEvent::Kind kind, double cssX, double cssY);
    void TouchEvent(int type, long id, double cssX, double cssY);
    void KeyEvent(bool down, int key);
    void VisibilityChanged(bool hidden);
    void UserGesture();

private:
    glm::vec2 ToPixels(double cssX, double cssY) const;

    std::string error_;
    glm::ivec2 bufferSize_{1, 1};
    double pixelRatio_ = 1;
    double startMs_ = 0;
    std::vector<InputEvent> queued_;
    bool mouseHeld_ = false;
    long touch_ = -1;  // the primary touch's identifier, -1 when none is down
    glm::vec2 lastPointer_{0.f};
    bool hidden_ = false;
    bool audioDone_ = false;
    std::function<void()> audioUnlocked_;
    std::function<void()> onHidden_;
};

}  // namespace engine
