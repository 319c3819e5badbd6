// The sandbox stand-ins: the ad network's fill, delays, capping and callback order, its overlays
// and headless completion; the cross-promotion catalogue; and the whole layer on them, as the
// game runs it headless.
#include <gmock/gmock.h>

#include <limits>

#include "engine/testing/World.h"
#include "publisher/common/IRewardedVideoReceiver.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/facade/Zephkit.h"
#include "publisher/mechanisms/BannerMechanism.h"
#include "publisher/standins/SandboxAdNetwork.h"
#include "publisher/standins/SandboxCrossPromoService.h"
#include "publisher/standins/StandIns.h"

namespace sdktest {
namespace {

using namespace Vexolin::HyperCasual;
using ::testing::ElementsAre;

// Records the network's callbacks as short strings in one list, so a test can compare their order
// across different events.
class SandboxNetworkTest : public ::testing::Test {
protected:
    // Has to come before env: members are initialized in declaration order, so the world exists
    // when the environment is fetched.
    engine::testing::World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    SandboxAdNetwork* net = nullptr;
    std::vector<std::string> log;

    // Hands a new network to the environment, which owns it; net is only a borrowed pointer. A
    // second call replaces the network and subscribes again, so pointers from an earlier call must
    // not be kept. Tests call Init afterwards, with the handlers already listening.
    void Make(SandboxAdNetworkSettings s) {
        env.SetIronSourceSdk(std::make_unique<SandboxAdNetwork>(std::move(s)));
        net = StandIns::AdNetwork(env);
        // The inner lambda copies the pointer, not the text. That is enough because the callers
        // pass string literals, which live as long as the program.
        auto rec = [this](const char* what) { return [this, what] { log.push_back(what); }; };
        net->onInterstitialAdReady += engine::Delegate<void()>::Keyed(this, rec("ready"));
        net->onInterstitialAdLoadFailed +=
            engine::Delegate<void(const IronSourceError&)>::Keyed(this, [this](const IronSourceError& e) {
                // The code is part of the entry, which lets a test tell one cause from another,
                // such as 508 without a key and 509 without fill.
                log.push_back("loadFailed:" + std::to_string(e.code));
            });
        net->onInterstitialAdOpened += engine::Delegate<void()>::Keyed(this, rec("opened"));
        net->onInterstitialAdShowFailed +=
            engine::Delegate<void(const IronSourceError&)>::Keyed(this, [this](const IronSourceError& e) {
                log.push_back("showFailed:" + std::to_string(e.code));
            });
        net->onInterstitialAdClosed += engine::Delegate<void()>::Keyed(this, rec("closed"));
        net->onRewardedVideoAvailabilityChanged += engine::Delegate<void(bool)>::Keyed(
            this, [this](bool a) { log.push_back(a ? "available" : "unavailable"); });
        net->onRewardedVideoAdRewarded +=
            engine::Delegate<void(const IronSourcePlacement&)>::Keyed(this, [this](const IronSourcePlacement&) {
                log.push_back("rewarded");
            });
        net->onRewardedVideoAdClosed += engine::Delegate<void()>::Keyed(this, rec("videoClosed"));
        net->onRewardedVideoAdShowFailed +=
            engine::Delegate<void(const IronSourceError&)>::Keyed(this, [this](const IronSourceError& e) {
                log.push_back("videoShowFailed:" + std::to_string(e.code));
            });
        net->onBannerAdLoaded += engine::Delegate<void()>::Keyed(this, rec("bannerLoaded"));
        net->onBannerAdLoadFailed +=
            engine::Delegate<void(const IronSourceError&)>::Keyed(this, [this](const IronSourceError&) {
                // Recorded without the error code, so expected lists hold the bare word.
                log.push_back("bannerFailed");
            });
        net->onImpressionSuccess += engine::Delegate<void(const IronSourceImpressionData&)>::Keyed(
            this, [this](const IronSourceImpressionData& d) { log.push_back("impression:" + d.adUnit); });
    }
};

// With a delay of 0.5 s, nothing may be logged at 0.3 s, and both answers must be there at 0.7 s.
TEST_F(SandboxNetworkTest, LoadsAnswerAfterTheirDelayAndNeverInsideTheCall) {
    SandboxAdNetworkSettings s;
    s.loadDelay = 0.5f;
    Make(s);
    net->Init("sandbox-key-123456");
    net->LoadInterstitial();
    EXPECT_TRUE(log.empty());
    world.RunFor(0.3f);
    EXPECT_TRUE(log.empty());
    world.RunFor(0.4f);
    // The "available" entry comes from the rewarded video, which Init starts loading by itself;
    // the test asked only for the interstitial.
    EXPECT_THAT(log, ElementsAre("available", "ready"));
    EXPECT_TRUE(net->IsInterstitialReady());
    // The key may appear in the log only masked, with its last four characters left readable.
    EXPECT_TRUE(world.logs().Contains("*3456"));
    EXPECT_FALSE(world.logs().Contains("sandbox-key-123456"));
}

TEST_F(SandboxNetworkTest, WithoutFillLoadsFailAndRewardedVideosRetry) {
    SandboxAdNetworkSettings s;
    s.fillRate = 0.f;
    s.loadDelay = 0.1f;
    s.rewardedRetryDelay = 0.2f;
    Make(s);
    net->Init("k");
    net->LoadInterstitial();
    net->LoadBanner(IronSourceBannerSize::Smart, IronSourceBannerPosition::Bottom);
    world.RunFor(1.f);
    // By now the rewarded video has failed several times, yet it leaves no entry: availability
    // never changed, so no event was raised.
    EXPECT_THAT(log, ElementsAre("loadFailed:509", "bannerFailed"));
    EXPECT_FALSE(net->IsRewardedVideoAvailable());
    // The settings can be changed while the network runs. One retry wait of 0.2 s and one load of
    // 0.1 s fit into the next 0.5 s, so a new attempt succeeds without another call.
    net->settings().fillRate = 1.f;
    world.RunFor(0.5f);
    EXPECT_TRUE(net->IsRewardedVideoAvailable());
}

TEST_F(SandboxNetworkTest, NothingLoadsWithoutAnApplicationKey) {
    Make({});
    net->Init("");
    net->LoadInterstitial();
    world.RunFor(2.f);
    // The missing key gives 508 rather than the no-fill code 509, and the rewarded video never
    // becomes available although the fill rate was left at its default.
    EXPECT_THAT(log, ElementsAre("loadFailed:508"));
    EXPECT_TRUE(world.logs().Contains("no application key", engine::LogLevel::Error));
}

TEST_F(SandboxNetworkTest, CappedPlacementsAndInjectedFailures) {
    SandboxAdNetworkSettings s;
    s.loadDelay = 0.f;
    s.interstitialDuration = 0.f;
    // One show is allowed for "default"; other placements have no entry and so no cap here.
    s.interstitialCaps = {{"default", 1}};
    s.failNextShows = 0;
    Make(s);
    net->Init("k");
    net->LoadInterstitial();
    // Even a load with no delay is answered on a later frame, so one step is needed before the ad
    // can be shown.
    world.Step();
    EXPECT_FALSE(net->IsInterstitialPlacementCapped("default"));
    net->ShowInterstitial("default");
    world.RunFrames(3);  // opened, then the headless viewer closes it
    EXPECT_TRUE(net->IsInterstitialPlacementCapped("default"));
    // Loads a second ad, so that the next refusal is due to the cap and not to having nothing to
    // show.
    net->LoadInterstitial();
    world.Step();
    log.clear();
    net->ShowInterstitial("default");
    // Raised between the two shows: the first is refused by the cap with 524, the second by the
    // injected failure with 520.
    net->settings().failNextShows = 1;
    net->ShowInterstitial("other");
    world.Step();
    EXPECT_THAT(log, ElementsAre("showFailed:524", "showFailed:520"));
}

// Pairs a configured reward order with the reward and close entries it must produce, in sequence.
struct OrderCase {
    SandboxAdNetworkSettings::RewardOrder order;
    std::vector<std::string> expected;
};

TEST_F(SandboxNetworkTest, TheRewardComesBeforeOrAfterTheCloseAsConfigured) {
    for (const OrderCase& c :
         {OrderCase{SandboxAdNetworkSettings::RewardOrder::BeforeClose, {"rewarded", "videoClosed"}},
          OrderCase{SandboxAdNetworkSettings::RewardOrder::AfterClose, {"videoClosed", "rewarded"}},
          OrderCase{SandboxAdNetworkSettings::RewardOrder::Never, {"videoClosed"}}}) {
        SandboxAdNetworkSettings s;
        s.loadDelay = 0.f;
        s.rewardedDuration = 1.f;
        s.rewardOrder = c.order;
        s.rewardDelay = 0.2f;
        // Replaces the network on each pass, so no ad or setting carries over from the previous
        // order, while the world keeps running.
        Make(s);
        net->Init("k");
        world.Step();
        ASSERT_TRUE(net->IsRewardedVideoAvailable());
        net->ShowRewardedVideo("default");
        // Drops the entries made by loading and showing, leaving what follows for the comparison.
        log.clear();
        // Half of the 1 s video has passed, so the overlay must still be up with time left.
        world.RunFor(0.5f);
        EXPECT_TRUE(net->fullscreenShowing());
        auto views = StandIns::AdOverlays(env);
        ASSERT_EQ(views.size(), 1u);
        EXPECT_EQ(views[0].format, AdOverlayView::Format::Rewarded);
        EXPECT_GT(views[0].secondsLeft, 0.f);
        EXPECT_FALSE(views[0].closable);
        // The button already has its area while the ad cannot be closed yet, so callers must look
        // at closable and not at the size.
        EXPECT_GT(views[0].closeButton.width, 0.f);
        // Brings the total to 1.5 s. The video ends at 1 s, and a reward delayed by 0.2 s comes at
        // about 1.2 s, so both orders have finished by now.
        world.RunFor(1.f);
        std::vector<std::string> got;
        // Other events, such as a change of availability, may fall in between and are not part of
        // the order under test.
        for (auto& e : log)
            if (e == "rewarded" || e == "videoClosed") got.push_back(e);
        EXPECT_EQ(got, c.expected);
        EXPECT_FALSE(net->fullscreenShowing());
        log.clear();
    }
}

TEST_F(SandboxNetworkTest, ClosingEarlyEarnsNothing) {
    SandboxAdNetworkSettings s;
    s.loadDelay = 0.f;
    s.rewardedDuration = 5.f;
    Make(s);
    net->Init("k");
    world.Step();
    net->ShowRewardedVideo("default");
    world.RunFor(1.f);
    // Closes after 1 s of a 5 s video. The further second that follows gives a delayed reward time
    // to appear, so its absence means something.
    net->CloseFullscreen();
    world.RunFor(1.f);
    EXPECT_THAT(log, ::testing::Not(::testing::Contains("rewarded")));
    EXPECT_THAT(log, ::testing::Contains("videoClosed"));
}

TEST_F(SandboxNetworkTest, TheBannerStripIsPublishedWhileVisible) {
    SandboxAdNetworkSettings s;
    s.loadDelay = 0.f;
    Make(s);
    net->Init("k");
    net->LoadBanner(IronSourceBannerSize::Smart, IronSourceBannerPosition::Bottom);
    world.Step();
    ASSERT_TRUE(net->bannerVisible());
    auto views = StandIns::AdOverlays(env);
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(views[0].format, AdOverlayView::Format::Banner);
    // A bottom banner starts at y 0, so overlay coordinates are measured upwards from the lower
    // edge of the screen.
    EXPECT_FLOAT_EQ(views[0].area.y, 0.f);
    EXPECT_FLOAT_EQ(views[0].area.width, 540.f);
    // 75 px for 50 dp is a scale of 1.5, which makes the 540 px screen 360 dp wide.
    EXPECT_FLOAT_EQ(views[0].area.height, 75.f);  // 50 dp on a 540 px wide phone
    net->HideBanner();
    // Hiding takes the overlay away at once, without a frame in between.
    EXPECT_TRUE(StandIns::AdOverlays(env).empty());
    net->DestroyBanner();
    // A destroyed banner cannot be brought back by displaying it; that takes a new load.
    net->DisplayBanner();
    EXPECT_FALSE(net->bannerVisible());
}

TEST_F(SandboxNetworkTest, SettingsFromJsonKeepDefaultsForBadFields) {
    auto s = SandboxAdNetworkSettings::FromJson(
        nlohmann::json::parse(R"({"fillRate": 2, "loadDelay": "x", "rewardOrder": "afterClose",
                                  "interstitialCaps": {"default": 2, "bad": -1}})"),
        "settings.json");
    // The value 2 is refused with an error line, and the field ends at 1 instead.
    EXPECT_FLOAT_EQ(s.fillRate, 1.f);
    EXPECT_FLOAT_EQ(s.loadDelay, 1.f);
    EXPECT_EQ(s.rewardOrder, SandboxAdNetworkSettings::RewardOrder::AfterClose);
    // Bad caps are dropped one by one: the -1 goes, while the valid entry beside it stays.
    EXPECT_EQ(s.interstitialCaps.size(), 1u);
    EXPECT_TRUE(world.logs().Contains("settings.json: field \"fillRate\"", engine::LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("settings.json: field \"loadDelay\"", engine::LogLevel::Error));
    EXPECT_TRUE(world.logs().Contains("interstitialCaps.bad", engine::LogLevel::Error));
}

TEST(SandboxCrossPromo, TheCatalogueServesItsGamesInTurn) {
    engine::testing::World world;
    SandboxCrossPromoService::Settings s = SandboxCrossPromoService::Settings::FromJson(
        nlohmann::json::parse(R"({"games": [{"id": "a", "title": "A"}, {"id": "b"}, {"title": "no id"}],
                                  "bannerFill": false})"),
        "catalogue");
    // The third entry has no id and is left out; the error line names it by its index in the list.
    ASSERT_EQ(s.games.size(), 2u);
    EXPECT_TRUE(world.logs().Contains("games[2]", engine::LogLevel::Error));
    SandboxCrossPromoService service(s);
    // With bannerFill off a banner request gives null and does not use up a turn, since the next
    // request still gets the first game.
    EXPECT_EQ(service.LoadAd(Ostrivel::CrossPromoAdKind::Banner), nullptr);
    auto first = service.LoadAd(Ostrivel::CrossPromoAdKind::Interstitial);
    // The turn is shared by the ad kinds: the interstitial took "A", this rewarded ad takes the
    // next game, and the one after it wraps round to "A".
    auto second = service.LoadAd(Ostrivel::CrossPromoAdKind::Rewarded);
    auto third = service.LoadAd(Ostrivel::CrossPromoAdKind::Rewarded);
    EXPECT_EQ(first->title(), "A");
    // A game without a title shows its id in its place.
    EXPECT_EQ(second->title(), "b");
    EXPECT_EQ(third->title(), "A");

