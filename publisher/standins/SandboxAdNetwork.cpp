#include "publisher/standins/SandboxAdNetwork.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "publisher/common/Secrets.h"
#include "publisher/common/SettingsFields.h"

namespace Vexolin::HyperCasual {
namespace {

constexpr int kErrorNotStarted = 508;
constexpr int kErrorNoFill = 509;
constexpr int kErrorShowFailed = 520;
constexpr int kErrorCapped = 524;
constexpr int kErrorAlreadyShowing = 526;
constexpr int kErrorBannerNoFill = 606;

// Reads one field into `out` when present; wrong types and values outside [lo, hi] are logged
// and leave the default.
template <class T>
void ReadNumber(const nlohmann::json& s, const char* field, const std::string& where, T& out, double lo, double hi) {
    auto it = s.find(field);
    if (it == s.end() || it->is_null()) return;
    if (!it->is_number()) {
        engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"", field, "\" must be a number; default kept");
        return;
    }
    const double v = it->get<double>();
    if (v < lo || v > hi) {
        engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"", field, "\" = ", v, " is outside ", lo, "..", hi,
                           "; default kept");
        return;
    }
    out = static_cast<T>(v);
}

void ReadCaps(const nlohmann::json& s, const char* field, const std::string& where, std::map<std::string, int>& out) {
    auto it = s.find(field);
    if (it == s.end() || it->is_null()) return;
    if (!it->is_object()) {
        engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"", field,
                           "\" must map placements to the shows they allow; ignored");
        return;
    }
    for (auto& [placement, limit] : it->items()) {
        if (!limit.is_number_integer() || limit.get<int64_t>() < 0) {
            engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"", field, ".", placement,
                               "\" must be a whole number, 0 or more; ignored");
            continue;
        }
        out[placement] = static_cast<int>(std::min<int64_t>(limit.get<int64_t>(), 1 << 30));
    }
}

}  // namespace

const std::vector<std::string_view>& SandboxAdNetworkSettings::Fields() {
    static const std::vector<std::string_view> fields{
        "fillRate",         "loadDelay",       "rewardedRetryDelay", "bannerRefresh",       "interstitialDuration",
        "rewardedDuration", "interstitialCaps", "rewardedCaps",      "showFailRate",        "failNextShows",
        "rewardDelay",      "completionRate",  "rewardAmount",       "interstitialRevenue", "rewardedRevenue",
        "bannerRevenue",    "bannerHeightDp",  "seed",               "rewardName",          "rewardOrder"};
    return fields;
}

SandboxAdNetworkSettings SandboxAdNetworkSettings::FromJson(const nlohmann::json& s, const std::string& where,
                                                            std::string_view sectionName,
                                                            const std::vector<std::string_view>& extraFields) {
    SandboxAdNetworkSettings out;
    if (s.is_null()) return out;
    if (!s.is_object()) {
        engine::Log::Error("SandboxAdNetwork :: ", where, ": \"", sectionName, "\" must be an object; defaults kept");
        return out;
    }
    std::vector<std::string_view> known = Fields();
    known.insert(known.end(), extraFields.begin(), extraFields.end());
    ReportUnknownFields(s, sectionName, known, where);
    constexpr double kLong = kMaxSettingsSeconds;
    ReadNumber(s, "fillRate", where, out.fillRate, 0, 1);
    ReadNumber(s, "loadDelay", where, out.loadDelay, 0, kLong);
    ReadNumber(s, "rewardedRetryDelay", where, out.rewardedRetryDelay, 0, kLong);
    ReadNumber(s, "bannerRefresh", where, out.bannerRefresh, 0, kLong);
    ReadNumber(s, "interstitialDuration", where, out.interstitialDuration, 0, kLong);
    ReadNumber(s, "rewardedDuration", where, out.rewardedDuration, 0, kLong);
    ReadCaps(s, "interstitialCaps", where, out.interstitialCaps);
    ReadCaps(s, "rewardedCaps", where, out.rewardedCaps);
    ReadNumber(s, "showFailRate", where, out.showFailRate, 0, 1);
    ReadNumber(s, "failNextShows", where, out.failNextShows, 0, 1 << 30);
    ReadNumber(s, "rewardDelay", where, out.rewardDelay, 0, kLong);
    ReadNumber(s, "completionRate", where, out.completionRate, 0, 1);
    ReadNumber(s, "rewardAmount", where, out.rewardAmount, 0, 1 << 30);
    ReadNumber(s, "interstitialRevenue", where, out.interstitialRevenue, 0, 1e6);
    ReadNumber(s, "rewardedRevenue", where, out.rewardedRevenue, 0, 1e6);
    ReadNumber(s, "bannerRevenue", where, out.bannerRevenue, 0, 1e6);
    ReadNumber(s, "bannerHeightDp", where, out.bannerHeightDp, 1, 1000);
    ReadNumber(s, "seed", where, out.seed, 0, 4294967295.0);
    if (auto it = s.find("rewardName"); it != s.end() && !it->is_null()) {
        if (it->is_string()) out.rewardName = it->get<std::string>();
        else engine::Log::Error("SandboxAdNetwork :: ", where, ": field \"rewardName\" must be text; default kept");
    }
    if (auto it = s.find("rewardOrder"); it != s.end() && !it->is_null()) {
        const std::string v = it->is_string() ? it->get<std::string>() : "";
        if (v == "beforeClose") out.rewardOrder = RewardOrder::BeforeClose;
        else if (v == "afterClose") out.rewardOrder = RewardOrder::AfterClose;
        else if (v == "never") out.rewardOrder = RewardOrder::Never;
        else
            engine::Log::Error("SandboxAdNetwork :: ", where,
                               ": field \"rewardOrder\" must be \"beforeClose\", \"afterClose\" or \"never\"; default kept");
    }
    return out;
}

