/*
 * Imitates an ad network with interstitials, rewarded videos and a banner, whose fills and
 * failures are drawn by chance. Requests change the state at once and put their events on the
 * mediation's schedule; Tick delivers what is due and then handles closing, clicks and banner
 * refreshes, so it must run regularly. Init with a key comes first, since loads and shows before
 * it report an error. The two full-screen formats share one showing slot, so only one can be on
 * screen, while the banner has its own state. Rewarded videos reload themselves, but interstitials
 * and banners are loaded on request.
 */
#include "publisher/standins/SandboxAdNetwork.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "publisher/common/Secrets.h"

namespace Vexolin::HyperCasual {
namespace {

constexpr int kErrorNotStarted = 508;
// Reported for an unfilled load and also for a show that finds no ad ready.
constexpr int kErrorNoFill = 509;
constexpr int kErrorShowFailed = 520;
constexpr int kErrorCapped = 524;
constexpr int kErrorAlreadyShowing = 526;
constexpr int kErrorBannerNoFill = 606;

}  // namespace

// Members are initialized in declaration order, so settings_ has to be declared before mediation_,
// which is built from it. The parameter has been moved from by then.
SandboxAdNetwork::SandboxAdNetwork(SandboxAdNetworkSettings settings)
    : settings_(std::move(settings)), mediation_(settings_, "Sandbox") {}

void SandboxAdNetwork::Init(const std::string& appKey) {
    if (started_) return;
    // The network stays unstarted here, so a later Init with a key still works; once started,
    // further calls are ignored.
    if (appKey.empty()) {
        engine::Log::Error("SandboxAdNetwork :: Init :: no application key (IronSource_id); no ads will load");
        return;
    }
    started_ = true;
    engine::Log::Info("SandboxAdNetwork :: Init :: started with application key ", MaskSecret(appKey));
    // From here on a rewarded video is kept loaded without any request from the caller.
    LoadRewarded(settings_.loadDelay);
}

void SandboxAdNetwork::SetSegment(const IronSourceSegment& customProperties) {
    segment_ = customProperties;
    // Scheduled rather than invoked, so the listener does not run inside the caller's SetSegment.
    mediation_.Schedule(0.f, [this] { onSegmentReceived.Invoke("sandbox"); });
}

// A placement without a cap is unlimited. With a cap of 2, shows 1 and 2 pass and the third is
// refused; a cap of 0 refuses the first.
bool SandboxAdNetwork::Capped(const std::map<std::string, int>& caps, const std::map<std::string, int>& shows,
                              const std::string& placement) {
    auto cap = caps.find(placement);
    if (cap == caps.end()) return false;
    auto shown = shows.find(placement);
    return (shown == shows.end() ? 0 : shown->second) >= cap->second;
}

bool SandboxAdNetwork::IsInterstitialPlacementCapped(const std::string& placement) {
    return Capped(settings_.interstitialCaps, interstitialShows_, placement);
}

bool SandboxAdNetwork::IsRewardedVideoPlacementCapped(const std::string& placement) {
    return Capped(settings_.rewardedCaps, rewardedShows_, placement);
}

// ---- Interstitial ---------------------------------------------------------------------------

void SandboxAdNetwork::LoadInterstitial() {
    if (!started_) {
        mediation_.Schedule(0.f, [this] { onInterstitialAdLoadFailed.Invoke({kErrorNotStarted, "SDK not started"}); });
        return;
    }
    if (interstitial_ != InterstitialState::Idle) return;  // one in flight, ready or on screen
    interstitial_ = InterstitialState::Loading;
    mediation_.Schedule(settings_.loadDelay, [this] {
        if (interstitial_ != InterstitialState::Loading) return;
        if (mediation_.Chance(settings_.fillRate)) {
            // The state changes before the event, so a listener may show the ad right away, or
            // after a failure start the next load.
            interstitial_ = InterstitialState::Ready;
            onInterstitialAdReady.Invoke();
        } else {
            interstitial_ = InterstitialState::Idle;
            onInterstitialAdLoadFailed.Invoke({kErrorNoFill, "no fill"});
        }
    });
}

void SandboxAdNetwork::ShowInterstitial(const std::string& placement) {
    // Failures are scheduled as well, so a caller is not re-entered from its own show request.
    auto fail = [this](int code, const char* text) {
        mediation_.Schedule(0.f, [this, code, text] { onInterstitialAdShowFailed.Invoke({code, text}); });
    };
    if (!started_) return fail(kErrorNotStarted, "SDK not started");
    // The order of the tests decides which error is reported: a capped placement with no ad loaded
    // reports the cap. These refusals leave a loaded ad ready for another try.
    if (mediation_.showing) return fail(kErrorAlreadyShowing, "another ad is on screen");
    if (IsInterstitialPlacementCapped(placement)) return fail(kErrorCapped, "placement capped");
    if (interstitial_ != InterstitialState::Ready) return fail(kErrorNoFill, "no ads to show");
    if (mediation_.ShowFails()) {
        // A failed show uses up the ad, so the caller has to load again.
        interstitial_ = InterstitialState::Idle;
        return fail(kErrorShowFailed, "show failed");
    }
    interstitial_ = InterstitialState::Showing;
    // Counts shows that began, including those closed early, and this is the number the cap is
    // compared with.
    ++interstitialShows_[placement];
    mediation_.BeginShowing(AdOverlayView::Format::Interstitial, placement);
    mediation_.Schedule(0.f, [this, placement] {
        onInterstitialAdOpened.Invoke();
        onInterstitialAdShowSucceeded.Invoke();
        ReportImpression("interstitial", placement, settings_.interstitialRevenue);
    });
}

// ---- Rewarded video -------------------------------------------------------------------------

void SandboxAdNetwork::LoadRewarded(float delay) {
    // Keeps a single load timer running however often this is called.
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    mediation_.Schedule(delay, [this] {
        // Must be cleared before the draw: the retry below calls LoadRewarded, which would return
        // at once with the flag still set, and loading would stop for good.
        rewardedLoading_ = false;
        if (mediation_.Chance(settings_.fillRate)) {
            rewardedAvailable_ = true;
            onRewardedVideoAvailabilityChanged.Invoke(true);
        } else {
            // An unfilled load raises no event; it is tried again after the retry delay until one
            // fills.
            LoadRewarded(settings_.rewardedRetryDelay);
        }
    });
}

void SandboxAdNetwork::ShowRewardedVideo(const std::string& placement) {
    auto fail = [this](int code, const char* text) {
        mediation_.Schedule(0.f, [this, code, text] { onRewardedVideoAdShowFailed.Invoke({code, text}); });
    };
    if (!started_) return fail(kErrorNotStarted, "SDK not started");
    if (mediation_.showing) return fail(kErrorAlreadyShowing, "another ad is on screen");
    if (IsRewardedVideoPlacementCapped(placement)) return fail(kErrorCapped, "placement capped");
    if (!rewardedAvailable_) return fail(kErrorNoFill, "no ads to show");
    // The ad is spent before the outcome is known, so listeners hear that none is available
    // whether the show works or fails.
    rewardedAvailable_ = false;
    mediation_.Schedule(0.f, [this] { onRewardedVideoAvailabilityChanged.Invoke(false); });
    if (mediation_.ShowFails()) {
        fail(kErrorShowFailed, "show failed");
        // After a failure the next load starts here; after a successful show it starts in
        // FinishFullscreen.
        LoadRewarded(settings_.loadDelay);
        return;
    }
    ++rewardedShows_[placement];
    mediation_.BeginShowing(AdOverlayView::Format::Rewarded, placement);
    mediation_.Schedule(0.f, [this, placement] {
        onRewardedVideoAdOpened.Invoke();
        onRewardedVideoAdStarted.Invoke();
        ReportImpression("rewarded_video", placement, settings_.rewardedRevenue);
    });
}

void SandboxAdNetwork::CloseFullscreen() {
    if (!mediation_.showing) return;
    // Whether the ad was watched is asked while it is still showing, because FinishFullscreen ends
    // the showing first.
    FinishFullscreen(mediation_.ShowingFinished());
}

void SandboxAdNetwork::FinishFullscreen(bool watchedToEnd) {
    // Kept as a copy, since the format and placement are needed after the showing has ended.
    const SandboxMediation::Showing ended = mediation_.EndShowing();
    if (ended.format == AdOverlayView::Format::Interstitial) {
        // Idle before the event, so a listener of the close can load the next interstitial at
        // once.
        interstitial_ = InterstitialState::Idle;
        onInterstitialAdClosed.Invoke();
        return;
    }
    // The reward is decided apart from watchedToEnd, which alone controls the ended event.
    const bool rewarded = mediation_.RewardEarned(watchedToEnd);
    // With BeforeClose the order is ended, rewarded, closed; with AfterClose the reward follows
    // the close by rewardDelay. The delayed callback copies the reward because this local is gone
    // by then.
    const IronSourcePlacement reward{ended.id, settings_.rewardName, settings_.rewardAmount};
    if (watchedToEnd) onRewardedVideoAdEnded.Invoke();
    if (rewarded && settings_.rewardOrder == SandboxAdNetworkSettings::RewardOrder::BeforeClose)
        onRewardedVideoAdRewarded.Invoke(reward);
    onRewardedVideoAdClosed.Invoke();
    if (rewarded && settings_.rewardOrder == SandboxAdNetworkSettings::RewardOrder::AfterClose)
        mediation_.Schedule(settings_.rewardDelay, [this, reward] { onRewardedVideoAdRewarded.Invoke(reward); });
    LoadRewarded(settings_.loadDelay);
}

// ---- Banner ---------------------------------------------------------------------------------

void SandboxAdNetwork::LoadBanner(IronSourceBannerSize, IronSourceBannerPosition) {
    if (!started_) {
        mediation_.Schedule(0.f, [this] { onBannerAdLoadFailed.Invoke({kErrorNotStarted, "SDK not started"}); });
        return;
    }
    // Only a load in progress blocks a new one. A loaded banner may be requested again, and until
    // the answer comes it neither refreshes nor takes clicks.
    if (banner_ == BannerState::Loading) return;
    banner_ = BannerState::Loading;
    engine::Log::Info("SandboxAdNetwork :: LoadBanner :: banner requested");
    // Ties the timer to this load. If a load starts with ticket 4, DestroyBanner makes it 5 and a
    // second load begins, the first timer finds 4 against 5 and does nothing, although the state
    // is Loading again.
    const uint64_t ticket = bannerTicket_;
    mediation_.Schedule(settings_.loadDelay, [this, ticket] {
        if (ticket != bannerTicket_ || banner_ != BannerState::Loading) return;
        if (mediation_.Chance(settings_.fillRate)) {
            banner_ = BannerState::Loaded;
            bannerVisible_ = true;  // a loaded banner shows itself until hidden
            mediation_.RestartBannerRefresh();
            engine::Log::Info("SandboxAdNetwork :: banner loaded and displayed");
            onBannerAdLoaded.Invoke();
            ReportImpression("banner", "DefaultBanner", settings_.bannerRevenue);
        } else {
            engine::Log::Info("SandboxAdNetwork :: banner not filled");
            banner_ = BannerState::None;
            onBannerAdLoadFailed.Invoke({kErrorBannerNoFill, "no fill"});
        }
    });
}

void SandboxAdNetwork::DisplayBanner() {
    // Does nothing during a load, since a banner that fills makes itself visible.
    if (banner_ != BannerState::Loaded || bannerVisible_) return;
    bannerVisible_ = true;
    // Restarted so that time spent hidden does not count towards the next refresh.
    mediation_.RestartBannerRefresh();
    engine::Log::Info("SandboxAdNetwork :: DisplayBanner :: banner displayed");
}

// The banner stays loaded, so DisplayBanner can bring it back without a new request.
void SandboxAdNetwork::HideBanner() { bannerVisible_ = false; }

void SandboxAdNetwork::DestroyBanner() {
    banner_ = BannerState::None;
    bannerVisible_ = false;
    // Makes the timer of a load still in flight out of date.
    ++bannerTicket_;
}

// ---- Delivery -------------------------------------------------------------------------------

void SandboxAdNetwork::ReportImpression(const char* adUnit, const std::string& placement, double revenue) {
    IronSourceImpressionData d;
    d.adNetwork = "sandbox";
    d.adUnit = adUnit;
    d.instanceName = std::string("Sandbox ") + adUnit;
    d.revenue = revenue;
    // The running impression number goes into the id, so the seventh would be "sandbox-7" if
    // counting starts at 1.
    d.allData = {{"auctionId", "sandbox-" + std::to_string(mediation_.NextImpression())},
                 {"adUnit", d.adUnit},
                 {"country", "ZZ"},
                 {"ab", "A"},
                 {"segmentName", ""},
                 {"placement", placement},
                 {"adNetwork", d.adNetwork},
                 {"instanceName", d.instanceName},
                 {"instanceId", "0"},
                 {"revenue", revenue},
                 {"precision", "ESTIMATED"},
                 {"encryptedCPM", ""}};
    onImpressionSuccess.Invoke(d);
}

void SandboxAdNetwork::Tick() {
    // While paused no scheduled event is delivered, and closing, clicks and refreshes wait too.
    if (paused_) return;
    const double now = mediation_.RunDue();
    // A close by the viewer counts as watched to the end. The else keeps the tick that closes an
    // ad from also reporting a click on it.
    if (mediation_.ViewerCloses(now)) FinishFullscreen(true);
    else if (mediation_.InterstitialClicked()) onInterstitialAdClicked.Invoke();
    if (banner_ == BannerState::Loaded) {
        // Visibility is read again for the refresh below, because a listener of the click may have
        // hidden the banner.
        if (bannerVisible_ && mediation_.BannerClicked()) onBannerAdClicked.Invoke();
        // A hidden banner does not refresh; it comes back as it was.
        if (bannerVisible_ && mediation_.BannerRefreshDue(now)) {
            // The network's own refresh: a new banner in the same place.
            onBannerAdLoaded.Invoke();
            // Each refresh is a new impression with its own revenue.
            ReportImpression("banner", "DefaultBanner", settings_.bannerRevenue);
        }
    }
}

std::vector<AdOverlayView> SandboxAdNetwork::Overlays() const { return mediation_.Overlays(bannerVisible()); }

}  // namespace Vexolin::HyperCasual
