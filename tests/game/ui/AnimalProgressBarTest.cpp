// The HUD's animal progress bar: one picture per grade of the run placed along the bar, the
// player's animal lit and enlarged, the fill following the score toward the top grade's.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/testing/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/ui/AnimalProgressBar.h"
#include "tests/support/game/Templates.h"

using engine::GameObject;
using engine::testing::World;

namespace {

// Makes a new 8 by 8 sprite with four bytes per pixel on each call. The content is the same every
// time but the objects differ, which lets a test tell a plan's On picture from its Off picture by
// pointer.
engine::AssetRef<engine::Sprite> Picture() {
    return engine::AssetRef<engine::Sprite>::Adopt(engine::Sprite::Create(8, 8, std::vector<uint8_t>(8 * 8 * 4, 200)));
}

struct AnimalProgressBarTest : ::testing::Test {
    World world;
    PlayerController* pc = nullptr;
    AnimalProgressBar* bar = nullptr;
    engine::Image* fill = nullptr;
    std::vector<AnimalStatus> statuses;
    // The order is the order of the grades: SetUp casts the index to AnimalGrade, so the Worm gets
    // grade value 0 and the Rhino 4.
    static constexpr std::array<AnimalTypeName, 5> kRun = {AnimalTypeName::Worm, AnimalTypeName::Lizard, AnimalTypeName::Tiger,
                                                            AnimalTypeName::Gorilla, AnimalTypeName::Rhino};

    // Both anchors lie on the parent's centre, so the size delta is the actual size and positions
    // count from the middle: a bar 400 high runs from -200 to 200.
    engine::RectTransform* Rect(GameObject* o, glm::vec2 size) {
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
        rt->SetSizeDelta(size);
        return rt;
    }

    void SetUp() override {
        pc = world.scene().CreateGameObject("PlayerController")->AddComponent<PlayerController>();
        for (int g = 0; g < 5; ++g) {
            // The plan and the status come from the same index, so all five statuses of a normal
            // run have a plan. A test that wants one without a plan has to add it itself.
            AnimalPlan plan;
            plan.animalTypeName = kRun[static_cast<size_t>(g)];
            plan.animalGrade = static_cast<AnimalGrade>(g);
            plan.animalProgressBar_On = Picture();
            plan.animalProgressBar_Off = Picture();
            pc->animalPlans.push_back(plan);
            statuses.emplace_back(static_cast<AnimalGrade>(g), kRun[static_cast<size_t>(g)]);
        }
        GameObject* canvas = world.scene().CreateGameObject("Canvas");
        Rect(canvas, {540.f, 960.f});
        canvas->AddComponent<engine::Canvas>();
        GameObject* barObject = world.scene().CreateGameObject("AnimalProgressBar", canvas);
        Rect(barObject, {40.f, 400.f});
        GameObject* background = world.scene().CreateGameObject("Background", barObject);
        Rect(background, {40.f, 400.f});
        GameObject* fillObject = world.scene().CreateGameObject("Fill", barObject);
        Rect(fillObject, {40.f, 400.f});
        fill = fillObject->AddComponent<engine::Image>();
        fill->type = engine::ImageType::Filled;
        GameObject* pictures = world.scene().CreateGameObject("Pictures", barObject);
        Rect(pictures, {40.f, 400.f});

        bar = barObject->AddComponent<AnimalProgressBar>();
        // The references are filled in before the first step below, so the bar's first frame
        // already finds its images, slot template and picture parent.
        bar->gaugeBar_Background = background->AddComponent<engine::Image>();
        bar->gaugeBar_FillRect = fill;
        bar->instAnimalPartImgsParent = pictures->transform();
        // The first number is the scale of the pictures that are not the player's animal, the
        // second that of the lit one.
        bar->animalPartImgScaleRange = {0.6f, 1.2f};
        bar->animalTypeSpriteImgPrefab = gametest::MakeTemplate<engine::Image>("Slot", [this](GameObject& r) {
            Rect(&r, {60.f, 60.f});
            r.AddComponent<engine::Image>();
        });
        world.Step();
    }

