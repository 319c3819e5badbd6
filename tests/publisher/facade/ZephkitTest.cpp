// The facade: its start sequence, the provider check's steps, the show operations' guards, the
// parameter lookups and the analytics bridge.
#include <gmock/gmock.h>

#include "publisher/attribution/AppsFlyerProvider.h"
#include "publisher/bridge/NativeClassNames.h"
#include "publisher/common/LocalConfiguration.h"
#include "publisher/mechanisms/BannerMechanism.h"
#include "publisher/mechanisms/InterstitialMechanism.h"
#include "publisher/mechanisms/RewardedMechanism.h"
#include "publisher/providers/HuaweiAdsProvider.h"
#include "publisher/providers/IronSourceProvider.h"
#include "publisher/providers/MoPubProvider.h"
#include "publisher/remoteconfig/FirebaseManager.h"
#include "publisher/remoteconfig/FirebaseRemoteConfig.h"
#include "publisher/standins/SandboxFacebookSdk.h"
#include "publisher/standins/StandIns.h"
#include "tests/support/publisher/SdkFixture.h"

namespace sdktest {
namespace {

using Ostrivel::ConsentStatus;
using Ostrivel::ConsentType;
using ::testing::ElementsAre;

// Lists the children in sibling order, which here is also the order in which they were made.
std::vector<std::string> ChildNames(engine::GameObject* o) {
    std::vector<std::string> names;
    for (int i = 0; i < o->transform()->childCount(); ++i) names.push_back(o->transform()->GetChild(i)->gameObject()->name());
    return names;
}

class ZephkitTest : public SdkFixture {};

TEST_F(ZephkitTest, StartBuildsTheFacadeAndItsChildrenInOrder) {
    Zephkit::StartZephkit();
    engine::GameObject* object = world.scene().Find("Zephkit");
    ASSERT_NE(object, nullptr);
    // The facade's object has to outlive scene changes, and its children with it.
    EXPECT_TRUE(object->dontDestroyOnLoad());
    EXPECT_EQ(Zephkit::instance(), object->GetComponent<Zephkit>());
    // Consent is granted by default, so the first provider check already made attribution,
    // the banner mechanism and the remote configuration.
    EXPECT_THAT(ChildNames(object), ElementsAre("InterstitialMechanism", "RewardedMechanism", "FirebaseManager",
                                                "AppsFlyerProvider", "BannerMechanism", "FirebaseRemoteConfig"));
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::InitializationComplete(); }, 15.f));
    // The ads provider is made last, after the start's waits are over, so it is not yet among the
    // children checked above.
    EXPECT_EQ(ChildNames(object).back(), "IronSourceProvider");
    EXPECT_EQ(sdk.Count("Init:test-app-key-0001"), 1u);

    // A second start, or Instance(), makes nothing new.
    Zephkit::StartZephkit();
    EXPECT_EQ(Zephkit::Instance(), object->GetComponent<Zephkit>());
    EXPECT_EQ(world.scene().FindObjectsOfType<Zephkit>().size(), 1u);
}

TEST_F(ZephkitTest, InstanceStartsTheFacadeWhenNoneExists) {
    // The lower-case accessor only reads and may return null; the upper-case one starts the facade
    // when there is none.
    EXPECT_EQ(Zephkit::instance(), nullptr);
    Zephkit* z = Zephkit::Instance();
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(world.scene().Find("Zephkit")->GetComponent<Zephkit>(), z);
}

TEST_F(ZephkitTest, FirstSessionIsReadOnceAndNoAdsIsPersistent) {
    // Written before the start, because the facade picks up the saved choice when it starts.
    world.store().SetInt(Zephkit::kNoAdsKey, 1);
    Zephkit::StartZephkit();
    EXPECT_TRUE(Facade().isFirstSession);
    EXPECT_TRUE(Facade().noAds);
    // The start already stores 0 for the next session, while isFirstSession stays true for the
    // rest of this one. The default of 1 tells a written 0 from a key that was never written.
    EXPECT_EQ(world.store().GetInt(Zephkit::kFirstSessionKey, 1), 0);
}

