// MoPubProvider: the ads provider the facade creates on its child object "MoPubProvider" when the
// configuration's "ads_mediation" is "MP"; it drives the MoPub SDK (SdkEnvironment::Get().moPub()).
//
//   provider->SetConsent(granted);
//   provider->Initialize({rewardedId, interstitialId, bannerId}, autoInterstitialCaching);
//
// It keeps one ad of each kind loaded: a failed load is retried at once (a banner, while one is
// wanted, at the end of the frame), then after 2, 4, 6 ... seconds of real time until one
// succeeds (LoadRetry). Before the SDK reports that it is initialized, the
// show, load and readiness operations do nothing and answer false. A rewarded video's outcome
// comes 1 s after it closed (VideoSuccessEvent or VideoCaneceledEvent), so that a reward
// reported just after the close still counts; the game's reward listens to VideoSuccessEvent
// through the facade's rewarded mechanism. Every impression goes to the impression tracker
// (child "AdImpressionTracker") and to analytics as "ad_impression".
//
// The impression tracker, the saved rewarded-video counts ("zephkit_showed_video",
// "zephkit_canceled_video") and the impression report are AdsProviderComponent's, shared with the
// IronSource provider.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/IAdsProvider.h"
#include "publisher/providers/AdsProviderComponent.h"
#include "publisher/providers/LoadRetry.h"
#include "publisher/environment/MoPubSdk.h"

namespace Vexolin::HyperCasual {

class MoPubProvider : public AdsProviderComponent {
    ENGINE_COMPONENT(MoPubProvider)
public:
    static constexpr const char* kObjectName = "MoPubProvider";
    static constexpr const char* AdMediationName = "MoPub";

    // ---- IAdsProvider -----------------------------------------------------------------------
    void Initialize(const std::vector<std::string>& ids, bool autoInterstitialCaching) override;
    void SetConsent(bool hasConsent) override { consent = hasConsent; }
    void StartCachingInterstitial() override;
    bool IsInterstitialReady(const std::string& placement) override;
    void ShowAdWithLocation(const std::string& placement) override;
    bool IsVideoAvailable(const std::string& placement) override;
    bool IsVideoShowed() override { return isVideoShowed; }
    void ShowVideo(const std::string& placement) override;
    void ShowBanner() override;
    void HideBanner() override;

    // Re-sends Facebook's data-processing options when true.
    void ChangeConsent(bool changeConsent);
    bool IsAdShowed() const { return isAdShow; }

    // ---- State ------------------------------------------------------------------------------
    std::string rewardedId, interstitialId, bannerId;
    bool consent = false;
    bool autoInterstitialCaching = false;
    bool bannerShowed = false;
    bool isBannerCaching = false;
    bool isBannerCached = false;
    bool whileCachingInterstitial = false;
    bool isAdShow = false;
    std::string lastInterstitialPlacement, lastRewardedPlacement;
    bool whileVideoCaching = false;
    bool isVideoShowed = false;
    bool wasRewarded = false;
    int videoFailCount = 0;
    int interstitialFailCoint = 0;
    int bannerFailCount = 0;

    void Awake() override;
    void OnDestroy() override;

private:
    bool SdkReady();
    void Subscribe();
    void SendFacebookDataProcessingOptions();
    void AtEndOfFrame(std::function<void()> action);

    void LoadInterstitial();
    void LoadRewarded();
    void LoadBanner();
    void HideLoadedBanner();
    engine::Routine VideoEndWait();

    // ---- SDK callbacks ----------------------------------------------------------------------
    void OnSdkInitializedEvent(const std::string& adUnitId);
    void ImpressionTracked(const std::string& adUnitId, const MoPubImpressionData& impressionData);
    void BannerAdLoadedEvent(const std::string& adUnitId, float height);
    void BannerAdLoadFailedEvent(const std::string& adUnitId, const std::string& error);
    void BannerAdClickedEvent(const std::string& adUnitId);
    void OnInterstitialAdReady(const std::string& adUnitId);
    void OnInterstitialAdOpened(const std::string& adUnitId);
    void OnInterstitialAdClicked(const std::string& adUnitId);
    void OnInterstitialAdClosed(const std::string& adUnitId);
    void OnInterstitialFailed(const std::string& adUnitId, const std::string& error);
    void OnInterstitialExpired(const std::string& adUnitId);
    void RewardedLoadedEvent(const std::string& adUnitId);
    void RewardedFailToLoadEvent(const std::string& adUnitId, const std::string& error);
    void RewardedVideoAdOpenedEvent(const std::string& adUnitId);
    void RewardedVideoAdRewardedEvent(const std::string& adUnitId, const std::string& label, float amount);
    void RewardedVideoAdClosedEvent(const std::string& adUnitId);
    void OnRewardedFailEvent(const std::string& adUnitId, const std::string& error);
    void RewardedExpiredEvent(const std::string& adUnitId);

    MoPubSdk* sdk_ = nullptr;
    std::vector<engine::Subscription> sdkSubscriptions_;  // the SDK's callbacks, while the provider lives
    LoadRetry interstitialRetry_{interstitialFailCoint};
    LoadRetry rewardedRetry_{videoFailCount};
    LoadRetry bannerRetry_{bannerFailCount};
};

}  // namespace Vexolin::HyperCasual
