// The IronSource provider against the scripted SDK: rewarded flow and its counters, the user
// segment, interstitial capping and the one request in flight, banners, impressions, consent.
#include <gmock/gmock.h>

#include "publisher/bridge/NativeClassNames.h"
#include "publisher/common/IRewardedVideoReceiver.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/providers/IronSourceProvider.h"
#include "tests/support/publisher/SdkFixture.h"

namespace sdktest {
namespace {

using ::testing::ElementsAre;

// Drives the ad provider through a scripted SDK: a test calls the provider or fires an SDK
// callback, steps the world's frames, then compares the recorded SDK calls, raised events, stored
// counters and log lines. The fixture starts the services, finds the provider in the scene,
// subscribes counters to its events and then clears the call record, so the call lists in the
// tests begin after start-up. RewardCounter plays the game that receives rewards. Parameterised
// fixtures repeat the same steps for several callback orders or switch values.
class RewardCounter : public engine::Component, public IRewardedVideoReceiver {
    ENGINE_COMPONENT(RewardCounter)
public:
    int rewards = 0;
    void OnVideoSuccess() override { ++rewards; }
};

class IronSourceProviderTest : public SdkFixture {
protected:
    IronSourceProvider* provider = nullptr;
    RewardCounter* game = nullptr;
    int successes = 0, cancels = 0, bannerShows = 0, bannerHides = 0, requests = 0;
    std::vector<std::string> videoFails;

    void SetUp() override {
        // Created before the services start, so the reward receiver is already in the scene when
        // the provider first runs.
        game = world.scene().CreateGameObject("AdManager")->AddComponent<RewardCounter>();
        StartAndWaitForAds();
        provider = world.scene().FindObjectOfType<IronSourceProvider>();
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // a null provider.
        ASSERT_NE(provider, nullptr);
        // The order check has to run inside the event: at that moment the game's count must still
        // be 0. It suits one success per test, since a second one would find the count at 1.
        provider->VideoSuccessEvent += engine::Delegate<void()>::Keyed(this, [this] {
            ++successes;
            EXPECT_EQ(game->rewards, 0) << "the event comes before the game's reward";
        });
        provider->VideoCaneceledEvent += engine::Delegate<void()>::Keyed(this, [this] { ++cancels; });
        provider->VideoFailEvent +=
            engine::Delegate<void(const std::string&)>::Keyed(this, [this](const std::string& p) { videoFails.push_back(p); });
        provider->BannerShowEvent += engine::Delegate<void()>::Keyed(this, [this] { ++bannerShows; });
        provider->BannerHideEvent += engine::Delegate<void()>::Keyed(this, [this] { ++bannerHides; });
        provider->GetInterstitialRequestEvent += engine::Delegate<void()>::Keyed(this, [this] { ++requests; });
        // Empties only the record of calls. The provider keeps its own state from start-up, which
        // is why some tests reset whileCachingInterstitial by hand before they expect a load.
        sdk.calls.clear();
    }