TEST_F(ZephkitTest, DisableAdsWritesOnlyWhenPermanent) {
    Zephkit::StartZephkit();
    // Switches ads off in memory only, so the choice is gone with the next start of the app.
    Facade().DisableAds(false);
    EXPECT_TRUE(Facade().noAds);
    EXPECT_FALSE(world.store().HasKey(Zephkit::kNoAdsKey));
    Facade().DisableAds(true);
    EXPECT_EQ(world.store().GetInt(Zephkit::kNoAdsKey), 1);
}

TEST_F(ZephkitTest, UnusableConfigurationLeavesItEmptyWithAnErrorLine) {
    const std::string path = world.dataDirectory() + "/broken.plist";
    std::ofstream(path) << "this is not a property list";
    env.localConfigurationPath = path;
    Zephkit::StartZephkit();
    // A file that cannot be parsed leaves a null configuration; lookups then answer with empty
    // text, and the facade still starts.
    EXPECT_TRUE(Facade().configuration.is_null());
    EXPECT_TRUE(world.logs().Contains("broken.plist", engine::LogLevel::Error));
    EXPECT_EQ(Zephkit::GetLocalParameter("IronSource_id"), "");

    // An array is a property list but not a dictionary.
    EXPECT_TRUE(LocalConfiguration::Parse(
                    "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>", "list")
                    .is_null());
    EXPECT_TRUE(world.logs().Contains("list: not a dictionary", engine::LogLevel::Error));
}

// Bad bytes in the publisher configuration: a NUL (which aborted in libplist) refuses its entry
// by name, and bytes that are not UTF-8 inside an array or dictionary (which made the text form
// throw) come out replaced. The rest of the configuration works.
TEST_F(ZephkitTest, ConfigurationValuesWithANulOrBytesThatAreNotUtf8NeitherCrashNorThrow) {
    using std::string_literals::operator""s;
    const std::string path = world.dataDirectory() + "/bad-bytes.plist";
    // The s suffix applies to the whole joined literal and makes it a std::string, which keeps the
    // text after the embedded NUL; a plain character pointer would end there. Binary mode writes
    // the bytes unchanged.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>IronSource_id</key><string>key\0tail</string>"s
           "<key>appId</key><string>com.test.ok</string>"
           "<key>list</key><array><string>a\xff</string><integer>2</integer></array>"
           "<key>map</key><dict><key>k</key><string>\xfe</string></dict>"
           "<key>plain</key><string>b\xfd</string>"
           "</dict></plist>\n";
    env.localConfigurationPath = path;
    Zephkit::StartZephkit();
    // Runs some frames so that the start-up steps also work with these values, not just the
    // parser.
    world.RunFrames(3);

    EXPECT_EQ(Zephkit::GetLocalParameter("IronSource_id"), "") << "refused, not cut short to \"key\"";
    EXPECT_TRUE(world.logs().Contains(path + ": \"IronSource_id\": the text \"key\\u0000tail\" holds a NUL byte",
                                      engine::LogLevel::Error));
    EXPECT_EQ(Zephkit::GetLocalParameter("appId"), "com.test.ok");
    // Lists and dictionaries are handed out as compact JSON text, which must be valid UTF-8. The
    // bytes EF BF BD are the replacement character U+FFFD, standing where the bad byte was.
    EXPECT_EQ(Zephkit::GetLocalParameter("list"), "[\"a\xef\xbf\xbd\",2]");
    EXPECT_EQ(Zephkit::GetLocalParameter("map"), "{\"k\":\"\xef\xbf\xbd\"}");
    EXPECT_EQ(Zephkit::GetLocalParameter("plain"), "b\xfd") << "a text is handed on as it is";
    // Calls the conversion directly with a bare bad byte, and checks that booleans and fractions
    // keep their JSON form.
    EXPECT_EQ(LocalConfiguration::TextOf(nlohmann::json::array({"\xff", true, 1.5})), "[\"\xef\xbf\xbd\",true,1.5]");
}

