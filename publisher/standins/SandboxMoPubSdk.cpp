/*
 * Plays the part of an ad SDK by keeping a small state machine per format and answering through
 * events. Interstitial and rewarded each have one unit that goes from Idle through Loading and
 * Ready to Showing and back to Idle, while the banner uses separate loading, loaded and visible
 * flags. Requests and shows change state at once but schedule their events, so a caller isn't
 * called back from inside its own request. Tick delivers the due events, then handles the viewer's
 * close, clicks and the banner refresh. InitializeSdk has to complete before loads can succeed.
 */
#include "publisher/standins/SandboxMoPubSdk.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "publisher/common/SettingsFields.h"
#include "publisher/logging/Log.h"

namespace Vexolin::HyperCasual {

using Ostrivel::Log;

SandboxMoPubSettings SandboxMoPubSettings::FromJson(const nlohmann::json& section, const std::string& where) {
    SandboxMoPubSettings out;
    if (section.is_null()) return out;
    if (!section.is_object()) {
        Log::Error(where + ": \"moPub\" must be an object; sandbox defaults used");
        return out;
    }
    // The shared reader logs under its own name for every section, so the suffix on `where` tells
    // the reader of the log which section is meant. Naming initDelay keeps it from being reported
    // as unknown.
    out.ads = SandboxAdNetworkSettings::FromJson(section, where + " (moPub)", "moPub", {"initDelay"});
    if (auto it = section.find("initDelay"); it != section.end() && !it->is_null()) {
        if (!ReadSettingsSeconds(*it, out.initDelay))
            Log::Error(where + ": moPub.initDelay must be a number of seconds from 0 to 86400; 0.5 used");
    }
    return out;
}

// The mediation keeps a reference to settings_.ads and takes the seed from it while being built,
// so settings_ has to be constructed before mediation_.
SandboxMoPubSdk::SandboxMoPubSdk(SandboxMoPubSettings settings)
    : settings_(std::move(settings)), mediation_(settings_.ads, "MoPub sandbox") {}

// Repeated calls add up; an id already present is skipped and the first order is kept.
void SandboxMoPubSdk::AddPlugins(const std::vector<std::string>& ids) {
    for (const std::string& id : ids)
        if (std::find(plugins_.begin(), plugins_.end(), id) == plugins_.end()) plugins_.push_back(id);
}

void SandboxMoPubSdk::InitializeSdk(const MoPubSdkConfiguration& configuration) {
    // Only the first call counts. initializing_ stays true after completion, and a later
    // configuration is ignored.
    if (initializing_ || initialized_) return;
    initializing_ = true;
    configuration_ = configuration;
    mediation_.Schedule(settings_.initDelay, [this] {
        // Set before the event, so a handler can request ads straight away.
        initialized_ = true;
        OnSdkInitializedEvent.Invoke(configuration_.adUnitId);
    });
}

// ---- Interstitial and rewarded ----------------------------------------------------------------

void SandboxMoPubSdk::Load(Unit& unit, const std::string& id, engine::Event<const std::string&>& loaded,
                           engine::Event<const std::string&, const std::string&>& failed) {
    // The error is scheduled, not raised here, and the unit stays as it was, so the same request
    // can be repeated once the start completes.
    if (!initialized_) {
        mediation_.Schedule(0.f, [&failed, id] { failed.Invoke(id, "NO_CONNECTION: SDK not initialized"); });
        return;
    }
    // A unit does one thing at a time: a request during a load or a show is dropped and gets no
    // event of its own, even for another id.
    if (unit.state == AdState::Loading || unit.state == AdState::Showing) return;
    // An ad already loaded for this id is confirmed again without a new load or fill chance. A
    // different id falls through and replaces it: with "A" ready, requesting "B" makes "A" no
    // longer ready.
    if (unit.state == AdState::Ready && unit.id == id) {
        mediation_.Schedule(0.f, [&loaded, id] { loaded.Invoke(id); });
        return;
    }
    unit.id = id;
    unit.state = AdState::Loading;
    const uint64_t ticket = ++unit.ticket;
    // The unit and both events are captured by reference and used after loadDelay, so they must
    // outlive the scheduled action; callers pass members of this object. The id is copied because
    // the caller's string may be gone by then.
    mediation_.Schedule(settings_.ads.loadDelay, [this, &unit, &loaded, &failed, id, ticket] {
        // The answer counts only for the load that scheduled it, still in progress under the same
        // ticket.
        if (unit.ticket != ticket || unit.state != AdState::Loading) return;
        if (mediation_.Chance(settings_.ads.fillRate)) {
            // The state changes before the event in both branches. A loaded handler can then show
            // the ad at once, and a failed handler can request again without being dropped as
            // still loading.
            unit.state = AdState::Ready;
            loaded.Invoke(id);
        } else {
            unit.state = AdState::Idle;
            failed.Invoke(id, "NO_FILL");
        }
    });
}

void SandboxMoPubSdk::RequestInterstitialAd(const std::string& adUnitId, const std::string&, const std::string&) {
    Load(interstitial_, adUnitId, OnInterstitialLoadedEvent, OnInterstitialFailedEvent);
}

bool SandboxMoPubSdk::IsInterstitialReady(const std::string& adUnitId) {
    return interstitial_.state == AdState::Ready && interstitial_.id == adUnitId;
}

void SandboxMoPubSdk::ShowInterstitialAd(const std::string& adUnitId) {
    // Gives every refusal as a later event, the same one a failed load uses. `why` is kept as a
    // bare pointer until then, so pass only string literals.
    auto fail = [this, adUnitId](const char* why) {
        mediation_.Schedule(0.f, [this, adUnitId, why] { OnInterstitialFailedEvent.Invoke(adUnitId, why); });
    };
    if (mediation_.showing) return fail("another ad is on screen");
    if (!IsInterstitialReady(adUnitId)) return fail("no interstitial loaded");
    // Asked after the other two checks, so a refused show doesn't use up one of failNextShows. A
    // refusal above leaves a loaded ad ready, while a failure here spends it and a new request is
    // needed.
    if (mediation_.ShowFails()) {
        interstitial_.state = AdState::Idle;
        return fail("VIDEO_PLAYBACK_ERROR");
    }
    // Taken at once, before the shown event, so a second show call in the same frame is refused
    // and the ad no longer counts as ready.
    interstitial_.state = AdState::Showing;
    mediation_.BeginShowing(AdOverlayView::Format::Interstitial, adUnitId);
    mediation_.Schedule(0.f, [this, adUnitId] {
        OnInterstitialShownEvent.Invoke(adUnitId);
        // Revenue is read when the event is delivered, not when the show was asked for.
        ReportImpression(adUnitId, "Fullscreen", settings_.ads.interstitialRevenue);
    });
}

void SandboxMoPubSdk::RequestRewardedVideo(const std::string& adUnitId, const std::string&, const std::string&, double,
                                           double, const std::string&) {
    Load(rewarded_, adUnitId, OnRewardedVideoLoadedEvent, OnRewardedVideoFailedEvent);
}

bool SandboxMoPubSdk::HasRewardedVideo(const std::string& adUnitId) {
    return rewarded_.state == AdState::Ready && rewarded_.id == adUnitId;
}

void SandboxMoPubSdk::ShowRewardedVideo(const std::string& adUnitId) {
    auto fail = [this, adUnitId](const char* why) {
        // Unlike the interstitial, a failed show has its own event here, separate from the one for
        // failed loads.
        mediation_.Schedule(0.f, [this, adUnitId, why] { OnRewardedVideoFailedToPlayEvent.Invoke(adUnitId, why); });
    };
    if (mediation_.showing) return fail("another ad is on screen");
    if (!HasRewardedVideo(adUnitId)) return fail("no rewarded video loaded");
    // As with the interstitial, a playback failure spends the loaded video.
    if (mediation_.ShowFails()) {
        rewarded_.state = AdState::Idle;
        return fail("VIDEO_PLAYBACK_ERROR");
    }
    rewarded_.state = AdState::Showing;
    mediation_.BeginShowing(AdOverlayView::Format::Rewarded, adUnitId);
    mediation_.Schedule(0.f, [this, adUnitId] {
        OnRewardedVideoShownEvent.Invoke(adUnitId);
        ReportImpression(adUnitId, "Rewarded Video", settings_.ads.rewardedRevenue);
    });
}

void SandboxMoPubSdk::CloseFullscreen() {
    // Closing from code earns a reward only if the countdown has run out. With a rewardedDuration
    // of 5, closing after 3 seconds gives none; after 5 seconds the reward is still subject to the
    // order and the completion rate.
    if (mediation_.showing) FinishFullscreen(mediation_.ShowingFinished());
}

void SandboxMoPubSdk::FinishFullscreen(bool watchedToEnd) {
    // The screen is freed before the events below, so their handlers may start another ad. That is
    // also why the code uses the returned copy and no longer reads mediation_.showing. Callers
    // make sure an ad is showing.
    const SandboxMediation::Showing ended = mediation_.EndShowing();
    if (ended.format == AdOverlayView::Format::Interstitial) {
        interstitial_.state = AdState::Idle;
        OnInterstitialDismissedEvent.Invoke(ended.id);
        return;
    }
    rewarded_.state = AdState::Idle;
    using Order = SandboxAdNetworkSettings::RewardOrder;
    // Decided once, before either event, since it may draw a random number. The order setting then
    // only chooses when the reward is sent.
    const bool rewarded = mediation_.RewardEarned(watchedToEnd);
    // Name and amount are copied now, so a delayed reward keeps the values from the close even if
    // the settings change meanwhile.
    const std::string label = settings_.ads.rewardName;
    const float amount = static_cast<float>(settings_.ads.rewardAmount);
    if (rewarded && settings_.ads.rewardOrder == Order::BeforeClose)
        OnRewardedVideoReceivedRewardEvent.Invoke(ended.id, label, amount);
    OnRewardedVideoClosedEvent.Invoke(ended.id);
    if (rewarded && settings_.ads.rewardOrder == Order::AfterClose) {
        const std::string unit = ended.id;
        // With AfterClose and a rewardDelay of 0.3, the closed event goes out now and the reward
        // follows from the first Tick at least 0.3 seconds later.
        mediation_.Schedule(settings_.ads.rewardDelay,
                 [this, unit, label, amount] { OnRewardedVideoReceivedRewardEvent.Invoke(unit, label, amount); });
    }
}

// ---- Banner -----------------------------------------------------------------------------------

void SandboxMoPubSdk::RequestBanner(const std::string& adUnitId, MoPubBannerPosition, float, float, const std::string&,
                                    const std::string&) {
    if (!initialized_) {
        mediation_.Schedule(0.f, [this, adUnitId] { OnAdFailedEvent.Invoke(adUnitId, "NO_CONNECTION: SDK not initialized"); });
        return;
    }
    // One banner load at a time; a second request is dropped without an event.
    if (bannerLoading_) return;
    bannerUnit_ = adUnitId;
    bannerLoading_ = true;
    const uint64_t ticket = bannerTicket_;
    mediation_.Schedule(settings_.ads.loadDelay, [this, adUnitId, ticket] {
        // DestroyBanner raises the ticket, which cancels a load in progress. A request made at
        // ticket 0, destroyed and made again at ticket 1 gets two scheduled answers; the first
        // sees 0 against 1 and does nothing, so only the second delivers.
        if (ticket != bannerTicket_ || !bannerLoading_) return;
        bannerLoading_ = false;
        if (mediation_.Chance(settings_.ads.fillRate)) {
            bannerLoaded_ = true;
            bannerVisible_ = true;  // a loaded banner shows itself until hidden
            mediation_.RestartBannerRefresh();
            OnAdLoadedEvent.Invoke(adUnitId, 50.f);
            ReportImpression(adUnitId, "Banner", settings_.ads.bannerRevenue);
        } else {
            OnAdFailedEvent.Invoke(adUnitId, "NO_FILL");
        }
    });
}

void SandboxMoPubSdk::ShowBanner(const std::string& adUnitId, bool shouldShow) {
    if (!bannerLoaded_ || adUnitId != bannerUnit_) return;
    // The refresh period restarts only when the banner goes from hidden to visible. With a period
    // of 30 and a start at 100, another show call at 120 leaves the refresh at 130, but hiding at
    // 110 and showing at 120 moves it to 150.
    if (shouldShow && !bannerVisible_) mediation_.RestartBannerRefresh();
    bannerVisible_ = shouldShow;
}

void SandboxMoPubSdk::DestroyBanner(const std::string& adUnitId) {
    if (adUnitId != bannerUnit_) return;
    bannerLoading_ = bannerLoaded_ = bannerVisible_ = false;
    // Clearing the flags isn't enough: a new request sets bannerLoading_ again, and only the
    // ticket tells the old answer from the new one.
    ++bannerTicket_;
}

// ---- Delivery ---------------------------------------------------------------------------------

void SandboxMoPubSdk::ReportImpression(const std::string& unit, const char* format, double revenue) {
    MoPubImpressionData d;
    d.networkName = "sandbox";
    d.adUnitFormat = format;
    d.adUnitName = std::string("Sandbox ") + format;
    d.currency = "USD";
    d.publisherRevenue = revenue;
    // Repeats the typed fields under their key names, so both views of an impression agree. The
    // number in "id" comes from one counter for all formats: an interstitial may get
    // sandbox-mopub-1 and the banner after it sandbox-mopub-2.
    d.allData = {{"adunit_id", unit},
                 {"adunit_name", d.adUnitName},
                 {"adunit_format", d.adUnitFormat},
                 {"id", "sandbox-mopub-" + std::to_string(mediation_.NextImpression())},
                 {"currency", d.currency},
                 {"publisher_revenue", revenue},
                 {"network_name", d.networkName},
                 {"network_placement_id", "sandbox"},
                 {"adgroup_id", "sandbox"},
                 {"adgroup_name", "Sandbox"},
                 {"adgroup_type", "network"},
                 {"adgroup_priority", 1},
                 {"country", "ZZ"},
                 {"precision", "estimated"}};
    OnImpressionTrackedEvent.Invoke(unit, d);
}

void SandboxMoPubSdk::Tick() {
    // Runs before the engine check, so loads, failures and delayed rewards are still delivered
    // without an engine. Only the checks that need a screen or input are skipped.
    const double now = mediation_.RunDue();
    if (!engine::Engine::HasCurrent()) return;
    // A close wins over a click in the same frame. FinishFullscreen empties `showing`, so the
    // click branch, which reads its id, must not run after it.
    if (mediation_.ViewerCloses(now)) FinishFullscreen(true);
    else if (mediation_.InterstitialClicked()) OnInterstitialClickedEvent.Invoke(mediation_.showing->id);
    if (bannerLoaded_ && bannerVisible_) {
        if (mediation_.BannerClicked()) OnAdClickedEvent.Invoke(bannerUnit_);
        // A refresh is reported as a new load and a new paid impression, without a fill chance. A
        // hidden banner isn't refreshed and earns nothing.
        if (mediation_.BannerRefreshDue(now)) {
            OnAdLoadedEvent.Invoke(bannerUnit_, 50.f);
            ReportImpression(bannerUnit_, "Banner", settings_.ads.bannerRevenue);
        }
    }
}

std::vector<AdOverlayView> SandboxMoPubSdk::Overlays() const { return mediation_.Overlays(bannerVisible()); }

}  // namespace Vexolin::HyperCasual
