#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "tests/support/engine/VirtualDisplay.h"
#include "engine/desktop/AppRunner.h"
#include "engine/graphics/Camera.h"
#include "engine/graphics/RenderSystem.h"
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
        uint64_t framesDrawn = 0;  // by the renderer, as seen from the last frame's update
        std::string stderrText;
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
        ::testing::internal::CaptureStderr();
        out.code = app.Run([&](AppContext& ctx) {
            out.mode = ctx.mode;
            ctx.engine.scene().CreateGameObject("Camera")->AddComponent<Camera>();
            // Counts the frames the engine really ran, from inside the game.
            struct Counter : Component {
                Outcome* out;
                RenderSystem* renderer;
                Counter(Outcome* o, RenderSystem* r) : out(o), renderer(r) {}
                void Update() override {
                    ++out->frames;
                    out->framesDrawn = renderer->framesDrawn();
                }
            };
            ctx.engine.scene().CreateGameObject("Counter")->AddComponent<Counter>(&out, &ctx.renderer);
            return true;
        });
        out.stderrText = ::testing::internal::GetCapturedStderr();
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

// Nothing is shown headless, so nothing is drawn, unless the frame statistics ask for the
// figures of the draw lists: then every frame is built and recorded and written as a CSV row.
TEST_F(AppRunnerTest, HeadlessBuildsDrawListsOnlyForTheFrameStatistics) {
    Outcome plain = Run({"--headless", "--frames", "6"});
    EXPECT_EQ(plain.code, 0);
    EXPECT_EQ(plain.framesDrawn, 0u);
    EXPECT_EQ(plain.stderrText.find("frame statistics"), std::string::npos);

    const std::string csv = (dir / "frames.csv").string();
    Outcome measured = Run({"--headless", "--frames", "6", "--frame-stats", csv});
    EXPECT_EQ(measured.code, 0);
    EXPECT_EQ(measured.framesDrawn, 5u);  // the sixth is drawn after the last update
    EXPECT_NE(measured.stderrText.find("frame statistics: 6 frames"), std::string::npos) << measured.stderrText;
    EXPECT_NE(measured.stderrText.find("median"), std::string::npos);
    std::ifstream in(csv);
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) ++rows;
    EXPECT_EQ(rows, 7);  // the header and a row per frame

    Outcome unwritable = Run({"--headless", "--frames", "1", "--frame-stats", (dir / "no/such/dir.csv").string()});
    EXPECT_EQ(unwritable.code, 2);
    EXPECT_NE(unwritable.stderrText.find("no/such/dir.csv"), std::string::npos) << unwritable.stderrText;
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