TEST_F(ZephkitTest, ParametersAreRemoteFirstThenLocal) {
    Configure({{"IronSource_id", "k"}, {"ads_mediation", "IS"}, {"appId", "com.example"}});
    Zephkit::StartZephkit();
    EXPECT_EQ(Zephkit::GetLocalParameter("appId"), "com.example");
    EXPECT_EQ(Zephkit::GetLocalParameter("missing"), "");
    EXPECT_EQ(Zephkit::GetParameter("ads_mediation"), "IS");
    // Overrides one key with a value and the other with empty text, to tell a remote answer from a
    // remote blank.
    Remote(R"({"ads_mediation": "XX", "appId": ""})");
    EXPECT_EQ(Zephkit::GetParameter("ads_mediation"), "XX");
    EXPECT_EQ(Zephkit::GetRemoteParameter("ads_mediation"), "XX");
    EXPECT_EQ(Zephkit::GetParameter("appId"), "com.example");  // "" remotely falls back
}

TEST_F(ZephkitTest, NothingStartsWhileTheAnalyticsConsentIsUnknown) {
    SetConsent(ConsentType::Analytics, ConsentStatus::Unknown);
    Zephkit::StartZephkit();
    // Longer than an ordinary start needs, so the steps are being held back and are not merely
    // slow.
    world.RunFor(12.f);
    engine::GameObject* object = world.scene().Find("Zephkit");
    // Attribution and the remote configuration are missing from the list: they wait for the
    // consent decision, while the mechanisms and the Firebase manager do not.
    EXPECT_THAT(ChildNames(object), ElementsAre("InterstitialMechanism", "RewardedMechanism", "FirebaseManager",
                                                "BannerMechanism"));
    EXPECT_FALSE(Facade().fConsent);
    EXPECT_FALSE(Facade().adsInitialized);
    EXPECT_FALSE(Zephkit::InitializationComplete());

    // The decision runs the check again; each step acts once however often it runs.
    SetConsent(ConsentType::Analytics, ConsentStatus::Denied);
    // True after a refusal too: the flag says that a decision exists, not that it was a yes. The
    // answer itself goes to attribution as hasGdprConsent.
    EXPECT_TRUE(Facade().fConsent);
    ASSERT_NE(Facade().appsFlyer.Get(), nullptr);
    EXPECT_FALSE(Facade().appsFlyer->hasGdprConsent);
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::InitializationComplete(); }, 15.f));
    // These two changes run the check again after everything has started. The counts below must
    // stay at 1, or providers would be made twice and the SDK initialized twice.
    SetConsent(ConsentType::Analytics, ConsentStatus::Granted);
    SetConsent(ConsentType::PrivacyPolicy, ConsentStatus::Denied);
    world.RunFrames(3);
    EXPECT_EQ(world.scene().FindObjectsOfType<AppsFlyerProvider>().size(), 1u);
    EXPECT_EQ(world.scene().FindObjectsOfType<FirebaseRemoteConfig>().size(), 1u);
    EXPECT_EQ(world.scene().FindObjectsOfType<IronSourceProvider>().size(), 1u);
    EXPECT_EQ(world.scene().FindObjectsOfType<BannerMechanism>().size(), 1u);
    EXPECT_EQ(sdk.Count("Init:test-app-key-0001"), 1u);
    // The analytics class heard the refusal once.
    auto analytics = std::dynamic_pointer_cast<ScriptedNativeObject>(env.bridge().FindClass(kAnalyticsClass));
    EXPECT_EQ(analytics->CallCount("setConsent"), 1u);
    EXPECT_EQ(env.core().crashReporterDataCollection(), false);
}

