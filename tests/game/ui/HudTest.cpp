// The HUD's small pieces: the score above the animal, the track progress bar and its pointer,
// the eased tap bar, and the multiplier column writer.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "engine/physics/BoxCollider.h"
#include "engine/render/TextMesh.h"
#include "engine/testing/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/stage/StageManager.h"
#include "game/track/BlockBottomInfo.h"
#include "game/ui/RunningProgressBar.h"
#include "game/ui/ScoreDisplayer.h"
#include "game/ui/ScoreTextMaker.h"
#include "game/ui/TapProgressBar.h"
#include "game/util/SceneFlow.h"

using engine::GameObject;

namespace {

// Stands in for the scene flow by remembering one scene name. Assigning the name switches the
// scene for whoever asks through SceneEquals, and nothing is loaded.
class FakeFlow : public SceneFlow {
    ENGINE_COMPONENT(FakeFlow)
public:
    SceneName now = SceneName::InGame;
    bool SceneEquals(SceneName s) const override { return s == now; }
    void MakeScene(SceneName s) override { now = s; }
};

struct HudTest : ::testing::Test {
    engine::testing::World world;
    GameObject* Make(const char* name, GameObject* parent = nullptr) { return world.scene().CreateGameObject(name, parent); }

    // The fill starts at zero, so the values measured later come entirely from the bar under test.
    // The width matters because the pointer's range is taken from the width of the fill image.
    engine::Image* FilledImage(const char* name, GameObject* parent, float width) {
        GameObject* o = Make(name, parent);
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->SetSizeDelta({width, 20.f});
        auto* image = o->AddComponent<engine::Image>();
        image->type = engine::ImageType::Filled;
        image->fillMethod = engine::FillMethod::Horizontal;
        image->SetFillAmount(0.f);
        return image;
    }
};

TEST_F(HudTest, TheScoreAboveTheAnimalGrowsRisesWithItsHeightAndHidesOnClear) {
    auto* flow = Make("GameManager")->AddComponent<FakeFlow>();
    GameObject* playerObject = Make("Player");
    auto* box = playerObject->AddComponent<engine::BoxCollider>();
    // The body's height feeds NowAnimalHeight, which sets how high the label floats; the test
    // makes it taller later to move that target.
    box->size = {1.f, 2.f, 1.f};
    auto* player = playerObject->AddComponent<PlayerInfo>();
    GameObject* label = Make("Score", playerObject);
    auto* text = label->AddComponent<engine::TextMesh>();
    auto* display = label->AddComponent<ScoreDisplayer>();
    EXPECT_EQ(display->scoreText.Get(), text) << "its own 3D text when none is set";

    display->SetScoreText(42);
    EXPECT_EQ(text->text(), "42");
    display->InitializeScoreDisplayer();
    EXPECT_EQ(label->transform()->localScale().x, 0.f);
    world.Step(0.02f);
    // The label starts at scale 0 and aims for 1.2, so one step of 0.02 seconds brings it to 0.15.
    EXPECT_NEAR(label->transform()->localScale().x, 1.2f * 0.125f, 1e-4f) << "an eighth of the way per physics step";
    // Fifty more steps leave (7/8)^51, about a thousandth, of the way to go, well inside the
    // tolerance of 0.01.
    world.RunFor(1.f, 0.02f);
    EXPECT_NEAR(label->transform()->localScale().x, 1.2f, 0.01f);
    const float h = player->NowAnimalHeight() + display->scoreDisplayerOffsetY;
    EXPECT_NEAR(label->transform()->localPosition().y, h, 0.01f);

    box->size = {1.f, 4.f, 1.f};  // a bigger body lands
    // One step after the body grows the label must have moved, but by less than half a unit; the
    // full rise is checked only after another second.
    world.Step(0.02f);
    const float y = label->transform()->localPosition().y;
    EXPECT_GT(y, h);
    EXPECT_LT(y, h + 0.5f) << "rises smoothly, not at once";
    world.RunFor(1.f, 0.02f);
    EXPECT_NEAR(label->transform()->localPosition().y, player->NowAnimalHeight() + display->scoreDisplayerOffsetY, 0.02f);

    // The scene name is changed directly, and the label has to notice it on its next step.
    flow->now = SceneName::LevelClear;
    world.Step(0.02f);
    EXPECT_FALSE(label->activeSelf()) << "hidden on the clear screen";
}

TEST_F(HudTest, TheTrackBarEasesTowardThePlayersShareAndResetsWhenItGoes) {
    auto* stage = Make("StageManager")->AddComponent<StageManager>();
    auto* pc = Make("PlayerController")->AddComponent<PlayerController>();
    GameObject* first = Make("First");
    // The track runs from z 10 to z 110, so the share is (z - 10) / 100. A start away from zero
    // shows that the first block's position is subtracted.
    first->transform()->SetPosition({0.f, 0.f, 10.f});
    GameObject* end = Make("End");
    end->transform()->SetPosition({0.f, 0.f, 110.f});
    stage->nowStartBlockBottomInfo = first->AddComponent<BlockBottomInfo>();
    stage->nowEndBlockBottomInfo = end->AddComponent<BlockBottomInfo>();

    GameObject* barObject = Make("Bar");
    barObject->AddComponent<engine::RectTransform>();
    auto* bar = barObject->AddComponent<RunningProgressBar>();
    engine::Image* fill = FilledImage("Fill", barObject, 300.f);
    engine::Image* pointer = FilledImage("Pointer", barObject, 20.f);
    bar->gaugeBar_FillRect = fill;
    bar->gaugePointer = pointer;
    // The cast holds because FilledImage gives the object a RectTransform, which then serves as
    // its transform.
    auto* pointerRect = static_cast<engine::RectTransform*>(pointer->transform());
    // The odd height of 7 is there to be found again later, as the bar may change only x.
    pointerRect->SetAnchoredPosition({0.f, 7.f});

    bar->InitializeProgressBarInfo();
    world.RunFrames(3);
    EXPECT_TRUE(world.logs().Contains("플레이어 생성을 기다리는중")) << "waits for its player";
    EXPECT_EQ(fill->fillAmount(), 0.f);

    GameObject* playerObject = Make("Player");
    auto* player = playerObject->AddComponent<PlayerInfo>();
    playerObject->transform()->SetPosition({0.f, 0.f, 60.f});  // halfway
    pc->nowPlayerInfo = player;
    world.Step();
    // The share at z 60 is (60 - 10) / 100 = 0.5, and a quarter of that gives 0.125 after the
    // first frame with a player.
    EXPECT_NEAR(fill->fillAmount(), 0.5f * 0.25f, 1e-4f) << "a quarter of the way in one frame";
    world.RunFrames(40);
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 1e-3f);
    // The pointer's x is (share - 0.5) times the width, so half the track puts it at 0, the centre
    // of the bar.
    EXPECT_NEAR(pointerRect->anchoredPosition().x, 0.f, 0.5f) << "the middle of a 300-wide bar";
    EXPECT_EQ(pointerRect->anchoredPosition().y, 7.f) << "y kept";

