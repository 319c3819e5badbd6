// BrowserRunner: the program loop of the browser build, the page's counterpart of AppRunner.
// Opens the canvas (WebPlatform), makes the engine with the GL backend on WebGL2 and the store
// in localStorage, runs the setup, then hands the frames to the browser's animation frame
// (emscripten_set_main_loop): main returns and the page keeps running.
//
//   int main() {
//       static BrowserRunner app("stampede");          // lives as long as the page
//       const PageQuery& query = app.query();         // ?autoplay=1&stages=2&seed=1
//       app.Start([&](BrowserContext& ctx) { return SetUp(ctx.engine); });
//   }
//
// Frames (FrameMode): Real ticks once a frame with the real time since the last (a player);
// Steady advances in 1/60 s steps, as many as real time allows (at most kMaxStepsPerFrame a
// frame, the rest dropped), so a run is the same on every machine (the built-in player);
// AsFastAsPossible takes 1/60 s steps for up to kFastFrameBudget seconds of each frame, as
// the desktop's headless runs do (a run with a stage limit: the page's equivalent of
// `--headless --stages N`). Only the last step of a frame is drawn. While the page is hidden nothing ticks; the store is saved as it hides, and the first
// frame after it comes back advances by one step, not by the time it was away.
//
// The page (web/index.html) shows what the runner reports: the loading indicator goes when the
// first frame is drawn, ShowMessage replaces it with a message (no WebGL2, the game failed to
// start), AppendLine adds a line to an element (the stage lines), and when the game quits the
// run's end is marked on the page (body data-run="ended") after one read-back of the canvas
// ("#canvas-readback": "WxH lit=N of M", the pixels that are not black).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

class GlBackend;
class RenderSystem;
class WebPlatform;

using PageQuery = std::map<std::string, std::string, std::less<>>;

// "?a=1&b=x%20y" -> {a: "1", b: "x y"}; '+' reads as a space, a key without '=' as "".
PageQuery ParsePageQuery(const std::string& search);

struct BrowserContext {
    Engine& engine;
    RenderSystem& renderer;
    WebPlatform& platform;
    const PageQuery& query;
};

class BrowserRunner {
public:
    using Setup = std::function<bool(BrowserContext&)>;
    enum class FrameMode { Real, Steady, AsFastAsPossible };
    static constexpr int kMaxStepsPerFrame = 4;
    static constexpr double kFastFrameBudget = 0.012;

    explicit BrowserRunner(std::string programName);
    ~BrowserRunner();
    BrowserRunner(const BrowserRunner&) = delete;
    BrowserRunner& operator=(const BrowserRunner&) = delete;

    const PageQuery& query() const { return query_; }

    // False when the page cannot run the game (shown on the page).
    bool Start(const Setup& setup, uint32_t seed, FrameMode mode);
    // Asks for one read-back of the canvas at the end of the current frame.
    void RequestReadBack() { readBackRequested_ = true; }

    static void ShowMessage(const std::string& text);
    static void AppendLine(const std::string& elementId, const std::string& line);

private:
    static void FrameThunk(void* self);
    void Frame();
    void ReadBack();

    std::string program_;
    PageQuery query_;
    std::unique_ptr<Engine> engine_;
    WebPlatform* platform_ = nullptr;
    RenderSystem* renderer_ = nullptr;
    GlBackend* gl_ = nullptr;
    FrameMode mode_ = FrameMode::Real;
    bool firstFrameShown_ = false;
    bool wasPaused_ = false;
    bool readBackRequested_ = false;
    bool ended_ = false;
    double lastFrame_ = 0;
    double pending_ = 0;
};

}  // namespace engine
