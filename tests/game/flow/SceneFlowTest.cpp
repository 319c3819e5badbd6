/*
 * Walks the game through its scene steps in a simulated world and checks what each change does to
 * logs, panels, buttons and saved counts. Initialize leads to Main by itself, a tap starts InGame,
 * the end block leads to WhenEndBottom, and the score there decides between DestoryTown and
 * LevelFail; restart and the reward screen's continue button close the circle at Initialize. The
 * tests build a World first and a GameTestScene on it. Objects that the scene manager has to
 * register are added before game.Start(), since registration happens in the start.
 */
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

#include "engine/testing/World.h"
#include "tests/support/game/GameTestScene.h"

using engine::testing::World;
using engine::GameObject;
using gametest::GameTestScene;

namespace {

// Gives the position of the first line containing the text, or lines.size() when there is none. A
// missing line therefore compares as later than any real one, so a caller has to rule out the size
// before it compares two positions.
size_t IndexOfLog(const World& world, const std::string& text) {
    const auto& lines = world.logs().lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text.find(text) != std::string::npos) return i;
    return lines.size();
}

// The log text says that a move to the step already current was attempted. Tests use it both ways:
// its presence proves a refusal, its absence proves that no such request reached the guard.
const char* kSameSceneWarning = "현재 스텝과 같은 스텝으로 이동하려는 시도";

TEST(SceneFlow, TheFirstFrameEntersInitializeWithNoSceneCurrent) {
    World world;
    GameTestScene game(world);
    EXPECT_EQ(game.gm->nowScenePlan.Get(), nullptr) << "no scene before the first frame";
    game.Start();

    ASSERT_TRUE(game.gm->SceneEquals(SceneName::Initialize));
    EXPECT_TRUE(world.logs().Contains("step : Initialize에 들어왔습니다"));
    EXPECT_FALSE(world.logs().Contains(kSameSceneWarning)) << "the guard does not fire without a current scene";
    // One plan and one panel for each of the eight scenes; a panel shared between plans would make
    // the second count smaller than the sum of the lists.
    EXPECT_EQ(game.gm->scenePlans.size(), 8u);
    EXPECT_EQ(game.gm->allSceneObjects.size(), 8u);
    EXPECT_TRUE(game.panels[SceneName::Initialize]->activeSelf());
    EXPECT_FALSE(game.panels[SceneName::Main]->activeSelf());
}

// Asks for Initialize while its fade is still running. The routine count, the single entry line
// and an alpha that keeps rising together show that the request neither started a second routine
// nor stopped the first.
TEST(SceneFlow, TheSameSceneIsRefusedAndTheRunningRoutineLeftAlone) {
    World world;
    GameTestScene game(world);
    game.Start();
    world.RunFor(0.2f);
    const int routines = game.gm->runningRoutineCount();
    const float alpha = game.blackPanel->color().a;

    game.gm->MakeScene(SceneName::Initialize);
    EXPECT_TRUE(world.logs().Contains(kSameSceneWarning, engine::LogLevel::Warning));
    EXPECT_EQ(game.gm->runningRoutineCount(), routines) << "no second routine";
    EXPECT_EQ(world.logs().Count("step : Initialize에 들어왔습니다"), 1u);
    world.Step();
    EXPECT_GT(game.blackPanel->color().a, alpha) << "the fade goes on";
    EXPECT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));
}