    playerObject->transform()->SetPosition({0.f, 0.f, 400.f});  // far past the end block
    world.RunFrames(60);
    // At z 400 the raw share would be 3.9. It is held at 1, so the pointer stops at half the
    // width, 150, and does not leave the bar.
    EXPECT_NEAR(pointerRect->anchoredPosition().x, 150.f, 1e-3f) << "the pointer stays on the bar";

    world.scene().DestroyImmediate(playerObject);
    world.Step();
    // One frame is enough to reach exactly zero, so losing the player resets the fill and skips
    // the easing.
    EXPECT_EQ(fill->fillAmount(), 0.f);
    EXPECT_TRUE(world.logs().Contains("플레이어 파괴, 게이지 초기화"));
}

TEST_F(HudTest, ThePointerIsClampedToTheBar) {
    GameObject* barObject = Make("Bar");
    auto* bar = barObject->AddComponent<RunningProgressBar>();
    bar->gaugeBar_FillRect = FilledImage("Fill", barObject, 200.f);
    engine::Image* pointer = FilledImage("Pointer", barObject, 10.f);
    bar->gaugePointer = pointer;
    auto* rect = static_cast<engine::RectTransform*>(pointer->transform());
    // On a bar 200 wide the share is limited to 0..1 and then placed from the centre: 0.25 gives
    // (0.25 - 0.5) * 200 = -50, while -1 and 3 end at the edges, -100 and 100.
    const std::pair<float, float> cases[] = {{-1.f, -100.f}, {0.f, -100.f}, {0.25f, -50.f}, {1.f, 100.f}, {3.f, 100.f}};
    for (auto [perone, x] : cases) {
        bar->RefreshGaugePointer(perone);
        EXPECT_FLOAT_EQ(rect->anchoredPosition().x, x) << "perone " << perone;
    }
}

TEST_F(HudTest, TheTapBarMovesAQuarterOfTheWayEachFrame) {
    GameObject* o = Make("TapBar");
    auto* bar = o->AddComponent<TapProgressBar>();
    bar->fillRect = FilledImage("Fill", o, 100.f);
    bar->targetPerone = 0.8f;
    world.Step();
    // The first frame covers 0.8 * 0.25 = 0.2, and the second adds a quarter of what is left, 0.6
    // * 0.25 = 0.15, which makes 0.35.
    EXPECT_NEAR(bar->fillRect->fillAmount(), 0.2f, 1e-5f);
    world.Step();
    EXPECT_NEAR(bar->fillRect->fillAmount(), 0.35f, 1e-5f);
    world.RunFrames(60);
    EXPECT_NEAR(bar->fillRect->fillAmount(), 0.8f, 1e-4f);
}

TEST_F(HudTest, TheMultiplierColumnCountsDownOneALine) {
    const struct {
        int max, min;
        const char* lines;
    } cases[] = {{3, 1, "x3\nx2\nx1\n"}, {2, 2, "x2\n"}, {1, 3, ""}};
    // Both ends are included and the last line ends in a newline too. Equal limits give a single
    // line, and a maximum below the minimum gives an empty text, not an error.
    for (const auto& c : cases) EXPECT_EQ(ScoreTextMaker::MakeLines(c.max, c.min), c.lines) << c.max << ".." << c.min;

    GameObject* root = Make("Column");
    auto* maker = root->AddComponent<ScoreTextMaker>();
    maker->maxNumber = 2;
    auto* a = Make("A", root)->AddComponent<engine::TextMesh>();
    // This label is both nested under a holder and inactive, so it is found only by a search that
    // goes deeper than the direct children and includes inactive objects.
    GameObject* hidden = Make("B", Make("Holder", root));
    hidden->SetActive(false);
    auto* b = hidden->AddComponent<engine::TextMesh>();
    // Collects the labels under the maker and writes the same column to both. Only the maximum was
    // set, so the expected text also shows that the minimum is 1 by default.
    maker->SetTmro();
    EXPECT_EQ(maker->tmros.size(), 2u) << "inactive labels too";
    EXPECT_EQ(a->text(), "x2\nx1\n");
    EXPECT_EQ(b->text(), "x2\nx1\n");
}

}  // namespace