    // Reads the persisted counter rather than a member of the provider, so the tests check what is
    // really stored.
    int Showed() { return world.store().GetInt(IronSourceProvider::kShowedVideoKey); }
    int Canceled() { return world.store().GetInt(IronSourceProvider::kCanceledVideoKey); }
    // Only fires the SDK callback. Whether the reward counts depends on when the caller fires it
    // relative to the close.
    void Reward() { sdk.onRewardedVideoAdRewarded.Invoke({"default", "Coins", 1}); }
};

TEST_F(IronSourceProviderTest, InitializeStartsTheSdkWithTheKeyAndCachesAnInterstitial) {
    // SetUp's start was before the calls were cleared: a second provider shows the sequence.
    ScriptedIronSourceSdk& fresh = sdk;
    auto* second = world.scene().CreateGameObject("IronSourceProvider2")->AddComponent<IronSourceProvider>();
    // Consent given before Initialize reaches the SDK only during Initialize: the exact list below
    // has SetSegment first and SetConsent third.
    second->SetConsent(true);
    second->Initialize({"app-key-0123456789"}, true);
    // An exact, ordered list: segment, client-side callbacks, consent and metadata must all reach
    // the SDK before Init. No LoadInterstitial is in it yet, as that call is only checked after
    // the next frame.
    EXPECT_THAT(fresh.calls, ElementsAre("SetSegment", "SetClientSideCallbacks", "SetConsent:true",
                                         "SetMetaData:do_not_sell=false", "Init:app-key-0123456789"));
    EXPECT_TRUE(fresh.clientSideCallbacks);
    ASSERT_NE(second->impressionTracker.Get(), nullptr);
    EXPECT_EQ(second->impressionTracker->gameObject()->name(), "AdImpressionTracker");
    world.Step();
    EXPECT_EQ(fresh.Count("LoadInterstitial"), 1u);
    EXPECT_TRUE(world.logs().Contains("START Init IronSource"));
    EXPECT_TRUE(world.logs().Contains("END Init IronSource"));
    // The key must go to the SDK through Init but never into a log line, including the START and
    // END lines around it.
    EXPECT_FALSE(world.logs().Contains("app-key-0123456789"));
}

// One order of reward and close. The two reward members are handled independently, so a case that
// set both would fire two rewards; each row of the table uses one at most.
struct RewardCase {
    const char* name;
    bool rewardBeforeClose;
    float rewardAfterClose;  // < 0: no reward callback after the close
    bool expectSuccess;
};

class RewardedFlowTest : public IronSourceProviderTest, public ::testing::WithParamInterface<RewardCase> {};

// Plays one video from show to close, with the reward at the time the case gives, and then lets
// the wait run out. Each case must end in exactly one outcome, a success or a cancel.
TEST_P(RewardedFlowTest, TheRewardCountsWithinOneSecondOfTheClose) {
    const RewardCase& c = GetParam();
    sdk.rewardedAvailable = true;
    provider->ShowVideo("default");
    EXPECT_TRUE(provider->IsVideoShowed());
    // The shown counter goes up in ShowVideo itself, before the SDK reports the video as opened.
    EXPECT_EQ(Showed(), 1);
    EXPECT_EQ(sdk.Count("ShowRewardedVideo:default"), 1u);
    sdk.onRewardedVideoAdOpened.Invoke();
    if (c.rewardBeforeClose) Reward();
    sdk.onRewardedVideoAdClosed.Invoke();
    // The video stops counting as shown at the close, even while the outcome is still open because
    // no reward has come.
    EXPECT_FALSE(provider->IsVideoShowed());
    // Zero still sends a reward, straight after the close; only a negative value skips it.
    if (c.rewardAfterClose >= 0) {
        world.RunFor(c.rewardAfterClose);
        Reward();
    }
    // Outlasts the one-second wait even if no time has run since the close, so "never" settles as
    // a cancel here. It also gives a wrong second outcome time to show up in the counts.
    world.RunFor(1.5f);
    EXPECT_EQ(successes, c.expectSuccess ? 1 : 0);
    EXPECT_EQ(game->rewards, c.expectSuccess ? 1 : 0);
    // For "tooLate" the wait ends at 1 s with a cancel, and the reward at 1.2 s changes neither
    // the counts nor the game's rewards.
    EXPECT_EQ(cancels, c.expectSuccess ? 0 : 1);
    EXPECT_EQ(Canceled(), c.expectSuccess ? 0 : 1);
    EXPECT_EQ(Showed(), 1);
}

// 0.8 and 1.2 lie on either side of the one-second limit. The lambda turns each name into the
// test's suffix, so names must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Orders, RewardedFlowTest,
                         ::testing::Values(RewardCase{"before", true, -1, true}, RewardCase{"rightAfter", false, 0.f, true},
                                           RewardCase{"withinTheSecond", false, 0.8f, true},
                                           RewardCase{"tooLate", false, 1.2f, false}, RewardCase{"never", false, -1, false}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST_F(IronSourceProviderTest, AVideoThatIsNotAvailableFailsAtTheEndOfTheFrame) {
    provider->ShowVideo("unlock");
    // The failure is not reported from inside ShowVideo; the caller gets control back first and
    // the event follows with the frame.
    EXPECT_TRUE(videoFails.empty());
    EXPECT_EQ(sdk.Count("ShowRewardedVideo:unlock"), 0u);
    world.Step();
    EXPECT_THAT(videoFails, ElementsAre("unlock"));
    // A video that was never handed to the SDK leaves the shown counter alone, so it cannot lower
    // the cancel percentage.
    EXPECT_EQ(Showed(), 0);
    EXPECT_TRUE(world.logs().Contains("IronSourceProvider :: showRewardedVideo FAIL"));

    sdk.rewardedAvailable = true;
    // Capping is per placement: the SDK has a video, yet "unlock" is refused while "other" is
    // still available.
    sdk.cappedRewardedPlacements = {"unlock"};
    EXPECT_FALSE(provider->IsVideoAvailable("unlock"));
    EXPECT_TRUE(provider->IsVideoAvailable("other"));
}

TEST_F(IronSourceProviderTest, AFailedShowTakesBackTheShownCount) {
    sdk.rewardedAvailable = true;
    provider->ShowVideo("default");
    // ShowVideo raised the counter to 1, and this callback brings it back to 0.
    sdk.onRewardedVideoAdShowFailed.Invoke({520, "show failed"});
    EXPECT_FALSE(provider->IsVideoShowed());
    EXPECT_EQ(Showed(), 0);
    world.Step();
    // The SDK callback carries only a code and a text, so the placement has to be the one
    // remembered from ShowVideo.
    EXPECT_THAT(videoFails, ElementsAre("default"));
}

struct PercentCase {
    int shown, canceled;
    float expected;
};

TEST(IronSourceCancelPercent, Table) {
    // 1 canceled of 4 shown gives 25. 5 of 4 would be 125 and is held at 100. With 0 or -2 shown
    // the result is 0, so there is no division by zero and no negative percentage.
    for (PercentCase c : {PercentCase{0, 0, 0}, PercentCase{0, 3, 0}, PercentCase{4, 0, 0}, PercentCase{4, 1, 25},
                          PercentCase{4, 5, 100}, PercentCase{3, 1, 100.f / 3.f}, PercentCase{-2, 1, 0}})
        EXPECT_FLOAT_EQ(IronSourceProvider::CancelPercent(c.shown, c.canceled), c.expected)
            << c.shown << " shown, " << c.canceled << " canceled";
}

TEST_F(IronSourceProviderTest, TheSegmentCarriesTheUsersProperties) {
    // 1 canceled of 4 shown becomes the text "25" in the segment, without decimals.
    world.store().SetInt(IronSourceProvider::kShowedVideoKey, 4);
    world.store().SetInt(IronSourceProvider::kCanceledVideoKey, 1);
    world.store().SetString("Zephkit_ad_source", "a-b_c d");
    env.device().SetSystemMemoryMB(3072);
    env.device().SetInstalledPackages({"com.facebook.lite"});
    Remote(R"({"ironsource_segment_custom_property_name": "tier", "ironsource_segment_custom_property_value": "gold"})");
    IronSourceSegment segment = provider->BuildSegment();
    std::vector<std::string> names;
    for (auto& [k, v] : segment) names.push_back(k);
    // The order is checked too: the custom property from the remote values comes first, and the
    // index checks below rely on these positions.
    EXPECT_THAT(names, ElementsAre("tier", "CancelPercent", "RAMMemory", "ZephkitVersion", "AdSource", "FbInstalled"));
    EXPECT_EQ(segment[0].second, "gold");
    EXPECT_EQ(segment[1].second, "25");
    EXPECT_EQ(segment[2].second, "3072");
    // The dots of the version are spelled out as "dot", so 1.25.3 is sent as 1dot25dot3.
    EXPECT_EQ(segment[3].second, "1dot25dot3");
    // Dash, underscore and space are dropped from the stored source: "a-b_c d" becomes "abcd".
    EXPECT_EQ(segment[4].second, "abcd");
    // The lite package alone is enough for TRUE.
    EXPECT_EQ(segment[5].second, "TRUE");
}

TEST_F(IronSourceProviderTest, TheSegmentLeavesOutWhatIsNotKnown) {
    // A name without a value is not enough: the custom pair is left out altogether, not sent with
    // an empty value.
    Remote(R"({"ironsource_segment_custom_property_name": "tier"})");
    world.store().DeleteKey("Zephkit_ad_source");  // attribution may have answered already
    IronSourceSegment segment = provider->BuildSegment();
    std::vector<std::string> names;
    for (auto& [k, v] : segment) names.push_back(k);
    EXPECT_THAT(names, ElementsAre("CancelPercent", "RAMMemory", "ZephkitVersion", "FbInstalled"));
    // FbInstalled is the last entry and is sent as FALSE when the app is absent, unlike the ad
    // source, which is left out when unknown.
    EXPECT_EQ(segment.back().second, "FALSE");
}

TEST_F(IronSourceProviderTest, ACappedPlacementIsNotReadyAndStartsNoLoad) {
    sdk.interstitialReady = true;
    sdk.cappedInterstitialPlacements = {"default"};
    // The SDK does have an ad, so the cap alone makes this false. Loading another ad would not
    // lift the cap, hence no load.
    EXPECT_FALSE(provider->IsInterstitialReady("default"));
    EXPECT_EQ(sdk.Count("LoadInterstitial"), 0u);
    EXPECT_TRUE(provider->IsInterstitialReady("level"));
    // Nothing ready: a load starts, and only one is in flight at a time.
    sdk.interstitialReady = false;
    // Clears the in-flight mark so that the next readiness check is free to start a load.
    provider->whileCachingInterstitial = false;
    EXPECT_FALSE(provider->IsInterstitialReady("level"));
    EXPECT_FALSE(provider->IsInterstitialReady("level"));
    // Showing with nothing ready and caching directly meet the same in-flight guard, so the four
    // calls together make one SDK load and one request event.
    provider->ShowAdWithLocation("level");
    provider->StartCachingInterstitial();
    EXPECT_EQ(sdk.Count("LoadInterstitial"), 1u);
    EXPECT_EQ(requests, 1);
    // The failure clears the in-flight mark but starts nothing itself; the next load needs a new
    // call, as the last two lines show.
    sdk.onInterstitialAdLoadFailed.Invoke({509, "no fill"});
    EXPECT_FALSE(provider->whileCachingInterstitial);
    EXPECT_EQ(sdk.Count("LoadInterstitial"), 1u) << "no retry is scheduled";
    provider->StartCachingInterstitial();
    EXPECT_EQ(sdk.Count("LoadInterstitial"), 2u);
}

TEST_F(IronSourceProviderTest, OneInterstitialOnScreenAtATime) {
    int ends = 0, fails = 0;
    std::vector<std::string> displays;
    provider->EndOfAdEvent += engine::Delegate<void()>::Keyed(this, [&] { ++ends; });
    provider->AdFailEvent += engine::Delegate<void()>::Keyed(this, [&] { ++fails; });
    provider->InterstitialDisplayEvent +=
        engine::Delegate<void(const std::string&)>::Keyed(this, [&](const std::string& p) { displays.push_back(p); });
    sdk.interstitialReady = true;
    provider->whileCachingInterstitial = false;
    provider->ShowAdWithLocation("first");
    provider->ShowAdWithLocation("second");
    // The second request is dropped, not queued: the provider counts the first ad as shown from
    // the call on, before the SDK reports it opened.
    EXPECT_THAT(sdk.calls, ElementsAre("ShowInterstitial:first"));
    EXPECT_TRUE(provider->IsAdShowed());
    sdk.onInterstitialAdOpened.Invoke();
    // The opened callback has no arguments, so the placement comes from the ShowAdWithLocation
    // call that was accepted.
    EXPECT_THAT(displays, ElementsAre("first"));
    sdk.onInterstitialAdClosed.Invoke();
    EXPECT_EQ(ends, 1);
    // Closing the ad starts the load of the next one.
    EXPECT_EQ(sdk.Count("LoadInterstitial"), 1u);
    // A close or failure without an interstitial on screen does nothing more.
    sdk.onInterstitialAdClosed.Invoke();
    sdk.onInterstitialAdShowFailed.Invoke({0, ""});
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(fails, 0);
    // The scripted SDK has not answered the load that the close began, so the mark is cleared by
    // hand.
    provider->whileCachingInterstitial = false;
    provider->ShowAdWithLocation("third");
    sdk.onInterstitialAdShowFailed.Invoke({520, "x"});
    EXPECT_EQ(fails, 1);
    EXPECT_FALSE(provider->IsAdShowed());
}

TEST_F(IronSourceProviderTest, ABannerLoadedDuringAHideIsHiddenAtOnce) {
    provider->ShowBanner();
    EXPECT_THAT(sdk.calls, ElementsAre("LoadBanner"));
    provider->ShowBanner();  // a request is in flight
    provider->HideBanner();
    // With the load still in flight, a hide withdraws the wish for a banner. Once the banner is
    // loaded, a hide leaves bannerShowed set, as the end of this test shows.
    EXPECT_FALSE(provider->bannerShowed);
    sdk.onBannerAdLoaded.Invoke();
    EXPECT_EQ(bannerShows, 1);
    EXPECT_FALSE(provider->isBannerVisible);
    EXPECT_TRUE(provider->isBannerCached);
    // The second ShowBanner added no load, and the banner that arrived unwanted was hidden inside
    // the loaded callback. It stays cached for a later show.
    EXPECT_THAT(sdk.calls, ElementsAre("LoadBanner", "HideBanner"));
    // The SDK is told to hide at once, but the hide event waits for the end of the frame.
    EXPECT_EQ(bannerHides, 0);
    world.Step();
    EXPECT_EQ(bannerHides, 1);
    EXPECT_TRUE(world.logs().Contains("IronSourceProvider OnBannerHide"));

    // Shown again from the cache: one show event, the SDK displays it.
    provider->ShowBanner();
    EXPECT_EQ(bannerShows, 2);
    EXPECT_EQ(sdk.Count("DisplayBanner"), 1u);
    // A hide of a loaded banner keeps the wish.
    provider->HideBanner();
    EXPECT_TRUE(provider->bannerShowed);
}

TEST_F(IronSourceProviderTest, AWantedBannerLoadedRaisesTheShowEventTwice) {
    provider->ShowBanner();
    sdk.onBannerAdLoaded.Invoke();
    // Counts the events of the request and the load together: 2 while the banner is still wanted,
    // against 1 in the test above, where a hide came first. Subscribers must cope with the repeat.
    EXPECT_EQ(bannerShows, 2);
    EXPECT_TRUE(provider->isBannerVisible);
}

TEST_F(IronSourceProviderTest, AFailedBannerIsDestroyedAndRequestedAgainWhileWanted) {
    int notShown = 0;
    provider->BannerIsNotShownEvent += engine::Delegate<void()>::Keyed(this, [&] { ++notShown; });
    provider->ShowBanner();
    sdk.onBannerAdLoadFailed.Invoke({606, "no fill"});
    EXPECT_EQ(notShown, 1);
    // The failed banner is destroyed inside the callback, while the new request waits for the next
    // frame.
    EXPECT_THAT(sdk.calls, ElementsAre("LoadBanner", "DestroyBanner"));
    world.Step();
    EXPECT_EQ(sdk.Count("LoadBanner"), 2u);
    // The second request is in flight, so this hide withdraws the wish and the next failure must
    // not lead to a third load.
    provider->HideBanner();  // not wanted any more
    sdk.onBannerAdLoadFailed.Invoke({606, "no fill"});
    world.Step();
    EXPECT_EQ(sdk.Count("LoadBanner"), 2u);
}

TEST_F(IronSourceProviderTest, BannerClicksNameTheNetwork) {
    std::vector<std::string> clicks;
    provider->ClickOnBannerEvent +=
        engine::Delegate<void(const std::string&)>::Keyed(this, [&](const std::string& n) { clicks.push_back(n); });
    sdk.onBannerAdClicked.Invoke();
    // The SDK's click callback carries no arguments, so the provider supplies the name itself.
    EXPECT_THAT(clicks, ElementsAre("IronSource"));
}

struct ImpressionCase {
    const char* remoteSwitch;
    bool recorded;
};

class ImpressionTest : public IronSourceProviderTest, public ::testing::WithParamInterface<ImpressionCase> {};

TEST_P(ImpressionTest, ImpressionsReachTheTrackerUnlessSwitchedOffAndAlwaysAnalytics) {
    // Closes the JSON by hand around the case's value, for example "TRUE". The switch is matched
    // by exact case: "TRUE" stops recording, "true" does not.
    Remote(std::string(R"({"Zephkit_DISABLE_SENDING_IMPRESSION_DATA_IS": ")") + GetParam().remoteSwitch + "\"}");
    IronSourceImpressionData d;
    d.adNetwork = "unity";
    d.adUnit = "rewarded_video";
    d.instanceName = "Bidding";
    d.revenue = 0.0125;
    // The auction id serves as the marker that is searched for in the stored queue below.
    d.allData = {{"auctionId", "a1"}, {"revenue", 0.0125}};
    sdk.onImpressionSuccess.Invoke(d);
    const auto queued = world.store().QueueTexts("MP_IMP_LIST");
    // The emptiness test must come first, as a switched-off tracker may leave no entry to index.
    const bool stored = !queued.empty() && queued[0].find("a1") != std::string::npos;
    EXPECT_EQ(stored, GetParam().recorded);
    // Holds in each case: the switch stops the tracker's queue but not the analytics event. The
    // assertion also guards the index in the next line.
    ASSERT_EQ(Events("ad_impression"), 1u);
    const Bundle& p = env.analytics().Events("ad_impression")[0]->params;
    std::vector<std::string> keys;
    for (auto& [k, v] : p.entries()) keys.push_back(k);
    EXPECT_THAT(keys, ElementsAre("ad_platform", "ad_source", "ad_format", "ad_unit_name", "currency", "value"));
    EXPECT_EQ(ParameterText(*p.Find("ad_platform")), "ironSource");
    EXPECT_EQ(ParameterText(*p.Find("ad_source")), "unity");
    // std::get throws on another type, so this also checks that the revenue is sent as a double
    // and not as text.
    EXPECT_EQ(std::get<double>(*p.Find("value")), 0.0125);
}

INSTANTIATE_TEST_SUITE_P(Switch, ImpressionTest,
                         ::testing::Values(ImpressionCase{"TRUE", false}, ImpressionCase{"true", true},
                                           ImpressionCase{"", true}));

TEST_F(IronSourceProviderTest, AnImpressionWithoutRevenueIsWorthZero) {
    IronSourceImpressionData d;
    sdk.onImpressionSuccess.Invoke(d);
    // The value parameter is still sent, as 0.0, when the impression has no revenue.
    EXPECT_EQ(std::get<double>(*env.analytics().Events("ad_impression")[0]->params.Find("value")), 0.0);
}

TEST_F(IronSourceProviderTest, ConsentSendsFacebooksOptionsAndTheDoNotSellFlag) {
    auto adSettings = std::dynamic_pointer_cast<ScriptedNativeObject>(env.bridge().FindClass(kFacebookAdSettingsClass));
    // Drops what start-up may have sent, so the counts below belong to the two consent changes.
    adSettings->ClearCalls();
    provider->ChangeConsent(false);
    // Withdrawing consent sends Facebook nothing, yet the SDK still gets the flag, which is the
    // reverse of the consent: false gives do_not_sell "true".
    EXPECT_EQ(adSettings->CallCount("setDataProcessingOptions"), 0u);
    EXPECT_EQ(sdk.metaData["do_not_sell"], "true");
    EXPECT_FALSE(sdk.consent);
    provider->ChangeConsent(true);
    ASSERT_EQ(adSettings->CallCount("setDataProcessingOptions"), 1u);
    const NativeArgs& args = adSettings->calls().back().args;
    ASSERT_EQ(args.size(), 3u);
    // Consent is expressed as an empty option list followed by two zeros.
    EXPECT_TRUE(std::get<std::vector<std::string>>(args[0]).empty());
    EXPECT_EQ(NativeInt(args, 1, -1), 0);
    EXPECT_EQ(NativeInt(args, 2, -1), 0);
    EXPECT_EQ(sdk.metaData["do_not_sell"], "false");
    EXPECT_TRUE(sdk.consent);
}

TEST_F(IronSourceProviderTest, ThePauseStateIsPassedOn) {
    world.platform().Push({engine::InputEvent::Kind::Pause});
    // Each event gets its own frame, so pause and resume are handled one after the other.
    world.Step();
    world.platform().Push({engine::InputEvent::Kind::Resume});
    world.Step();
    EXPECT_THAT(sdk.calls, ElementsAre("OnApplicationPause:true", "OnApplicationPause:false"));
}

TEST_F(IronSourceProviderTest, TheWholeRewardedPathThroughTheFacadeGrantsTheGameOnce) {
    int facadeSuccess = 0;
    Zephkit::VideoSuccessEvent() += engine::Delegate<void()>::Keyed(this, [&] { ++facadeSuccess; });
    sdk.rewardedAvailable = true;
    Zephkit::ShowRewarded("default");
    sdk.onRewardedVideoAdOpened.Invoke();
    sdk.onRewardedVideoAdClosed.Invoke();
    // Comes after the close but with no time run in between, so it falls within the one-second
    // wait.
    Reward();
    // Runs past the wait, so a second grant at its end would show in the counts.
    world.RunFor(1.2f);
    EXPECT_EQ(facadeSuccess, 1);
    EXPECT_EQ(game->rewards, 1);
    EXPECT_EQ(Events("ad_video"), 1u);
    EXPECT_EQ(ParameterText(*env.analytics().Events("ad")[0]->params.Find("ad_type")), "rewarded");
}

}  // namespace
}  // namespace sdktest