    // Default settings hold no games, and a service without games answers null.
    SandboxCrossPromoService::Settings empty;
    SandboxCrossPromoService none(empty);
    EXPECT_EQ(none.LoadAd(Ostrivel::CrossPromoAdKind::Interstitial), nullptr);
}

TEST(SandboxCrossPromo, ARewardedAdWatchedToTheEndGrantsItsReward) {
    engine::testing::World world;
    // A null document gives settings that can serve ads, unlike the default-constructed ones
    // above, which have no games.
    SandboxCrossPromoService::Settings s = SandboxCrossPromoService::Settings::FromJson(nullptr, "defaults");
    s.rewardedDuration = 1.f;
    SdkEnvironment::Get().SetCrossPromoService(std::make_unique<SandboxCrossPromoService>(s));
    // The service was moved into the environment, so it is reached through a reference that is
    // valid only while it stays installed there.
    SandboxCrossPromoService& service = *StandIns::CrossPromo();
    auto ad = service.LoadAd(Ostrivel::CrossPromoAdKind::Rewarded);
    std::vector<std::string> log;
    ad->Shown += engine::Delegate<void()>::Keyed(&log, [&] { log.push_back("shown"); });
    ad->Hidden += engine::Delegate<void()>::Keyed(&log, [&] { log.push_back("hidden"); });
    ad->Show();
    // Show does not raise its event inside the call; the event comes with the next frame.
    EXPECT_TRUE(log.empty());
    world.Step();
    EXPECT_THAT(log, ElementsAre("shown"));
    EXPECT_EQ(service.Overlays().size(), 1u);
    // A second full-screen ad cannot show over it.
    auto other = service.LoadAd(Ostrivel::CrossPromoAdKind::Interstitial);
    bool failed = false;
    other->ShowFailed += engine::Delegate<void()>::Keyed(&log, [&] { failed = true; });
    other->Show();
    // Longer than the 1 s video, so one wait covers both the refusal of the second ad and the end
    // of the first.
    world.RunFor(1.2f);
    EXPECT_TRUE(failed);
    EXPECT_THAT(log, ElementsAre("shown", "hidden"));
    EXPECT_TRUE(ad->RewardGranted());
    ad->Destroy();
    // After Destroy a further Show must do nothing; the log stays as it was.
    ad->Show();
    world.Step();
    EXPECT_THAT(log, ElementsAre("shown", "hidden"));
}

// The game's side of a reward, as the ad manager will implement it.
class Receiver : public engine::Component, public IRewardedVideoReceiver {
    ENGINE_COMPONENT(Receiver)
public:
    int rewards = 0;
    // Counts instead of setting a flag, so a reward delivered twice would show up.
    void OnVideoSuccess() override { ++rewards; }
};

// The publisher layer on the sandbox ad network, driven the way the game drives it headless:
// started once, a banner asked for every 5 s, a rewarded video and an interstitial.
TEST(SandboxLayer, HeadlessRunInitializesAdsAndShowsABannerAndFullscreenAds) {
    engine::testing::World world;
    // The component is only placed in the scene and never subscribed here; the layer reaches it
    // through its receiver interface.
    auto* receiver = world.scene().CreateGameObject("AdManager")->AddComponent<Receiver>();
    Zephkit::StartZephkit();
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::InitializationComplete(); }, 15.f));
    EXPECT_TRUE(world.logs().Contains("END Init IronSource"));
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::IsRewardedReady("default"); }, 5.f));

    Zephkit::ShowBanner();
    EXPECT_TRUE(world.logs().Contains("banner requested"));
    // The request is logged at once, but the banner becomes visible only after its load has been
    // answered.
    ASSERT_TRUE(world.RunUntil([] { return StandIns::AdNetwork()->bannerVisible(); }, 5.f));
    EXPECT_TRUE(world.logs().Contains("banner loaded and displayed"));

    Zephkit::ShowRewarded("default");
    // The banner goes down in the show call itself, since no frame has run yet.
    EXPECT_FALSE(BannerMechanism::instance()->bannerOnScreen);
    ASSERT_TRUE(world.RunUntil([&] { return receiver->rewards == 1; }, 10.f));
    EXPECT_TRUE(BannerMechanism::instance()->bannerOnScreen) << "the banner comes back after the video";

    ASSERT_TRUE(world.RunUntil([] { return Zephkit::IsInterstitialReady("default"); }, 5.f));
    int closes = 0;
    Zephkit::InterstitialCloseEvent() += engine::Delegate<void()>::Keyed(&closes, [&] { ++closes; });
    Zephkit::ShowInterstitial("default");
    ASSERT_TRUE(world.RunUntil([&] { return closes == 1; }, 10.f));

    AnalyticsSink& analytics = SdkEnvironment::Get().analytics();
    EXPECT_EQ(analytics.EventCount("ad_impression"), 3u);  // banner, video, interstitial
    // The "ad" event covers the two full-screen ads and leaves out the banner, which is why it is
    // one lower than the impressions. The stored count of displayed ads below is 2 for the same
    // reason.
    EXPECT_EQ(analytics.EventCount("ad"), 2u);
    // The interstitial, the first rewarded video and the one loaded after it was shown.
    EXPECT_EQ(analytics.EventCount("ad_fill"), 3u);
    EXPECT_EQ(world.store().GetInt("zephkit_showed_video"), 1);
    EXPECT_EQ(world.store().GetInt("hc_displayed_ads_count"), 2);
}

// Saved counters come from a file a player can edit: one already at the int limit stays there
// instead of overflowing when the layer counts a shown ad.
TEST(SandboxLayer, SavedAdCountsAtTheIntLimitStayThere) {
    engine::testing::World world;
    // Saved before the start, as if left by an earlier session. Adding one to the largest int
    // would be undefined behaviour in C++, so the count has to be checked before it is raised.
    world.store().SetInt("hc_displayed_ads_count", std::numeric_limits<int>::max());
    world.store().SetInt("zephkit_showed_video", std::numeric_limits<int>::max());
    auto* receiver = world.scene().CreateGameObject("AdManager")->AddComponent<Receiver>();
    Zephkit::StartZephkit();
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::IsRewardedReady("default"); }, 20.f));
    Zephkit::ShowRewarded("default");
    // The reward proves that the video really ran, so the unchanged counters below are not just
    // the result of nothing having happened.
    ASSERT_TRUE(world.RunUntil([&] { return receiver->rewards == 1; }, 10.f));
    EXPECT_EQ(world.store().GetInt("zephkit_showed_video"), std::numeric_limits<int>::max());
    EXPECT_EQ(world.store().GetInt("hc_displayed_ads_count"), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace sdktest