TEST_F(ZephkitTest, ProviderConsentFollowsThePrivacyPolicyStatus) {
    SetConsent(ConsentType::PrivacyPolicy, ConsentStatus::Denied);
    StartAndWaitForAds();
    // One status drives two settings: the SDK's consent flag and the "do_not_sell" entry, which
    // carries the opposite meaning and is passed as text.
    EXPECT_FALSE(sdk.consent);
    EXPECT_EQ(sdk.metaData["do_not_sell"], "true");
}

TEST_F(ZephkitTest, BannerMechanismIsMadeAgainWhenItsObjectIsGone) {
    StartAndWaitForAds();
    // Destroying immediately clears the static instance before the next line, without waiting for
    // the end of a frame.
    world.scene().DestroyImmediate(world.scene().Find("BannerMechanism"));
    EXPECT_EQ(BannerMechanism::instance(), nullptr);
    Facade().CheckAndInitProviders();
    ASSERT_NE(BannerMechanism::instance(), nullptr);
    // The new mechanism must receive the provider that already exists, because the ads are not
    // initialized a second time.
    EXPECT_EQ(BannerMechanism::instance()->AdsProvider(), Facade().adsProvider.Get());
}

TEST_F(ZephkitTest, FacebookStartsOnceAndItsSettingsFollowConsent) {
    Configure({{"IronSource_id", "k"}, {"Facebook_appId", "1234"}});
    // Leaves the tracking choice open, so the first pass can show that an undecided status writes
    // nothing.
    SetConsent(ConsentType::AdvertisingIdentifier, ConsentStatus::Unknown);
    Zephkit::StartZephkit();
    SandboxFacebookSdk* fb = StandIns::Facebook(env);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->initCalls, 1);
    EXPECT_FALSE(fb->IsInitialized());
    int completions = 0;
    // Subscribes between the init call and its completion; the completion comes on the next frame,
    // so the event is not missed.
    Zephkit::FbInitComplete() += engine::Delegate<void()>::Keyed(this, [&] { ++completions; });
    world.Step();  // the SDK completes; the facade runs the check again
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(Facade().isFbCcpaSet);
    // An empty list that was set differs from one never set: the first check requires that the
    // facade passed the options, the second that they are empty.
    ASSERT_TRUE(fb->dataProcessingOptions.has_value());
    EXPECT_TRUE(fb->dataProcessingOptions->empty());
    EXPECT_FALSE(fb->advertiserTracking.has_value());  // Unknown leaves it unchanged

    // Tracking follows the decision in the call itself, and a later decision overwrites an earlier
    // one without initializing the SDK again.
    SetConsent(ConsentType::AdvertisingIdentifier, ConsentStatus::Denied);
    EXPECT_EQ(fb->advertiserTracking, false);
    SetConsent(ConsentType::AdvertisingIdentifier, ConsentStatus::Granted);
    EXPECT_EQ(fb->advertiserTracking, true);
    EXPECT_EQ(fb->initCalls, 1);
}

TEST_F(ZephkitTest, NoTabletIsSentOncePerInstallation) {
    Zephkit::StartZephkit();
    // Together with the start and the consent change below, this makes three runs of the check for
    // a single event.
    Facade().CheckAndInitProviders();
    SetConsent(ConsentType::Profiling, ConsentStatus::Denied);
    EXPECT_EQ(Events("no_tablet"), 1u);
    // The stored mark is what limits the event to one per installation, since it outlives the
    // session.
    EXPECT_EQ(world.store().GetInt("event_no_tablet_tracked"), 1);
}

TEST_F(ZephkitTest, TabletsSendNoNoTablet) {
    // Set before the start, because the first check already decides whether the event is sent.
    env.device().SetTablet(true);
    Zephkit::StartZephkit();
    EXPECT_EQ(Events("no_tablet"), 0u);
}

