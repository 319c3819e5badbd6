// IronSourceSdk: the mediation SDK under IronSourceProvider, as an interface of our own.
//
// Operations are requests: their outcomes come back later through the callback events below,
// on the main thread (never from inside the call that caused them). The SDK keeps its own
// inventory: one interstitial that must be loaded, rewarded videos that it loads by itself and
// reports through the availability callback, and one banner.
//
// Implementations: SandboxAdNetwork (the default here), ScriptedIronSourceSdk (tests: the test
// sets the answers and raises the callbacks itself).
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

namespace Vexolin::HyperCasual {

struct IronSourceError {
    int code = 0;
    std::string description;
};

struct IronSourcePlacement {
    std::string placementName;
    std::string rewardName;
    int rewardAmount = 0;
};

struct IronSourceImpressionData {
    nlohmann::json allData = nlohmann::json::object();  // every field, as the SDK reports it
    std::string adNetwork;
    std::string adUnit;
    std::string instanceName;
    std::optional<double> revenue;
};

enum class IronSourceBannerSize { Smart };
enum class IronSourceBannerPosition { Bottom, Top };

using IronSourceSegment = std::vector<std::pair<std::string, std::string>>;

class IronSourceSdk {
public:
    virtual ~IronSourceSdk() = default;

    // ---- Operations -------------------------------------------------------------------------
    virtual void Init(const std::string& appKey) = 0;
    virtual void SetClientSideCallbacks(bool on) = 0;
    virtual void SetSegment(const IronSourceSegment& customProperties) = 0;
    virtual void SetConsent(bool consent) = 0;
    virtual void SetMetaData(const std::string& key, const std::string& value) = 0;

    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialReady() = 0;
    virtual bool IsInterstitialPlacementCapped(const std::string& placement) = 0;
    virtual void ShowInterstitial(const std::string& placement) = 0;

    virtual bool IsRewardedVideoAvailable() = 0;
    virtual bool IsRewardedVideoPlacementCapped(const std::string& placement) = 0;
    virtual void ShowRewardedVideo(const std::string& placement) = 0;

    virtual void LoadBanner(IronSourceBannerSize size, IronSourceBannerPosition position) = 0;
    virtual void DisplayBanner() = 0;
    virtual void HideBanner() = 0;
    virtual void DestroyBanner() = 0;

    virtual void OnApplicationPause(bool paused) = 0;

    // ---- Callbacks --------------------------------------------------------------------------
    engine::Event<const IronSourceImpressionData&> onImpressionSuccess;

    engine::Event<> onRewardedVideoAdOpened;
    engine::Event<> onRewardedVideoAdClosed;
    engine::Event<bool> onRewardedVideoAvailabilityChanged;
    engine::Event<> onRewardedVideoAdStarted;
    engine::Event<> onRewardedVideoAdEnded;
    engine::Event<const IronSourcePlacement&> onRewardedVideoAdRewarded;
    engine::Event<const IronSourceError&> onRewardedVideoAdShowFailed;

    engine::Event<> onInterstitialAdReady;
    engine::Event<const IronSourceError&> onInterstitialAdLoadFailed;
    engine::Event<> onInterstitialAdOpened;
    engine::Event<> onInterstitialAdShowSucceeded;
    engine::Event<const IronSourceError&> onInterstitialAdShowFailed;
    engine::Event<> onInterstitialAdClicked;
    engine::Event<> onInterstitialAdClosed;

    engine::Event<> onBannerAdLoaded;
    engine::Event<const IronSourceError&> onBannerAdLoadFailed;
    engine::Event<> onBannerAdClicked;
    engine::Event<> onBannerAdScreenPresented;
    engine::Event<> onBannerAdScreenDismissed;
    engine::Event<> onBannerAdLeftApplication;

    engine::Event<const std::string&> onSegmentReceived;
};

}  // namespace Vexolin::HyperCasual