SandboxAdNetwork::SandboxAdNetwork(SandboxAdNetworkSettings settings)
    : settings_(std::move(settings)), random_(settings_.seed) {}

double SandboxAdNetwork::Now() const { return SandboxNow(); }

void SandboxAdNetwork::Schedule(float delay, std::function<void()> action) {
    schedule_.After(Now(), delay, std::move(action));
}

bool SandboxAdNetwork::Chance(float rate) {
    if (rate >= 1.f) return true;
    if (rate <= 0.f) return false;
    return random_.Value() < rate;
}

bool SandboxAdNetwork::ShowFails() {
    if (settings_.failNextShows > 0) {
        --settings_.failNextShows;
        return true;
    }
    return settings_.showFailRate > 0.f && Chance(settings_.showFailRate);
}

void SandboxAdNetwork::Init(const std::string& appKey) {
    if (started_) return;
    if (appKey.empty()) {
        engine::Log::Error("SandboxAdNetwork :: Init :: no application key (IronSource_id); no ads will load");
        return;
    }
    started_ = true;
    engine::Log::Info("SandboxAdNetwork :: Init :: started with application key ", MaskSecret(appKey));
    LoadRewarded(settings_.loadDelay);
}

void SandboxAdNetwork::SetSegment(const IronSourceSegment& customProperties) {
    segment_ = customProperties;
    Schedule(0.f, [this] { onSegmentReceived.Invoke("sandbox"); });
}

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
        Schedule(0.f, [this] { onInterstitialAdLoadFailed.Invoke({kErrorNotStarted, "SDK not started"}); });
        return;
    }
    if (interstitial_ != InterstitialState::Idle) return;  // one in flight, ready or on screen
    interstitial_ = InterstitialState::Loading;
    Schedule(settings_.loadDelay, [this] {
        if (interstitial_ != InterstitialState::Loading) return;
        if (Chance(settings_.fillRate)) {
            interstitial_ = InterstitialState::Ready;
            onInterstitialAdReady.Invoke();
        } else {
            interstitial_ = InterstitialState::Idle;
            onInterstitialAdLoadFailed.Invoke({kErrorNoFill, "no fill"});
        }
    });
}