TEST_F(ZephkitTest, AdsWaitForTheRemoteFetchWhenConfigured) {
    // The remote configuration starts 5 s late, so the ads have to wait that long at least.
    Configure({{"IronSource_id", "k"}, {"initialize_after_remote_config", "TRUE"}, {"delay_for_remote_config", "5"}});
    Zephkit::StartZephkit();
    // At 2 s of the 5 s delay neither the ads nor the remote configuration object may exist.
    world.RunFor(2.f);
    EXPECT_FALSE(Facade().adsInitialized);
    EXPECT_EQ(world.scene().Find("FirebaseRemoteConfig"), nullptr);
    ASSERT_TRUE(world.RunUntil([&] { return world.scene().Find("FirebaseRemoteConfig") != nullptr; }, 5.f));
    // Only possible now that the object is there; the fetched values are what lets the ads go
    // ahead.
    Remote(R"({"x": "1"})");
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::InitializationComplete(); }, 15.f));
}

TEST_F(ZephkitTest, DeepLinkWaitHoldsTheFirstSessionOnly) {
    // The key is spelled "deepling_wait_time" and has to be written exactly so in a configuration
    // to take effect.
    Configure({{"IronSource_id", "k"}, {"wait_for_deeplink", "TRUE"}, {"deepling_wait_time", "3.5"}});
    Zephkit::StartZephkit();
    // Stops half a second short of the configured 3.5 s, so the initialization must still be held.
    world.RunFor(3.f);
    EXPECT_FALSE(Zephkit::InitializationComplete());
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::InitializationComplete(); }, 15.f));
}

TEST_F(ZephkitTest, DeepLinkWaitDefaultsToSixSecondsWhenTheTimeDoesNotParse) {
    Configure({{"IronSource_id", "k"}, {"wait_for_deeplink", "TRUE"}, {"deepling_wait_time", "soon"}});
    Zephkit::StartZephkit();
    // Just below the default of 6 s. Had the bad text been read as 0, the initialization would
    // have been complete long before.
    world.RunFor(5.5f);
    EXPECT_FALSE(Zephkit::InitializationComplete());
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::InitializationComplete(); }, 15.f));
}

TEST_F(ZephkitTest, LaterSessionsDoNotWaitForDeepLinks) {
    // A stored 0 marks the first session as already past.
    world.store().SetInt(Zephkit::kFirstSessionKey, 0);
    // The wait of 30 s is twice the 15 s allowed below, so finishing in time proves that it was
    // skipped.
    Configure({{"IronSource_id", "k"}, {"wait_for_deeplink", "TRUE"}, {"deepling_wait_time", "30"}});
    Zephkit::StartZephkit();
    ASSERT_TRUE(world.RunUntil([] { return Zephkit::InitializationComplete(); }, 15.f));
}

// An empty mediation or package means that the value is not set at all, not that an empty text is
// configured.
struct MediationCase {
    std::string mediation;
    std::string package;
    std::string providerObject;
    std::string reportedMediation;
};

class ZephkitMediationTest : public SdkFixture, public ::testing::WithParamInterface<MediationCase> {};

TEST_P(ZephkitMediationTest, ChoosesTheProviderAndReportsTheMediation) {
    const MediationCase& c = GetParam();
    std::map<std::string, std::string> config{{"IronSource_id", "k"}};
    // The key is left out for an empty value, which tests the default for a missing setting.
    if (!c.mediation.empty()) config["ads_mediation"] = c.mediation;
    Configure(config);
    if (!c.package.empty()) env.device().SetPackageIdentifier(c.package);
    StartAndWaitForAds();
    ASSERT_NE(Facade().adsProvider.component(), nullptr);
    EXPECT_EQ(Facade().adsProvider.component()->gameObject()->name(), c.providerObject);
    // The report carries the configured text, not the chosen provider: "mp" ends in IronSource and
    // is still reported as "mp". A missing setting is reported as "IS".
    EXPECT_EQ(Facade().appsFlyer->additionalData().at("mediation"), c.reportedMediation);
    // Every mechanism got the provider.
    EXPECT_EQ(Facade().interstitialMechanism->AdsProvider(), Facade().adsProvider.Get());
    EXPECT_EQ(Facade().rewardedMechanism->AdsProvider(), Facade().adsProvider.Get());
    EXPECT_EQ(BannerMechanism::instance()->AdsProvider(), Facade().adsProvider.Get());
}

