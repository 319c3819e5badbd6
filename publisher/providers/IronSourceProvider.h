// IronSourceProvider: the default ads provider, over the IronSource mediation SDK (here the
// sandbox ad network unless the environment was given another IronSourceSdk).
//
// The facade creates it on its child object "IronSourceProvider", calls SetConsent and then
// Initialize({applicationKey}, autoInterstitialCaching). It turns the SDK's callbacks into the
// IAdsProvider events, tells the SDK the user's segment and consent, hands every impression to
// the AdImpressionTracker (child object) and to analytics ("ad_impression"), and, one second of
// real time after a rewarded video closed with its reward, raises VideoSuccessEvent and calls
// the game's IRewardedVideoReceiver::OnVideoSuccess(). A reward that arrives later than that
// second is not granted. Steps "at the end of the frame" run once the frame has been drawn. A
// failed banner load is asked for again while a banner is wanted, at the end of the frame the
// first time and then after 2, 4, 6 ... s (LoadRetry), until one loads.
//
// The impression tracker, the saved rewarded-video counts ("zephkit_showed_video",
// "zephkit_canceled_video") and the impression report are AdsProviderComponent's, shared with the
// MoPub provider.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"
#include "publisher/common/IAdsProvider.h"
#include "publisher/providers/AdsProviderComponent.h"
#include "publisher/providers/LoadRetry.h"
#include "publisher/environment/IronSourceSdk.h"

namespace Vexolin::HyperCasual {

class IronSourceProvider : public AdsProviderComponent {
    ENGINE_COMPONENT(IronSourceProvider)
public:
    static constexpr const char* kObjectName = "IronSourceProvider";
    static constexpr const char* AdMediationName = "IronSource";
    static constexpr const char* kSdkLayerVersion = "1.25.3";
    static constexpr float kRewardWait = 1.f;

    bool wasRewarded = false;
    bool isVideoShowed = false;
    bool isBannerVisible = false;
    bool isBannerCached = false;
    bool bannerShowed = false;
    bool isBannerCaching = false;
    bool consent = false;
    bool isAdShow = false;
    bool whileCachingInterstitial = false;
    int bannerFailCount = 0;  // failed banner loads in a row
    std::string lastInterstitialPlacement;
    std::string lastRewardedPlacement;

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

    bool IsAdShowed() const { return isAdShow; }
    void ChangeConsent(bool changeConsent);

    // 0 below one shown or canceled video, 100 when more were canceled than shown, else
    // canceled / shown * 100 in single precision.
    static float CancelPercent(int shown, int canceled);
    // The user segment's custom properties, in the order they are added.
    IronSourceSegment BuildSegment() const;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Subscribe();
    void LoadInterstitial();
    void LoadBanner();
    void HideLoadedBanner();
    engine::Routine AfterRewardedClosed();
    void AtEndOfFrame(std::function<void()> action);

    // SDK callbacks.
    void ImpressionSuccessEvent(const IronSourceImpressionData& data);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdClosedEvent();
    void VideoAvailabilityChangedEvent(bool available);
    void VideoStartEvent();
    void VideoEndEvent();
    void RewardedVideoAdRewardedEvent(const IronSourcePlacement& placement);
    void OnVideoFailEvent(const IronSourceError& error);
    void OnInterstitialAdReady();
    void OnInterstitialAdLoadFailed(const IronSourceError& error);
    void OnInterstitialAdOpened();
    void OnInterstitialAdShowSucceeded();
    void OnInterstitialAdShowFailed(const IronSourceError& error);
    void OnInterstitialAdClicked();
    void OnInterstitialAdClosed();
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const IronSourceError& error);
    void BannerAdClickedEvent();
    void OnSegmentReceivedEvent(const std::string& segment);

    IronSourceSdk* sdk_ = nullptr;
    LoadRetry bannerRetry_{bannerFailCount};
    std::vector<engine::Subscription> sdkSubscriptions_;  // the SDK's callbacks, while the provider lives
    bool paused_ = false;
};

}  // namespace Vexolin::HyperCasual
