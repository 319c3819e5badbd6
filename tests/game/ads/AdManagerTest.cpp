/*
 * Drives the ad manager through scene entries, remote configuration and simulated time, and judges
 * it mostly by what it logs. Remote feeds JSON values in and Enter plays the part of the scene
 * flow, after which Shown counts the interstitial requests. An ad depends on the stage reached, on
 * the number of counted entries and on a timer, joined by OR or AND; each rule gets its own test.
 * The remaining tests cover the analytics events and the reward for a watched video.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/testing/World.h"
#include "game/ads/AdManager.h"
#include "game/ads/AdsComponents.h"
#include "game/finale/ScoreMultiplierInfo.h"
#include "game/player/PlayerController.h"
#include "game/player/PlayerInfo.h"
#include "game/progress/DataController.h"
#include "game/util/SceneFlow.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"

using engine::testing::World;
using Vexolin::HyperCasual::FirebaseRemoteConfig;

namespace {

// Must match the logged text, since counting this line is how the tests know that an ad was
// requested.
constexpr const char* kInterstitial = "AdManager: interstitial \"default\" requested";

// The scene machine as the ad manager sees it, not running: the test says which scene is
// current.
struct TestSceneFlow : SceneFlow {
    ENGINE_COMPONENT(TestSceneFlow)
public:
    // Before the first MakeScene no scene is current, so this answers false for every name.
    bool SceneEquals(SceneName sceneName) const override { return current && *current == sceneName; }
    // Only records the scene. Counting the entry and checking for an ad are left to Enter, so a
    // test can also change scene without either.
    void MakeScene(SceneName targetSceneName) override { current = targetSceneName; }
    void CameraShake(float, float) override {}
    std::optional<SceneName> current;
};

// The ad manager with a scene machine that is not running: the test enters scenes the way the
// flow does (count, then check).
struct AdManagerTest : ::testing::Test {
    World world;
    TestSceneFlow* flow = nullptr;
    AdManager* ads = nullptr;
    DataController* data = nullptr;

    void SetUp() override {
        RegisterAdsComponents();
        flow = world.scene().CreateGameObject("GameManager")->AddComponent<TestSceneFlow>();
        data = world.scene().CreateGameObject("DataController")->AddComponent<DataController>();
        ads = world.scene().CreateGameObject("AdManager")->AddComponent<AdManager>();
        // Entries into other scenes, such as InGame, do not raise the count in Enter.
        ads->adAvailableSceneNames = {SceneName::Main, SceneName::LevelFail};
    }

    // Creates the configuration component only if no instance exists yet, because
    // InitializeAdManager may already have started one. The JSON must be received before
    // RegisterFirebaseConfigs, which makes the ad manager take over the values.
    void Remote(const std::string& json) {
        FirebaseRemoteConfig* rc = FirebaseRemoteConfig::instance();
        if (!rc) rc = world.scene().CreateGameObject("FirebaseRemoteConfig")->AddComponent<FirebaseRemoteConfig>();
        rc->ConfigJsonReceiver(json);
        ads->RegisterFirebaseConfigs();
    }

    // The count goes up before the check, so the check sees the current entry. With an interval of
    // 2, the second entry is the one that qualifies.
    void Enter(SceneName s) {
        flow->MakeScene(s);
        const auto& available = ads->adAvailableSceneNames;
        if (std::find(available.begin(), available.end(), s) != available.end()) ads->adFrequencyStack += 1;
        ads->CheckAndShowInterstitial();
    }

    size_t Shown() const { return world.logs().Count(kInterstitial); }
};

TEST_F(AdManagerTest, RemoteValuesFallBackWhenMissingOrMalformed) {
    // Values arrive as strings: surrounding spaces and a leading plus sign are accepted, while a
    // word in place of a number gives the fallback.
    Remote(R"({"INTERSTITIAL_AD_TIME_INTERVAL": " 12 ", "INTERSTITIAL_AD_FREQUENCY_INTERVAL": "two",
               "INTERSTITIAL_AD_INTERVAL_DEPENDENCY": "and", "RV_FULLGAUGE_LEVEL_INTERVAL": "+5"})");
    EXPECT_EQ(ads->INTERSTITIAL_AD_TIME_INTERVAL, 12);
    EXPECT_EQ(ads->INTERSTITIAL_AD_FREQUENCY_INTERVAL, 1) << "not a whole number: the fallback";
    EXPECT_EQ(ads->INTERSTITIAL_AD_INTERVAL_DEPENDENCY, "OR") << "only exactly AND is AND";
    EXPECT_EQ(ads->nowAdMode, AdManager::AdMode::TimerOrFrequencyMode);
    // This key is missing from the JSON, so the fallback applies.
    EXPECT_EQ(ads->INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT, 1);
    EXPECT_EQ(ads->RV_FULLGAUGE_LEVEL_INTERVAL, 5);
    // The Korean part says that the value was updated from the server.
    EXPECT_TRUE(world.logs().Contains("오 서버로부터 갱신됨 : RV_FULLGAUGE_LEVEL_INTERVAL : 5"));
    EXPECT_TRUE(world.logs().Contains("첫판광고 시작타이밍 from server : "));

    Remote(R"({"INTERSTITIAL_AD_INTERVAL_DEPENDENCY": "AND", "RV_FULLGAUGE_LEVEL_INTERVAL": "3.5"})");
    EXPECT_EQ(ads->nowAdMode, AdManager::AdMode::TimerAndFrequencyMode);
    // A fraction is cut to its whole part here: 3.5 is read as 3.
    EXPECT_EQ(ads->RV_FULLGAUGE_LEVEL_INTERVAL, 3);
    EXPECT_TRUE(world.logs().Contains("RV_FULLGAUGE_LEVEL_INTERVAL : 3"));
}

TEST_F(AdManagerTest, OrModeShowsAtEveryCountedEntryFromTheFirstShowPlacement) {
    // The keys left out fall back to OR and a count interval of 1, so every counted entry
    // qualifies once the stage is high enough.
    Remote(R"({"INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT": "2"})");
    for (int stage : {0, 1}) {
        data->SetStageIndex_LOCAL(stage);
        // Called after every change of the stage index, so that the ad manager judges the
        // first-show rule by the new stage.
        ads->Referesh_IsStageIndexOverThan_FIRST_SHOW_AT_PLACEMENT();
        Enter(SceneName::Main);
        Enter(SceneName::LevelFail);
    }
    EXPECT_EQ(Shown(), 0u) << "nothing before stage 2";
    // The Korean text says that the required conditions for an ad in this scene were not met.
    EXPECT_TRUE(world.logs().Contains("씬에 따른 광고 필수조건 탈락"));

    data->SetStageIndex_LOCAL(2);
    ads->Referesh_IsStageIndexOverThan_FIRST_SHOW_AT_PLACEMENT();
    Enter(SceneName::Main);
    Enter(SceneName::InGame);  // not ad-available: not counted, nothing shown
    Enter(SceneName::LevelFail);
    EXPECT_EQ(Shown(), 2u);
    // Four entries at stages 0 and 1 plus two at stage 2. Entries are counted even while ads are
    // held back, and showing an ad does not reset the count.
    EXPECT_EQ(ads->adFrequencyStack, 6);
    EXPECT_EQ(ads->adTimer, 0);
}

TEST_F(AdManagerTest, AndModeNeedsBothTheCountAndTheTime) {
    ads->InitializeAdManager();  // starts the publisher layer (and its remote configuration)
    // Comes after InitializeAdManager so that it feeds the configuration instance started there.
    Remote(R"({"INTERSTITIAL_AD_INTERVAL_DEPENDENCY": "AND", "INTERSTITIAL_AD_FREQUENCY_INTERVAL": "2"})");
    data->SetStageIndex_LOCAL(3);
    ads->Referesh_IsStageIndexOverThan_FIRST_SHOW_AT_PLACEMENT();
    Enter(SceneName::Main);       // 1: not a multiple of 2
    Enter(SceneName::LevelFail);  // 2: but the time has not run out
    EXPECT_EQ(Shown(), 0u);

    // Half a second more than the 30-second interval, so the last tick is surely included.
    world.RunFor(30.5f);  // the timer ticks while an ad-available scene is current
    EXPECT_TRUE(ads->isInterstitialReady);
    EXPECT_EQ(Shown(), 0u) << "the ad waits for a counted entry";
    Enter(SceneName::Main);  // 3
    // The time has run out, but 3 is not a multiple of 2, so the ready ad keeps waiting.
    EXPECT_EQ(Shown(), 0u);
    Enter(SceneName::LevelFail);  // 4
    EXPECT_EQ(Shown(), 1u);
    // The Korean words say that the ad is playing.
    EXPECT_TRUE(world.logs().Contains("TimerAndFrequencyMode 광고 재생!"));
    // Showing the ad uses up the elapsed time: the ready flag is cleared and the timer starts from
    // zero again.
    EXPECT_FALSE(ads->isInterstitialReady);
    EXPECT_EQ(ads->adTimer, 0);
}

TEST_F(AdManagerTest, OrModeTimerShowsOnItsOwnWhileAnAdSceneIsCurrent) {
    ads->InitializeAdManager();
    Remote(R"({"INTERSTITIAL_AD_FREQUENCY_INTERVAL": "0"})");  // the count never qualifies
    // Stage 1 just meets the fallback first-show placement of 1.
    data->SetStageIndex_LOCAL(1);
    ads->Referesh_IsStageIndexOverThan_FIRST_SHOW_AT_PLACEMENT();
    Enter(SceneName::Main);
    EXPECT_EQ(Shown(), 0u);
    world.RunFor(29.5f);
    // Half a second short of the interval; the next second carries the total to 30.5.
    EXPECT_EQ(Shown(), 0u);
    world.RunFor(1.f);
    EXPECT_EQ(Shown(), 1u) << "30 ticks";
    EXPECT_EQ(ads->adTimer, 0);
    // Sets the scene directly and not through Enter, so only the timer could cause an ad here. The
    // 31 seconds that follow would be enough for one if it kept running.
    flow->MakeScene(SceneName::InGame);
    world.RunFor(31.f);
    EXPECT_EQ(Shown(), 1u) << "not during a scene without ads";
}

TEST_F(AdManagerTest, StageAndTutorialEvents) {
    struct Case {
        SceneName scene;
        int stage;
        const char* sent;     // must be logged
        const char* notSent;  // must not
    };
    // A null text means that side is not checked. The tutorial starts at stage 0 and completes at
    // stage 1, with no tutorial event at stage 2. Up to stage 19 the level number is part of the
    // event name; at stage 20 it becomes the level_id parameter of level_start.
    const Case cases[] = {
        {SceneName::Initialize, 0, "event tutorial_started step=Game Control Tutorial", "tutorial_completed"},
        {SceneName::Initialize, 1, "event tutorial_completed step=Game Control Tutorial", "tutorial_started"},
        {SceneName::Initialize, 2, nullptr, "tutorial_"},
        {SceneName::Main, 19, "event level_19_start", nullptr},
        {SceneName::Main, 20, "event level_start level_id=20 attempt=1", "level_20_start"},
        {SceneName::LevelFail, 3, nullptr, "event"},
    };
    for (const Case& c : cases) {
        // Without this, an event from an earlier row could satisfy or break the checks of this
        // one.
        world.logs().Clear();
        data->SetStageIndex_LOCAL(c.stage);
        ads->SendProperAnalytics(c.scene);
        if (c.sent) {
            EXPECT_TRUE(world.logs().Contains(c.sent)) << c.sent;
        }
        if (c.notSent) {
            EXPECT_FALSE(world.logs().Contains(c.notSent)) << ToString(c.scene) << " " << c.stage;
        }
    }
}

TEST_F(AdManagerTest, LevelEndNamesTheReachedBlockInOrder) {
    auto* pc = world.scene().CreateGameObject("PlayerController")->AddComponent<PlayerController>();
    auto* player = world.scene().CreateGameObject("Player")->AddComponent<PlayerInfo>();
    auto* block = world.scene().CreateGameObject("Block")->AddComponent<ScoreMultiplierInfo>();
    // The 41 is the value expected back as the distance in the level_end event.
    block->InitializeScoreMultiplier(41, 120, {});
    player->resultScoreMultiplierInfo = block;
    // SendProperAnalytics is given only the scene, so the player and its reached block are linked
    // up in the world for it to find.
    pc->nowPlayerInfo = player;
    data->SetStageIndex_LOCAL(4);
    data->SetStageAttemptCount_Local(2);
    // Grades without bodies: only which animal plays each matters here.
    for (auto [g, type] : {std::pair{AnimalGrade::LV1, AnimalTypeName::Worm}, {AnimalGrade::LV2, AnimalTypeName::Lizard},
                           {AnimalGrade::LV3, AnimalTypeName::Dino}})
        player->animalStatuses.emplace_back(g, type);
    // Marks the Dino as the animal on show. It holds the third grade, so the result reads LV3
    // (Dino).
    player->MakeAnimalStatus(AnimalTypeName::Dino, true);
    ads->SendProperAnalytics(SceneName::LevelClear);
    EXPECT_TRUE(world.logs().Contains("event level_4_end"));
    // One clear sends both the event named after the level and this general one. Parameters
    // without a value are still written, with nothing after the equals sign, and their order is
    // part of the check.
    EXPECT_TRUE(world.logs().Contains("event level_end result=LV3 (Dino) attempt=2 new_highscore= level_id=4 "
                                      "ads_watched_to_continue= result_range= distance=41"));
    // The finale may have hidden the animal: the one shown last is named.
    player->MakeAnimalStatus(AnimalTypeName::Dino, false);
    EXPECT_EQ(AdManager::ResultText(*player), "LV3 (Dino)");
}

TEST_F(AdManagerTest, AWatchedVideoMakesTheRvTargetOwned) {
    auto* pc = world.scene().CreateGameObject("PlayerController")->AddComponent<PlayerController>();
    pc->animalPlans.resize(2);
    pc->animalPlans[0].animalTypeName = AnimalTypeName::Worm;
    pc->animalPlans[1].animalTypeName = AnimalTypeName::Snake;
    // No target has been marked yet, so the reward must end in a warning and leave the Snake
    // unowned.
    ads->OnVideoSuccess();
    EXPECT_TRUE(world.logs().Contains("no animal is marked as the RV target", engine::LogLevel::Warning));
    EXPECT_FALSE(pc->animalPlans[1].IsOwned());

    // The Worm is owned first, so the Snake should receive the next index, 2. Without an earlier
    // owner the test could not tell an ownership order from a plain flag.
    pc->animalPlans[0].SetOwned(true);
    pc->SetAnimalPlan_RecentRVtarget(AnimalTypeName::Snake);
    ads->OnVideoSuccess();
    EXPECT_EQ(pc->animalPlans[1].OwnIndex_Local(), 2);
    // The index must also reach the store. The default of 0 makes a missing entry fail the check.
    EXPECT_EQ(world.store().GetInt("3OwnIndex_Local7", 0), 2);
}

}  // namespace
