// MoPubSdk: the second mediation SDK under MoPubProvider, as an interface of our own.
//
// One ad unit per kind (banner, interstitial, rewarded video), each loaded on request. Nothing
// loads or shows before the SDK reported itself initialized (OnSdkInitializedEvent). Outcomes
// come back later through the events below, on the main thread, never from inside the call that
// caused them; every event names the ad unit it is about.
//
// Implementations: SandboxMoPubSdk (the default here) and the tests' scripted double.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

namespace Vexolin::HyperCasual {

enum class MoPubLogLevel { Debug = 20, Info = 30, None = 70 };

struct MoPubMediatedNetwork {
    std::string adapterConfigurationClassName;
    std::map<std::string, std::string> mediatedNetworkConfiguration;
};

struct MoPubSdkConfiguration {
    std::string adUnitId;
    MoPubLogLevel logLevel = MoPubLogLevel::None;
    std::vector<MoPubMediatedNetwork> mediatedNetworks;
};

struct MoPubImpressionData {
    nlohmann::json allData = nlohmann::json::object();  // the SDK's impression dictionary
    std::string networkName;
    std::string adUnitFormat;
    std::string adUnitName;
    std::string currency;
    std::optional<double> publisherRevenue;
};

enum class MoPubBannerPosition { BottomCenter, TopCenter };

class MoPubSdk {
public:
    virtual ~MoPubSdk() = default;

    virtual bool IsSdkInitialized() = 0;
    virtual void InitializeSdk(const MoPubSdkConfiguration& configuration) = 0;
    virtual void LoadBannerPluginsForAdUnits(const std::vector<std::string>& adUnitIds) = 0;
    virtual void LoadInterstitialPluginsForAdUnits(const std::vector<std::string>& adUnitIds) = 0;
    virtual void LoadRewardedVideoPluginsForAdUnits(const std::vector<std::string>& adUnitIds) = 0;

    virtual void RequestBanner(const std::string& adUnitId, MoPubBannerPosition position, float maxWidth, float maxHeight,
                               const std::string& keywords, const std::string& userDataKeywords) = 0;
    virtual void ShowBanner(const std::string& adUnitId, bool shouldShow) = 0;
    virtual void DestroyBanner(const std::string& adUnitId) = 0;

    virtual void RequestInterstitialAd(const std::string& adUnitId, const std::string& keywords,
                                       const std::string& userDataKeywords) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) = 0;
    virtual void ShowInterstitialAd(const std::string& adUnitId) = 0;

    virtual void RequestRewardedVideo(const std::string& adUnitId, const std::string& keywords,
                                      const std::string& userDataKeywords, double latitude, double longitude,
                                      const std::string& customerId) = 0;
    virtual bool HasRewardedVideo(const std::string& adUnitId) = 0;
    virtual void ShowRewardedVideo(const std::string& adUnitId) = 0;

    virtual void GrantConsent() = 0;
    virtual void RevokeConsent() = 0;

    // ---- Callbacks --------------------------------------------------------------------------
    engine::Event<const std::string&> OnSdkInitializedEvent;
    engine::Event<const std::string&, const MoPubImpressionData&> OnImpressionTrackedEvent;

    engine::Event<const std::string&, float> OnAdLoadedEvent;  // banner: unit, height
    engine::Event<const std::string&, const std::string&> OnAdFailedEvent;
    engine::Event<const std::string&> OnAdClickedEvent;

    engine::Event<const std::string&> OnInterstitialLoadedEvent;
    engine::Event<const std::string&> OnInterstitialShownEvent;
    engine::Event<const std::string&> OnInterstitialClickedEvent;
    engine::Event<const std::string&> OnInterstitialDismissedEvent;
    engine::Event<const std::string&, const std::string&> OnInterstitialFailedEvent;
    engine::Event<const std::string&> OnInterstitialExpiredEvent;

    engine::Event<const std::string&> OnRewardedVideoLoadedEvent;
    engine::Event<const std::string&, const std::string&> OnRewardedVideoFailedEvent;
    engine::Event<const std::string&> OnRewardedVideoShownEvent;
    engine::Event<const std::string&, const std::string&, float> OnRewardedVideoReceivedRewardEvent;
    engine::Event<const std::string&> OnRewardedVideoClosedEvent;
    engine::Event<const std::string&, const std::string&> OnRewardedVideoFailedToPlayEvent;
    engine::Event<const std::string&> OnRewardedVideoExpiredEvent;
};

}  // namespace Vexolin::HyperCasual
