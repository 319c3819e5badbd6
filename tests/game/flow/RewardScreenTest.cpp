// The reward screen after a won stage: the unlock gauge filling per the remote interval, the RV
// target it offers (kept until owned, saved under the roster's keys), the collection starting
// over when every animal is owned, the unlock / continue / no-thanks states and their timing,
// and the reward of a watched video (the desktop sandbox's, through the publisher layer)
// reaching the animal the screen offered.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/content/Sprite.h"
#include "engine/core/Time.h"
#include "engine/testing/World.h"
#include "tests/support/game/GameTestScene.h"

using engine::testing::World;
using gametest::GameTestScene;
using Screen = AfterRewardScreen::ScreenName;

namespace {

constexpr float kStep3 = 1.f / 3.f + 0.001f;

// A roster of four: Worm and Dino owned from the start, Gorilla and Tiger to collect, each with a
// picture of its own size. The managers are awake and the game waits on its first stage.
struct RewardScreenTest : ::testing::Test {
    World world;
    GameTestScene game{world};
    engine::Ref<AfterRewardScreen> screen;

    void SetUp() override {
        int width = 40;
        for (auto [type, isDefault] : {std::pair{AnimalTypeName::Worm, true}, std::pair{AnimalTypeName::Gorilla, false},
                                       std::pair{AnimalTypeName::Dino, true}, std::pair{AnimalTypeName::Tiger, false}}) {
            AnimalPlan plan;
            plan.animalTypeName = type;
            plan.isDefaultOwned = isDefault;
            plan.rewardSprite = engine::AssetRef<engine::Sprite>::Adopt(
                engine::Sprite::Create(width, 50, std::vector<uint8_t>(static_cast<size_t>(width) * 50 * 4, 255)));
            width += 10;
            game.pc->animalPlans.push_back(plan);
        }
        game.Start();
        ASSERT_TRUE(game.RunUntilScene(SceneName::Main, 3.f));
        // The pacing timer reads the remote values every five seconds; with no remote
        // configuration here it would put the interval back to its default under the test.
        game.ads->StopAllRoutines();
    }

    AnimalPlan& Plan(AnimalTypeName type) { return *game.pc->GetAnimalPlan(type); }
    int Saved(const std::string& name, AnimalTypeName type) {
        return world.store().GetInt(DataController::Key(name, std::to_string(static_cast<int>(type))), -1);
    }
    float Gauge() { return game.data->RecentRVtargetAnimal_OwnPerone_Local(); }

