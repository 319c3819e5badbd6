// The MoPub provider over a scripted SDK (start, readiness guard, retry waits, interstitial,
// rewarded and banner flows, impressions) and its start configuration.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "engine/engine.h"
#include "engine/testing/World.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/environment/SdkEnvironment.h"
#include "publisher/impression/AdImpressionTracker.h"
#include "publisher/providers/MoPubConfiguration.h"
#include "publisher/providers/MoPubProvider.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/standins/DesktopRemoteConfig.h"
#include "publisher/standins/SandboxAppsFlyerSdk.h"
#include "publisher/standins/SandboxMoPubSdk.h"
#include "publisher/standins/StandIns.h"
#include "tests/support/publisher/ScriptedMoPubSdk.h"
#include "tests/support/publisher/ServicesFixture.h"

using namespace Vexolin::HyperCasual;
using engine::Delegate;
using engine::testing::World;
using services_test::ScriptedMoPubSdk;

namespace {

// Plays the SDK's part by hand: a test raises the scripted SDK's events and sets its ready flags,
// then checks which calls the provider made and which events it raised. Start creates the
// provider, subscribes to its events and initializes it, and Ready then reports the SDK as
// started; until both have run, the provider refuses ad requests. Nothing in the script moves by
// itself, so a test has to keep the flags and the events in step. Some results come at once and
// others at the end of a frame or after a wait, so it matters whether a check stands before or
// after a Step.
struct MoPubFixture : ::testing::Test {
    World world;
    SdkEnvironment& env = SdkEnvironment::Get();
    // Put in place while the fixture is built, so the provider made later by Start works with the
    // script from its first call.
    ScriptedMoPubSdk& sdk = services_test::UseScriptedMoPub();
    MoPubProvider* provider = nullptr;
    // Reading a name with [] adds it with 0, so a test that wants this map to be empty must check
    // that before it reads a count.
    std::map<std::string, int> events;
    // Entries have the form event:placement, such as "VideoFail:broken", in the order in which
    // they were raised.
    std::vector<std::string> placements;