TEST(SceneFlow, InitializeEntersMainFromInsideItsOwnRoutine) {
    World world;
    GameTestScene game(world);
    game.Start();
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));

    // Main's first step (and with it the stage build) ran nested inside Initialize's step B,
    // before Initialize went on to its analytics.
    size_t mainEntered = IndexOfLog(world, "step : Main에 들어왔습니다");
    // Both positions are checked against the size first: with the tutorial event missing, its
    // index would be the size and the order check below would pass for nothing.
    size_t tutorialEvent = IndexOfLog(world, "event tutorial_started");
    ASSERT_LT(mainEntered, world.logs().lines().size());
    ASSERT_LT(tutorialEvent, world.logs().lines().size());
    EXPECT_LT(mainEntered, tutorialEvent);
    EXPECT_TRUE(game.ui->allBtnAvailable);
    EXPECT_EQ(game.stageText->text(), "T");
    EXPECT_FLOAT_EQ(game.blackPanel->color().a, 1.f) << "black until Main fades in";
    EXPECT_TRUE(game.stage->nowEndBlockBottomInfo) << "the stage was built";
}

TEST(SceneFlow, APressOnAButtonOfTheTitleDoesNotStartTheRun) {
    World world;
    GameTestScene game(world);
    // A button on the title screen (the settings gear), over the middle of the screen.
    GameObject* gear = game.scene.CreateGameObject("Gear", game.panels[SceneName::Main]);
    auto* rt = gear->AddComponent<engine::RectTransform>();
    // With zero offsets the anchors alone set the rectangle: the middle fifth of the parent in
    // each direction, so a press near a corner misses it.
    rt->SetAnchors({0.4f, 0.4f}, {0.6f, 0.6f});
    rt->SetOffsetMin({0.f, 0.f});
    rt->SetOffsetMax({0.f, 0.f});
    gear->AddComponent<engine::Image>();
    gear->AddComponent<engine::Button>();
    game.Start();
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));
    // Main accepts no press until the fade-in has ended, so the click has to wait; otherwise the
    // run would stay unstarted for the wrong reason.
    ASSERT_TRUE(world.RunUntil([&] { return game.blackPanel->color().a == 0.f; }, 1.f));
    world.RunFrames(2);

    game.Click(gear->GetComponent<engine::Button>());
    world.RunFrames(3);
    EXPECT_TRUE(game.gm->SceneEquals(SceneName::Main)) << "the press was the button's";
    // The counter-check: the same kind of press outside the button does start the run, so Main was
    // listening when the button's press was ignored.
    world.PointerDown({20.f, 20.f});  // beside it, on the track
    world.Step();
    world.PointerUp({20.f, 20.f});
    world.Step();
    EXPECT_TRUE(game.gm->SceneEquals(SceneName::InGame));
}

TEST(SceneFlow, MainTakesNoPressBeforeTheFadeInEnded) {
    World world;
    GameTestScene game(world);
    game.Start();
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 2.f));

    game.Tap();  // during the fade-in
    // This finger stays down across the end of the fade, which separates a press that is merely
    // held from one that begins after Main starts waiting.
    world.PointerDown({100.f, 100.f});  // held from before the wait begins
    ASSERT_TRUE(world.RunUntil([&] { return game.blackPanel->color().a == 0.f; }, 1.f));
    world.RunFrames(5);
    EXPECT_TRUE(game.gm->SceneEquals(SceneName::Main)) << "neither an early tap nor a held finger starts the run";

    // The held finger has to lift first, so that the tap after it counts as a new press.
    world.PointerUp({100.f, 100.f});
    world.Step();
    game.Tap();
    EXPECT_TRUE(game.gm->SceneEquals(SceneName::InGame));
    EXPECT_TRUE(world.logs().Contains("event level_start level_id=0 attempt=1"));
}

// Loses the same stage twice, going round through the restart button. The count starts at 1 and
// names the attempt to come, so it reads 2 after the first loss and 3 after the second.
TEST(SceneFlow, ALostStageCountsAnAttemptUnderItsOwnKey) {
    World world;
    GameTestScene game(world);
    game.Start();
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
        world.RunFor(0.6f);
        game.Tap();
        // The run ends at the end block with the score 0: the fight is lost.
        ASSERT_TRUE(game.RunUntilScene(SceneName::LevelFail, 20.f)) << "attempt " << attempt;
        EXPECT_EQ(game.data->StageAttemptCount_Local(), attempt + 1);
        // Reads the store by the literal key, prefix included, so a change in how the key is put
        // together fails here even while the accessor still agrees with itself.
        EXPECT_EQ(world.store().GetInt("3StageAttemptCount_Local0"), attempt + 1);
        EXPECT_EQ(game.data->StageIndex_LOCAL(), 0) << "losing never advances the stage";
        world.RunFrames(2);
        game.Click(game.restartButton);
        EXPECT_TRUE(game.gm->SceneEquals(SceneName::Initialize));
    }
}

