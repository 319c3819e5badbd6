/*
 * Runs the desktop application inside the test process with command-line arguments, then checks
 * its exit code and the PNG it wrote. `Run` parses the arguments and hands the app a callback that
 * fills the scene with one camera, whose background turns from red to green at a chosen game time.
 * The colour read back from the file therefore tells at which moment the picture was taken. Each
 * test opens a small probe window and closes it again before the app starts.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/engine/VirtualDisplay.h"
#include "engine/desktop/AppRunner.h"
#include "engine/desktop/PngFile.h"
#include "engine/graphics/Camera.h"
#include "engine/testing/TempDirectory.h"

namespace engine {
namespace {

// Turns the camera's background from red to green once game time passes `switchAt`.
class BackgroundSwitch : public Component {
    ENGINE_COMPONENT(BackgroundSwitch)
public:
    float switchAt = 0.4f;
    void Update() override {
        // The camera is looked up on the same object, so this component needs one beside it. Past
        // the switch the same colour is simply set again on each update.
        if (Time::time() >= switchAt) GetComponent<Camera>()->backgroundColor = {0, 1, 0, 1};
    }
};

class ScreenshotTest : public ::testing::Test {
protected:
    engine::testing::TempDirectory tmp{"shot"};
    // Refers to the path held by `tmp`, so it has to be declared after it.
    const std::filesystem::path& dir = tmp.path();

    int Run(std::vector<std::string> args, float switchAt = 0.4f) {
        // The array only borrows its characters: its pointers lead into `dir` and into `args`,
        // which must stay unchanged while the app uses them.
        std::vector<const char*> argv{"stampede", "--data-dir", dir.c_str(), "--log-level", "error"};
        for (auto& a : args) argv.push_back(a.c_str());
        AppRunner app("stampede");
        // A result of zero or more ends the run here as the exit code; only a negative one goes on
        // to build the scene.
        if (int code = app.Parse(static_cast<int>(argv.size()), argv.data()); code >= 0) return code;
        return app.Run([switchAt](AppContext& ctx) {
            GameObject* o = ctx.engine.scene().CreateGameObject("Camera");
            o->AddComponent<Camera>()->backgroundColor = {1, 0, 0, 1};
            o->AddComponent<BackgroundSwitch>()->switchAt = switchAt;
            return true;
        });
    }
};

TEST_F(ScreenshotTest, WritesAPngOfTheAskedSizeShowingTheAskedMoment) {
    GlWindow probe;
    REQUIRE_GL_WINDOW(probe, glm::ivec2(8, 8));
    probe.Close();
    std::string file = (dir / "shot.png").string();
    ASSERT_EQ(Run({"--screenshot", file, "--size", "96x48", "--at", "0.5"}), 0);
    RgbaImage image;
    std::string error;
    ASSERT_TRUE(ReadPng(file, image, error)) << error;
    EXPECT_EQ(image.size, glm::ivec2(96, 48));
    // Drawn after 0.4 s of game time: the green background.
    EXPECT_EQ(image.At(10, 10)[0], 0);
    EXPECT_EQ(image.At(10, 10)[1], 255);

    // Taken before the switch, the background is still red.
    ASSERT_EQ(Run({"--screenshot", file, "--size", "32x32", "--at", "0.2"}), 0);
    // The second run reuses the path of the first, so the new size also proves that the file was
    // replaced.
    ASSERT_TRUE(ReadPng(file, image, error)) << error;
    EXPECT_EQ(image.size, glm::ivec2(32, 32));
    EXPECT_EQ(image.At(5, 5)[0], 255);
    EXPECT_EQ(image.At(5, 5)[1], 0);
}

TEST_F(ScreenshotTest, AFileThatCannotBeWrittenFailsTheRun) {
    GlWindow probe;
    REQUIRE_GL_WINDOW(probe, glm::ivec2(8, 8));
    probe.Close();
    // A regular file standing where the path needs a directory makes it impossible to create
    // anything below it.
    std::filesystem::path blocker = dir / "file";
    { std::FILE* f = std::fopen(blocker.c_str(), "w"); std::fclose(f); }
    EXPECT_EQ(Run({"--screenshot", (blocker / "shot.png").string(), "--size", "16x16"}), 1);
    EXPECT_EQ(Run({"--size", "nope"}), 2);
}

}  // namespace
}  // namespace engine
