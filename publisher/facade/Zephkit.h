// Zephkit: the one door from the game into the publisher layer.
//
//   Zephkit::StartZephkit();                    // once, at the game's start
//   Zephkit::ShowBanner();
//   Zephkit::ShowInterstitial("default");
//   Zephkit::ShowRewarded("default");           // the reward reaches the game through
//                                               // IRewardedVideoReceiver::OnVideoSuccess
//   Zephkit::SendEvent("level_start", {{"level_id", "3"}});
//   std::string appId = Zephkit::GetLocalParameter("appId");
//
// StartZephkit makes the scene object "Zephkit" (kept across scene loads) with this component
// and its children: the interstitial and rewarded mechanisms, "FirebaseManager", later the
// banner mechanism, "AppsFlyerProvider", "FirebaseRemoteConfig" and the ads provider. The rest
// of the start follows its own schedule (the provider check): attribution and the remote
// configuration once the analytics consent is decided, the ads after attribution has answered
// (and after the first remote fetch when the configuration asks for it). Every step acts once.
//
// The class-wide events (VideoSuccessEvent() ...) relay the mechanisms' outcomes; after the
// facade's object is destroyed every operation does nothing and answers its empty value.
// Outside components are reached through SdkEnvironment.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "publisher/common/AdsProviderRef.h"
#include "publisher/bridge/NativeValue.h"
#include "publisher/common/FacadeState.h"

namespace Vexolin::HyperCasual {

class AnalyticsTracker;
class AppsFlyerProvider;
class InterstitialMechanism;
class RewardedMechanism;

class Zephkit : public engine::Component {
    ENGINE_COMPONENT(Zephkit)
public:
    static constexpr const char* kObjectName = "Zephkit";
    static constexpr const char* kFirstSessionKey = "Zephkit_FIRST_SESSION";
    static constexpr const char* kNoAdsKey = "Zephkit_NO_ADS";

    // ---- Class-wide operations ----------------------------------------------------------------
    static void StartZephkit();
    // The live facade; starts it when there is none. Null after destruction.
    static Zephkit* Instance();
    // The live facade or null; never starts one.
    static Zephkit* instance();
    static bool wasDestroyed();
    static bool InitializationComplete();

    static void ShowBanner();
    static void HideBanner();
    static void ShowInterstitial(const std::string& placement);
    static void ShowRewarded(const std::string& placement);
    static bool IsInterstitialReady(const std::string& placement);
    static bool IsRewardedReady(const std::string& placement);

    static void SendEvent(const std::string& name);
    static void SendEvent(const std::string& name, const EventParameters& parameters);

    static std::string GetLocalParameter(const std::string& key);
    static std::string GetRemoteParameter(const std::string& key);
    // The remote value unless it is "", else the local one.
    static std::string GetParameter(const std::string& key);

    // Whether the device has Huawei mobile services only (decided once the configuration is
    // loaded, then kept for the life of the app; Parameters::IsHmsOnly).
    static bool IsHmsOnly();

    // ---- Class-wide events (parameterless) ----------------------------------------------------
    static engine::Event<>& VideoSuccessEvent();
    static engine::Event<>& VideoFailEvent();
    static engine::Event<>& VideoCancelEvent();
    static engine::Event<>& VideoDisplayEvent();
    static engine::Event<>& VideoClickEvent();
    static engine::Event<>& InterstitialCloseEvent();
    static engine::Event<>& InterstitialDisplayEvent();
    static engine::Event<>& InterstitialClickEvent();
    static engine::Event<>& InterstitialFailEvent();
    static engine::Event<>& BannerDisplayEvent();
    static engine::Event<>& InitializationStartEvent();
    static engine::Event<>& BackFromBackgroundEvent();
    static engine::Event<>& FbInitComplete();

    // ---- State ------------------------------------------------------------------------------
    Zephkit();
    ~Zephkit() override;

    // The property list read at the start: an object, or null when it was unusable. Kept in
    // FacadeState, where the parts of the layer read it (Parameters::Local).
    nlohmann::json& configuration{FacadeState::Get().configuration};
    bool isFirstSession = false;
    bool noAds = false;
    engine::Ref<InterstitialMechanism> interstitialMechanism;
    engine::Ref<RewardedMechanism> rewardedMechanism;
    AdsProviderRef adsProvider;
    engine::Ref<AppsFlyerProvider> appsFlyer;
    std::unique_ptr<AnalyticsTracker> analyticsTracker;

    bool fConsent = false;
    bool adsInitialized = false;
    bool isFbInitStarted = false;
    bool isFbCcpaSet = false;
    bool isPaused = false;

    void DisableAds(bool pernament);

    // The provider check; runs again on every consent change and Facebook start.
    void CheckAndInitProviders();

    void Update() override;
    void OnDestroy() override;

private:
    void Begin();
    template <class T>
    T* AddChild(const char* name);

    void OnConsentStatusChanged();
    void OnFbInitComplete();
    void OnPublisherCoreInitialized();
    void OnPublisherCoreDeinitializing();
    void StartRemoteConfiguration();
    void CreateRemoteConfiguration();
    engine::Routine DelayedRemoteConfiguration(float seconds);
    void OnRemoteConfigInitialized();
    static void FetchOnResume();
    void WaitForFetchConfig();
    engine::Routine WaitBeforeInitAdsProvider();
    void InitAds();
    void WireMechanismEvents();
    void WireProviderEvents();
    void UnwireEvents();

    // Relays of the mechanisms' and the provider's events.
    void OnInterstitialDisplay(const std::string& placement);
    void OnInterstitialClose();
    void OnInterstitialClick();
    void OnInterstitialFail();
    void OnVideoCached();
    void OnVideoDisplay(const std::string& placement);
    void OnVideoSuccess();
    void OnVideoFail(const std::string& placement);
    void OnVideoCancel();
    void OnVideoClick();
    void OnInterstitialCached();
    void OnProviderBannerShow();
    void OnBannerMechanismShown();

    bool remoteConfigStarted_ = false;
    bool waitingForFetch_ = false;
    bool waitingForConversion_ = false;

    // What the facade listens to, each for as long as the facade lives (or less).
    engine::Subscription consentChanged_, coreInitialized_, coreDeinitializing_;
    engine::Subscription remoteInitialized_, fetchedSuccess_, fetchedFail_, resumeFetch_;
    engine::Subscription conversionReceived_, bannerShown_;
    std::vector<engine::Subscription> mechanismSubscriptions_, providerSubscriptions_;
};

}  // namespace Vexolin::HyperCasual