    // Opens a screen as the scene flow does.
    AfterRewardScreen* Open() {
        AfterRewardScreen* s = game.ui->afterRewardScreenPrefab.Instantiate(game.ui->mainCanvas->transform());
        game.ui->nowAfterRewardScreen = s;
        screen = s;
        s->StartRoutine(s->StartRewardScreenRoutine());
        return s;
    }
    Screen State() { return screen->nowScreenPlan.screenName; }
    // Runs until the screen waits for a button (after its 1 s pause and 1 s fill).
    bool RunToTheWait() {
        return world.RunUntil([&] { return State() == Screen::AwaitContinue || State() == Screen::AwaitRV; }, 2.5f);
    }
    bool RunUntilClosed() {
        return world.RunUntil([&] { return !screen; }, 2.f);
    }
    // One whole screen answered with continue, or with `onOffer` when the unlock is offered.
    Screen PlayOne(void (AfterRewardScreen::*onOffer)() = &AfterRewardScreen::OnClickedBtn_NoThanks) {
        Open();
        if (!RunToTheWait()) return Screen::None;
        const Screen waited = State();
        if (waited == Screen::AwaitContinue) screen->OnClickedBtn_Continue();
        else (screen.Get()->*onOffer)();
        EXPECT_TRUE(RunUntilClosed());
        return waited;
    }
    bool Shown(const engine::Component* c) { return c->gameObject()->activeInHierarchy(); }
};

TEST_F(RewardScreenTest, TheGaugeFillsOneStepOfTheRemoteIntervalPerWonStage) {
    struct Case {
        int interval;
        std::vector<float> saved;  // after each screen; the last one offers the unlock
    };
    const Case cases[] = {{1, {1.001f}},
                          {0, {1.001f}},  // refused as a division by zero: one stage
                          {2, {0.501f, 1.002f}},
                          {3, {kStep3, 2.f * kStep3, 3.f * kStep3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE("interval " + std::to_string(c.interval));
        game.data->SetRecentRVtargetAnimal_OwnPerone_Local(0.f);
        game.pc->SetAnimalPlan_RecentRVtarget(AnimalTypeName::Gorilla);
        game.ads->RV_FULLGAUGE_LEVEL_INTERVAL = c.interval;
        world.logs().Clear();
        for (size_t i = 0; i < c.saved.size(); ++i) {
            Open();
            ASSERT_TRUE(RunToTheWait());
            EXPECT_NEAR(Gauge(), c.saved[i], 1e-5f) << "screen " << i;
            EXPECT_NEAR(screen->rewardDisplayer_animal->fillAmount(), std::min(c.saved[i], 1.f), 1e-5f) << "the picture shows at most full";
            const bool last = i + 1 == c.saved.size();
            EXPECT_EQ(State(), last ? Screen::AwaitRV : Screen::AwaitContinue) << "screen " << i;
            if (last) screen->OnClickedBtn_NoThanks();  // an unlock would watch a video and own the target
            else screen->OnClickedBtn_Continue();
            ASSERT_TRUE(RunUntilClosed());
        }
        EXPECT_EQ(world.logs().Contains("INFINITY 유발 위험 제거함", engine::LogLevel::Warning), c.interval == 0);
    }
}

TEST_F(RewardScreenTest, TheTargetStaysUntilOwnedAndIsSavedUnderTheRosterKeys) {
    game.ads->RV_FULLGAUGE_LEVEL_INTERVAL = 3;
    game.data->SetRecentRVtargetAnimal_OwnPerone_Local(0.7f);  // left from no target: it restarts
    ASSERT_EQ(PlayOne(), Screen::AwaitContinue);
    ASSERT_NE(game.ui->FinalRVtargetAnimalPlan(), nullptr);
    const AnimalTypeName first = game.ui->FinalRVtargetAnimalPlan()->animalTypeName;
    ASSERT_TRUE(first == AnimalTypeName::Gorilla || first == AnimalTypeName::Tiger) << "drawn among the animals not owned";
    for (AnimalPlan& plan : game.pc->animalPlans)
        EXPECT_EQ(Saved("IsRecentRVtargetAnimal_Local", plan.animalTypeName), plan.animalTypeName == first ? 1 : 0)
            << AnimalTypeNameText(plan.animalTypeName);
    EXPECT_NEAR(Gauge(), kStep3, 1e-5f);

    // Not owned yet: offered again, and the gauge goes on from where it was.
    Open();
    ASSERT_TRUE(RunToTheWait());
    EXPECT_EQ(screen->finalRVtargetAnimalTypeName, first);
    EXPECT_NEAR(Gauge(), 2.f * kStep3, 1e-5f);
    const std::string name = first == AnimalTypeName::Gorilla ? "GORILLA" : "TIGER";
    EXPECT_EQ(screen->rewardDisplayer_animalName->text(), name);
    for (engine::Image* picture : {screen->rewardDisplayer_animal_background.Get(), screen->rewardDisplayer_animal.Get()}) {
        EXPECT_EQ(picture->sprite.Get(), Plan(first).rewardSprite.Get());
        const engine::Rect r = dynamic_cast<engine::RectTransform*>(picture->transform())->rect();
        EXPECT_NEAR(r.width, picture->NativeSize().x, 1e-3f) << "the picture takes its sprite's size";
        EXPECT_NEAR(r.height, picture->NativeSize().y, 1e-3f);
    }
    screen->OnClickedBtn_Continue();
    ASSERT_TRUE(RunUntilClosed());

    // Owned some other way: the other one is drawn and the gauge starts empty.
    Plan(first).SetOwned(true);
    ASSERT_EQ(PlayOne(), Screen::AwaitContinue);
    const AnimalTypeName other = first == AnimalTypeName::Gorilla ? AnimalTypeName::Tiger : AnimalTypeName::Gorilla;
    EXPECT_EQ(Saved("IsRecentRVtargetAnimal_Local", other), 1);
    EXPECT_EQ(Saved("IsRecentRVtargetAnimal_Local", first), 0);
    EXPECT_NEAR(Gauge(), kStep3, 1e-5f);
}

TEST_F(RewardScreenTest, OwningEveryAnimalStartsTheCollectionOver) {
    // A draw with every animal owned never offers one owned from the start.
    for (AnimalPlan& plan : game.pc->animalPlans) plan.SetOwned(true);
    std::set<AnimalTypeName> drawn;
    AfterRewardScreen* s = Open();
    for (int i = 0; i < 40; ++i) {
        for (AnimalPlan& plan : game.pc->animalPlans) plan.SetOwned(true);
        drawn.insert(*s->ReRegisteredRVtargetAniamlTypeName());
    }
    EXPECT_EQ(drawn, (std::set<AnimalTypeName>{AnimalTypeName::Gorilla, AnimalTypeName::Tiger}));
    ASSERT_TRUE(RunToTheWait());
    s->OnClickedBtn_Continue();
    ASSERT_TRUE(RunUntilClosed());

    for (AnimalPlan& plan : game.pc->animalPlans) plan.SetOwned(true);
    game.pc->SetAnimalPlan_RecentRVtarget(AnimalTypeName::Tiger);
    game.data->SetRecentRVtargetAnimal_OwnPerone_Local(0.5f);
    world.logs().Clear();
    Open();
    EXPECT_TRUE(world.logs().Contains("올 스킨입니다, 게임을 처음 다운로드 받았을때의 로컬로 초기화"));
    EXPECT_EQ(Plan(AnimalTypeName::Worm).OwnIndex_Local(), 1) << "numbered again in roster order";
    EXPECT_EQ(Plan(AnimalTypeName::Dino).OwnIndex_Local(), 2);
    EXPECT_FALSE(Plan(AnimalTypeName::Gorilla).IsOwned());
    EXPECT_FALSE(Plan(AnimalTypeName::Tiger).IsOwned());
    const AnimalTypeName target = screen->finalRVtargetAnimalTypeName;
    EXPECT_TRUE(target == AnimalTypeName::Gorilla || target == AnimalTypeName::Tiger);
    ASSERT_TRUE(RunToTheWait());
    EXPECT_NEAR(Gauge(), kStep3, 1e-5f) << "a new target starts an empty gauge";
}

TEST_F(RewardScreenTest, NoThanksComesAfterTwoAndAHalfSecondsAndDrawsANewTarget) {
    game.ads->RV_FULLGAUGE_LEVEL_INTERVAL = 1;
    Open();
    ASSERT_TRUE(RunToTheWait());
    ASSERT_EQ(State(), Screen::AwaitRV);
    EXPECT_TRUE(Shown(screen->unlockBtn.Get()));
    const double offered = engine::Time::State().time;
    while (engine::Time::State().time - offered < 2.45) {
        ASSERT_FALSE(Shown(screen->noThanksBtn.Get())) << "at " << engine::Time::State().time - offered << " s";
        world.Step();
    }
    world.RunFor(0.1f);
    EXPECT_TRUE(Shown(screen->noThanksBtn.Get()));

    screen->OnClickedBtn_NoThanks();
    world.Step();
    EXPECT_EQ(State(), Screen::Finished);
    EXPECT_FALSE(Shown(screen->noThanksBtn.Get()));
    EXPECT_FALSE(Shown(screen->unlockBtn.Get()));
    EXPECT_EQ(Gauge(), 0.f) << "the next screen starts from an empty picture";
    AnimalPlan* marked = game.pc->GetAnimalPlan_RecentRVtarget();
    ASSERT_NE(marked, nullptr);
    EXPECT_FALSE(marked->IsOwned()) << "drawn among the animals not owned (the same one may come again)";
    EXPECT_FALSE(Plan(AnimalTypeName::Gorilla).IsOwned());
    EXPECT_FALSE(Plan(AnimalTypeName::Tiger).IsOwned());
    EXPECT_TRUE(RunUntilClosed());
}

TEST_F(RewardScreenTest, APressCountsOnlyInTheStateThatWaitsForIt) {
    game.ads->RV_FULLGAUGE_LEVEL_INTERVAL = 3;
    Open();
    world.RunFor(1.3f);
    ASSERT_EQ(State(), Screen::FillGauge);
    EXPECT_FALSE(Shown(screen->continueBtn.Get()));
    EXPECT_TRUE(Shown(screen->rewardDisplayer_animal.Get()));
    screen->OnClickedBtn_Continue();  // a tap while the picture fills
    ASSERT_TRUE(RunToTheWait());
    EXPECT_EQ(State(), Screen::AwaitContinue);
    EXPECT_TRUE(Shown(screen->continueBtn.Get()));
    EXPECT_FALSE(Shown(screen->unlockBtn.Get()));
    world.RunFor(2.f);
    EXPECT_EQ(State(), Screen::AwaitContinue) << "the early tap was forgotten";
    screen->OnClickedBtn_Continue();
    world.Step();
    EXPECT_EQ(State(), Screen::Finished);
    EXPECT_FALSE(Shown(screen->continueBtn.Get()));
    world.RunFor(0.9f);
    EXPECT_TRUE(screen) << "closes a second after the press";
    EXPECT_TRUE(RunUntilClosed());
}

TEST_F(RewardScreenTest, AWatchedVideoUnlocksTheAnimalTheScreenOffered) {
    world.logs().Clear();
    game.ads->OnVideoSuccess();
    EXPECT_TRUE(world.logs().Contains("no reward screen has offered an animal", engine::LogLevel::Warning));
    EXPECT_TRUE(game.pc->GetAnimalPlansByOwnStatus(false).size() == 2) << "nothing granted before an offer";

    game.ads->RV_FULLGAUGE_LEVEL_INTERVAL = 1;
    ASSERT_EQ(PlayOne(&AfterRewardScreen::OnClickedRVBtn_Unlock), Screen::AwaitRV);
    ASSERT_NE(game.ui->FinalRVtargetAnimalPlan(), nullptr) << "readable after the screen has gone";
    const AnimalTypeName offered = game.ui->FinalRVtargetAnimalPlan()->animalTypeName;
    EXPECT_GE(Gauge(), 1.f) << "the gauge stays full until the reward is seen";
    EXPECT_FALSE(Plan(offered).IsOwned());
    // The sandbox's rewarded video is watched to the end, after the screen has closed, and its
    // reward reaches the game through the provider's success handler.
    ASSERT_TRUE(world.RunUntil([&] { return Plan(offered).IsOwned(); }, 15.f));
    EXPECT_EQ(Plan(offered).OwnIndex_Local(), 3) << "acquired after the two default animals";

    // The next screen finds its target owned: the other animal, from an empty gauge.
    Open();
    EXPECT_NE(screen->finalRVtargetAnimalTypeName, offered);
    EXPECT_FALSE(Plan(screen->finalRVtargetAnimalTypeName).IsOwned());
    ASSERT_TRUE(RunToTheWait());
    EXPECT_NEAR(Gauge(), 1.001f, 1e-5f);
}

TEST_F(RewardScreenTest, EachStateShowsExactlyItsPlanAndNoPlanShowsNoThanks) {
    AfterRewardScreen* s = Open();
    // The template's plans name the name, the two pictures and one button each.
    ASSERT_EQ(s->allProperObjs.size(), 5u);
    EXPECT_EQ(s->allProperObjs[0].Get(), s->rewardDisplayer_animalName->gameObject());
    EXPECT_EQ(s->allProperObjs[3].Get(), s->continueBtn->gameObject());
    EXPECT_EQ(s->allProperObjs[4].Get(), s->unlockBtn->gameObject());
    for (auto* part : std::initializer_list<engine::Component*>{s->rewardDisplayer_animalName.Get(), s->rewardDisplayer_animal.Get(),
                                                                  s->continueBtn.Get(), s->unlockBtn.Get(), s->noThanksBtn.Get()})
        EXPECT_FALSE(Shown(part)) << part->gameObject()->name() << " before the gauge";

    // A plan listing noThanksBtn (it would show at once) and a state without a plan.
    s->screenPlans[2].properObjs.emplace_back(s->noThanksBtn->gameObject());
    s->screenPlans.pop_back();  // Finished
    world.logs().Clear();
    s->RegisterAllProperObjs();
    EXPECT_TRUE(world.logs().Contains("lists noThanksBtn", engine::LogLevel::Warning));
    EXPECT_EQ(s->allProperObjs.size(), 5u);
    s->MakeScreenPlan(Screen::AwaitRV);
    EXPECT_TRUE(Shown(s->unlockBtn.Get()));
    EXPECT_FALSE(Shown(s->noThanksBtn.Get()));
    s->MakeScreenPlan(Screen::Finished);
    EXPECT_TRUE(world.logs().Contains("no plan for Finished", engine::LogLevel::Warning));
    for (const auto& o : s->allProperObjs) EXPECT_FALSE(o->activeInHierarchy()) << o->name();
}

TEST_F(RewardScreenTest, AMissingPictureIsNamedAndTheScreenGoesOn) {
    Plan(AnimalTypeName::Gorilla).rewardSprite = engine::AssetRef<engine::Sprite>("Sprites/NoSuchPicture");
    game.pc->SetAnimalPlan_RecentRVtarget(AnimalTypeName::Gorilla);
    world.logs().Clear();
    Open();
    EXPECT_TRUE(world.logs().Contains("Sprites/NoSuchPicture", engine::LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("Gorilla", engine::LogLevel::Error));
    EXPECT_EQ(screen->rewardDisplayer_animalName->text(), "GORILLA");
    ASSERT_TRUE(RunToTheWait()) << "a whole screen still plays";
    screen->OnClickedBtn_Continue();
    EXPECT_TRUE(RunUntilClosed());
}

}  // namespace
