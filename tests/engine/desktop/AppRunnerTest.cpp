#include <gtest/gtest.h>

#include <filesystem>

#include "VirtualDisplay.h"
#include "engine/desktop/AppRunner.h"
#include "engine/graphics/Camera.h"
#include "engine/testing/TempDirectory.h"

namespace engine {
namespace {

class AppRunnerTest : public ::testing::Test {
protected:
    engine::testing::TempDirectory tmp{"app"};
    const std::filesystem::path& dir = tmp.path();

    struct Outcome {
        int code = -1;
        AppMode mode = AppMode::Headless;
        int64_t frames = 0;
    };
    Outcome Run(std::vector<std::string> args) {
        std::vector<const char*> argv{"stampede", "--data-dir", dir.c_str(), "--log-level", "error"};
        for (auto& a : args) argv.push_back(a.c_str());
        AppRunner app("stampede");
        Outcome out;
        if (int code = app.Parse(static_cast<int>(argv.size()), argv.data()); code >= 0) {
            out.code = code;
            return out;
        }
        out.code = app.Run([&](AppContext& ctx) {
            out.mode = ctx.mode;
            ctx.engine.scene().CreateGameObject("Camera")->AddComponent<Camera>();
            // Counts the frames the engine really ran, from inside the game.
            struct Counter : Component {
                int64_t* frames;
                explicit Counter(int64_t* f) : frames(f) {}
                void Update() override { ++*frames; }
            };
            ctx.engine.scene().CreateGameObject("Counter")->AddComponent<Counter>(&out.frames);
            return true;
        });
        return out;
    }
};

TEST_F(AppRunnerTest, HeadlessRunsTheAskedFramesAndMakesTheDataDirectory) {
    Outcome o = Run({"--headless", "--frames", "7"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.mode, AppMode::Headless);
    EXPECT_EQ(o.frames, 7);
    EXPECT_TRUE(std::filesystem::exists(dir / "store.db"));
}

TEST_F(AppRunnerTest, AWindowOpensWhereADisplayExistsAndEndsAfterItsFrames) {
    if (!DisplayAvailable()) GTEST_SKIP() << "no X display (Xvfb is not installed)";
    Outcome o = Run({"--frames", "5", "--size", "120x200"});
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.mode, AppMode::Window);
    EXPECT_EQ(o.frames, 5);
}

TEST_F(AppRunnerTest, ASetUpThatFailsEndsTheProgramWithAnError) {
    std::vector<const char*> argv{"stampede", "--headless", "--data-dir", dir.c_str()};
    AppRunner app("stampede");
    ASSERT_EQ(app.Parse(static_cast<int>(argv.size()), argv.data()), -1);
    EXPECT_EQ(app.Run([](AppContext&) { return false; }), 1);
}

}  // namespace
}  // namespace engine