TEST(SceneFlow, AFinaleScoreOfZeroFailsAfterASecondAndOfOneGoesOnAtOnce) {
    struct Case {
        int score;
        SceneName next;
        float atLeast, atMost;  // seconds from entering WhenEndBottom
    };
    // The run-out glides 1 s and the fight, in a town without a crowd, ends after its 1 s
    // gathering; a lost fight then waits 1 s more.
    const Case cases[] = {{0, SceneName::LevelFail, 2.9f, 3.2f}, {1, SceneName::DestoryTown, 1.9f, 2.2f}};
    for (const Case& c : cases) {
        World world;
        GameTestScene game(world);
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
        world.RunFor(0.6f);
        game.Tap();
        ASSERT_TRUE(game.RunUntilScene(SceneName::WhenEndBottom, 20.f));
        // Written just after the step is entered, so both cases play the same run and differ only
        // in what the finale sees.
        game.player()->nowPlayerScore = c.score;
        const double entered = engine::Time::State().time;
        ASSERT_TRUE(game.RunUntilScene(c.next, 5.f)) << "score " << c.score;
        const double took = engine::Time::State().time - entered;
        EXPECT_GE(took, c.atLeast) << "score " << c.score;
        EXPECT_LE(took, c.atMost) << "score " << c.score;
    }
}

// Follows one win all the way round: run, fight, claim, reward screen and the next title. The
// stage index has to move before the claim, while the attempt count for the new stage starts again
// at 1.
TEST(SceneFlow, AWonStageAdvancesBeforeTheRewardScreenAndPaysTheClaim) {
    World world;
    GameTestScene::Options options;
    options.addersPerBlock = 3;
    GameTestScene game(world, options);
    game.Start();
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
    world.RunFor(0.6f);
    game.Tap();
    ASSERT_TRUE(game.RunUntilScene(SceneName::WhenEndBottom, 20.f));
    EXPECT_EQ(game.player()->nowPlayerScore, 6) << "two blocks of three adders";

    ASSERT_TRUE(game.RunUntilScene(SceneName::LevelClear, 20.f));
    EXPECT_EQ(game.data->StageIndex_LOCAL(), 1) << "advanced on entering LevelClear";
    ScoreMultiplierInfo* reached = game.player()->resultScoreMultiplierInfo.Get();
    ASSERT_NE(reached, nullptr);
    const int won = game.player()->finalDiamondAmount;
    EXPECT_EQ(won, static_cast<int>(reached->targetMultiplyCoeff));
    EXPECT_EQ(game.clearDiamondText->text(), std::to_string(won));
    // 6 points of a 10-point unit aim at block 30 + 30 * 6 / 50 = 33, give or take 5.
    EXPECT_GE(reached->thisIndex, 28);
    // The bounds are 33 - 5 = 28 and 33 + 4 = 37. The 3 comes from 30 * 6 / 50 = 3.6 with the
    // fraction dropped.
    EXPECT_LE(reached->thisIndex, 37);

    world.RunFrames(2);
    game.Click(game.claimButton);
    ASSERT_TRUE(game.RunUntilScene(SceneName::RewardScreen, 3.f));
    // The store began without diamonds, so the total after the claim equals the prize itself.
    EXPECT_EQ(game.data->Diamond_Local(), won);
    ASSERT_TRUE(game.ui->nowAfterRewardScreen);
    world.RunFor(2.1f);  // a pause and the gauge filling, then the continue button waits
    // One stage adds a third and a thousandth, so three stages give 1.003 and pass 1 in spite of
    // rounding.
    EXPECT_NEAR(game.data->RecentRVtargetAnimal_OwnPerone_Local(), 1.f / 3.f + 0.001f, 1e-5f);
    AfterRewardScreen* screen = game.ui->nowAfterRewardScreen.Get();
    game.Click(screen->continueBtn.Get());
    ASSERT_TRUE(game.RunUntilScene(SceneName::Initialize, 2.f));
    EXPECT_FALSE(game.ui->nowAfterRewardScreen) << "the screen removed itself";
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
    EXPECT_EQ(game.stageText->text(), "1");
    EXPECT_EQ(game.data->StageAttemptCount_Local(), 1) << "a new stage, a new count";
}

