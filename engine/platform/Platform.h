// Platform: what the engine needs from the machine it runs on.
//
// The headless platform (tests, autoplay, benchmarks) has a manual clock and no window; the
// desktop backend (SDL2) and a later browser backend implement the same interface.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

// One raw input event, in screen pixels with the origin at the bottom-left.
//
// Pause and Resume are the focus / visibility events every platform raises: Pause when the app
// stops being seen or used (window minimised or hidden, focus lost, browser tab hidden, phone
// app sent to the background), Resume when it comes back. The engine freezes between them
// (Engine::paused(): no clock moves, sound stops, the store is saved) and goes on where it was.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Quit, Pause, Resume };
    Kind kind;
    glm::vec2 position{0.f};
    int key = 0;
};

class Platform {
public:
    virtual ~Platform() = default;
    // Seconds since the platform started, from its own clock.
    virtual double RealTime() const = 0;
    // Moves queued events into `out`, in the order they happened.
    virtual void PollEvents(std::vector<InputEvent>& out) = 0;
    virtual glm::ivec2 ScreenSize() const = 0;
    // Where saved data lives (the store's database file goes there).
    virtual std::string DataDirectory() const = 0;
    virtual bool headless() const = 0;
    // A short buzz of the device, where it has a motor (a phone, a browser on one). False when
    // it has none: the game then shows its desktop stand-in (a screen pulse) instead.
    virtual bool Vibrate(int /*milliseconds*/) { return false; }
};

// The platform without a window: time moves only when the owner says so.
class HeadlessPlatform final : public Platform {
public:
    HeadlessPlatform(std::string dataDirectory, glm::ivec2 screenSize = {540, 960})
        : dataDirectory_(std::move(dataDirectory)), screenSize_(screenSize) {}

    double RealTime() const override { return clock_; }
    void PollEvents(std::vector<InputEvent>& out) override {
        out.insert(out.end(), queued_.begin(), queued_.end());
        queued_.clear();
    }
    glm::ivec2 ScreenSize() const override { return screenSize_; }
    std::string DataDirectory() const override { return dataDirectory_; }
    bool headless() const override { return true; }

    void AdvanceClock(double seconds) { clock_ += seconds; }
    void Push(const InputEvent& e) { queued_.push_back(e); }
    void SetScreenSize(glm::ivec2 size) { screenSize_ = size; }

private:
    std::string dataDirectory_;
    glm::ivec2 screenSize_;
    double clock_ = 0;
    std::vector<InputEvent> queued_;
};

}  // namespace engine