// In the last case the package identifier outweighs the setting: with "MP" configured, the Huawei
// provider is made, and "MP" is still reported.
INSTANTIATE_TEST_SUITE_P(Providers, ZephkitMediationTest,
                         ::testing::Values(MediationCase{"", "", "IronSourceProvider", "IS"},
                                           MediationCase{"IS", "", "IronSourceProvider", "IS"},
                                           MediationCase{"MP", "", "MoPubProvider", "MP"},
                                           MediationCase{"mp", "", "IronSourceProvider", "mp"},
                                           MediationCase{"MP", "com.vexolin.stampede.huawei", "HuaweiAdsProvider", "MP"}));

TEST_F(ZephkitTest, NoAdsBlocksBannersAndInterstitialsButNotRewardedVideos) {
    StartAndWaitForAds();
    // Both ads are ready, so a call that fails to appear below was blocked by the facade and not
    // by an empty network.
    sdk.interstitialReady = true;
    sdk.rewardedAvailable = true;
    Facade().DisableAds(false);
    // Drops the calls made while starting, so the list can be compared as a whole.
    sdk.calls.clear();
    Zephkit::ShowBanner();
    Zephkit::ShowInterstitial("default");
    Zephkit::ShowRewarded("default");
    world.Step();
    EXPECT_THAT(sdk.calls, ElementsAre("ShowRewardedVideo:default"));
    // The request is not remembered either, so no banner can turn up later in place of the blocked
    // one.
    EXPECT_FALSE(BannerMechanism::instance()->bannerShouldBeShowed);
}

TEST_F(ZephkitTest, AReadyFullscreenAdTakesTheBannerDown) {
    StartAndWaitForAds();
    Zephkit::ShowBanner();
    EXPECT_TRUE(BannerMechanism::instance()->bannerOnScreen);
    // Readiness comes before the show, since it is a ready ad that takes the banner down.
    sdk.interstitialReady = true;
    Zephkit::ShowInterstitial("default");
    EXPECT_TRUE(BannerMechanism::instance()->interstitialOnScreen);
    // The banner is already gone before the SDK reports the ad as opened, so the two do not
    // overlap.
    EXPECT_FALSE(BannerMechanism::instance()->bannerOnScreen);
    EXPECT_EQ(sdk.Count("ShowInterstitial:default"), 1u);

    // The close brings the wanted banner back.
    sdk.onInterstitialAdOpened.Invoke();
    sdk.onInterstitialAdClosed.Invoke();
    EXPECT_FALSE(BannerMechanism::instance()->interstitialOnScreen);
    EXPECT_TRUE(BannerMechanism::instance()->bannerOnScreen);
}

TEST_F(ZephkitTest, AfterDestructionEveryOperationDoesNothing) {
    StartAndWaitForAds();
    world.scene().DestroyImmediate(world.scene().Find("Zephkit"));
    EXPECT_TRUE(Zephkit::wasDestroyed());
    // Once the facade is destroyed, the accessor answers null instead of starting a new one, so
    // late callers cannot bring it back during shutdown.
    EXPECT_EQ(Zephkit::Instance(), nullptr);
    // Makes the SDK claim that both ads are ready, so the false answers below can come only from
    // the facade.
    sdk.interstitialReady = sdk.rewardedAvailable = true;
    sdk.calls.clear();
    Zephkit::ShowBanner();
    Zephkit::ShowInterstitial("default");
    Zephkit::ShowRewarded("default");
    EXPECT_FALSE(Zephkit::IsInterstitialReady("default"));
    EXPECT_FALSE(Zephkit::IsRewardedReady("default"));
    EXPECT_EQ(Zephkit::GetLocalParameter("IronSource_id"), "");
    // An explicit start is refused as well, so the destroyed state is final for this run.
    Zephkit::StartZephkit();
    EXPECT_EQ(world.scene().Find("Zephkit"), nullptr);
    // Gives delayed work a chance to run; the SDK must still not be called.
    world.RunFrames(3);
    EXPECT_TRUE(sdk.calls.empty());
}