TEST(SceneFlow, ANewRewardScreenReplacesTheOneLeftOver) {
    World world;
    GameTestScene game(world);
    game.Start();
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
    AfterRewardScreen* leftOver = game.ui->afterRewardScreenPrefab.Instantiate(game.ui->mainCanvas->transform());
    // The reference turns false once its object is destroyed. The raw pointer serves for comparing
    // addresses only and must not be followed after the step below.
    engine::Ref<AfterRewardScreen> leftOverRef(leftOver);
    game.ui->nowAfterRewardScreen = leftOver;

    game.gm->MakeScene(SceneName::RewardScreen);
    EXPECT_NE(game.ui->nowAfterRewardScreen.Get(), leftOver);
    world.Step();
    EXPECT_FALSE(leftOverRef) << "the old screen was destroyed";
    EXPECT_EQ(game.scene.FindObjectsOfType<AfterRewardScreen>().size(), 1u);
}

TEST(SceneFlow, RegisteringSkipsAChildWithoutAPlanAndListsObjectsOnce) {
    World world;
    GameTestScene game(world);
    game.scene.CreateGameObject("Notes", game.gm->gameObject());
    // The same panel in two plans, and a HUD shared by two scenes.
    GameObject* hud = game.Object("Hud");
    auto plan = [&](SceneName s) {
        // Relies on the manager's children standing in the order of the SceneName values. The
        // extra Notes child does not disturb this because it is added after them.
        return game.gm->transform()->GetChild(static_cast<int>(s))->gameObject()->GetComponent<ScenePlan>();
    };
    plan(SceneName::Main)->sceneObjects.emplace_back(hud);
    plan(SceneName::InGame)->sceneObjects.emplace_back(hud);
    game.Start();

    EXPECT_TRUE(world.logs().Contains("Notes에는 ScenePlan 이 없어서 등록할수 없습니다", engine::LogLevel::Error));
    EXPECT_EQ(game.gm->scenePlans.size(), 8u);
    // Eight panels and the HUD make nine, although two plans list the HUD.
    ASSERT_EQ(game.gm->allSceneObjects.size(), 9u);
    EXPECT_EQ(game.gm->allSceneObjects[2].Get(), hud) << "first met: after Main's panel";
    EXPECT_FALSE(hud->activeSelf()) << "Initialize does not list it";
    ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
    EXPECT_TRUE(hud->activeSelf());
}

// Initialize is current here and restart asks for Initialize, so a press that got past the button
// flag would set off the same-scene warning. Finding the flag's warning without the other one
// shows where the press was stopped.
TEST(SceneFlow, TheRestartButtonIsRefusedUntilTheFirstInitializeEnded) {
    World world;
    GameTestScene game(world);
    game.Start();
    EXPECT_FALSE(game.ui->allBtnAvailable);
    game.ui->OnClickedRestartButton();
    EXPECT_TRUE(world.logs().Contains("allbtnavailable", engine::LogLevel::Warning));
    EXPECT_FALSE(world.logs().Contains(kSameSceneWarning)) << "nothing was asked of the scene flow";
}

}  // namespace
