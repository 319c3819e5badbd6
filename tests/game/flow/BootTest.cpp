// Boot: the loading scene's bar and timer while the game scene loads behind it, and fitting the
// canvases to the screen's shape.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/content/Resources.h"
#include "engine/content/SceneManager.h"
#include "engine/testing/TempDirectory.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/FlowComponents.h"
#include "game/flow/LoadingScene.h"
#include "game/flow/ResolutionManager.h"

using engine::GameObject;

namespace {

TEST(LoadingSceneTest, TheBarEasesTowardTheProgressAndFillsCompletelyBeforeActivation) {
    // Each row is one call of StepFill: the inputs, then the fill, timer and permission expected
    // back. The timer serves as the blend factor: 0.2 toward 0.5 at 0.5 gives 0.2 + 0.3 x 0.5 =
    // 0.35. From a progress of 0.9 the target is a full bar, so 0.5 goes to 0.75.
    struct Case {
        float fill, progress, timer, dt;
        float expectedFill, expectedTimer;
        bool activates;
        const char* what;
    };
    const Case cases[] = {
        {0.2f, 0.5f, 0.5f, 0.02f, 0.35f, 0.5f, false, "eases halfway toward the progress"},
        {0.29f, 0.3f, 2.f, 0.02f, 0.3f, 0.f, false, "a factor of 1 or more lands on it; caught up resets the timer"},
        {0.3f, 0.3f, 0.f, 0.1f, 0.35f, 0.f, false, "caught up: creeps on by half a bar a second"},
        {0.5f, 0.9f, 0.5f, 0.02f, 0.75f, 0.5f, false, "held at 0.9: eases toward a full bar"},
        {0.2f, 0.9f, 1.f, 0.02f, 1.f, 1.f, true, "exactly full, so the scene may come"},
        {0.999f, 0.95f, 4.f, 0.02f, 1.f, 4.f, true, "a factor beyond 1 still lands on 1"},
    };
    for (const Case& c : cases) {
        // A copy, because StepFill can reset the timer through its argument. It does not add dt
        // itself: the first row's 0.5 comes back unchanged.
        float timer = c.timer;
        const LoadingScene::FillStep step = LoadingScene::StepFill(c.fill, c.progress, timer, c.dt);
        EXPECT_FLOAT_EQ(step.fill, c.expectedFill) << c.what;
        EXPECT_FLOAT_EQ(timer, c.expectedTimer) << c.what;
        EXPECT_EQ(step.allowActivation, c.activates) << c.what;
    }
    EXPECT_EQ(LoadingScene::TimerString(0.21666667f), "0.2166667");
    EXPECT_EQ(LoadingScene::TimerString(1.5f), "1.5");
}

// Loads a real scene file from a temporary content folder, so the tests cover the background load
// as well as the bar.
struct LoadingFixture : ::testing::Test {
    engine::testing::World world;
    engine::testing::TempDirectory content{"loading"};
    LoadingScene* loading = nullptr;
    engine::Image* bar = nullptr;
    engine::Text* timer = nullptr;