TEST_F(ZephkitTest, EventsReachTheAnalyticsClassBeforeTheStartAndNotOnHmsOnlyDevices) {
    // Sent with no facade in existence: events go straight to the analytics class and do not
    // depend on the start.
    Zephkit::SendEvent("early");
    // Parameters keep the order in which they were given and may mix texts with numbers; the 7 is
    // stored as a number and read back as "7".
    Zephkit::SendEvent("level_end", {{"result", "LV3 (Dino)"}, {"attempt", "2"}, {"distance", 7}});
    ASSERT_EQ(Events("level_end"), 1u);
    const AnalyticsRecord* r = env.analytics().Events("level_end")[0];
    ASSERT_EQ(r->params.entries().size(), 3u);
    EXPECT_EQ(r->params.entries()[0].first, "result");
    EXPECT_EQ(ParameterText(r->params.entries()[2].second), "7");
    EXPECT_EQ(Events("early"), 1u);

    // Forces the HMS-only state through the configuration, which the facade reads when it starts;
    // events sent after that are dropped.
    Configure({{"IronSource_id", "k"}, {"FORCE_HMS", "True"}});
    Zephkit::StartZephkit();
    EXPECT_TRUE(Zephkit::IsHmsOnly());
    Zephkit::SendEvent("after");
    EXPECT_EQ(Events("after"), 0u);
}

TEST_F(ZephkitTest, TheNativeUtilityDecidesHmsOnlyOnce) {
    env.device().SetHmsOnly(true);
    Zephkit::StartZephkit();
    EXPECT_TRUE(Zephkit::IsHmsOnly());
    // The device now answers differently, but the result from the start is used, so routing cannot
    // change in the middle of a session.
    env.device().SetHmsOnly(false);
    EXPECT_TRUE(Zephkit::IsHmsOnly());  // kept for the life of the app
}

TEST_F(ZephkitTest, ComingBackFromThePauseIsRaisedOnce) {
    Zephkit::StartZephkit();
    world.Step();
    int back = 0;
    Zephkit::BackFromBackgroundEvent() += engine::Delegate<void()>::Keyed(this, [&] { ++back; });
    world.platform().Push({engine::InputEvent::Kind::Pause});
    // Two frames bring the pause to the facade. The event must not be raised yet, as it belongs to
    // the return.
    world.RunFrames(2);
    EXPECT_TRUE(Facade().isPaused);
    EXPECT_EQ(back, 0);
    world.platform().Push({engine::InputEvent::Kind::Resume});
    // The second frame after the return would show a repeat if the event were raised on every
    // running frame.
    world.RunFrames(2);
    EXPECT_EQ(back, 1);
}

TEST_F(ZephkitTest, TheAppInstanceIdIsAnsweredByMessageAndKept) {
    Zephkit::StartZephkit();
    // The id arrives as a message after the start, so a frame has to pass before it can be read.
    world.Step();
    const std::string id = world.store().GetString("desktop_analytics_instance_id");
    EXPECT_EQ(id.size(), 32u);
    // The accessor returns an optional; an id that never arrived becomes empty text and fails the
    // comparison with the stored one.
    EXPECT_EQ(FirebaseManager::AppInstanceId().value_or(""), id);
}

}  // namespace
}  // namespace sdktest
