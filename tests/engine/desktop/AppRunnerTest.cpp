#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/engine/VirtualDisplay.h"
#include "engine/desktop/AppRunner.h"
#include "engine/graphics/Camera.h"
#include "engine/testing/TempDirectory.h"
#include "engine/testing/World.h"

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

// A data directory that is a file: named with --data-dir the program refuses to run (exit code 2,
// the reason on stderr); as the default place it runs with nothing saved and says so. Either way
// the file is left alone and no move is claimed.
TEST(AppRunnerDataDirectory, AFileWhereTheDataDirectoryShouldBe) {
    engine::testing::TempDirectory tmp("app");
    const std::string file = tmp.file("data");
    { std::ofstream(file) << "not a folder"; }
    struct Case {
        bool named;
        int code;
        bool ran;
    };
    for (const Case c : {Case{true, 2, false}, Case{false, 0, true}}) {
        SCOPED_TRACE(c.named ? "--data-dir FILE" : "the default directory is a file");
        std::optional<std::string> xdg;
        if (const char* v = std::getenv("XDG_DATA_HOME")) xdg = v;
        // The default directory is $XDG_DATA_HOME/stampede: beneath a file it cannot be made.
        setenv("XDG_DATA_HOME", file.c_str(), 1);
        std::vector<const char*> argv{"stampede", "--headless", "--frames", "2"};
        if (c.named) argv.insert(argv.end(), {"--data-dir", file.c_str()});
        engine::testing::LogCapture logs;
        AppRunner app("stampede");
        ASSERT_EQ(app.Parse(static_cast<int>(argv.size()), argv.data()), -1);
        bool ran = false, persistent = true;
        ::testing::internal::CaptureStderr();
        const int code = app.Run([&](AppContext& ctx) {
            ran = true;
            persistent = ctx.engine.store().persistent();
            return true;
        });
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        if (xdg) setenv("XDG_DATA_HOME", xdg->c_str(), 1);
        else unsetenv("XDG_DATA_HOME");

        EXPECT_EQ(code, c.code);
        EXPECT_EQ(ran, c.ran);
        if (c.named) {
            EXPECT_NE(stderrText.find("--data-dir " + file + " cannot hold saved data: it is a file"), std::string::npos)
                << stderrText;
        } else {
            EXPECT_FALSE(persistent);
            EXPECT_TRUE(logs.Contains("will not be saved this run", LogLevel::Error));
        }
        EXPECT_FALSE(logs.Contains("moved", LogLevel::Info));
        EXPECT_FALSE(logs.Contains("kept it as", LogLevel::Info));
        std::ifstream in(file);
        std::string content((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(content, "not a folder");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), std::filesystem::directory_iterator()), 1);
    }
}

}  // namespace
}  // namespace engine