    // Subscribes before Initialize, so an event raised during the start is counted too. Consent is
    // also set first and is passed on once the SDK is ready.
    void Start(bool consent = false, bool autoCaching = true) {
        provider = world.scene().CreateGameObject(MoPubProvider::kObjectName)->AddComponent<MoPubProvider>();
        Count(provider->InterstitialCachedSuccessfulEvent, "InterstitialCached");
        Count(provider->InterstitialCachedFailEvent, "InterstitialCachedFail");
        Count(provider->GetInterstitialRequestEvent, "InterstitialRequest");
        Count(provider->EndOfAdEvent, "EndOfAd");
        Count(provider->AdFailEvent, "AdFail");
        Count(provider->InterstitialClickedEvent, "InterstitialClicked");
        Count(provider->VideoCachedSuccessfulEvent, "VideoCached");
        Count(provider->VideoCachedFailEvent, "VideoCachedFail");
        Count(provider->GetVideoRequestEvent, "VideoRequest");
        Count(provider->VideoSuccessEvent, "VideoSuccess");
        Count(provider->VideoCaneceledEvent, "VideoCanceled");
        Count(provider->BannerShowEvent, "BannerShow");
        Count(provider->BannerHideEvent, "BannerHide");
        Count(provider->BannerIsNotShownEvent, "BannerNotShown");
        CountPlaced(provider->InterstitialDisplayEvent, "InterstitialDisplay");
        CountPlaced(provider->VideoDisplayEvent, "VideoDisplay");
        CountPlaced(provider->VideoFailEvent, "VideoFail");
        CountPlaced(provider->ClickOnBannerEvent, "BannerClick");
        provider->SetConsent(consent);
        // The ad units are given in the order rewarded, interstitial, banner. The first one also
        // serves as the ad unit of the SDK configuration.
        provider->Initialize({"rw", "is", "bn"}, autoCaching);
    }
    // The flag is set before the event, because handlers of the event may ask whether the SDK is
    // ready. The step then runs work put off to the end of the frame, such as the first
    // interstitial load.
    void Ready() {
        sdk.initialized = true;
        sdk.OnSdkInitializedEvent.Invoke("rw");
        world.Step();
    }
    void Count(engine::Event<>& e, std::string name) {
        // The name is captured by value: the parameter is gone when Count returns, while the
        // handler stays subscribed.
        e += Delegate<void()>::Keyed(this, [this, name] { ++events[name]; });
    }
    void CountPlaced(engine::Event<const std::string&>& e, std::string name) {
        e += Delegate<void(const std::string&)>::Keyed(this, [this, name](const std::string& p) {
            ++events[name];
            placements.push_back(name + ":" + p);
        });
    }
    // A key that was not saved reads as 0, so the counters can be checked before the first save.
    int Saved(const char* key) { return world.store().GetInt(key, 0); }
};

TEST_F(MoPubFixture, StartsTheSdkAndDoesNothingBeforeItIsReady) {
    // The class object is fetched before Start so that its call count can be read afterwards. The
    // cast gives null for any other kind of object, hence the assertion.
    auto facebook = std::dynamic_pointer_cast<ScriptedNativeObject>(env.bridge().FindClass(kFacebookAdSettingsClass));
    ASSERT_TRUE(facebook);
    Start(/*consent=*/true);
    EXPECT_EQ(sdk.configuration.adUnitId, "rw");
    EXPECT_EQ(sdk.configuration.logLevel, MoPubLogLevel::None);
    // Compares the whole list, order included: the ad plugins are loaded before the SDK is
    // initialized, and nothing else is called.
    EXPECT_EQ(sdk.calls, (std::vector<std::string>{"LoadBannerPlugins", "LoadInterstitialPlugins",
                                                   "LoadRewardedPlugins", "InitializeSdk"}));
    EXPECT_EQ(facebook->CallCount("setDataProcessingOptions"), 1u);
    EXPECT_TRUE(StandIns::AppsFlyer()->adRevenueMoPub());
    ASSERT_TRUE(provider->impressionTracker);
    EXPECT_EQ(provider->impressionTracker->gameObject()->transform()->parent(), provider->transform());
    EXPECT_TRUE(world.logs().Contains("START Init MoPub"));
    EXPECT_TRUE(world.logs().Contains("END Init MoPub"));

    // The SDK claims to have both ads, so the refusals below can come only from the provider's own
    // check that the SDK has started.
    sdk.interstitialReady = sdk.rewardedLoaded = true;
    EXPECT_FALSE(provider->IsInterstitialReady("p"));
    EXPECT_FALSE(provider->IsVideoAvailable("p"));
    provider->ShowVideo("p");
    provider->ShowAdWithLocation("p");
    provider->ShowBanner();
    provider->StartCachingInterstitial();
    world.RunFrames(3);
    // Still the four calls of the start. The calls made too early are dropped and not saved up for
    // later.
    EXPECT_EQ(sdk.calls.size(), 4u) << "nothing reached the SDK";
    EXPECT_TRUE(events.empty());

    // No ad is loaded from here on, so the requests counted below are the provider's first loads.
    sdk.interstitialReady = sdk.rewardedLoaded = false;
    Ready();
    // Consent was set before the start but reaches the SDK only now that it is ready.
    EXPECT_EQ(sdk.Count("GrantConsent"), 1u);
    EXPECT_EQ(sdk.Count("RequestRewardedVideo"), 1u) << "latitude and longitude 99999";
    EXPECT_EQ(sdk.Count("RequestInterstitial"), 1u) << "automatic caching, at the end of the frame";
    EXPECT_EQ(events["InterstitialRequest"], 1);
}

// Builds the configuration from a small table of parameters, without a provider. A network is
// listed only if none of the keys it needs is empty, so a half-filled entry is left out as a
// whole.
TEST(MoPubConfiguration, LogLevelAndTheNetworksWhoseKeysAreAllSet) {
    World world;
    struct Level {
        const char* text;
        MoPubLogLevel level;
    } levels[] = {{"Info", MoPubLogLevel::Info}, {"Debug", MoPubLogLevel::Debug}, {"info", MoPubLogLevel::None},
                  {"", MoPubLogLevel::None}, {"Verbose", MoPubLogLevel::None}};
    // The comparison is exact and case-sensitive: "info" is not "Info" and falls back to None, as
    // do an empty and an unknown text.
    for (auto& l : levels) EXPECT_EQ(MoPubConfiguration::LogLevel(l.text), l.level) << l.text;
    EXPECT_EQ(static_cast<int>(MoPubLogLevel::Info), 30);
    EXPECT_EQ(static_cast<int>(MoPubLogLevel::Debug), 20);
    EXPECT_EQ(static_cast<int>(MoPubLogLevel::None), 70);

    std::map<std::string, std::string> values{{"Fyber_AppId", "fy"},         {"AdColony_appId", "ac"},
                                              {"adColony_allZoneIds", "z1"},  {"AppLovin_id", "al"},
                                              {"ChartBoost_id", "cb"},        // no signature: left out
                                              {"IronSource_moPub_id", "is"}, {"MP_LOG_LEVEL", "Debug"}};
    // A missing key gives an empty string, which counts as not set. Testing with count first keeps
    // the lookup from adding empty entries to the table.
    auto parameter = [&](const std::string& key) { return values.count(key) ? values[key] : std::string(); };
    MoPubSdkConfiguration c = MoPubConfiguration::Build("unit", parameter);
    EXPECT_EQ(c.logLevel, MoPubLogLevel::Debug);
    std::vector<std::string> classes;
    for (auto& n : c.mediatedNetworks) classes.push_back(n.adapterConfigurationClassName);
    // The list has an order of its own, with Fyber first, and not the alphabetical order of the
    // table. ChartBoost is missing because only one of its keys is set.
    EXPECT_EQ(classes, (std::vector<std::string>{"com.mopub.mobileads.FyberAdapterConfiguration",
                                                 "com.mopub.mobileads.AdColonyAdapterConfiguration",
                                                 "com.mopub.mobileads.AppLovinAdapterConfiguration",
                                                 "com.mopub.mobileads.IronSourceAdapterConfiguration"}));
    EXPECT_EQ(c.mediatedNetworks[0].mediatedNetworkConfiguration.at("KEY_FYBER_APP_ID"), "fy");
    // Values are passed on under the names the adapter expects: "AdColony_appId" becomes "appId"
    // and "adColony_allZoneIds" becomes "allZoneIds".
    EXPECT_EQ(c.mediatedNetworks[1].mediatedNetworkConfiguration,
              (std::map<std::string, std::string>{{"appId", "ac"}, {"allZoneIds", "z1"}}));
    EXPECT_EQ(c.mediatedNetworks[3].mediatedNetworkConfiguration.at("applicationKey"), "is");
    EXPECT_TRUE(world.logs().Contains(
        "MoPubConfiguration :: AddProividerIfPossible :: com.mopub.mobileads.AppLovinAdapterConfiguration"));
    EXPECT_FALSE(world.logs().Contains("ChartboostAdapterConfiguration"));
}

// The wait before a retry is twice the number of earlier failures in a row, in seconds: 0 after
// the first, 2 after the second, 4 after the third. A load that succeeds sets the count back to
// zero.
TEST_F(MoPubFixture, FailedLoadsRetryAtOnceThenAfterTwoFourSixSeconds) {
    // Automatic caching is off, so no interstitial is requested until the last part asks for one
    // and its count starts from zero.
    Start(false, /*autoCaching=*/false);
    Ready();
    auto fail = [&] { sdk.OnRewardedVideoFailedEvent.Invoke("rw", "NO_FILL"); };
    auto requests = [&] { return sdk.Count("RequestRewardedVideo"); };
    ASSERT_EQ(requests(), 1u);

    fail();
    EXPECT_EQ(requests(), 2u) << "the first retry follows at once";
    fail();
    // Stops just short of the wait and then goes just past it: 1.9 s and 0.2 s enclose the mark at
    // 2 s. The next pair, 3.9 s and 0.2 s, does the same for 4 s.
    world.RunFor(1.9f);
    EXPECT_EQ(requests(), 2u);
    world.RunFor(0.2f);
    EXPECT_EQ(requests(), 3u) << "after 2 s";
    fail();
    world.RunFor(3.9f);
    EXPECT_EQ(requests(), 3u);
    world.RunFor(0.2f);
    EXPECT_EQ(requests(), 4u) << "after 4 s";
    EXPECT_EQ(events["VideoCachedFail"], 3);
    // Three failures in a row, and the retry for each has gone out by now: one at once, one after
    // 2 s and one after 4 s.
    EXPECT_EQ(provider->videoFailCount, 3);

    // A success resets the wait.
    sdk.OnRewardedVideoLoadedEvent.Invoke("rw");
    EXPECT_EQ(provider->videoFailCount, 0);
    EXPECT_EQ(events["VideoCached"], 1);
    fail();
    EXPECT_EQ(requests(), 5u) << "at once again";

    // A load that succeeds while a retry waits ends that retry.
    fail();
    // Asking for readiness is not a plain query: with nothing loaded it also requests a video and
    // does not sit out the 2 s of the waiting retry.
    EXPECT_FALSE(provider->IsVideoAvailable("p"));
    EXPECT_EQ(requests(), 6u) << "a readiness check loads at once";
    sdk.OnRewardedVideoLoadedEvent.Invoke("rw");
    // Longer than the 2 s wait of the retry. If the successful load had not ended it, a seventh
    // request would show here.
    world.RunFor(5.f);
    EXPECT_EQ(requests(), 6u);

    // Interstitials retry the same way.
    provider->StartCachingInterstitial();
    sdk.OnInterstitialFailedEvent.Invoke("is", "NO_FILL");
    sdk.OnInterstitialFailedEvent.Invoke("is", "NO_FILL");
    // The request from StartCachingInterstitial and the immediate retry. The retry for the second
    // failure is still waiting.
    EXPECT_EQ(sdk.Count("RequestInterstitial"), 2u);
    world.RunFor(2.1f);
    EXPECT_EQ(sdk.Count("RequestInterstitial"), 3u);
    EXPECT_EQ(events["InterstitialCachedFail"], 2);
}

// The SDK reports a failed load and a failed show with the same event, so the provider goes by
// whether an ad is on screen. This follows one ad from request to end, then a failed show and a
// stray dismissal.
TEST_F(MoPubFixture, InterstitialShowsOnceAtATimeAndReportsItsEnd) {
    Start(false, false);
    Ready();
    provider->ShowAdWithLocation("level_end");
    EXPECT_EQ(sdk.Count("RequestInterstitial"), 1u) << "nothing loaded: a load, no event";
    EXPECT_TRUE(placements.empty());
    sdk.OnInterstitialLoadedEvent.Invoke("is");
    // The script does not link the flag to the loaded event, so both are set, as a real load would
    // do.
    sdk.interstitialReady = true;

    provider->ShowAdWithLocation("level_end");
    // The refused call must not leave its placement behind either: the display event below still
    // names "level_end".
    provider->ShowAdWithLocation("other");  // one is on screen: nothing
    EXPECT_EQ(sdk.Count("ShowInterstitial"), 1u);
    EXPECT_TRUE(provider->IsAdShowed());
    sdk.OnInterstitialShownEvent.Invoke("is");
    EXPECT_EQ(placements, (std::vector<std::string>{"InterstitialDisplay:level_end"}));
    sdk.OnInterstitialClickedEvent.Invoke("is");
    sdk.OnInterstitialDismissedEvent.Invoke("is");
    EXPECT_EQ(events["EndOfAd"], 1);
    EXPECT_EQ(events["InterstitialClicked"], 1);
    // The dismissal starts the next load: one request came from the first attempt to show, the
    // second comes from here.
    EXPECT_EQ(sdk.Count("RequestInterstitial"), 2u) << "the next one is loaded";

    provider->ShowAdWithLocation("again");
    // An ad is on screen, so this failure ends the show with AdFail. It is not counted as a failed
    // load, as the single InterstitialCachedFail below confirms.
    sdk.OnInterstitialFailedEvent.Invoke("is", "VIDEO_PLAYBACK_ERROR");
    EXPECT_EQ(events["AdFail"], 1);
    EXPECT_FALSE(provider->IsAdShowed());

    // A dismissal with nothing shown is a failed load.
    sdk.OnInterstitialDismissedEvent.Invoke("is");
    EXPECT_EQ(events["InterstitialCachedFail"], 1);
    EXPECT_EQ(events["EndOfAd"], 1);
}

// The SDK may report the reward before or after the close, so the provider waits 1 s after the
// close before it decides between success and cancel. A late reward within that second still
// counts.
TEST_F(MoPubFixture, RewardedOutcomesComeOneSecondAfterTheClose) {
    Start(false, false);
    Ready();
    struct Case {
        const char* name;
        std::function<void()> play;  // what the SDK reports after the show request
        const char* outcome;
        // Running totals from the store, which is kept between the cases. Only the first case is
        // cancelled, so canceled stays at 1 while showed grows from 1 to 3.
        int canceled, showed;
    } cases[] = {
        {"closed before any reward", [&] { sdk.OnRewardedVideoClosedEvent.Invoke("rw"); }, "VideoCanceled", 1, 1},
        {"reward after the close",
         [&] {
             sdk.OnRewardedVideoClosedEvent.Invoke("rw");
             world.RunFor(0.5f);
             sdk.OnRewardedVideoReceivedRewardEvent.Invoke("rw", "Coins", 1.f);
         },
         "VideoSuccess", 1, 2},
        {"reward before the close",
         [&] {
             sdk.OnRewardedVideoReceivedRewardEvent.Invoke("rw", "Coins", 1.f);
             sdk.OnRewardedVideoClosedEvent.Invoke("rw");
         },
         "VideoSuccess", 1, 3},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the event counts only. The saved counters go on, and the placements are kept for
        // the check after the loop.
        events.clear();
        sdk.rewardedLoaded = true;
        sdk.OnRewardedVideoLoadedEvent.Invoke("rw");
        // Taken after the load and before the show, so the one extra request found later is the
        // load of the next video.
        const size_t requestsBefore = sdk.Count("RequestRewardedVideo");
        provider->ShowVideo("unlock");
        EXPECT_TRUE(provider->IsVideoShowed());
        EXPECT_EQ(events["VideoRequest"], 1);
        // The video has been used up. The flag has to drop before the close, or the provider would
        // still see a loaded video and have no need to request one.
        sdk.rewardedLoaded = false;
        sdk.OnRewardedVideoShownEvent.Invoke("rw");
        c.play();
        // The close ends the showing state at once; only the outcome waits.
        EXPECT_FALSE(provider->IsVideoShowed());
        // In the case with the late reward 0.5 s have already passed, so this makes 0.8 s, still
        // under the limit of 1 s.
        world.RunFor(0.3f);
        EXPECT_EQ(events["VideoSuccess"] + events["VideoCanceled"], 0) << "not before 1 s";
        EXPECT_EQ(sdk.Count("RequestRewardedVideo"), requestsBefore + 1) << "the next video, at the end of the frame";
        world.RunFor(1.f);
        EXPECT_EQ(events[c.outcome], 1);
        // Success and cancel together give exactly one, so a late reward does not add a success to
        // a cancel already raised.
        EXPECT_EQ(events["VideoSuccess"] + events["VideoCanceled"], 1);
        EXPECT_EQ(Saved(MoPubProvider::kCanceledVideoKey), c.canceled);
        EXPECT_EQ(Saved(MoPubProvider::kShowedVideoKey), c.showed);
    }
    EXPECT_EQ(std::count(placements.begin(), placements.end(), "VideoDisplay:unlock"), 3);

    // Failing to play gives the start back; without a video the request fails. Both at the end
    // of the frame, naming the placement.
    placements.clear();
    sdk.rewardedLoaded = true;
    // The show adds one to the saved total of 3, and the failure to play takes it off again, so
    // only videos that did play are counted.
    provider->ShowVideo("broken");
    sdk.OnRewardedVideoFailedToPlayEvent.Invoke("rw", "VIDEO_PLAYBACK_ERROR");
    EXPECT_TRUE(placements.empty());
    world.Step();
    EXPECT_EQ(Saved(MoPubProvider::kShowedVideoKey), 3);
    sdk.rewardedLoaded = false;
    provider->ShowVideo("none");
    // Still the one entry for "broken": the failure for "none" is raised at the end of the frame,
    // not inside ShowVideo.
    EXPECT_EQ(placements.size(), 1u);
    world.Step();
    EXPECT_EQ(placements, (std::vector<std::string>{"VideoFail:broken", "VideoFail:none"}));
    EXPECT_EQ(Saved(MoPubProvider::kShowedVideoKey), 3);
}

// Hiding cannot stop a request already under way, so the wish is remembered and carried out when
// the banner arrives. The rest shows the same banner again and then lets a refresh fail.
TEST_F(MoPubFixture, BannerHiddenDuringItsRequestHidesAsSoonAsItLoads) {
    Start(false, false);
    Ready();
    provider->ShowBanner();
    provider->ShowBanner();  // a request is in flight: nothing
    // The recorded call carries the ad unit and the size, so a wrong unit or size would also make
    // this count 0.
    EXPECT_EQ(sdk.Count("RequestBanner:bn:320x50"), 1u);
    provider->HideBanner();
    sdk.OnAdLoadedEvent.Invoke("bn", 50.f);
    // The load raises the show event although the banner is no longer wanted; hiding follows in
    // the same call, but its own event only at the end of the frame.
    EXPECT_EQ(events["BannerShow"], 1);
    EXPECT_EQ(sdk.Count("ShowBanner:false"), 1u) << "hidden at once";
    EXPECT_EQ(events["BannerHide"], 0);
    world.Step();
    EXPECT_EQ(events["BannerHide"], 1) << "at the end of the frame";

    events.clear();
    provider->ShowBanner();
    EXPECT_EQ(events["BannerShow"], 1);
    // The hidden banner is still loaded and is simply made visible. No new request is made, as the
    // total of 2 after the failed refresh shows.
    EXPECT_EQ(sdk.Count("ShowBanner:true"), 1u);
    sdk.OnAdClickedEvent.Invoke("bn");
    // A banner has no placement, so the click reports the name of the mediation in its place.
    EXPECT_EQ(placements.back(), "BannerClick:MoPub");

    // A refresh that fails while a banner is wanted: destroyed, and asked for again.
    sdk.OnAdFailedEvent.Invoke("bn", "NO_FILL");
    EXPECT_EQ(sdk.Count("DestroyBanner"), 1u);
    EXPECT_EQ(events["BannerNotShown"], 1);
    // The first retry has no wait in seconds but is put off to the end of the frame, so one step
    // is enough to bring the request.
    world.Step();
    EXPECT_EQ(sdk.Count("RequestBanner:bn:320x50"), 2u);
    sdk.OnAdLoadedEvent.Invoke("bn", 50.f);
    // The counts were cleared above: one event comes from ShowBanner and two from this load.
    EXPECT_EQ(events["BannerShow"], 3) << "loaded while wanted: raised twice";
}

// One SDK impression goes two ways: allData becomes a record in the tracker's queue, and the
// separate fields become the parameters of an analytics event. The second impression lacks a
// revenue, which the two sides treat differently.
TEST_F(MoPubFixture, ImpressionsGoToTheTrackerAndToAnalytics) {
    Start(false, false);
    Ready();
    MoPubImpressionData d;
    d.allData = {{"id", "imp-1"}, {"network_name", "sandbox"}};
    d.networkName = "sandbox";
    d.adUnitFormat = "Rewarded Video";
    d.adUnitName = "Unlock";
    d.currency = "USD";
    d.publisherRevenue = 0.05;
    sdk.OnImpressionTrackedEvent.Invoke("rw", d);
    // Empties the optional value and leaves the other fields alone, so the two impressions differ
    // in nothing but the revenue.
    d.publisherRevenue.reset();
    sdk.OnImpressionTrackedEvent.Invoke("rw", d);

    auto queue = provider->impressionTracker->impressionList.all();
    // No frame has run since the impressions came in, so both records are still in the queue.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0]["ad_mediation"], "MoPub");
    EXPECT_EQ(queue[0]["id"], "imp-1");
    // A missing revenue adds nothing to the sum, so it stays at the 0.05 of the first impression.
    EXPECT_DOUBLE_EQ(provider->impressionTracker->lifetimeRevenue, 0.05);

    auto sent = env.analytics().Events("ad_impression");
    ASSERT_EQ(sent.size(), 2u);
    std::vector<std::string> keys;
    for (auto& [k, v] : sent[0]->params.entries()) keys.push_back(k);
    // The vectors are compared element by element, so the order of the parameters is fixed here as
    // well as their names.
    EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_format", "ad_unit_name", "currency", "value"}));
    EXPECT_EQ(ParameterText(*sent[0]->params.Find("ad_platform")), "MoPub");
    EXPECT_EQ(ParameterText(*sent[0]->params.Find("ad_format")), "Rewarded Video");
    EXPECT_EQ(ParameterText(*sent[0]->params.Find("value")), "0.05");
    // Analytics gets "0" for a missing revenue; the parameter is not left out.
    EXPECT_EQ(ParameterText(*sent[1]->params.Find("value")), "0");
}

}  // namespace
