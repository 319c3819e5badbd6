// SandboxAdNetwork: a stand-in ad network behind the IronSourceSdk interface, used by default.
//
// It behaves like a mediation SDK without reaching any server: loads answer after `loadDelay`
// seconds of real time and fill with chance `fillRate`; rewarded videos load by themselves
// after Init and after each show; placements can be capped; shows can fail; the reward callback
// comes before or after the close callback (the mediation SDKs leave that order open), or
// never. A full-screen ad stays on screen for its countdown: headless it closes
// itself when the countdown ends, in a window the player closes it with the close button (or
// Escape) once the countdown is over. Every shown ad reports an impression with a revenue.
//
// Callbacks are delivered from Tick(), which the SDK environment runs at the beginning of every
// frame, never from inside the call that caused them. Overlays() describes what is on screen for
// a renderer (see AdOverlayView.h). The application key is never logged in the clear.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "publisher/environment/IronSourceSdk.h"
#include "publisher/standins/AdOverlayView.h"
#include "publisher/standins/SandboxMediation.h"

namespace Vexolin::HyperCasual {

class SandboxAdNetwork final : public IronSourceSdk {
public:
    explicit SandboxAdNetwork(SandboxAdNetworkSettings settings = {});

    void Init(const std::string& appKey) override;
    void SetClientSideCallbacks(bool on) override { clientSideCallbacks_ = on; }
    void SetSegment(const IronSourceSegment& customProperties) override;
    void SetConsent(bool consent) override { consent_ = consent; }
    void SetMetaData(const std::string& key, const std::string& value) override { metaData_[key] = value; }

    void LoadInterstitial() override;
    bool IsInterstitialReady() override { return interstitial_ == InterstitialState::Ready; }
    bool IsInterstitialPlacementCapped(const std::string& placement) override;
    void ShowInterstitial(const std::string& placement) override;

    bool IsRewardedVideoAvailable() override { return rewardedAvailable_; }
    bool IsRewardedVideoPlacementCapped(const std::string& placement) override;
    void ShowRewardedVideo(const std::string& placement) override;

    void LoadBanner(IronSourceBannerSize size, IronSourceBannerPosition position) override;
    void DisplayBanner() override;
    void HideBanner() override;
    void DestroyBanner() override;

    void OnApplicationPause(bool paused) override { paused_ = paused; }

    // Delivers due callbacks, runs countdowns and reads the close button. Once a frame.
    void Tick();
    std::vector<AdOverlayView> Overlays() const;

    SandboxAdNetworkSettings& settings() { return settings_; }
    bool started() const { return started_; }
    bool consent() const { return consent_; }
    const std::map<std::string, std::string>& metaData() const { return metaData_; }
    const IronSourceSegment& segment() const { return segment_; }
    bool bannerLoaded() const { return banner_ == BannerState::Loaded; }
    bool bannerVisible() const { return banner_ == BannerState::Loaded && bannerVisible_; }
    bool fullscreenShowing() const { return mediation_.showing.has_value(); }
    // Ends the full-screen ad now, as the player pressing close would (before its countdown
    // ended a rewarded video earns nothing).
    void CloseFullscreen();

private:
    enum class InterstitialState { Idle, Loading, Ready, Showing };
    enum class BannerState { None, Loading, Loaded };

    void LoadRewarded(float delay);
    void FinishFullscreen(bool watchedToEnd);
    void ReportImpression(const char* adUnit, const std::string& placement, double revenue);
    static bool Capped(const std::map<std::string, int>& caps, const std::map<std::string, int>& shows,
                       const std::string& placement);

    SandboxAdNetworkSettings settings_;
    SandboxMediation mediation_;  // after settings_, which it reads
    bool started_ = false;
    bool clientSideCallbacks_ = false;
    bool consent_ = false;
    bool paused_ = false;
    std::map<std::string, std::string> metaData_;
    IronSourceSegment segment_;

    InterstitialState interstitial_ = InterstitialState::Idle;
    bool rewardedAvailable_ = false;
    bool rewardedLoading_ = false;
    BannerState banner_ = BannerState::None;
    bool bannerVisible_ = false;
    uint64_t bannerTicket_ = 0;  // grows when a banner is destroyed, so its pending answers lapse
    std::map<std::string, int> interstitialShows_, rewardedShows_;
};

}  // namespace Vexolin::HyperCasual