    void SetUp() override {
        RegisterFlowComponents();
        engine::Resources::Attach(world.engine());
        std::filesystem::create_directories(content.path() / "Scenes");
        // Enough objects that the background load takes a good number of frames.
        std::ofstream file(content.path() / "Scenes" / "Game.scene.json");
        file << R"({"objects": [{"name": "Marker"})";
        for (int i = 0; i < 400; ++i) file << R"(, {"name": "Filler)" << i << R"("})";
        file << "]}";
        // Closed here so the text is on disk before the load reads it.
        file.close();
        engine::Resources::SetContentRoot(content.path().string());
        // Static state shared by the whole process, like the content root; TearDown puts both back
        // for the tests that follow.
        engine::SceneManager::SetLoadBudget(8);

        GameObject* o = world.scene().CreateGameObject("LoadingScene");
        loading = o->AddComponent<LoadingScene>();
        bar = world.scene().CreateGameObject("Bar")->AddComponent<engine::Image>();
        bar->SetFillAmount(0.f);  // as the content has it
        timer = world.scene().CreateGameObject("Timer")->AddComponent<engine::Text>();
        // Set after AddComponent, as is sceneName in each test, so LoadingScene may not need them
        // before the first frame.
        loading->progressBar = bar;
        loading->timerText = timer;
    }
    void TearDown() override {
        engine::SceneManager::SetLoadBudget(256);
        engine::Resources::SetContentRoot(engine::Resources::DefaultContentRoot());
    }
};

TEST_F(LoadingFixture, TheGameSceneArrivesOnlyAfterAFullBarWhichNeverGoesBack) {
    loading->sceneName = "Game";
    // Turns false once the scene swap destroys the object, which the raw pointer could not show.
    engine::Ref<LoadingScene> alive(loading);
    float last = 0.f;
    bool sawPartial = false, sawTimer = false;
    // At most 10 s of frames, so a load that never ends fails the test instead of hanging it.
    for (int frame = 0; frame < 600 && alive; ++frame) {
        world.Step(1.f / 60.f);
        // The step may have replaced the scene, and bar, timer and loading went with it.
        if (!alive) break;
        const float fill = bar->fillAmount();
        EXPECT_GE(fill, last) << "frame " << frame;
        last = fill;
        sawPartial |= fill > 0.05f && fill < 0.95f;
        // Frame 12 is the 13th step: 13 / 60 = 0.217 s, within 0.02 of 0.2.
        if (frame == 12) {
            sawTimer = true;
            EXPECT_NEAR(std::stof(timer->text()), 0.2f, 0.02f) << "the seconds since loading began";
        }
        if (!loading->operation().isDone()) {
            EXPECT_FALSE(loading->operation().allowSceneActivation() && fill < 1.f) << "activation only on a full bar";
        }
    }
    EXPECT_FALSE(alive) << "the loading scene was replaced";
    EXPECT_TRUE(sawPartial) << "the bar was seen on its way";
    // Fails if the scene arrived before frame 12, when the timer check would have been skipped
    // unnoticed.
    EXPECT_TRUE(sawTimer);
    EXPECT_EQ(engine::SceneManager::activeSceneName(), "Game");
}

TEST_F(LoadingFixture, ALoadThatFailsIsNamedAndTheScreenStays) {
    loading->sceneName = "Missing";
    world.RunFor(1.f);
    EXPECT_TRUE(world.logs().Contains("the scene \"Missing\" could not be loaded", engine::LogLevel::Error));
    EXPECT_EQ(world.logs().Count("could not be loaded (", engine::LogLevel::Error), 1u) << "said once";
    EXPECT_TRUE(world.scene().FindObjectOfType<LoadingScene>());
}

TEST(ResolutionManagerTest, WiderScreensMatchHeightTallerOrEqualMatchWidth) {
    // 0 matches the width, 1 the height. The dividing line is height / width = 2208 / 1242, or 16
    // / 9: 1920 / 1080 equals it and gives 0, 1024 / 768 = 1.33 lies below and gives 1.
    struct Case {
        int width, height;
        float match;
    };
    const Case cases[] = {{540, 960, 0.f},  {1080, 1920, 0.f}, {1080, 2340, 0.f}, {1080, 2400, 0.f},
                          {768, 1024, 1.f}, {1536, 2048, 1.f}, {1280, 720, 1.f}};
    for (const Case& c : cases) {
        engine::testing::World world({.screenSize = {c.width, c.height}});
        GameObject* canvasObject = world.scene().CreateGameObject("Canvas");
        canvasObject->AddComponent<engine::Canvas>();
        auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
        // Neither expected result, so a manager that left the scaler alone fails in every row.
        scaler->matchWidthOrHeight = 0.5f;
        // The canvas has to exist first: the fit is checked with no frame run in between.
        auto* manager = world.scene().CreateGameObject("ResolutionManager")->AddComponent<ResolutionManager>();
        EXPECT_FLOAT_EQ(manager->TargetStandardResoultionCoeff(), 2208.f / 1242.f);
        EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.width << "x" << c.height;
        EXPECT_EQ(manager->canvasScalers.size(), 1u);
    }
}

TEST(ResolutionManagerTest, AResizedWindowIsFittedAgainAndACanvasWithoutAScalerIsNamed) {
    engine::testing::World world;
    GameObject* canvasObject = world.scene().CreateGameObject("Canvas");
    canvasObject->AddComponent<engine::Canvas>();
    auto* scaler = canvasObject->AddComponent<engine::CanvasScaler>();
    world.scene().CreateGameObject("Bare")->AddComponent<engine::Canvas>();
    world.scene().CreateGameObject("ResolutionManager")->AddComponent<ResolutionManager>();
    EXPECT_EQ(scaler->matchWidthOrHeight, 0.f);
    EXPECT_TRUE(world.logs().Contains("the canvas Bare has no CanvasScaler", engine::LogLevel::Error));

    // 720 / 1280 = 0.56, below 16 / 9, so the match turns from 0 to 1.
    world.platform().SetScreenSize({1280, 720});
    world.RunFrames(2);
    EXPECT_EQ(scaler->matchWidthOrHeight, 1.f) << "landscape now";
    EXPECT_EQ(world.logs().Count("has no CanvasScaler", engine::LogLevel::Error), 1u) << "named once";
}

}  // namespace