    // Reads the picture that the bar stored in the animal's plan. The plan is used without a null
    // check, so pass only animals of kRun; the picture is null as long as none was made.
    GameObject* Slot(AnimalTypeName type) { return pc->GetAnimalPlan(type)->inst_animalPartImg.Get(); }
};

TEST_F(AnimalProgressBarTest, PlacesOnePicturePerGradeFromTheBottomToTheTopEnd) {
    statuses.emplace(statuses.begin() + 2, AnimalGrade::LV3, AnimalTypeName::Snake);  // no plan of it: skipped
    bar->InitializeProgressBarInfo(statuses);
    // The status without a plan gets no picture but still takes up a step: index 2 would be at
    // -40, and that place stays empty while the later animals keep their own positions.
    EXPECT_EQ(bar->instAnimalPartImgsParent->childCount(), 5);
    // Six statuses over a bar of 400: steps of 80 from -200; the fourth (index 3) is the Tiger.
    const std::array<float, 5> y = {-200.f, -120.f, 40.f, 120.f, 200.f};
    for (size_t i = 0; i < kRun.size(); ++i) {
        ASSERT_NE(Slot(kRun[i]), nullptr) << AnimalTypeNameText(kRun[i]);
        EXPECT_NEAR(Slot(kRun[i])->transform()->localPosition().y, y[i], 1e-3f) << AnimalTypeNameText(kRun[i]);
    }

    // A new run replaces the pictures of the last one.
    statuses.erase(statuses.begin() + 2);
    // With five statuses the step becomes 400 / 4 = 100, so the Tiger at index 2 moves from 40 to
    // -200 + 200 = 0.
    bar->InitializeProgressBarInfo(statuses);
    // The step lets the removal of the earlier pictures finish before the children are counted.
    world.Step();
    EXPECT_EQ(bar->instAnimalPartImgsParent->childCount(), 5);
    EXPECT_NEAR(Slot(AnimalTypeName::Tiger)->transform()->localPosition().y, 0.f, 1e-3f);
}

TEST_F(AnimalProgressBarTest, LightsAndEnlargesThePlayersAnimal) {
    bar->InitializeProgressBarInfo(statuses);
    // The second pass picks another animal on the same bar, so it also checks that the Tiger from
    // the first pass goes dark and shrinks again.
    for (bool usePerformance : {true, false}) {
        SCOPED_TRACE(usePerformance ? "with the performance" : "at once");
        const AnimalTypeName target = usePerformance ? AnimalTypeName::Tiger : AnimalTypeName::Gorilla;
        bar->RefreshPartImgs(target, usePerformance);
        for (AnimalTypeName type : kRun) {
            const AnimalPlan& plan = *pc->GetAnimalPlan(type);
            // Checked before any time passes: the sprites change at the call itself in both modes,
            // and only the scaling is spread over time.
            EXPECT_EQ(Slot(type)->GetComponent<engine::Image>()->sprite.Get(),
                      (type == target ? plan.animalProgressBar_On : plan.animalProgressBar_Off).Get())
                << AnimalTypeNameText(type);
        }
        if (usePerformance) {
            // After 0.2 seconds the scale must still be strictly between 1 and the final 1.2, so a
            // jump straight to the end would fail here.
            world.RunFor(0.2f);
            const float midway = Slot(target)->transform()->localScale().x;
            EXPECT_GT(midway, 1.f) << "on its way up";
            EXPECT_LT(midway, 1.2f) << "on its way up";
        }
        // With the performance this makes 0.6 seconds in total for the scale to settle; without it
        // 0.05 seconds must be enough.
        world.RunFor(usePerformance ? 0.4f : 0.05f);
        for (AnimalTypeName type : kRun)
            EXPECT_NEAR(Slot(type)->transform()->localScale().x, type == target ? 1.2f : 0.6f, 1e-4f) << AnimalTypeNameText(type);
    }
}

TEST_F(AnimalProgressBarTest, FillsTowardTheTopGradesScoreAndEmptiesWithThePlayer) {
    bar->InitializeProgressBarInfo(statuses);
    // There is no player yet, and the bar has to wait and log that instead of failing.
    world.RunFrames(2);
    EXPECT_TRUE(world.logs().Contains("플레이어 생성을 기다리는중"));
    GameObject* playerObject = world.scene().CreateGameObject("Player");
    PlayerInfo* player = playerObject->AddComponent<PlayerInfo>();
    pc->nowPlayerInfo = player;
    player->nowPlayerScore = 20;  // the top grade starts at 4 units of 10
    world.RunFor(1.f);
    // A score of 20 against the top grade's 4 * 10 = 40 fills half the bar, and one second is long
    // enough for the fill to get there.
    EXPECT_NEAR(fill->fillAmount(), 0.5f, 1e-3f);
    world.scene().Destroy(playerObject);
    world.RunFrames(2);
    // Compared exactly with zero after two frames: the fill is reset when the player goes, not
    // eased down.
    EXPECT_EQ(fill->fillAmount(), 0.f);
    EXPECT_TRUE(world.logs().Contains("플레이어 파괴, 게이지 초기화"));
}

}  // namespace
