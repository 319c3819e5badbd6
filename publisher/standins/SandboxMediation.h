// SandboxMediation: what the two sandbox mediation SDKs (SandboxAdNetwork behind IronSourceSdk,
// SandboxMoPubSdk behind MoPubSdk) do alike, each through its own callbacks: answers that come
// later (Schedule), fill, failure and completion by chance from one seeded generator, the
// full-screen ad on screen with its countdown and its viewer, the banner's own refresh, and what a
// window shows of them.
//
//   const double now = mediation_.RunDue();                         // first in the SDK's Tick
//   if (mediation_.ViewerCloses(now)) FinishFullscreen(true);
//   else if (mediation_.InterstitialClicked()) onInterstitialAdClicked.Invoke();
//   if (visible && mediation_.BannerClicked()) ...;  if (visible && mediation_.BannerRefreshDue(now)) ...;
//
// The settings are the SDK's own (it keeps them; a test may change them at any time); the
// generator starts from their seed when the SDK is made.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "publisher/standins/AdOverlayView.h"
#include "publisher/standins/SandboxCountdown.h"
#include "publisher/standins/SandboxSchedule.h"

namespace Vexolin::HyperCasual {

// The settings of a sandbox mediation SDK: the "adNetwork" section of the sandbox settings, and
// the fields of the "moPub" section that both share.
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

class SandboxMediation {
public:
    // `network` names the sandbox on screen ("Sandbox", "MoPub sandbox"); the titles follow it.
    SandboxMediation(SandboxAdNetworkSettings& settings, std::string network)
        : settings_(settings), network_(std::move(network)), random_(settings.seed) {}

    // ---- Later answers and chance -------------------------------------------------------------
    // Runs `action` from the Tick `delay` seconds of real time from now.
    void Schedule(float delay, std::function<void()> action);
    // Runs the answers that are due; the moment the rest of the Tick measures against.
    double RunDue();
    // True with chance `rate` (no draw at 0 or 1).
    bool Chance(float rate);
    // Whether the next show fails: while failNextShows lasts, then with chance showFailRate.
    bool ShowFails();
    // Whether the viewer of a closed rewarded video earns its reward: watched to the end, a
    // reward order other than never, and the completion rate's chance.
    bool RewardEarned(bool watchedToEnd);
    // The running number of this sandbox's impressions (1, 2, ...).
    uint64_t NextImpression() { return ++impressions_; }

    // ---- The full-screen ad on screen ---------------------------------------------------------
    struct Showing {
        AdOverlayView::Format format;
        std::string id;  // the placement or the ad unit
        SandboxCountdown countdown;
    };
    std::optional<Showing> showing;
    // On screen from now, for the countdown of its format.
    void BeginShowing(AdOverlayView::Format format, std::string id);
    // The ad leaves the screen; what it was.
    Showing EndShowing();
    // Whether its countdown has run out (a close now watched it to the end).
    bool ShowingFinished() const;
    // Whether the viewer closes it in this frame (see SandboxCountdown).
    bool ViewerCloses(double now) const;
    // A click on the interstitial on screen (not on its close button), in a window.
    bool InterstitialClicked() const;

    // ---- The banner -------------------------------------------------------------------------
    // A banner shown from now refreshes after bannerRefresh seconds.
    void RestartBannerRefresh();
    // A click on the banner strip, in a window.
    bool BannerClicked() const;
    // Whether the network's own refresh of a shown banner is due (and the next one then waits
    // another bannerRefresh seconds). Never with a refresh period of 0.
    bool BannerRefreshDue(double now);

    // What a window shows: the banner strip when `bannerVisible`, then the full-screen ad.
    std::vector<AdOverlayView> Overlays(bool bannerVisible) const;

private:
    SandboxAdNetworkSettings& settings_;
    std::string network_;
    engine::RandomGenerator random_;
    SandboxSchedule schedule_;
    double nextBannerRefresh_ = 0;
    uint64_t impressions_ = 0;
};

}  // namespace Vexolin::HyperCasual
