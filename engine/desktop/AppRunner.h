// AppRunner: the program loop shared by our apps. Picks one of three modes from the options:
//
//   screenshot  --screenshot FILE: an offscreen GL target of --size, a manual clock ticking
//               1/60 s frames until --at seconds of game time have passed; the last frame is
//               drawn and written as a PNG, then the program ends.
//   window      a display exists and --headless is not given: an SDL2 window (resizable,
//               portrait 540x960 by default), frames paced to the engine's target frame rate,
//               ticking paused while minimised or unfocused, the inspector on F1.
//   headless    a manual clock ticking 1/60 s frames as fast as possible for --frames frames
//               (600 by default), drawn by the recording backend so frame figures still exist.
//
//   int main(int argc, char** argv) {
//       AppRunner app("stampede");
//       if (int code = app.Parse(argc, argv); code >= 0) return code;
//       return app.Run([](AppContext& ctx) { BuildDemoScene(ctx.engine.scene()); });
//   }
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/desktop/AppOptions.h"

namespace engine {

class RenderSystem;

enum class AppMode { Headless, Window, Screenshot };

struct AppContext {
    Engine& engine;
    RenderSystem& renderer;
    const AppOptions& options;
    // Arguments the shared parser did not know, in order.
    const std::vector<std::string>& rest;
    AppMode mode;
};

class AppRunner {
public:
    using Setup = std::function<bool(AppContext&)>;

    explicit AppRunner(std::string programName);

    // Parses the command line. Returns -1 to go on, or the exit code to end with at once
    // (0 after --help, 2 after a bad option, with the message on stderr).
    int Parse(int argc, const char* const* argv);
    AppOptions& options() { return options_; }
    const std::vector<std::string>& rest() const { return rest_; }
    // Extra usage lines for the program's own options.
    void SetExtraUsage(std::string usage) { extraUsage_ = std::move(usage); }

    AppMode ChooseMode() const;
    // Runs until the frames run out, the window closes or the game quits. `setup` builds the
    // scene once the engine exists; returning false ends the program with exit code 1.
    // A data directory that cannot be made or written (a file of that name, no access) ends the
    // program with exit code 2 and a message on stderr when --data-dir named it; the default one
    // only logs an error, and the run keeps its saved values in memory.
    int Run(const Setup& setup);

private:
    int RunHeadless(const Setup& setup);
    int RunScreenshot(const Setup& setup);
    int RunWindow(const Setup& setup);
    bool PrepareDataDirectory();
    std::unique_ptr<Engine> MakeEngine(std::unique_ptr<Platform> platform);

    std::string program_;
    std::string extraUsage_;
    AppOptions options_;
    std::vector<std::string> rest_;
    bool storeInMemory_ = false;
};

}  // namespace engine
