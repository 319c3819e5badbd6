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

#include "engine/core/Random.h"
#include "publisher/environment/IronSourceSdk.h"
#include "publisher/standins/AdOverlayView.h"
#include "publisher/standins/SandboxCountdown.h"
#include "publisher/standins/SandboxSchedule.h"

namespace Vexolin::HyperCasual {

struct SandboxAdNetworkSettings {
    enum class RewardOrder { BeforeClose, AfterClose, Never };

    float fillRate = 1.f;              // chance that a load fills, 0..1
    float loadDelay = 1.f;             // seconds of real time from a request to its answer
    float rewardedRetryDelay = 5.f;    // before the next rewarded load after one without fill
    float bannerRefresh = 30.f;        // seconds between banner refreshes; 0 never
    float interstitialDuration = 3.f;  // countdown before an interstitial can be closed
    float rewardedDuration = 5.f;      // countdown of a rewarded video (watched to the end)
    // Shows allowed per placement and run of the app; a placement at its limit is capped.
    std::map<std::string, int> interstitialCaps;
    std::map<std::string, int> rewardedCaps;
    float showFailRate = 0.f;  // chance that a show fails
    int failNextShows = 0;     // that many next shows fail
    RewardOrder rewardOrder = RewardOrder::BeforeClose;
    float rewardDelay = 0.3f;  // AfterClose: seconds of real time between the close and the reward
    float completionRate = 1.f;  // chance the viewer watches a rewarded video to the end
    std::string rewardName = "Coins";
    int rewardAmount = 1;
    double interstitialRevenue = 0.01;
    double rewardedRevenue = 0.02;
    double bannerRevenue = 0.0005;
    float bannerHeightDp = 50.f;
    uint32_t seed = 1;

    // Fields missing from the object keep their defaults; a field of the wrong type or out of
    // range is logged (naming `where` and the field) and keeps its default, an unknown one is
    // logged and ignored. `sectionName` and `extraFields` serve a section that holds these
    // fields and its own (the MoPub sandbox's).
    static SandboxAdNetworkSettings FromJson(const nlohmann::json& section, const std::string& where,
                                             std::string_view sectionName = "adNetwork",
                                             const std::vector<std::string_view>& extraFields = {});
    static const std::vector<std::string_view>& Fields();
};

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
    bool fullscreenShowing() const { return showing_.has_value(); }
    // Ends the full-screen ad now, as the player pressing close would (before its countdown
    // ended a rewarded video earns nothing).
    void CloseFullscreen();

private:
    enum class InterstitialState { Idle, Loading, Ready, Showing };
    enum class BannerState { None, Loading, Loaded };
    struct Showing {
        AdOverlayView::Format format;
        std::string placement;
        SandboxCountdown countdown;
    };

    double Now() const;
    void Schedule(float delay, std::function<void()> action);
    bool Chance(float rate);
    bool ShowFails();
    void LoadRewarded(float delay);
    void FinishFullscreen(bool watchedToEnd);
    void ReportImpression(const char* adUnit, const std::string& placement, double revenue);
    static bool Capped(const std::map<std::string, int>& caps, const std::map<std::string, int>& shows,
                       const std::string& placement);

    SandboxAdNetworkSettings settings_;
    engine::RandomGenerator random_;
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
    double nextBannerRefresh_ = 0;
    std::optional<Showing> showing_;
    std::map<std::string, int> interstitialShows_, rewardedShows_;

    SandboxSchedule schedule_;
    uint64_t impressionCount_ = 0;
};

}  // namespace Vexolin::HyperCasual
