/*
 * Runs the commands that edit or query the game's scene, in two ways. The first tests call them
 * directly on a ScenePlan in a test scene and look at the objects they changed. The last one goes
 * through ToolRunner by command name on Scenes/SampleScene and judges by exit code and printed
 * text. The tool's editing commands are given --dry-run, so the scene file stays as it was for the
 * next call.
 */
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/ToolRunner.h"
#include "engine/testing/World.h"
#include "game/ui/SimpleAnimParent.h"
#include "tests/support/game/GameTestScene.h"

using engine::GameObject;
using engine::testing::World;
using gametest::GameTestScene;

namespace {

// Takes the child whose position equals the SceneName value, so the children must stand in the
// order of the enum. It needs no started game, and these tests start none.
ScenePlan* PlanOf(GameTestScene& game, SceneName s) {
    return game.gm->transform()->GetChild(static_cast<int>(s))->gameObject()->GetComponent<ScenePlan>();
}

TEST(DesignerCommands, MakeStandardPanelAddsATransparentFullScreenPanel) {
    World world;
    GameTestScene game(world);
    ScenePlan* plan = PlanOf(game, SceneName::WhenEndBottom);
    const size_t listed = plan->sceneObjects.size();

    GameObject* panel = plan->MakeStandardPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->name(), "Panel : WhenEndBottom");
    EXPECT_EQ(panel->transform()->parent(), game.ui->mainCanvas->transform());
    auto* rect = dynamic_cast<engine::RectTransform*>(panel->transform());
    ASSERT_NE(rect, nullptr);
    // Anchors on opposite corners with zero offsets stretch the panel over the whole canvas at any
    // size.
    EXPECT_EQ(rect->anchorMin(), glm::vec2(0.f, 0.f));
    EXPECT_EQ(rect->anchorMax(), glm::vec2(1.f, 1.f));
    EXPECT_EQ(rect->pivot(), glm::vec2(0.5f, 0.5f));
    EXPECT_EQ(rect->offsetMin(), glm::vec2(0.f, 0.f));
    EXPECT_EQ(rect->offsetMax(), glm::vec2(0.f, 0.f));
    auto* image = panel->GetComponent<engine::Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->color(), engine::Color(1.f, 1.f, 1.f, 0.f));
    EXPECT_NE(panel->GetComponent<SimpleAnimParent>(), nullptr);
    ASSERT_EQ(plan->sceneObjects.size(), listed + 1);
    EXPECT_EQ(plan->sceneObjects.back().Get(), panel);
}

TEST(DesignerCommands, RefreshScenePlanRenamesAndRebuildsTheCameraPlans) {
    World world;
    GameTestScene game(world);
    ScenePlan* plan = PlanOf(game, SceneName::DestoryTown);
    plan->gameObject()->SetName("old name");
    // A stale index, so that the refresh has something to reset.
    plan->nowCameraIndex = 2;
    plan->AddCameraPlan();
    plan->AddCameraPlan();
    // One plan was there already; the two added make three, named from 0, so the third is Camera
    // 2.
    EXPECT_EQ(plan->cameraPlans.size(), 3u);
    EXPECT_EQ(plan->transform()->GetChild(2)->gameObject()->name(), "Camera 2");
    GameObject* gone = game.Object("Gone");
    plan->sceneObjects.emplace_back(gone);
    // Destroyed at once, so the list holds a dead reference before the refresh.
    game.scene.DestroyImmediate(gone);

    plan->RefreshScenePlan();
    EXPECT_EQ(plan->gameObject()->name(), "ScenePlan : DestoryTown");
    EXPECT_EQ(plan->nowCameraIndex, 0);
    EXPECT_EQ(plan->cameraPlans.size(), 3u);
    EXPECT_EQ(plan->sceneObjects.size(), 1u) << "the dead entry is dropped";
    plan->nowCameraIndex = 7;
    EXPECT_EQ(plan->NowCameraPlan(), plan->cameraPlans.back().Get()) << "the index is clamped";

    plan->ClearCameraPlan();
    EXPECT_TRUE(plan->cameraPlans.empty());
    EXPECT_EQ(plan->transform()->childCount(), 0);
    EXPECT_EQ(plan->NowCameraPlan(), nullptr);
    EXPECT_TRUE(world.logs().Contains("cameraPlans is empty", engine::LogLevel::Error));
}

// Joins standard output and error text, so a test finds results and refusals in the same string.
// Each call overwrites out.
int Tool(std::vector<std::string> args, std::string& out) {
    std::ostringstream o, e;
    int code = engine::ToolRunner::Run(args, o, e);
    out = o.str() + e.str();
    return code;
}

TEST(DesignerCommands, StageCommandsRunOnTheGameSceneFromTheTool) {
    World world;  // the tool makes its own engine; this one only keeps the logs quiet
    std::string out;
    ASSERT_EQ(Tool({"GetBestScenarioScore", "Scenes/SampleScene"}, out), 0) << out;
    EXPECT_THAT(out, ::testing::HasSubstr("Stage 0 (17): TutorialPatternFolder/Tutorial\n"));
    EXPECT_THAT(out, ::testing::HasSubstr("Stage 11 ("));

    // Three draws from 0 up to but not including 3, without repeats, can only be 0, 1 and 2 in
    // some order.
    ASSERT_EQ(Tool({"GetRandomInt_NotOverlap", "Scenes/SampleScene", "3", "0", "3", "seed=4"}, out), 0) << out;
    std::istringstream numbers(out);
    std::vector<int> drawn{std::istream_iterator<int>(numbers), std::istream_iterator<int>()};
    EXPECT_THAT(drawn, ::testing::UnorderedElementsAre(0, 1, 2));
    EXPECT_EQ(Tool({"GetRandomInt_NotOverlap", "Scenes/SampleScene", "3", "x", "3"}, out), 1);
    EXPECT_THAT(out, ::testing::HasSubstr("three whole numbers"));

    ASSERT_EQ(Tool({"RandomSelectPatternPlans", "Scenes/SampleScene", "--dry-run", "seed=7"}, out), 0) << out;
    EXPECT_THAT(out, ::testing::HasSubstr("not saved (--dry-run)"));
    EXPECT_EQ(Tool({"RandomSelectPatternPlan", "Scenes/SampleScene", "--dry-run", "12"}, out), 1) << "no plan 12";
    ASSERT_EQ(Tool({"MakeStandardPanel", "Scenes/SampleScene", "--object", "GameManager/ScenePlan : WhenEndBottom",
                    "--dry-run"},
                   out),
              0)
        << out;
    ASSERT_EQ(Tool({"RefreshScenePlan", "Scenes/SampleScene", "--dry-run"}, out), 0) << out;
}

}  // namespace