void SandboxAdNetwork::ShowInterstitial(const std::string& placement) {
    auto fail = [this](int code, const char* text) {
        Schedule(0.f, [this, code, text] { onInterstitialAdShowFailed.Invoke({code, text}); });
    };
    if (!started_) return fail(kErrorNotStarted, "SDK not started");
    if (showing_) return fail(kErrorAlreadyShowing, "another ad is on screen");
    if (IsInterstitialPlacementCapped(placement)) return fail(kErrorCapped, "placement capped");
    if (interstitial_ != InterstitialState::Ready) return fail(kErrorNoFill, "no ads to show");
    if (ShowFails()) {
        interstitial_ = InterstitialState::Idle;
        return fail(kErrorShowFailed, "show failed");
    }
    interstitial_ = InterstitialState::Showing;
    ++interstitialShows_[placement];
    showing_ = Showing{AdOverlayView::Format::Interstitial, placement, {}};
    showing_->countdown.Begin(Now(), settings_.interstitialDuration);
    Schedule(0.f, [this, placement] {
        onInterstitialAdOpened.Invoke();
        onInterstitialAdShowSucceeded.Invoke();
        ReportImpression("interstitial", placement, settings_.interstitialRevenue);
    });
}

// ---- Rewarded video -------------------------------------------------------------------------

void SandboxAdNetwork::LoadRewarded(float delay) {
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    Schedule(delay, [this] {
        rewardedLoading_ = false;
        if (Chance(settings_.fillRate)) {
            rewardedAvailable_ = true;
            onRewardedVideoAvailabilityChanged.Invoke(true);
        } else {
            LoadRewarded(settings_.rewardedRetryDelay);
        }
    });
}

void SandboxAdNetwork::ShowRewardedVideo(const std::string& placement) {
    auto fail = [this](int code, const char* text) {
        Schedule(0.f, [this, code, text] { onRewardedVideoAdShowFailed.Invoke({code, text}); });
    };
    if (!started_) return fail(kErrorNotStarted, "SDK not started");
    if (showing_) return fail(kErrorAlreadyShowing, "another ad is on screen");
    if (IsRewardedVideoPlacementCapped(placement)) return fail(kErrorCapped, "placement capped");
    if (!rewardedAvailable_) return fail(kErrorNoFill, "no ads to show");
    rewardedAvailable_ = false;
    Schedule(0.f, [this] { onRewardedVideoAvailabilityChanged.Invoke(false); });
    if (ShowFails()) {
        fail(kErrorShowFailed, "show failed");
        LoadRewarded(settings_.loadDelay);
        return;
    }
    ++rewardedShows_[placement];
    showing_ = Showing{AdOverlayView::Format::Rewarded, placement, {}};
    showing_->countdown.Begin(Now(), settings_.rewardedDuration);
    Schedule(0.f, [this, placement] {
        onRewardedVideoAdOpened.Invoke();
        onRewardedVideoAdStarted.Invoke();
        ReportImpression("rewarded_video", placement, settings_.rewardedRevenue);
    });
}

void SandboxAdNetwork::CloseFullscreen() {
    if (!showing_) return;
    FinishFullscreen(showing_->countdown.Finished(Now()));
}

void SandboxAdNetwork::FinishFullscreen(bool watchedToEnd) {
    Showing ended = std::move(*showing_);
    showing_.reset();
    if (ended.format == AdOverlayView::Format::Interstitial) {
        interstitial_ = InterstitialState::Idle;
        onInterstitialAdClosed.Invoke();
        return;
    }
    const bool rewarded = watchedToEnd && settings_.rewardOrder != SandboxAdNetworkSettings::RewardOrder::Never &&
                          Chance(settings_.completionRate);
    const IronSourcePlacement reward{ended.placement, settings_.rewardName, settings_.rewardAmount};
    if (watchedToEnd) onRewardedVideoAdEnded.Invoke();
    if (rewarded && settings_.rewardOrder == SandboxAdNetworkSettings::RewardOrder::BeforeClose)
        onRewardedVideoAdRewarded.Invoke(reward);
    onRewardedVideoAdClosed.Invoke();
    if (rewarded && settings_.rewardOrder == SandboxAdNetworkSettings::RewardOrder::AfterClose)
        Schedule(settings_.rewardDelay, [this, reward] { onRewardedVideoAdRewarded.Invoke(reward); });
    LoadRewarded(settings_.loadDelay);
}

// ---- Banner ---------------------------------------------------------------------------------

