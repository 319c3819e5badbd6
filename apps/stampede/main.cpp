// stampede: the game's program. Until the game scene exists it runs a small headless demo of
// the engine: a herd of spheres orbiting a leader that runs along +z.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/engine.h"

using namespace engine;

namespace {

struct Options {
    bool headless = true;
    int frames = 600;
    std::string dataDir;
    LogLevel logLevel = LogLevel::Info;
};

class Runner : public Component {
    ENGINE_COMPONENT(Runner)
public:
    float speed = 8.f;
    void Update() override { transform()->Translate({0.f, 0.f, speed * Time::deltaTime()}); }
};

class Orbit : public Component {
    ENGINE_COMPONENT(Orbit)
public:
    float radius = 1.f, phase = 0.f;
    void Update() override {
        float a = phase + Time::time() * 2.f;
        transform()->SetLocalPosition({radius * std::cos(a), 0.5f, radius * std::sin(a)});
    }
};

std::string DefaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/stampede";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/stampede";
    return ".stampede";
}

bool ParseInt(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

int Usage(const char* problem) {
    std::fprintf(stderr, "stampede: %s\nusage: stampede [--headless] [--frames N] [--data-dir DIR] "
                         "[--log-level info|warning|error|none]\n", problem);
    return 2;
}

Routine Report(Component* owner, int frames) {
    (void)owner;
    co_await WaitUntil{[frames] { return Time::frameCount() >= frames; }};
    Log::Info("demo: ", frames, " frames, game time ", Time::time(), " s");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    options.dataDir = DefaultDataDirectory();
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--frames") {
            const char* v = value();
            if (!v || !ParseInt(v, options.frames) || options.frames < 0)
                return Usage("--frames needs a whole number of frames, 0 or more");
        } else if (arg == "--data-dir") {
            const char* v = value();
            if (!v || !*v) return Usage("--data-dir needs a directory");
            options.dataDir = v;
        } else if (arg == "--log-level") {
            const char* v = value();
            if (!v || !Log::ParseLevel(v, options.logLevel))
                return Usage("--log-level takes info, warning, error or none");
        } else {
            return Usage(("unknown argument " + std::string(arg)).c_str());
        }
    }
    Log::SetLevel(options.logLevel);

    auto platform = std::make_unique<HeadlessPlatform>(options.dataDir);
    EngineOptions engineOptions;
    engineOptions.storePath = options.dataDir + "/store.db";
    Engine engine(std::move(platform), engineOptions);
    auto& platformRef = static_cast<HeadlessPlatform&>(engine.platform());

    Scene& scene = engine.scene();
    GameObject* leader = scene.CreateGameObject("Leader");
    auto* runner = leader->AddComponent<Runner>();
    for (int i = 0; i < 200; ++i) {
        GameObject* sphere = scene.CreateGameObject("Sphere", leader);
        auto* orbit = sphere->AddComponent<Orbit>();
        orbit->radius = 0.5f + 0.01f * static_cast<float>(i);
        orbit->phase = static_cast<float>(i) * 0.37f;
    }
    runner->StartRoutine(Report(runner, options.frames));

    int runs = engine.store().GetInt("demo.runs") + 1;
    engine.store().SetInt("demo.runs", runs);

    const float dt = 1.f / 60.f;
    for (int f = 0; f < options.frames && !engine.quitRequested(); ++f) {
        platformRef.AdvanceClock(dt);
        engine.Tick(dt);
    }
    Log::Info("demo: leader at z = ", leader->transform()->position().z, ", run ", runs, " in ",
              options.dataDir);
    return 0;
}