void SandboxAdNetwork::LoadBanner(IronSourceBannerSize, IronSourceBannerPosition) {
    if (!started_) {
        Schedule(0.f, [this] { onBannerAdLoadFailed.Invoke({kErrorNotStarted, "SDK not started"}); });
        return;
    }
    if (banner_ == BannerState::Loading) return;
    banner_ = BannerState::Loading;
    engine::Log::Info("SandboxAdNetwork :: LoadBanner :: banner requested");
    const uint64_t ticket = bannerTicket_;
    Schedule(settings_.loadDelay, [this, ticket] {
        if (ticket != bannerTicket_ || banner_ != BannerState::Loading) return;
        if (Chance(settings_.fillRate)) {
            banner_ = BannerState::Loaded;
            bannerVisible_ = true;  // a loaded banner shows itself until hidden
            nextBannerRefresh_ = Now() + settings_.bannerRefresh;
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
    if (banner_ != BannerState::Loaded || bannerVisible_) return;
    bannerVisible_ = true;
    nextBannerRefresh_ = Now() + settings_.bannerRefresh;
    engine::Log::Info("SandboxAdNetwork :: DisplayBanner :: banner displayed");
}

void SandboxAdNetwork::HideBanner() { bannerVisible_ = false; }

void SandboxAdNetwork::DestroyBanner() {
    banner_ = BannerState::None;
    bannerVisible_ = false;
    ++bannerTicket_;
}

// ---- Delivery -------------------------------------------------------------------------------

void SandboxAdNetwork::ReportImpression(const char* adUnit, const std::string& placement, double revenue) {
    IronSourceImpressionData d;
    d.adNetwork = "sandbox";
    d.adUnit = adUnit;
    d.instanceName = std::string("Sandbox ") + adUnit;
    d.revenue = revenue;
    d.allData = {{"auctionId", "sandbox-" + std::to_string(++impressionCount_)},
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
    if (paused_) return;
    const double now = Now();
    schedule_.RunDue(now);

    if (showing_) {
        const glm::ivec2 screen = engine::Engine::Current().screenSize();
        if (showing_->countdown.ViewerCloses(now)) {
            FinishFullscreen(true);
        } else if (showing_->format == AdOverlayView::Format::Interstitial &&
                   SandboxCountdown::ClickedInside(FullscreenArea(screen), CloseButtonRect(screen))) {
            onInterstitialAdClicked.Invoke();
        }
    }
    if (banner_ == BannerState::Loaded) {
        const glm::ivec2 screen = engine::Engine::Current().screenSize();
        if (bannerVisible_ && SandboxCountdown::ClickedInside(BannerStripRect(screen, settings_.bannerHeightDp), {}))
            onBannerAdClicked.Invoke();
        // A hidden banner does not refresh; it comes back as it was.
        if (bannerVisible_ && settings_.bannerRefresh > 0.f && now >= nextBannerRefresh_) {
            // The network's own refresh: a new banner in the same place.
            nextBannerRefresh_ = now + settings_.bannerRefresh;
            onBannerAdLoaded.Invoke();
            ReportImpression("banner", "DefaultBanner", settings_.bannerRevenue);
        }
    }
}

std::vector<AdOverlayView> SandboxAdNetwork::Overlays() const {
    std::vector<AdOverlayView> out;
    if (!engine::Engine::HasCurrent()) return out;
    const glm::ivec2 screen = engine::Engine::Current().screenSize();
    if (bannerVisible()) {
        AdOverlayView v;
        v.network = "Sandbox";
        v.title = "Sandbox banner";
        v.format = AdOverlayView::Format::Banner;
        v.area = BannerStripRect(screen, settings_.bannerHeightDp);
        out.push_back(v);
    }
    if (showing_) {
        AdOverlayView v;
        v.network = "Sandbox";
        v.format = showing_->format;
        v.title = showing_->format == AdOverlayView::Format::Rewarded ? "Sandbox rewarded video" : "Sandbox interstitial";
        v.area = FullscreenArea(screen);
        v.secondsLeft = showing_->countdown.SecondsLeft(Now());
        v.closable = v.secondsLeft <= 0.f;
        v.closeButton = CloseButtonRect(screen);
        out.push_back(v);
    }
    return out;
}

}  // namespace Vexolin::HyperCasual
